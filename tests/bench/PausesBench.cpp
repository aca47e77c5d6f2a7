// The real pauses, measured rather than assumed. Reports, judges nothing:
//
// - Pause/5, Pause/10: what one Sleep lasts beyond what it was asked, on the calling thread, and the
//   processor time it costs;
// - Write: one blocking one-character write, back to back and after a pause;
// - ScheduleUpload, RelayFrame: the schedules window's "Feltölt" and one relay frame as the device
//   end of a pseudo-terminal receives them: the span from the first byte to the last against the
//   pauses between them (235 ms and 320 ms), and the median gap between two bytes beyond its pause;
// - BareUpload: the upload's 48 bytes and 47 pauses, each byte one write(2) straight to a
//   pseudo-terminal of its own: the floor that the terminal sets for ScheduleUpload;
// - RelayRunning: the relay switched on for a minute (--relay_seconds=N to change it), its timer
//   ticking in the event loop, and the processor time the program's thread took meanwhile.
#include "console/Unit1.h"
#include "link/LineWrite.h"
#include "link/Unit2.h"
#include "platform/winapi/Sleep.h"
#include "schedules/Unit6.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedPlayer.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

double ThreadCpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The device end of the line: a thread of its own notes when each byte arrives.
class DeviceEnd {
public:
    explicit DeviceEnd(PtyPair& line) : fd_(line.MasterFd()), thread_([this] { Run(); }) {}
    ~DeviceEnd() {
        stop_ = true;
        thread_.join();
    }

    // The arrival times of the next `count` bytes, or fewer when they do not come in time.
    std::vector<Clock::time_point> Take(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait_for(lock, std::chrono::seconds(5), [&] { return times_.size() >= count; });
        const std::size_t n = std::min(count, times_.size());
        std::vector<Clock::time_point> out(times_.begin(), times_.begin() + static_cast<long>(n));
        times_.erase(times_.begin(), times_.begin() + static_cast<long>(n));
        return out;
    }
    void Forget() {
        std::lock_guard<std::mutex> lock(mutex_);
        times_.clear();
    }
    std::size_t Count() {
        std::lock_guard<std::mutex> lock(mutex_);
        return times_.size();
    }

private:
    void Run() {
        char buf[256];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const Clock::time_point now = Clock::now();
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0)
                continue;
            std::lock_guard<std::mutex> lock(mutex_);
            times_.insert(times_.end(), static_cast<std::size_t>(n), now);
            arrived_.notify_all();
        }
    }

    int fd_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Clock::time_point> times_;
    std::thread thread_;
};

// The six windows on a pseudo-terminal behind COM2, with the real pauses.
struct Program {
    Program() {
        if (!line.Ok())
            return;
        ports.Set("COM2", line.SlavePath());
        windows = std::make_unique<WindowSet>();
        device = std::make_unique<DeviceEnd>(line);
    }
    bool Ok(benchmark::State& state) {
        if (!device) {
            state.SkipWithError("no pseudo-terminal");
            return false;
        }
        if (!errors.Messages().empty()) {
            state.SkipWithError(errors.Messages().front().c_str());
            return false;
        }
        return true;
    }

    PtyPair line;
    PortMap ports;
    ErrorRecorder errors;
    std::unique_ptr<WindowSet> windows;
    std::unique_ptr<DeviceEnd> device;
};

void Pause(benchmark::State& state) {
    const auto ms = static_cast<unsigned int>(state.range(0));
    std::vector<double> extra;
    const double cpuBefore = ThreadCpuSeconds();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        Sleep(ms);
        const double took = Ms(Clock::now() - start);
        state.SetIterationTime(took / 1000);
        extra.push_back(took - ms);
    }
    const double cpu = ThreadCpuSeconds() - cpuBefore;
    state.counters["median_extra_ms"] = Median(extra);
    state.counters["min_extra_ms"] = *std::min_element(extra.begin(), extra.end());
    state.counters["max_extra_ms"] = *std::max_element(extra.begin(), extra.end());
    state.counters["cpu_per_pause_ms"] = cpu * 1000 / static_cast<double>(extra.size());
}
BENCHMARK(Pause)->Arg(5)->Arg(10)->Iterations(400)->UseManualTime()->Unit(benchmark::kMillisecond);

// One blocking one-character write to the pseudo-terminal, back to back and right after a 5 ms
// pause: what each gap between two bytes at the device end holds besides its pause.
void Write(benchmark::State& state) {
    Program program;
    if (!program.Ok(state))
        return;
    const bool afterPause = state.range(0) != 0;
    std::vector<double> took;
    for (auto _ : state) {
        if (afterPause)
            Sleep(5);
        const Clock::time_point start = Clock::now();
        WriteChar(*Form2->ComPort1, 'A');
        took.push_back(Ms(Clock::now() - start));
        state.SetIterationTime(took.back() / 1000);
        if (took.size() % 64 == 0) {
            program.device->Take(64);
            QCoreApplication::processEvents();
        }
    }
    state.counters["median_ms"] = Median(took);
}
BENCHMARK(Write)
    ->ArgName("after_pause")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(400)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Runs `send` over and over; each run's bytes (`count` of them, `pauses` pauses of `pauseMs` between
// the first and the last) are timed at the device end.
void DeviceEndSpan(benchmark::State& state, DeviceEnd& device, const std::function<bool()>& failed,
                   std::size_t count, int pauses, int pauseMs, const std::function<void()>& send) {
    std::vector<double> ratios, gaps;
    for (auto _ : state) {
        device.Forget();
        send();
        const auto times = device.Take(count);
        if (times.size() != count || failed()) {
            state.SkipWithError("the device end did not get every byte");
            return;
        }
        const double span = Ms(times.back() - times.front());
        state.SetIterationTime(span / 1000);
        ratios.push_back(span / (pauses * pauseMs));
        for (std::size_t i = 1; i < times.size(); ++i)
            gaps.push_back(Ms(times[i] - times[i - 1]) - pauseMs);
        QCoreApplication::processEvents();
    }
    state.counters["span_over_pauses"] = Median(ratios);
    state.counters["worst_span_over_pauses"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["median_extra_per_pause_ms"] = Median(gaps);
}

void DeviceEndSpan(benchmark::State& state, Program& program, std::size_t count, int pauses, int pauseMs,
                   const std::function<void()>& send) {
    DeviceEndSpan(
        state, *program.device, [&] { return !program.errors.Messages().empty(); }, count, pauses, pauseMs,
        send);
}

void ScheduleUpload(benchmark::State& state) {
    Program program;
    if (!program.Ok(state))
        return;
    // 0xFB, 46 image characters and 0xFA, with 47 pauses of 5 ms between the first and the last.
    DeviceEndSpan(state, program, 48, 47, 5, [] { Form6->Button1Click(Form6); });
}
BENCHMARK(ScheduleUpload)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BareUpload(benchmark::State& state) {
    PtyPair line;
    const int fd = line.Ok() ? ::open(line.SlavePath().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK) : -1;
    if (fd < 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    DeviceEnd device(line);
    bool failed = false;
    DeviceEndSpan(
        state, device, [&] { return failed; }, 48, 47, 5,
        [&] {
            for (int i = 0; i < 48; ++i) {
                failed = failed || ::write(fd, "A", 1) != 1;
                if (i < 47)
                    Sleep(5);
            }
        });
    ::close(fd);
}
BENCHMARK(BareUpload)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// A player that plays a track, so that every relay tick sends its frame.
struct PlayingPlayer : ScriptedPlayer {
    PlayingPlayer() {
        SetCaption("1. Artist - Song - Winamp");
        SetRates(44, 128);
        SetTimes(2500, 185);
    }
};

void RelayFrame(benchmark::State& state) {
    Program program;
    if (!program.Ok(state))
        return;
    PlayingPlayer player;
    // 0xF1 and the 32 display characters, with 32 pauses of 10 ms between the first and the last.
    DeviceEndSpan(state, program, 33, 32, 10, [] { Form1->Timer2Timer(Form1->Timer2); });
}
BENCHMARK(RelayFrame)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

int g_relaySeconds = 60;

void RelayRunning(benchmark::State& state) {
    Program program;
    if (!program.Ok(state))
        return;
    PlayingPlayer player;
    for (auto _ : state) {
        Form1->CheckBox1->setChecked(true);
        program.device->Forget();
        const double cpuBefore = ThreadCpuSeconds();
        const Clock::time_point start = Clock::now();
        QEventLoop loop;
        QTimer::singleShot(g_relaySeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        const double wall = Ms(Clock::now() - start) / 1000;
        const double cpu = ThreadCpuSeconds() - cpuBefore;
        Form1->CheckBox1->setChecked(false);
        state.SetIterationTime(wall);
        state.counters["cpu_share_of_one_core"] = cpu / wall;
        state.counters["frames_per_s"] = static_cast<double>(program.device->Count() / 33) / wall;
    }
}
BENCHMARK(RelayRunning)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--relay_seconds=", 16) == 0)
            g_relaySeconds = std::max(1, std::atoi(argv[i] + 16));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
