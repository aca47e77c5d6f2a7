// The window calls against real players on a private session bus: mpv with its MPRIS script,
// Audacious headless, and a player of the test's own that never answers.
#include "platform/winapi/WindowCalls.h"
#include "relay/PlayerQueries.h"
#include "tests/support/MediaPlayers.h"

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One bus for the whole run: the window layer connects to the session bus once, on first use.
PrivateBus* g_bus = nullptr;

class BusEnvironment : public ::testing::Environment {
public:
    void SetUp() override { g_bus = new PrivateBus; }
    void TearDown() override {
        delete g_bus;
        g_bus = nullptr;
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new BusEnvironment);

// The caption of the test track in Windows-1250. mpv's MPRIS script and Audacious publish no track
// number for it, so the caption takes 1; a player that does publish it gives 7.
const std::string Caption1 = "1. \xC1ria \xC9va - \xD5szi dal - Winamp";
const std::string Caption7 = "7. \xC1ria \xC9va - \xD5szi dal - Winamp";
constexpr int TrackSeconds = 20;

std::string CaptionOf(HWND window) {
    const int length = GetWindowTextLengthA(window);
    std::string buffer(static_cast<std::size_t>(length) + 1, '\x7F');
    const int copied = GetWindowTextA(window, buffer.data(), length + 1);
    EXPECT_EQ(copied, length);
    EXPECT_EQ(buffer[static_cast<std::size_t>(copied)], '\0');
    return buffer.substr(0, static_cast<std::size_t>(copied));
}

LRESULT Ask(HWND window, LPARAM number, WPARAM selector = 0) {
    return SendMessageA(window, WM_USER, selector, number);
}

HWND Search() {
    return FindWindowA(PlayerWindowClass, nullptr);
}

// Milliseconds `call` takes.
template <typename Call> qint64 Timed(Call call) {
    QElapsedTimer t;
    t.start();
    call();
    return t.elapsed();
}

// What one bounded query may take on a busy machine: the bound and some scheduling slack.
constexpr qint64 BoundWithSlack = 350;
// What a query that waited for the bound takes at least: the bus's timers may fire a little early.
constexpr qint64 WaitedTheBound = winapi::CallBound.count() * 4 / 5;

class Mpris : public ::testing::Test {
protected:
    void SetUp() override {
        if (!g_bus->Ok())
            GTEST_SKIP() << g_bus->Missing();
        if (const std::string missing = Mpv::Missing(); !missing.empty())
            GTEST_SKIP() << missing;
        track_ = MakeTaggedTrack(g_bus->Folder(), "Őszi dal", "Ária Éva", 7, TrackSeconds);
        if (track_.empty())
            GTEST_SKIP() << "sox is not installed or could not write the track";
        // What players of an earlier test did is taken in before this one starts.
        BetweenTicks();
    }
    // mpv playing `files` (the test track alone by default), with the loop run once after it came
    // up, as between two ticks.
    std::unique_ptr<Mpv> StartMpv(std::vector<std::string> files = {}) {
        if (files.empty())
            files.push_back(track_);
        auto mpv = std::make_unique<Mpv>(*g_bus, files);
        EXPECT_TRUE(mpv->Ok()) << "mpv did not come up playing on the bus";
        BetweenTicks();
        return mpv;
    }
    std::string track_;
};

TEST_F(Mpris, PlayerIsTheWindowOfTheClass) {
    EXPECT_EQ(Search(), nullptr) << "no player on the bus yet";
    auto mpv = StartMpv();
    const HWND window = Search();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Search(), window) << "the same player keeps its handle";
    EXPECT_EQ(FindWindowA("Shell_TrayWnd", nullptr), nullptr);
    EXPECT_EQ(FindWindowA(nullptr, nullptr), nullptr);
    EXPECT_NE(Ask(window, PlayerMessage::Version), 0);
    EXPECT_EQ(SendMessageA(window, WM_USER + 1, 0, PlayerMessage::Version), 0);
}

TEST_F(Mpris, CaptionInWindows1250) {
    auto mpv = StartMpv();
    const HWND window = Search();
    const std::string caption = CaptionOf(window);
    EXPECT_TRUE(caption == Caption1 || caption == Caption7) << ::testing::PrintToString(caption);

    EXPECT_EQ(GetPlayerTitle(), caption.substr(0, caption.size() - 9));

    // A short buffer takes what fits and the terminating zero.
    char small[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(GetWindowTextA(window, small, 6), 5);
    EXPECT_EQ(std::string(small), caption.substr(0, 5));
}

// Each change is made on the player and then the loop runs once, as between two ticks; the next
// tick's queries must see it.
TEST_F(Mpris, PauseAndPlaySeenAtTheNextTick) {
    auto mpv = StartMpv();
    const HWND window = Search();
    EXPECT_EQ(Ask(window, PlayerMessage::PlayingState), PlayerMessage::Playing);
    const std::string title = RunTickQueries();
    EXPECT_FALSE(title.empty()) << "a playing player: the tick reads the title";

    ASSERT_TRUE(g_bus->Control(Mpv::BusName, "Pause"));
    ASSERT_TRUE(g_bus->WaitForStatus(Mpv::BusName, "Paused"));
    BetweenTicks();
    EXPECT_EQ(Ask(window, PlayerMessage::PlayingState), PlayerMessage::Paused);
    EXPECT_EQ(Search(), window) << "a paused player alone is still the window";
    EXPECT_EQ(RunTickQueries(), "") << "the tick stops at the playing state";

    ASSERT_TRUE(g_bus->Control(Mpv::BusName, "Play"));
    ASSERT_TRUE(g_bus->WaitForStatus(Mpv::BusName, "Playing"));
    BetweenTicks();
    EXPECT_EQ(Ask(window, PlayerMessage::PlayingState), PlayerMessage::Playing);
    EXPECT_EQ(RunTickQueries(), title);

    ASSERT_TRUE(g_bus->Control(Mpv::BusName, "Stop"));
    ASSERT_TRUE(g_bus->WaitForStatus(Mpv::BusName, "Stopped"));
    BetweenTicks();
    EXPECT_EQ(Ask(window, PlayerMessage::PlayingState), PlayerMessage::Stopped);
    EXPECT_NE(Ask(window, PlayerMessage::Version), 0) << "a stopped player still answers";
}

TEST_F(Mpris, TrackChangeSeenAtTheNextTick) {
    const std::string second = MakeTaggedTrack(g_bus->Folder(), "Tél", "Béla", 8, 2 * TrackSeconds);
    ASSERT_FALSE(second.empty());
    auto mpv = StartMpv({track_, second});
    const HWND window = Search();
    const std::string first = CaptionOf(window);
    EXPECT_TRUE(first == Caption1 || first == Caption7) << ::testing::PrintToString(first);
    EXPECT_EQ(RunTickQueries(), first.substr(0, first.size() - 9));
    EXPECT_EQ(TrackLength, TrackSeconds);

    ASSERT_TRUE(g_bus->Control(Mpv::BusName, "Next"));
    ASSERT_TRUE(g_bus->WaitForTitle(Mpv::BusName, "Tél"));
    ASSERT_TRUE(g_bus->WaitForStatus(Mpv::BusName, "Playing"));
    BetweenTicks();
    const std::string caption = CaptionOf(window);
    EXPECT_TRUE(caption == "1. B\xE9la - T\xE9l - Winamp" || caption == "8. B\xE9la - T\xE9l - Winamp")
        << ::testing::PrintToString(caption);
    EXPECT_EQ(RunTickQueries(), caption.substr(0, caption.size() - 9));
    EXPECT_EQ(TrackLength, 2 * TrackSeconds);
    EXPECT_LT(TrackPosition, TrackSeconds) << "the position is the new track's";
}

TEST_F(Mpris, PositionInMillisecondsLengthInSeconds) {
    auto mpv = StartMpv();
    const HWND window = Search();
    // Some way into the track, so that a position in milliseconds differs from one in seconds.
    QElapsedTimer waited;
    waited.start();
    while (g_bus->PlayerProperty(Mpv::BusName, "Position").toLongLong() < 300000 && waited.elapsed() < 5000)
        QThread::msleep(10);
    // The position is not announced: it moves from one query to the next without the loop running.
    const LRESULT before = Ask(window, PlayerMessage::OutputTime, PlayerMessage::OutputTimePosition);
    QThread::msleep(200);
    EXPECT_GE(Ask(window, PlayerMessage::OutputTime, PlayerMessage::OutputTimePosition), before + 100);

    ASSERT_TRUE(g_bus->Control(Mpv::BusName, "Pause"));
    ASSERT_TRUE(g_bus->WaitForStatus(Mpv::BusName, "Paused"));
    BetweenTicks();
    // Paused, the position stands still and reads the same both ways.
    const qlonglong microseconds = g_bus->PlayerProperty(Mpv::BusName, "Position").toLongLong();
    ASSERT_GE(microseconds, 300000);

    EXPECT_EQ(Ask(window, PlayerMessage::OutputTime, PlayerMessage::OutputTimePosition), microseconds / 1000);
    EXPECT_EQ(Ask(window, PlayerMessage::OutputTime, PlayerMessage::OutputTimeLength), TrackSeconds);
    EXPECT_EQ(Ask(window, PlayerMessage::OutputTime, 2), 0) << "no such selector";

    GetPlayerTimes();
    EXPECT_EQ(TrackLength, TrackSeconds);
    EXPECT_EQ(TrackPosition, microseconds / 1000000);
    EXPECT_EQ(RemainingMinutes * 60 + RemainingSeconds, TrackSeconds - microseconds / 1000000);

    // mpv tells no stream rates.
    GetPlayerInfo();
    EXPECT_EQ(SampleRate, 0);
    EXPECT_EQ(BitRate, 0);
}

TEST_F(Mpris, PlayerQuitting) {
    auto mpv = StartMpv();
    const HWND window = Search();
    ASSERT_NE(Ask(window, PlayerMessage::Version), 0);

    // Gone between two ticks: the bus daemon's word is enough, no query goes to the player.
    mpv->Quit();
    BetweenTicks();
    EXPECT_EQ(Ask(window, PlayerMessage::Version), 0);
    EXPECT_EQ(Ask(window, PlayerMessage::PlayingState), 0);
    EXPECT_EQ(GetWindowTextLengthA(window), 0);
    EXPECT_EQ(CaptionOf(window), "");
    EXPECT_EQ(Search(), nullptr);
    EXPECT_EQ(GetPlayerTitle(), "Winamp isnt running");

    // A new player under the same bus name is a new window; the old handle stays dead.
    auto again = StartMpv();
    const HWND next = Search();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, window);
    EXPECT_EQ(Ask(window, PlayerMessage::Version), 0);
    EXPECT_NE(Ask(next, PlayerMessage::Version), 0);

    // Gone within a tick, before the loop could take the daemon's word in: the position, asked of
    // the player itself, answers 0 at once, and the handle is dead from then on.
    again->Quit();
    LRESULT position = -1;
    EXPECT_LT(
        Timed([&] { position = Ask(next, PlayerMessage::OutputTime, PlayerMessage::OutputTimePosition); }),
        winapi::CallBound.count());
    EXPECT_EQ(position, 0);
    EXPECT_EQ(Ask(next, PlayerMessage::Version), 0);
    EXPECT_EQ(GetPlayerTitle(), "Winamp isnt running");
    EXPECT_EQ(Search(), nullptr);
}

class StuckPlayers : public Mpris {};

TEST_F(StuckPlayers, HungPlayerCostsTheBoundOnceNotEveryTick) {
    StuckPlayer stuck(*g_bus);
    ASSERT_TRUE(stuck.Ok());
    BetweenTicks();

    HWND window = nullptr;
    const qint64 first = Timed([&] { window = Search(); });
    EXPECT_GE(first, WaitedTheBound) << "the first search did wait for its answer";
    EXPECT_LT(first, BoundWithSlack);
    ASSERT_NE(window, nullptr) << "a hung player is still found";

    // From then on it is left alone: it answers 0 at once, as the null handle does.
    EXPECT_EQ(Ask(window, PlayerMessage::Version), 0);
    EXPECT_EQ(Ask(window, PlayerMessage::PlayingState), 0);
    EXPECT_EQ(CaptionOf(window), "");
    SampleRate = BitRate = TrackLength = 5;
    GetPlayerInfo();
    GetPlayerTimes();
    EXPECT_EQ(SampleRate, 0);
    EXPECT_EQ(BitRate, 0);
    EXPECT_EQ(TrackLength, 0);
    EXPECT_EQ(TrackPosition, 0);
    for (int tick = 0; tick < 5; ++tick) {
        EXPECT_LT(Timed([] { RunTickQueries(); }), winapi::CallBound.count() / 4) << "tick " << tick;
        BetweenTicks();
    }

    // After the pause it is asked once more, and left alone again when it still does not answer.
    QThread::msleep(static_cast<unsigned long>(winapi::QuietRetry.count()));
    const qint64 retry = Timed([&] { EXPECT_EQ(Search(), window); });
    EXPECT_GE(retry, WaitedTheBound);
    EXPECT_LT(retry, BoundWithSlack);
    EXPECT_LT(Timed([] { RunTickQueries(); }), winapi::CallBound.count() / 4);
}

TEST_F(StuckPlayers, PlayingPlayerBesideAHungOneIsFound) {
    auto mpv = StartMpv();
    const HWND playing = Search();
    {
        // Sorting after mpv: the search takes mpv without waiting for the hung one.
        StuckPlayer after(*g_bus, "org.mpris.MediaPlayer2.zz_stuck");
        ASSERT_TRUE(after.Ok());
        BetweenTicks();
        HWND found = nullptr;
        EXPECT_LT(Timed([&] { found = Search(); }), winapi::CallBound.count());
        EXPECT_EQ(found, playing);
    }
    // Sorting before mpv: the search waits for it, once, and still takes the player that plays.
    StuckPlayer before(*g_bus, "org.mpris.MediaPlayer2.aa_stuck");
    ASSERT_TRUE(before.Ok());
    BetweenTicks();
    HWND found = nullptr;
    EXPECT_LT(Timed([&] { found = Search(); }), BoundWithSlack);
    EXPECT_EQ(found, playing);
    EXPECT_LT(Timed([&] { found = Search(); }), winapi::CallBound.count() / 4)
        << "the hung one is left alone";
    EXPECT_EQ(found, playing);
    EXPECT_EQ(RunTickQueries(), GetPlayerTitle());
    EXPECT_EQ(TrackLength, TrackSeconds);
}

class AudaciousPlayer : public Mpris {
protected:
    void SetUp() override {
        Mpris::SetUp();
        if (IsSkipped())
            return;
        if (const std::string missing = Audacious::Missing(); !missing.empty())
            GTEST_SKIP() << missing;
    }
};

TEST_F(AudaciousPlayer, RatesFromItsOwnInterface) {
    Audacious audacious(*g_bus, track_);
    ASSERT_TRUE(audacious.Ok()) << "audacious did not come up playing on the bus";
    BetweenTicks();

    QDBusMessage info = QDBusMessage::createMethodCall(
        QStringLiteral("org.atheme.audacious"), QStringLiteral("/org/atheme/audacious"),
        QStringLiteral("org.atheme.audacious"), QStringLiteral("Info"));
    const QDBusMessage reply = g_bus->Observer().call(info, QDBus::Block, 1000);
    ASSERT_EQ(reply.arguments().size(), 3);
    const int bitsPerSecond = reply.arguments().at(0).toInt();
    ASSERT_GT(bitsPerSecond, 0);

    const HWND window = Search();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Ask(window, PlayerMessage::PlayingState), PlayerMessage::Playing);
    const std::string caption = CaptionOf(window);
    EXPECT_TRUE(caption == Caption1 || caption == Caption7) << ::testing::PrintToString(caption);

    GetPlayerInfo();
    EXPECT_EQ(SampleRate, 44) << "44100 Hz";
    EXPECT_EQ(BitRate, bitsPerSecond / 1000);
    GetPlayerTimes();
    EXPECT_EQ(TrackLength, TrackSeconds);
}

} // namespace
