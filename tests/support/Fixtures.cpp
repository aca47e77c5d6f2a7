/*
 * Pumps the Qt event loop for tests and swaps process-wide hooks for the life of a fixture object.
 * The hooks capture their object, so its destructor clears them, and a second object of the same
 * kind would displace the first. ScriptedLineTest joins the parts: the test's bytes go in over the
 * pseudo-terminal, pumping lets the program read them, and its own bytes and pauses come out in
 * the transcript.
 */
#include "tests/support/Fixtures.h"

#include "console/Startup.h"
#include "platform/cport/TComPort.h"
#include "platform/vcl/Application.h"
#include "platform/winapi/Sleep.h"

#include "platform/vcl/TForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>

bool ProcessUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QElapsedTimer t;
    t.start();
    // The condition comes first: if it already holds, no event is processed.
    while (!done()) {
        if (t.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

void ProcessEvents(std::chrono::milliseconds forHowLong) {
    ProcessUntil([] { return false; }, forHowLong);
}

ErrorRecorder::ErrorRecorder() {
    vcl::Application::SetErrorBox([this](const std::string& m) { messages_.push_back(m); });
}

ErrorRecorder::~ErrorRecorder() {
    vcl::Application::SetErrorBox({});
}

LineTranscript::LineTranscript(PtyPair& line) : line_(line) {
    winapi::SetSleepHook([this](unsigned int ms) {
        // Bytes written before the pause must stand ahead of it in the transcript.
        Flush();
        items_.push_back("pause " + std::to_string(ms));
    });
}

LineTranscript::~LineTranscript() {
    winapi::SetSleepHook({});
}

void LineTranscript::Flush() {
    const std::string bytes = line_.Drain();
    if (!bytes.empty())
        items_.push_back(Hex(bytes));
}

std::string LineTranscript::Text() {
    Flush();
    std::string out;
    for (const auto& i : items_) {
        if (!out.empty())
            out += ' ';
        out += i;
    }
    return out;
}

void LineTranscript::Clear() {
    // Bytes still on the line would otherwise turn up in the next Text.
    line_.Drain();
    items_.clear();
}

PortMap::PortMap() {
    TComPort::SetResolver([this](const std::string& name) {
        // Looked up at each call, so Set and Remove act on the next resolve.
        const auto it = devices_.find(name);
        return it != devices_.end() ? it->second : "/nonexistent/" + name;
    });
}

PortMap::~PortMap() {
    TComPort::SetResolver({});
}

void PortMap::Set(const std::string& portName, const std::string& device) {
    devices_[portName] = device;
}

void PortMap::Remove(const std::string& portName) {
    devices_.erase(portName);
}

WindowSet::WindowSet() {
    CreateForms();
}

WindowSet::~WindowSet() {
    DestroyForms();
}

void PressCaptionBox(TForm* window) {
    if (!window->windowHandle() || !window->windowHandle()->isExposed())
        ProcessUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); });
    QCloseEvent request;
    QCoreApplication::sendEvent(window->windowHandle(), &request);
    ProcessEvents();
}

void ScriptedLineTest::SetUp() {
    if (!com2.Ok())
        GTEST_SKIP() << "no pseudo-terminal on this machine";
    // Mapped before the windows exist, so a lookup during their creation finds the line.
    ports.Set("COM2", com2.SlavePath());
    windows = std::make_unique<WindowSet>();
    transcript = std::make_unique<LineTranscript>(com2);
}

void ScriptedLineTest::TearDown() {
    // Clears the sleep hook first, so pauses made while the windows are destroyed are not
    // recorded.
    transcript.reset();
    windows.reset();
}

void ScriptedLineTest::Answer(const std::string& bytes) {
    com2.Write(bytes);
    ASSERT_TRUE(ProcessUntil([&] { return com2.PendingForProgram() == 0; }));
    // An empty line only means the bytes were read; the events they queued still have to run.
    ProcessEvents();
}
