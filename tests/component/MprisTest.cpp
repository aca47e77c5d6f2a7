// The window calls against real players on a private session bus: mpv with its MPRIS script,
// Audacious headless, and a player of the test's own that never answers.
#include "platform/winapi/WindowCalls.h"
#include "relay/PlayerQueries.h"
#include "tests/support/MediaPlayers.h"
#include "tests/support/TestBus.h"

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

// The caption of the test track in Windows-1250. mpv's MPRIS script and Audacious publish no track
// number for it, so the caption takes 1; a player that does publish it gives 7.
const std::string Caption1 = "1. \xC1ria \xC9va - \xD5szi dal - Winamp";
const std::string Caption7 = "7. \xC1ria \xC9va - \xD5szi dal - Winamp";
constexpr int TrackSeconds = 20;
// What a search beside a hung player may cost at most: the bound a waiting call would have had.
constexpr std::chrono::milliseconds CallBound{100};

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
        std::string missing;
        track_ = MpvTrack(TrackSeconds, missing);
        if (track_.empty())
            GTEST_SKIP() << missing;
        // What players of an earlier test did is taken in before this one starts.
        BetweenTicks();
    }
    // mpv playing `files` (the test track alone by default), with the loop run once after it came
    // up, as between two ticks.
    std::unique_ptr<Mpv> StartMpv(std::vector<std::string> files = {}) {
        if (files.empty())
            files.push_back(track_);
        auto mpv = std::make_unique<Mpv>(TestBus(), files);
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

    ASSERT_TRUE(TestBus().Control(Mpv::BusName, "Pause"));
    ASSERT_TRUE(TestBus().WaitForStatus(Mpv::BusName, "Paused"));
    BetweenTicks();
    EXPECT_EQ(Ask(window, PlayerMessage::PlayingState), PlayerMessage::Paused);
    EXPECT_EQ(Search(), window) << "a paused player alone is still the window";
    EXPECT_EQ(RunTickQueries(), "") << "the tick stops at the playing state";

    ASSERT_TRUE(TestBus().Control(Mpv::BusName, "Play"));
    ASSERT_TRUE(TestBus().WaitForStatus(Mpv::BusName, "Playing"));
    BetweenTicks();
    EXPECT_EQ(Ask(window, PlayerMessage::PlayingState), PlayerMessage::Playing);
    EXPECT_EQ(RunTickQueries(), title);

    ASSERT_TRUE(TestBus().Control(Mpv::BusName, "Stop"));
    ASSERT_TRUE(TestBus().WaitForStatus(Mpv::BusName, "Stopped"));
    BetweenTicks();
    EXPECT_EQ(Ask(window, PlayerMessage::PlayingState), PlayerMessage::Stopped);
    EXPECT_NE(Ask(window, PlayerMessage::Version), 0) << "a stopped player still answers";
}

TEST_F(Mpris, TrackChangeSeenAtTheNextTick) {
    const std::string second = MakeTaggedTrack(TestBus().Folder(), "Tél", "Béla", 8, 2 * TrackSeconds);
    ASSERT_FALSE(second.empty());
    auto mpv = StartMpv({track_, second});
    const HWND window = Search();
    const std::string first = CaptionOf(window);
    EXPECT_TRUE(first == Caption1 || first == Caption7) << ::testing::PrintToString(first);
    EXPECT_EQ(RunTickQueries(), first.substr(0, first.size() - 9));
    EXPECT_EQ(TrackLength, TrackSeconds);

    ASSERT_TRUE(TestBus().Control(Mpv::BusName, "Next"));
    ASSERT_TRUE(TestBus().WaitForTitle(Mpv::BusName, "Tél"));
    ASSERT_TRUE(TestBus().WaitForStatus(Mpv::BusName, "Playing"));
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
    while (TestBus().PlayerProperty(Mpv::BusName, "Position").toLongLong() < 300000 &&
           waited.elapsed() < 5000)
        QThread::msleep(10);
    // The position is not announced: it moves from one query to the next without the loop running.
    const LRESULT before = Ask(window, PlayerMessage::OutputTime, PlayerMessage::OutputTimePosition);
    QThread::msleep(200);
    EXPECT_GE(Ask(window, PlayerMessage::OutputTime, PlayerMessage::OutputTimePosition), before + 100);

    ASSERT_TRUE(TestBus().Control(Mpv::BusName, "Pause"));
    ASSERT_TRUE(TestBus().WaitForStatus(Mpv::BusName, "Paused"));
    BetweenTicks();
    // Paused, the position stands still and reads the same both ways.
    const qlonglong microseconds = TestBus().PlayerProperty(Mpv::BusName, "Position").toLongLong();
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

    // Gone within a tick, before the loop could take the daemon's word in: the tick still answers
    // from what it keeps, without a wait, and the handle is dead once the loop has run.
    again->Quit();
    EXPECT_LT(Timed([&] { Ask(next, PlayerMessage::OutputTime, PlayerMessage::OutputTimePosition); }), 5);
    BetweenTicks();
    EXPECT_EQ(Ask(next, PlayerMessage::Version), 0);
    EXPECT_EQ(GetPlayerTitle(), "Winamp isnt running");
    EXPECT_EQ(Search(), nullptr);
}

// A tick's queries answer from what is kept: a few milliseconds at most on a busy machine, where a
// query that waited on the bus would take the bound.
constexpr qint64 TickWithoutWaiting = 5;

TEST_F(Mpris, SeekSeenAtTheNextTick) {
    auto mpv = StartMpv();
    ASSERT_FALSE(RunTickQueries().empty());
    const std::int32_t before = TrackRemaining;
    BetweenTicks();

    // The position the tick keeps was asked before the seek: only the player's Seeked moves it.
    ASSERT_TRUE(TestBus().Control(Mpv::BusName, "Seek", {QVariant::fromValue(qlonglong{10000000})}));
    BetweenTicks();
    RunTickQueries();
    const qlonglong at = TestBus().PlayerProperty(Mpv::BusName, "Position").toLongLong();
    EXPECT_NEAR(TrackRemaining, TrackSeconds - at / 1000000, 1);
    EXPECT_LE(TrackRemaining, before - 9);
}

TEST_F(Mpris, StoppedPlayerCostsTheTickNothing) {
    auto mpv = StartMpv();
    const std::string title = RunTickQueries();
    ASSERT_FALSE(title.empty());
    BetweenTicks();

    StoppedProcess stopped(mpv->Pid());
    const HWND window = Search();
    LRESULT last = Ask(window, PlayerMessage::OutputTime, PlayerMessage::OutputTimePosition);
    for (int tick = 0; tick < 4; ++tick) {
        BetweenTicks();
        std::string seen;
        EXPECT_LT(Timed([&] { seen = RunTickQueries(); }), TickWithoutWaiting) << "tick " << tick;
        EXPECT_EQ(seen, title) << "tick " << tick << ": the player is still shown as it last was";
        const LRESULT position = Ask(window, PlayerMessage::OutputTime, PlayerMessage::OutputTimePosition);
        EXPECT_GT(position, last) << "tick " << tick;
        last = position;
    }
}

class StuckPlayers : public Mpris {};

TEST_F(StuckPlayers, HungPlayerIsNoWindowAndCostsTheTicksNothing) {
    StuckPlayer stuck(TestBus());
    ASSERT_TRUE(stuck.Ok());
    BetweenTicks();

    // Not even the process's first search waits for a player that does not answer.
    EXPECT_LT(Timed([] { Search(); }), BoundWithSlack);
    EXPECT_EQ(Search(), nullptr) << "a player that never answered is not the window";
    SampleRate = BitRate = TrackLength = 5;
    GetPlayerInfo();
    GetPlayerTimes();
    EXPECT_EQ(SampleRate, 0);
    EXPECT_EQ(BitRate, 0);
    EXPECT_EQ(TrackLength, 0);
    for (int tick = 0; tick < 5; ++tick) {
        EXPECT_LT(Timed([] { RunTickQueries(); }), TickWithoutWaiting) << "tick " << tick;
        BetweenTicks();
    }
}

// The case the fallback got wrong: with no player playing, the first name was a hung one, which
// answered 0 to the version query and so read as no player at all.
TEST_F(StuckPlayers, HungNameBeforeAPausedPlayerLeavesThePausedOne) {
    auto mpv = StartMpv();
    ASSERT_TRUE(TestBus().Control(Mpv::BusName, "Pause"));
    ASSERT_TRUE(TestBus().WaitForStatus(Mpv::BusName, "Paused"));
    StuckPlayer before(TestBus(), "org.mpris.MediaPlayer2.aa_stuck");
    ASSERT_TRUE(before.Ok());
    BetweenTicks();
    const HWND window = Search();
    EXPECT_NE(Ask(window, PlayerMessage::Version), 0);
    EXPECT_EQ(Ask(window, PlayerMessage::PlayingState), PlayerMessage::Paused);
    EXPECT_TRUE(CaptionOf(window) == Caption1 || CaptionOf(window) == Caption7);
}

TEST_F(StuckPlayers, PlayingPlayerBesideAHungOneIsFound) {
    auto mpv = StartMpv();
    const HWND playing = Search();
    {
        // Sorting after mpv: the search takes mpv without waiting for the hung one.
        StuckPlayer after(TestBus(), "org.mpris.MediaPlayer2.zz_stuck");
        ASSERT_TRUE(after.Ok());
        BetweenTicks();
        HWND found = nullptr;
        EXPECT_LT(Timed([&] { found = Search(); }), CallBound.count());
        EXPECT_EQ(found, playing);
    }
    // Sorting before mpv: the search still takes the player that plays, without waiting.
    StuckPlayer before(TestBus(), "org.mpris.MediaPlayer2.aa_stuck");
    ASSERT_TRUE(before.Ok());
    BetweenTicks();
    HWND found = nullptr;
    EXPECT_LT(Timed([&] { found = Search(); }), CallBound.count() / 4);
    EXPECT_EQ(found, playing);
    EXPECT_EQ(RunTickQueries(), GetPlayerTitle());
    EXPECT_EQ(TrackLength, TrackSeconds);
}

// Players that answer every question late: later than any bound a query could wait.
class SlowPlayers : public ::testing::TestWithParam<std::chrono::milliseconds> {
protected:
    void SetUp() override {
        if (!TestBus().Ok())
            GTEST_SKIP() << TestBus().Missing();
        BetweenTicks();
    }
};

TEST_P(SlowPlayers, ShownWithTitleAndTimesThePositionMovingBetweenAnswers) {
    SlowPlayer slow(TestBus(), "org.mpris.MediaPlayer2.slow", GetParam(), "Lassú dal");
    ASSERT_TRUE(slow.Ok());
    BetweenTicks();

    // Ticks as the relay makes them, none waiting, until the first answer has come.
    std::string title;
    QElapsedTimer waited;
    waited.start();
    while (title.empty() && waited.elapsed() < GetParam().count() + 3000) {
        EXPECT_LT(Timed([&] { title = RunTickQueries(); }), TickWithoutWaiting);
        BetweenTicks();
    }
    EXPECT_EQ(title, "1. Lass\xFA Zenekar - Lass\xFA dal");
    EXPECT_EQ(TrackLength, SlowPlayer::TrackSeconds);

    // Between two answers the position moves on by itself: here no loop runs, so none is taken in.
    const HWND window = Search();
    const LRESULT first = Ask(window, PlayerMessage::OutputTime, PlayerMessage::OutputTimePosition);
    QThread::msleep(200);
    const LRESULT second = Ask(window, PlayerMessage::OutputTime, PlayerMessage::OutputTimePosition);
    EXPECT_GE(second, first + 200);
    EXPECT_LT(second, first + BoundWithSlack + 200);

    // Every tick wants the position again; a question still out is not asked twice.
    LRESULT last = second;
    for (int tick = 0; tick < 6; ++tick) {
        BetweenTicks();
        EXPECT_LT(Timed([] { RunTickQueries(); }), TickWithoutWaiting) << "tick " << tick;
        const LRESULT position = Ask(window, PlayerMessage::OutputTime, PlayerMessage::OutputTimePosition);
        EXPECT_GT(position, last) << "tick " << tick;
        last = position;
    }
    EXPECT_EQ(slow.MostPositionQuestions(), 1);
}

INSTANTIATE_TEST_SUITE_P(Delays, SlowPlayers,
                         ::testing::Values(std::chrono::milliseconds(150), std::chrono::milliseconds(1000)),
                         [](const auto& row) {
                             return "answers_after_" + std::to_string(row.param.count()) + "ms";
                         });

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
    Audacious audacious(TestBus(), track_);
    ASSERT_TRUE(audacious.Ok()) << "audacious did not come up playing on the bus";
    BetweenTicks();

    QDBusMessage info = QDBusMessage::createMethodCall(
        QStringLiteral("org.atheme.audacious"), QStringLiteral("/org/atheme/audacious"),
        QStringLiteral("org.atheme.audacious"), QStringLiteral("Info"));
    const QDBusMessage reply = TestBus().Observer().call(info, QDBus::Block, 1000);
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
