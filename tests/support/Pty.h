// A pseudo-terminal pair for tests: the program's side opens SlavePath() through the real serial
// component; the test reads and writes the master side as the device would.
#pragma once

#include <chrono>
#include <string>

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool Ok() const { return master_ >= 0; }
    const std::string& SlavePath() const { return slavePath_; }
    int MasterFd() const { return master_; }

    // What the program has written so far (no waiting).
    std::string Drain();
    // Waits up to `timeout` until at least `count` bytes have come, returns what came.
    std::string ReadFor(std::size_t count,
                        std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));
    void Write(const std::string& bytes);
    // Characters written by the test that the program has not read from the line yet.
    int PendingForProgram() const;
    // Closes the master: the program's side sees the line go away.
    void CloseMaster();

private:
    int master_ = -1;
    int slaveHold_ = -1;
    std::string slavePath_;
};
