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
    }
    std::unique_ptr<Mpv> StartMpv() {
        auto mpv = std::make_unique<Mpv>(*g_bus, track_);
        EXPECT_TRUE(mpv->Ok()) << "mpv did not come up playing on the bus";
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

TEST_F(Mpris, PlayingPausedAndStopped) {
    auto mpv = StartMpv();
    const HWND window = Search();
    EXPECT_EQ(Ask(window, PlayerMessage::PlayingState), PlayerMessage::Playing);

    ASSERT_TRUE(g_bus->Control(Mpv::BusName, "Pause"));
    ASSERT_TRUE(g_bus->WaitForStatus(Mpv::BusName, "Paused"));
    EXPECT_EQ(Ask(window, PlayerMessage::PlayingState), PlayerMessage::Paused);
    EXPECT_EQ(Search(), window) << "a paused player alone is still the window";

    ASSERT_TRUE(g_bus->Control(Mpv::BusName, "Play"));
    ASSERT_TRUE(g_bus->WaitForStatus(Mpv::BusName, "Playing"));
    EXPECT_EQ(Ask(window, PlayerMessage::PlayingState), PlayerMessage::Playing);

    ASSERT_TRUE(g_bus->Control(Mpv::BusName, "Stop"));
    ASSERT_TRUE(g_bus->WaitForStatus(Mpv::BusName, "Stopped"));
    EXPECT_EQ(Ask(window, PlayerMessage::PlayingState), PlayerMessage::Stopped);
    EXPECT_NE(Ask(window, PlayerMessage::Version), 0) << "a stopped player still answers";
}

TEST_F(Mpris, PositionInMillisecondsLengthInSeconds) {
    auto mpv = StartMpv();
    const HWND window = Search();
    // Some way into the track, so that a position in milliseconds differs from one in seconds.
    QElapsedTimer waited;
    waited.start();
    while (g_bus->PlayerProperty(Mpv::BusName, "Position").toLongLong() < 300000 && waited.elapsed() < 5000)
        QThread::msleep(10);
    ASSERT_TRUE(g_bus->Control(Mpv::BusName, "Pause"));
    ASSERT_TRUE(g_bus->WaitForStatus(Mpv::BusName, "Paused"));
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

TEST_F(Mpris, PlayerQuittingBetweenQueries) {
    auto mpv = StartMpv();
    const HWND window = Search();
    ASSERT_NE(Ask(window, PlayerMessage::Version), 0);

    mpv->Quit();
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
}

class StuckPlayers : public Mpris {};

TEST_F(StuckPlayers, EveryQueryRunsOutWithinTheBound) {
    StuckPlayer stuck(*g_bus);
    ASSERT_TRUE(stuck.Ok());

    HWND window = nullptr;
    EXPECT_LT(Timed([&] { window = Search(); }), BoundWithSlack);
    ASSERT_NE(window, nullptr) << "a hung player is still found";

    LRESULT version = -1;
    const qint64 took = Timed([&] { version = Ask(window, PlayerMessage::Version); });
    EXPECT_EQ(version, 0);
    EXPECT_GE(took, winapi::CallBound.count() - 5) << "it did wait for the answer";
    EXPECT_LT(took, BoundWithSlack);

    EXPECT_LT(Timed([&] { EXPECT_EQ(Ask(window, PlayerMessage::PlayingState), 0); }), BoundWithSlack);
    EXPECT_LT(Timed([&] { EXPECT_EQ(CaptionOf(window), ""); }), 2 * BoundWithSlack);

    SampleRate = BitRate = TrackLength = 5;
    EXPECT_LT(Timed([] { GetPlayerInfo(); }), 3 * BoundWithSlack);
    EXPECT_LT(Timed([] { GetPlayerTimes(); }), 3 * BoundWithSlack);
    EXPECT_EQ(SampleRate, 0);
    EXPECT_EQ(BitRate, 0);
    EXPECT_EQ(TrackLength, 0);
    EXPECT_EQ(TrackPosition, 0);
}

TEST_F(StuckPlayers, PlayingPlayerBesideAHungOneIsFound) {
    auto mpv = StartMpv();
    const HWND playing = Search();
    {
        // Sorting after mpv: the search takes mpv without waiting for the hung one.
        StuckPlayer after(*g_bus, "org.mpris.MediaPlayer2.zz_stuck");
        ASSERT_TRUE(after.Ok());
        HWND found = nullptr;
        EXPECT_LT(Timed([&] { found = Search(); }), winapi::CallBound.count());
        EXPECT_EQ(found, playing);
    }
    // Sorting before mpv: the search waits for it, once, and still takes the player that plays.
    StuckPlayer before(*g_bus, "org.mpris.MediaPlayer2.aa_stuck");
    ASSERT_TRUE(before.Ok());
    HWND found = nullptr;
    EXPECT_LT(Timed([&] { found = Search(); }), BoundWithSlack);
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
