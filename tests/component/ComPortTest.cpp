// The serial component on pseudo-terminals: opening, the error it reports for each failure, writing,
// the receive event and a line that goes away.
#include "platform/cport/TComPort.h"
#include "platform/vcl/TForm.h"
#include "tests/support/Fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Polls without running the event loop, so that nothing the line brings is taken in meanwhile.
bool WaitOutsideTheLoop(const std::function<bool()>& done, std::chrono::milliseconds timeout = 2000ms) {
    // The steady clock is used because it does not jump when the system time is changed, so the
    // time-out keeps its length.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the deadline, so one that already holds succeeds at once
    // without a sleep, even with a time-out of zero.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The exception a call throws; fails the test if it throws none.
template <typename Call> EComPort Thrown(Call call) {
    // Only EComPort is caught here. An exception of another type passes through and ends the test
    // as an unexpected exception.
    try {
        call();
    } catch (const EComPort& e) {
        return e;
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, so a value must still
    // be returned. The caller's own checks then run against this filler, and may add failures of
    // their own.
    ADD_FAILURE() << "no EComPort was thrown";
    return EComPort(EComPort::Operation::Read, EComPort::Cause::Other, "", "", "", 0);
}

// One port on one pseudo-terminal, reached as COM5.
class ComPort : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests need not check the
        // terminal themselves.
        if (!line.Ok())
            GTEST_SKIP() << "no pseudo-terminal on this machine";
        ports.Set("COM5", line.SlavePath());
        port.setPort("COM5");
        // Connected before a test adds a handler of its own. Qt calls directly connected handlers
        // in the order of connection, so the count is noted before a test's handler reads from the
        // port.
        QObject::connect(&port, &TComPort::OnRxChar, &port, [this](int count) { rxCounts.push_back(count); });
    }

    // The device has sent `bytes` and the program's side has taken them off the line.
    void Arrive(const std::string& bytes) {
        // The old number of events is kept so that an event from an earlier burst is not mistaken
        // for this one's. The port must be open, since otherwise nothing takes the bytes off the
        // line. A failing ASSERT leaves only this helper, not the test that called it.
        const std::size_t eventsBefore = rxCounts.size();
        line.Write(bytes);
        ASSERT_TRUE(
            ProcessUntil([&] { return line.PendingForProgram() == 0 && rxCounts.size() > eventsBefore; }));
    }

    // Members are destroyed in reverse order, so the port goes before the name map and the
    // terminal it was opened on.
    PtyPair line;
    PortMap ports;
    TComPort port;
    std::vector<int> rxCounts;
};

TEST(ComPortNames, DefaultResolverUsesTheComLinkElseTheBuiltInUart) {
    // An empty function in place of a resolver brings in the default mapping, which the checks
    // below are about.
    TComPort::SetResolver({});
    // The expected name depends on the machine: where a /dev/com1 link exists it wins, elsewhere
    // COM1 falls back to the built-in device.
    const bool com1Link = ::access("/dev/com1", F_OK) == 0;
    EXPECT_EQ(TComPort::ResolvePortName("COM1"), com1Link ? "/dev/com1" : "/dev/ttyS0");
    if (::access("/dev/com2", F_OK) != 0) {
        // Built-in devices count from 0 and COM names from 1, so COM2 gives ttyS1. The lower-case
        // spelling must give the same.
        EXPECT_EQ(TComPort::ResolvePortName("COM2"), "/dev/ttyS1");
        EXPECT_EQ(TComPort::ResolvePortName("com2"), "/dev/ttyS1");
    }
    if (::access("/dev/com10", F_OK) != 0) {
        // The whole number is used, not just its last digit: 10 - 1 = 9.
        EXPECT_EQ(TComPort::ResolvePortName("COM10"), "/dev/ttyS9");
    }
    EXPECT_EQ(TComPort::ResolvePortName("/dev/ttyUSB0"), "/dev/ttyUSB0") << "a device path is kept";
}

TEST_F(ComPort, OpensOnAPseudoTerminalWhoseModemLinesAreUnsupported) {
    // Both lines are asked for on a terminal that has none, so Open must get past the failure to
    // set them instead of reporting it.
    port.FlowControl.ControlDTR = dtrEnable;
    port.FlowControl.ControlRTS = rtsEnable;
    ASSERT_NO_THROW(port.Open());
    EXPECT_TRUE(port.Connected());
    EXPECT_EQ(port.WriteText("AB"), 2);
    EXPECT_EQ(line.ReadFor(2), "AB");

    port.Close();
    EXPECT_FALSE(port.Connected());
    ASSERT_NO_THROW(port.Open()) << "a closed port opens again";
    EXPECT_EQ(port.WriteText("C"), 1);
    EXPECT_EQ(line.ReadFor(1), "C");
}

TEST_F(ComPort, WriteTextPutsTheBytesOnTheLineAsTheyAre) {
    port.Open();
    // The length is given because the second byte is zero and would otherwise end the string after
    // one byte. The carriage return, line feed and other control bytes are ones a terminal may
    // translate or act on unless it is in raw mode.
    const std::string bytes("\xFE\x00\x0D\x0A\x11\x13\xFF", 7);
    EXPECT_EQ(port.WriteText(bytes), 7);
    EXPECT_EQ(Hex(line.ReadFor(bytes.size())), Hex(bytes));
}

TEST_F(ComPort, WriteLongerThanTheLineTakesAtOnceCompletesWholeAndInOrder) {
    port.Open();
    // Collects the texts OnTxText reports. However many pieces the write needs, one notice with
    // the whole text is expected.
    std::vector<std::string> told;
    QObject::connect(&port, &TComPort::OnTxText, &port,
                     [&](const std::string& text) { told.push_back(text); });
    // Far more than the terminal holds, so one write(2) cannot take it and the rest has to wait.
    std::string text(256 * 1024, '\0');
    // The pattern repeats only after 251 bytes, since 7 and 251 have no common factor: index 0
    // gives 0, 1 gives 7, 36 gives 252 % 251 = 1. As 251 is not a power of two, a lost or doubled
    // block of such a size shifts the pattern and shows up in the comparison.
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(i * 7 % 251);
    std::string received;
    // The device must read on its own thread, because WriteText does not return until the line has
    // taken the whole text. The join below comes before `received` is looked at, so the two
    // threads do not touch it at the same time.
    std::thread device([&] { received = line.ReadFor(text.size(), 5000ms); });
    const int written = port.WriteText(text);
    device.join();
    EXPECT_EQ(written, static_cast<int>(text.size()));
    ASSERT_EQ(received.size(), text.size());
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of 256 KiB.
    EXPECT_TRUE(received == text) << "bytes lost, doubled or out of order";
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0] == text);
}

TEST_F(ComPort, ReadTextReturnsWhatWaitsUpToCountAtOnce) {
    port.Open();
    const std::string bytes("HE\x00LO", 5);
    Arrive(bytes);
    std::string text;
    // Five bytes wait and three are asked for, so H, E and the zero byte come first. The next call
    // asks for ten and gets the two that are left.
    EXPECT_EQ(port.ReadText(text, 3), 3);
    EXPECT_EQ(Hex(text), Hex(bytes.substr(0, 3)));
    EXPECT_EQ(port.ReadText(text, 10), 2);
    EXPECT_EQ(text, "LO");

    QElapsedTimer clock;
    clock.start();
    // With nothing waiting the call returns 0 and empties the text, which still held "LO".
    EXPECT_EQ(port.ReadText(text, 10), 0);
    EXPECT_EQ(text, "");
    EXPECT_LT(clock.elapsed(), 100) << "nothing waiting: no wait either";
}

TEST_F(ComPort, ReceiveEventComesFromTheLoopNeverInsideAWrite) {
    port.Open();
    line.Write("xyz");
    // The three bytes must be waiting before the write starts, yet still be unannounced, so the
    // wait may not run the event loop.
    ASSERT_TRUE(WaitOutsideTheLoop([&] { return line.PendingForProgram() == 3; }));

    EXPECT_EQ(port.WriteText("hello"), 5);
    EXPECT_TRUE(rxCounts.empty()) << "the receive event ran inside WriteText";
    EXPECT_EQ(line.ReadFor(5), "hello");

    ASSERT_TRUE(ProcessUntil([&] { return !rxCounts.empty(); }));
    // A further turn of the loop gives a wrong second event the chance to show before the counts
    // are compared.
    ProcessEvents();
    EXPECT_EQ(rxCounts, std::vector<int>{3});
}

TEST_F(ComPort, TwoBurstsBeforeTheLoopRunsComeAsOneEvent) {
    port.Open();
    line.Write("ab");
    line.Write("cde");
    // Both bursts, 2 + 3 bytes, must be on the line before the loop first runs, or they could
    // rightly come as two events.
    ASSERT_TRUE(WaitOutsideTheLoop([&] { return line.PendingForProgram() == 5; }));
    ASSERT_TRUE(ProcessUntil([&] { return !rxCounts.empty(); }));
    ProcessEvents(50ms);
    EXPECT_EQ(rxCounts, std::vector<int>{5});
}

TEST_F(ComPort, CountIsWhatWaitsAndWhatAHandlerLeavesComesNext) {
    port.Open();
    // Captured by reference, so the test can change how much the handler takes without connecting
    // it again.
    int readPerEvent = 2;
    std::string received;
    QObject::connect(&port, &TComPort::OnRxChar, &port, [&](int) {
        std::string part;
        port.ReadText(part, readPerEvent);
        received += part;
    });
    Arrive("12345");
    // Arrive may return after the first event, so the loop has to run on for the ones that follow.
    ProcessEvents(50ms);
    // The handler takes two each time: 5 wait, then 5 - 2 = 3, then 1. The last read gets that one
    // byte, and with nothing left no further event comes.
    EXPECT_EQ(rxCounts, (std::vector<int>{5, 3, 1}));
    EXPECT_EQ(received, "12345");

    // A handler that takes nothing is not called again until more arrives; then it hears of all.
    rxCounts.clear();
    readPerEvent = 0;
    Arrive("67");
    ProcessEvents(50ms);
    EXPECT_EQ(rxCounts, std::vector<int>{2});
    readPerEvent = 10;
    // The two bytes left untouched are counted with the new one, 2 + 1 = 3, and the handler now
    // takes them together.
    Arrive("8");
    EXPECT_EQ(rxCounts, (std::vector<int>{2, 3}));
    EXPECT_EQ(received, "12345678");
}

TEST_F(ComPort, ReceiveEventsRunDuringAModalWindow) {
    port.Open();
    TForm form;
    std::string received;
    QObject::connect(&port, &TComPort::OnRxChar, &form, [&](int count) {
        std::string part;
        port.ReadText(part, count);
        received += part;
        if (received.size() >= 3)
            form.Close();
    });
    // ShowModal blocks, so the bytes are sent from a timer that fires once the window's own loop
    // is running.
    QTimer::singleShot(0, &form, [&] { line.Write("abc"); });
    // A fallback: if no event comes, the window closes after three seconds and the comparison
    // below fails instead of the test hanging.
    QTimer::singleShot(3000, &form, [&] { form.Close(); });
    form.ShowModal();
    EXPECT_EQ(received, "abc");
}

TEST_F(ComPort, MissingDeviceIsNoSuchDevice) {
    // COM7 was not entered in the port map, which leads such a name to a path under /nonexistent.
    port.setPort("COM7");
    const EComPort e = Thrown([&] { port.Open(); });
    EXPECT_EQ(e.operation, EComPort::Operation::Open);
    EXPECT_EQ(e.cause, EComPort::Cause::NoSuchDevice);
    EXPECT_EQ(e.osError, ENOENT);
    EXPECT_EQ(e.port, "COM7");
    EXPECT_EQ(e.device, "/nonexistent/COM7");
    const std::string message = e.what();
    EXPECT_TRUE(Contains(message, "COM7")) << message;
    EXPECT_TRUE(Contains(message, "/nonexistent/COM7")) << message;
    // The message is the error, a line break and then a hint for the user. At least one character
    // must follow the break.
    const auto hint = message.find('\n');
    ASSERT_NE(hint, std::string::npos) << "no hint: " << message;
    EXPECT_GT(message.size(), hint + 1) << message;
    EXPECT_FALSE(port.Connected());
}

TEST_F(ComPort, DeviceHeldByAnotherPortIsBusy) {
    port.Open();
    TComPort other;
    other.setPort("COM5");
    const EComPort e = Thrown([&] { other.Open(); });
    EXPECT_EQ(e.operation, EComPort::Operation::Open);
    EXPECT_EQ(e.cause, EComPort::Cause::Busy);
    EXPECT_EQ(e.device, line.SlavePath());
    // Either number is accepted, so callers should recognise a held device by its cause and not by
    // osError.
    EXPECT_TRUE(e.osError == 0 || e.osError == EBUSY) << e.osError;
    EXPECT_TRUE(Contains(e.what(), "másik program")) << e.what();
    EXPECT_FALSE(other.Connected());
    EXPECT_TRUE(port.Connected()) << "the holder keeps the line";

    port.Close();
    EXPECT_NO_THROW(other.Open()) << "free again once the holder closed";
}

TEST_F(ComPort, DeviceWithoutAccessIsPermissionDeniedWithTheGroupHint) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser passes every permission check";
    struct stat before {};
    ASSERT_EQ(::stat(line.SlavePath().c_str(), &before), 0);
    // Mode 0 takes access away from the owner too. Thrown catches the error of the open, so the
    // old mode is back before the first check can fail. The mask 07777 keeps the permission bits
    // and drops the file type that st_mode also carries.
    ASSERT_EQ(::chmod(line.SlavePath().c_str(), 0), 0);
    const EComPort e = Thrown([&] { port.Open(); });
    ::chmod(line.SlavePath().c_str(), before.st_mode & 07777);
    EXPECT_EQ(e.operation, EComPort::Operation::Open);
    EXPECT_EQ(e.cause, EComPort::Cause::PermissionDenied);
    EXPECT_EQ(e.osError, EACCES);
    EXPECT_TRUE(Contains(e.what(), "dialout")) << e.what();
    EXPECT_FALSE(port.Connected());
}

TEST_F(ComPort, ClosedPortThrowsTheWriteAndTheReadError) {
    // A port that was never opened and one that was closed again must report the same cause,
    // NotOpen, and not a lost line.
    for (const bool wasOpen : {false, true}) {
        SCOPED_TRACE(wasOpen ? "opened and closed" : "never opened");
        if (wasOpen) {
            port.Open();
            port.Close();
        }
        const EComPort w = Thrown([&] { port.WriteText("A"); });
        EXPECT_EQ(w.operation, EComPort::Operation::Write);
        EXPECT_EQ(w.cause, EComPort::Cause::NotOpen);
        EXPECT_EQ(w.port, "COM5");
        std::string text = "stale";
        const EComPort r = Thrown([&] { port.ReadText(text, 1); });
        EXPECT_EQ(r.operation, EComPort::Operation::Read);
        EXPECT_EQ(r.cause, EComPort::Cause::NotOpen);
    }
    EXPECT_EQ(line.Drain(), "") << "nothing reached the line";
}

TEST_F(ComPort, SetPortToTheSameNameLeavesAnOpenPortAlone) {
    port.Open();
    // The bytes are now off the line and held by the port, unread, so closing and opening it would
    // lose them.
    Arrive("kept");
    port.setPort("COM5");
    EXPECT_TRUE(port.Connected());
    std::string text;
    port.ReadText(text, 10);
    EXPECT_EQ(text, "kept") << "a reopening would have dropped what waited";
}

TEST_F(ComPort, SetPortToAnotherNameReopensAnOpenPortThere) {
    PtyPair second;
    ASSERT_TRUE(second.Ok());
    ports.Set("COM6", second.SlavePath());
    port.Open();
    port.setPort("COM6");
    EXPECT_EQ(port.Port(), "COM6");
    ASSERT_TRUE(port.Connected());
    port.WriteText("Q");
    EXPECT_EQ(second.ReadFor(1), "Q");
    EXPECT_EQ(line.Drain(), "");

    // A second port can open COM5 only if the first has given it up, as a held device is reported
    // busy.
    TComPort other;
    other.setPort("COM5");
    EXPECT_NO_THROW(other.Open()) << "the first line was let go";
}

TEST_F(ComPort, SetPortOnAClosedPortOnlyStoresTheName) {
    // COM9 leads to no device, so an attempt to open it here would throw.
    port.setPort("COM9");
    EXPECT_EQ(port.Port(), "COM9");
    EXPECT_FALSE(port.Connected());
    port.setPort("COM5");
    port.Open();
    EXPECT_TRUE(port.Connected());
}

TEST_F(ComPort, SetPortToAMissingDeviceThrowsTheOpenErrorAndLeavesThePortClosed) {
    port.Open();
    const EComPort e = Thrown([&] { port.setPort("COM8"); });
    EXPECT_EQ(e.operation, EComPort::Operation::Open);
    EXPECT_EQ(e.cause, EComPort::Cause::NoSuchDevice);
    EXPECT_EQ(e.port, "COM8");
    // The new name is kept although opening it failed, so a later Open tries COM8 and not the old
    // port.
    EXPECT_EQ(port.Port(), "COM8");
    EXPECT_FALSE(port.Connected());
}

TEST_F(ComPort, ReceiveNoticeMadeStaleByAWriteInTheSameLoopPassKeepsThePortOpen) {
    port.Open();
    line.Write("xyz");
    ASSERT_TRUE(WaitOutsideTheLoop([&] { return line.PendingForProgram() == 3; }));
    // The loop sees the line readable and runs the posted write first, which takes the bytes in while
    // it waits; the readiness it saw is then stale and reads nothing. Only a write that has to wait
    // does so: one more than the terminal takes at once, drained by the device meanwhile.
    const std::string text(64 * 1024, 'w');
    std::string received;
    std::thread device([&] { received = line.ReadFor(text.size(), 5000ms); });
    // The zero timer is due and the line already readable when processEvents is called, which
    // brings both into the same pass.
    QTimer::singleShot(0, &port, [&] { port.WriteText(text); });
    QCoreApplication::processEvents();
    device.join();
    ProcessEvents(50ms);
    EXPECT_TRUE(port.Connected());
    // The three bytes taken in during the write are still announced, once, and the stale notice
    // adds no event of its own.
    EXPECT_EQ(rxCounts, std::vector<int>{3});
    EXPECT_EQ(received.size(), text.size());
}

// Processor time the whole process has used.
std::chrono::milliseconds CpuTime() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Seconds and nanoseconds are joined as milliseconds: 1 s and 500000000 ns give 1000 + 500 =
    // 1500.
    return std::chrono::milliseconds(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

TEST_F(ComPort, LineGoneAwayClosesThePortOnceAndNothingSpins) {
    port.Open();
    std::vector<bool> told;
    QObject::connect(&port, &TComPort::OnLineLost, &port, [&](bool reported) { told.push_back(reported); });
    line.CloseMaster();
    ASSERT_TRUE(ProcessUntil([&] { return !port.Connected(); })) << "the port stayed open";

    // An idle loop for a while: a notifier firing on the dead line would keep the processor busy.
    QEventLoop loop;
    bool timerRan = false;
    QTimer::singleShot(300, &loop, [&] {
        timerRan = true;
        loop.quit();
    });
    const auto cpuBefore = CpuTime();
    loop.exec();
    const auto cpuUsed = CpuTime() - cpuBefore;
    EXPECT_TRUE(timerRan);
    // The loop ran for about 300 ms. A notifier firing without pause would use nearly all of that
    // as processor time, an idle loop close to none, so half the span tells them apart.
    EXPECT_LT(cpuUsed, 150ms) << "the event loop was busy on the dead line";
    EXPECT_TRUE(rxCounts.empty());
    EXPECT_FALSE(port.Connected());

    EXPECT_EQ(told, std::vector<bool>{false}) << "told once, and no write had told it";

    // Two attempts show that the lost-line error is not used up by the first write that reports
    // it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const EComPort e = Thrown([&] { port.WriteText("A"); });
        EXPECT_EQ(e.operation, EComPort::Operation::Write);
        EXPECT_EQ(e.cause, EComPort::Cause::LineLost);
        EXPECT_EQ(std::string(e.what()), port.LineLostError().what());
    }
    ProcessEvents();
    EXPECT_EQ(told.size(), 1u);
}

// The write that meets the loss happens outside the event loop, paced as the schedule upload is.
TEST_F(ComPort, WriteThatMeetsTheLossNamesTheLostLineAsLaterWritesDo) {
    port.Open();
    std::vector<bool> told;
    QObject::connect(&port, &TComPort::OnLineLost, &port, [&](bool reported) { told.push_back(reported); });
    std::string first;
    // Up to 20 writes go to a live line, then the device goes away and up to 20 more, 5 ms apart,
    // have the chance to fail. The loop ends at the first error, whose text is kept for the
    // comparisons below.
    for (int i = 0; i < 40 && first.empty(); ++i) {
        if (i == 20)
            line.CloseMaster();
        try {
            port.WriteText("A");
        } catch (const EComPort& e) {
            EXPECT_EQ(e.cause, EComPort::Cause::LineLost) << e.what();
            first = e.what();
        }
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_FALSE(first.empty()) << "no write failed after the line went away";
    EXPECT_TRUE(Contains(first, "COM5")) << first;
    EXPECT_TRUE(Contains(first, "A vonal megszakadt")) << first;

    ASSERT_TRUE(ProcessUntil([&] { return !told.empty(); }));
    // The flag is true here because a write had already thrown the error; a loss first noticed by
    // the event loop gives false.
    EXPECT_EQ(told, std::vector<bool>{true}) << "the failed write has told the user";
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(std::string(Thrown([&] { port.WriteText("A"); }).what()), first);

    // A new line is a new start: its own loss is told again.
    PtyPair replugged;
    // The port still bears the name COM5, so pointing that name at the new terminal is enough for
    // Open to reach it.
    ports.Set("COM5", replugged.SlavePath());
    port.Open();
    EXPECT_EQ(port.WriteText("B"), 1);
    replugged.CloseMaster();
    ASSERT_TRUE(ProcessUntil([&] { return told.size() == 2; }));
    EXPECT_FALSE(told[1]);
}

// How long a write that cannot complete took to fail; -1 if it did not fail with the time-out.
qint64 TimeToFail(TComPort& port, const std::string& text) {
    QElapsedTimer clock;
    clock.start();
    try {
        port.WriteText(text);
    } catch (const EComPort& e) {
        EXPECT_EQ(e.operation, EComPort::Operation::Write);
        EXPECT_EQ(e.cause, EComPort::Cause::TimedOut) << e.what();
        // Reached for an EComPort of another cause as well; the check above has then already
        // failed the test.
        return clock.elapsed();
    }
    return -1;
}

TEST_F(ComPort, WriteThatThePeerNeverTakesTimesOutWithinItsBound) {
    // The bound is the constant plus the multiplier times the length, here 100 + 0 * 65536 = 100
    // ms.
    port.Timeouts.WriteTotalConstant = 100;
    port.Timeouts.WriteTotalMultiplier = 0;
    port.Open();
    // The terminal's buffers take some kilobytes before a write blocks.
    const std::string block(64 * 1024, 'x');
    qint64 took = -1;
    // Blocks that still fit return -1 and the loop goes on, up to 32 * 64 KiB = 2 MiB.
    for (int i = 0; i < 32 && took < 0; ++i)
        took = TimeToFail(port, block);
    if (took < 0)
        GTEST_SKIP() << "the pseudo-terminal took " << 32 * block.size() << " bytes without blocking";
    EXPECT_LT(took, 100 + 1000);

    // With the line (nearly) full, the bound grows with the length of the text. A write that timed out
    // flushed what the terminal held, so short writes fill it again from empty.
    port.Timeouts.WriteTotalConstant = 50;
    // Now the bound for 200 bytes is 50 + 1 * 200 = 250 ms, which the constant alone would not
    // reach.
    port.Timeouts.WriteTotalMultiplier = 1;
    took = -1;
    for (int i = 0; i < 256 && took < 0; ++i)
        took = TimeToFail(port, std::string(200, 'y'));
    ASSERT_GE(took, 0) << "short writes never blocked";
    // Five per cent is allowed for a timer that ends early: 250 * 95 / 100 is 237 in whole
    // numbers. The second added below allows for a slow machine.
    EXPECT_GE(took, 250 * 95 / 100);
    EXPECT_LT(took, 250 + 1000);
}

} // namespace
