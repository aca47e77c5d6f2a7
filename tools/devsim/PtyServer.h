// Puts a Device on a pseudo-terminal, so the manager can open the slave side as its serial port.
#pragma once

#include "tools/devsim/Device.h"

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devsim {

struct PtyOptions {
    // When set, a symlink here points to the slave while the server runs.
    std::string linkPath;
    // Called on the server thread, in order, for each device log entry and for the server's own
    // "line ..." entries. Must not call Stop() or CloseLine().
    std::function<void(const std::string& entry)> onLog;
};

class PtyServer {
public:
    explicit PtyServer(Device device = Device(), PtyOptions options = PtyOptions());
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // Opens the pty, makes the link and starts serving. On failure everything is undone and
    // `error` (if given) says why.
    bool Start(std::string* error = nullptr);
    // Stops serving, closes the pty and removes the link. Safe to call more than once.
    void Stop();
    // Stops serving and closes the master, as a lost line: the slave side sees a hangup. The link
    // stays until Stop().
    void CloseLine();

    const std::string& SlavePath() const { return slavePath_; }
    const std::string& LinkPath() const { return options_.linkPath; }

    // Runs `fn` under the lock the server thread takes around the device.
    void WithDevice(const std::function<void(Device&)>& fn);

private:
    void Run();
    void TrackOpeners();
    void Send(const std::string& bytes);
    void Deliver();
    void StopThread();
    void CloseFds();
    void RemoveLink();

    std::mutex mutex_;
    Device device_;
    PtyOptions options_;
    std::string slavePath_;
    bool linkMade_ = false;

    int master_ = -1;
    int slave_ = -1; // held so the master never reads EIO while the manager has the port closed
    int stopPipe_[2] = {-1, -1};
    int inotify_ = -1;                 // reports the manager opening and closing the slave; -1 if unavailable
    int openers_ = 0;                  // slave opens other than ours, as far as inotify told
    std::vector<std::string> pending_; // entries of the current round, delivered after the lock is let go

    std::size_t delivered_ = 0; // device log entries already passed to onLog
    std::thread thread_;
};

} // namespace devsim
