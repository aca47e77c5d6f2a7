// The relay with a session bus whose daemon stopped answering (SIGSTOP) before the program connected
// to it: the ticks and the relay box go on as with no player, the player shows once the daemon goes
// on, and a program closed while its connection still waits ends at once. A program of its own, so
// that its window layer meets the bus first in that state.
#include "console/Unit1.h"
#include "platform/winapi/WindowCalls.h"
#include "relay/DisplayRelay.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MediaPlayers.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

using namespace std::chrono_literals;

// What a tick that answers from what is kept may take on a busy machine; a tick that waited on the
// bus would take seconds, or for ever.
constexpr qint64 TickCost = 5;

template <typename Call> qint64 Timed(Call call) {
    QElapsedTimer t;
    t.start();
    call();
    return t.elapsed();
}

// Runs the event loop for `during`, the relay's timer ticking in it; returns the longest time the
// loop did not come round.
qint64 LongestStall(std::chrono::milliseconds during) {
    QElapsedTimer t;
    t.start();
    qint64 last = 0;
    qint64 longest = 0;
    ProcessUntil(
        [&] {
            const qint64 now = t.elapsed();
            longest = std::max(longest, now - last);
            last = now;
            return now >= during.count();
        },
        during + 5s);
    return longest;
}

class BusStoppedBeforeStartUp : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus.Ok())
            GTEST_SKIP() << bus.Missing();
    }

    PrivateBus bus;
};

TEST_F(BusStoppedBeforeStartUp, TicksCostNothingUntilItAnswersThenThePlayerShows) {
    PtyPair com2;
    if (!com2.Ok())
        GTEST_SKIP() << "no pseudo-terminal on this machine";
    if (const std::string missing = Mpv::Missing(); !missing.empty())
        GTEST_SKIP() << missing;
    const std::string track = MakeTaggedTrack(bus.Folder(), "Őszi dal", "Ária Éva", 7, 120);
    if (track.empty())
        GTEST_SKIP() << "sox is not installed or could not write the track";
    Mpv mpv(bus, track);
    ASSERT_TRUE(mpv.Ok()) << "mpv did not come up playing on the bus";
    std::optional<StoppedProcess> stopped;
    stopped.emplace(bus.Pid());

    // The program's own start-up.
    EXPECT_LT(Timed([] { winapi::ConnectToPlayers(); }), TickCost);
    PortMap ports;
    ports.Set("COM2", com2.SlavePath());
    ErrorRecorder errors;
    WindowSet windows;

    Form1->CheckBox1->setChecked(true);
    EXPECT_LT(LongestStall(1600ms), 100) << "the relay's ticks held the event loop up";
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_LT(Timed([] { Form1->Timer2Timer(Form1->Timer2); }), TickCost) << "tick " << tick;
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), " A Művelethez a Winampnak futnia kell");
    EXPECT_FALSE(winapi::PlayersConnected());

    // Unticked at once: its own 500 ms pause, then the display is given back.
    com2.Drain();
    EXPECT_LT(Timed([] { Form1->CheckBox1->setChecked(false); }), 700);
    EXPECT_EQ(com2.ReadFor(1), "\xF2");
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), " Nincs hiba");

    // The daemon goes on: the playing mpv is shown within a few ticks, and its frame goes out.
    stopped.reset();
    Form1->CheckBox1->setChecked(true);
    const std::string shown = std::string("\xC1ria \xC9va - \xD5szi dal") + "     ";
    EXPECT_TRUE(ProcessUntil([&] { return ScrollText == shown; }, 2600ms))
        << ::testing::PrintToString(ScrollText);
    EXPECT_TRUE(winapi::PlayersConnected());
    const std::string line = com2.Drain();
    const std::size_t frame = line.rfind('\xF1');
    ASSERT_NE(frame, std::string::npos) << Hex(line);
    EXPECT_EQ(line.substr(frame), "\xF1" + DisplayLine1 + DisplayLine2);
    Form1->CheckBox1->setChecked(false);
    EXPECT_TRUE(errors.Messages().empty());
}

// A program that begins the connection as the start-up does, searches once and quits, with the
// daemon stopped all along: it must end at once and cleanly, not when the daemon answers.
TEST_F(BusStoppedBeforeStartUp, ProgramClosedWhileItsConnectionWaitsEndsAtOnce) {
    const StoppedProcess stopped(bus.Pid());
    std::string program = QUIT_WHILE_CONNECTING;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);

    int status = -1;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "the program did not end while the bus daemon was stopped";
        }
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

} // namespace
