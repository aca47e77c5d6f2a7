// The main window's display relay against mpv on a private session bus, with the real timer and the
// real pauses: the relay goes on at its pace while the player or the bus stops answering.
#include "console/Unit1.h"
#include "console/Unit5.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MediaPlayers.h"
#include "tests/support/TestBus.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr char FrameCommand = '\xF1';
constexpr std::size_t FrameSize = 33;

struct Frame {
    Clock::time_point start;
    std::string bytes;
};

// Reads the device's side of the line on a thread of its own, so that each byte gets the time it
// came, also while the program's thread sits in a pause.
class LineListener {
public:
    explicit LineListener(int fd) : fd_(fd), thread_([this] { Run(); }) {}
    ~LineListener() {
        stop_ = true;
        thread_.join();
    }
    // The frames that came since the last call, each from its command byte on.
    std::vector<Frame> Frames() {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Frame> out;
        for (const auto& [at, c] : bytes_) {
            if (c == FrameCommand)
                out.push_back({at, {}});
            if (!out.empty())
                out.back().bytes += c;
        }
        bytes_.clear();
        return out;
    }

    // Every byte that came since the last call.
    std::string Bytes() {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::string out;
        for (const auto& b : bytes_)
            out += b.second;
        bytes_.clear();
        return out;
    }

private:
    void Run() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0 || (p.revents & POLLIN) == 0)
                continue;
            char buffer[64];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            const Clock::time_point at = Clock::now();
            const std::lock_guard<std::mutex> lock(mutex_);
            for (ssize_t i = 0; i < n; ++i)
                bytes_.emplace_back(at, buffer[i]);
        }
    }
    int fd_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::pair<Clock::time_point, char>> bytes_;
    std::thread thread_;
};

class RelayOnTheBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!com2.Ok())
            GTEST_SKIP() << "no pseudo-terminal on this machine";
        std::string missing;
        const std::string track = MpvTrack(120, missing);
        if (track.empty())
            GTEST_SKIP() << missing;
        mpv = std::make_unique<Mpv>(TestBus(), track);
        ASSERT_TRUE(mpv->Ok()) << "mpv did not come up playing on the bus";
        ports.Set("COM2", com2.SlavePath());
        windows = std::make_unique<WindowSet>();
        listener = std::make_unique<LineListener>(com2.MasterFd());
        // Frames flowing before anything stops.
        Form1->CheckBox1->setChecked(true);
        ProcessEvents(1200ms);
        ASSERT_FALSE(listener->Frames().empty()) << "no frame while mpv plays";
    }
    void TearDown() override {
        if (windows)
            Form1->CheckBox1->setChecked(false);
        listener.reset();
        windows.reset();
        mpv.reset();
    }
    // Frames keep coming whole, one every 500 ms.
    void ExpectFramesAtTheirPace(std::chrono::milliseconds during) {
        listener->Frames();
        ProcessEvents(during);
        std::vector<Frame> frames = listener->Frames();
        // The last one may still be on its way.
        if (!frames.empty() && frames.back().bytes.size() < FrameSize)
            frames.pop_back();
        ASSERT_GE(frames.size(), static_cast<std::size_t>(during / 500ms) - 1);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].bytes.size(), FrameSize) << "frame " << i;
            EXPECT_NE(frames[i].bytes.find("K "), std::string::npos) << "frame " << i << ": the second line";
            if (i > 0) {
                const auto apart = std::chrono::duration_cast<std::chrono::milliseconds>(frames[i].start -
                                                                                         frames[i - 1].start);
                EXPECT_NEAR(apart.count(), 500, 75) << "frames " << i - 1 << " and " << i;
            }
        }
        EXPECT_EQ(Form1->StatusBar1->SimpleText(), " Nincs hiba");
    }

    PtyPair com2;
    PortMap ports;
    ErrorRecorder errors;
    std::unique_ptr<Mpv> mpv;
    std::unique_ptr<WindowSet> windows;
    std::unique_ptr<LineListener> listener;
};

TEST_F(RelayOnTheBus, StoppedPlayerTicksKeepTheirPaceAndTheirFrame) {
    StoppedProcess stopped(mpv->Pid());
    ExpectFramesAtTheirPace(2600ms);
    EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(RelayOnTheBus, StoppedBusDaemonLeavesTheWindowResponsive) {
    StoppedProcess stopped(TestBus().Pid());
    ExpectFramesAtTheirPace(2100ms);

    // Unticking takes its 500 ms pause and gives the display back.
    QElapsedTimer took;
    took.start();
    Form1->CheckBox1->setChecked(false);
    EXPECT_LT(took.elapsed(), 700);
    ProcessEvents(50ms);
    const std::string end = listener->Bytes();
    EXPECT_TRUE(!end.empty() && end.back() == '\xF2') << Hex(end);
    EXPECT_FALSE(Form1->Edit1->isVisible());
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), " Nincs hiba");

    // Another window opens from the menu and closes again.
    bool shown = false;
    QTimer::singleShot(0, Form5, [&shown] {
        shown = Form5->isVisible();
        PressCaptionBox(Form5);
    });
    took.restart();
    Form1->About1->trigger();
    EXPECT_TRUE(shown);
    EXPECT_LT(took.elapsed(), 1000);
    EXPECT_TRUE(errors.Messages().empty());
}

} // namespace
