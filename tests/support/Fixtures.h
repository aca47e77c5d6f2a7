// Fixtures for the component tests: the real windows offscreen, the real serial component on a
// pseudo-terminal, a transcript of the bytes written and the pauses made, and a recorder in place
// of the error box.
#pragma once

#include "tests/support/Pty.h"
#include "tools/devsim/Device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Runs the event loop until `done` holds or `timeout` passes; returns whether it held.
bool ProcessUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));
// Runs the event loop for a moment (queued receive events, posted calls).
void ProcessEvents(std::chrono::milliseconds forHowLong = std::chrono::milliseconds(20));

// Bytes as two-digit upper-case hex, separated by blanks, as the simulated device logs them.
using devsim::Hex;

// The error box, recorded.
class ErrorRecorder {
public:
    ErrorRecorder();
    ~ErrorRecorder();
    const std::vector<std::string>& Messages() const { return messages_; }

private:
    std::vector<std::string> messages_;
};

// Every pause the program makes, recorded in one transcript with the bytes that reached the line
// before it: "FD pause 10 30 30 ...". Pauses take no time.
class LineTranscript {
public:
    explicit LineTranscript(PtyPair& line);
    ~LineTranscript();
    // The transcript so far, with what reached the line since the last pause.
    std::string Text();
    void Clear();

private:
    void Flush();
    PtyPair& line_;
    std::vector<std::string> items_;
};

// Points the port names at test lines: a name without a line resolves to a path that does not exist.
class PortMap {
public:
    PortMap();
    ~PortMap();
    void Set(const std::string& portName, const std::string& device);
    void Remove(const std::string& portName);

private:
    std::map<std::string, std::string> devices_;
};

// The six windows, created as start-up creates them, destroyed at the end of the test.
class WindowSet {
public:
    WindowSet();
    ~WindowSet();
};

class TForm;

// What the platform does on a window's caption box: the close request goes to the native window,
// which hands the window a spontaneous close event.
void PressCaptionBox(TForm* window);

// The six windows with COM2 on a scripted line: the test writes the device's answers itself and
// reads what the program wrote, with its pauses, from the transcript.
class ScriptedLineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The device's side has sent `bytes`; lets the program take them in.
    void Answer(const std::string& bytes);

    PtyPair com2;
    PortMap ports;
    ErrorRecorder errors;
    std::unique_ptr<WindowSet> windows;
    std::unique_ptr<LineTranscript> transcript;
};
