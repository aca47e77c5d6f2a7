// What the player queries cost against a real player: mpv on a private session bus, asked over the
// one connection the window layer keeps. Reports, judges nothing. Every query answers from what mpv
// announced and from answers asked in the background between two ticks; SendingTick/bus_stopped runs
// the same tick with the bus daemon stopped, so that any wait on the bus would show there.
#include "console/Unit1.h"
#include "platform/winapi/Sleep.h"
#include "platform/winapi/WindowCalls.h"
#include "relay/DisplayRelay.h"
#include "relay/PlayerQueries.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MediaPlayers.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace {

Mpv* g_mpv = nullptr;
PrivateBus* g_bus = nullptr;

bool Ready(benchmark::State& state) {
    if (g_mpv == nullptr || !g_mpv->Ok()) {
        state.SkipWithError("no private bus with mpv playing on it");
        return false;
    }
    return true;
}

// One sending tick's queries (search, version, playing state, title, stream values, times), timed
// alone; between two of them the event loop takes in what the bus has sent, as between two ticks.
void TickQueries(benchmark::State& state) {
    if (!Ready(state))
        return;
    double spent = 0;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        const std::string title = RunTickQueries();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        spent += took.count();
        if (title.empty()) {
            state.SkipWithError("the tick did not reach the title: mpv is not playing");
            return;
        }
    }
    const double milliseconds = spent * 1000 / static_cast<double>(state.iterations());
    state.counters["tick_ms"] = milliseconds;
    // Against the 330 ms that a sending tick spends in its pauses anyway.
    state.counters["share_of_330ms_pauses"] = milliseconds / 330.0;
}
BENCHMARK(TickQueries)->Unit(benchmark::kMicrosecond)->UseManualTime();

// One whole sending tick of the main window beyond its 33 pauses of 10 ms: the queries, the scroll
// step, the two lines and the 33 one-character writes to a pseudo-terminal (which has no line time;
// on a real line at 9600 baud the 33 characters take about 34 ms more, within the pauses).
void SendingTick(benchmark::State& state) {
    if (!Ready(state))
        return;
    PtyPair line;
    if (!line.Ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    PortMap ports;
    ports.Set("COM2", line.SlavePath());
    ErrorRecorder errors;
    WindowSet windows;
    winapi::SetSleepHook([](unsigned int) {});
    std::optional<StoppedProcess> stopped;
    if (state.range(0) != 0) {
        // A tick first, so that the window layer has met mpv before the bus stops.
        Form1->Timer2Timer(Form1->Timer2);
        line.ReadFor(33);
        stopped.emplace(g_bus->Pid());
    }
    double spent = 0;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        Form1->Timer2Timer(Form1->Timer2);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        spent += took.count();
        if (line.ReadFor(33).size() != 33) {
            state.SkipWithError("the tick sent no frame: mpv is not playing");
            break;
        }
    }
    winapi::SetSleepHook(nullptr);
    if (!errors.Messages().empty())
        state.SkipWithError(errors.Messages().front().c_str());
    const double milliseconds = spent * 1000 / static_cast<double>(state.iterations());
    state.counters["tick_ms"] = milliseconds;
    state.counters["share_of_330ms_pauses"] = milliseconds / 330.0;
}
BENCHMARK(SendingTick)
    ->ArgName("bus_stopped")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

void Search(benchmark::State& state) {
    if (!Ready(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(FindWindowA(PlayerWindowClass, nullptr));
}
BENCHMARK(Search)->Unit(benchmark::kMicrosecond)->UseRealTime();

void PositionQuery(benchmark::State& state) {
    if (!Ready(state))
        return;
    const HWND window = FindWindowA(PlayerWindowClass, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(SendMessageA(window, WM_USER, 0, PlayerMessage::OutputTime));
}
BENCHMARK(PositionQuery)->Unit(benchmark::kMicrosecond)->UseRealTime();

void CaptionQuery(benchmark::State& state) {
    if (!Ready(state))
        return;
    const HWND window = FindWindowA(PlayerWindowClass, nullptr);
    char caption[256];
    for (auto _ : state)
        benchmark::DoNotOptimize(GetWindowTextA(window, caption, sizeof caption));
}
BENCHMARK(CaptionQuery)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto bus = std::make_unique<PrivateBus>();
    std::unique_ptr<Mpv> mpv;
    if (bus->Ok() && ConnectWindowLayer() && Mpv::Missing().empty()) {
        const std::string track = MakeTaggedTrack(bus->Folder(), "Őszi dal", "Ária Éva", 7, 120);
        if (!track.empty())
            mpv = std::make_unique<Mpv>(*bus, track);
    }
    // The window layer meets mpv before the figures are taken.
    if (mpv && mpv->Ok())
        ProcessUntil([] { return !RunTickQueries().empty(); }, std::chrono::milliseconds(5000));
    g_mpv = mpv.get();
    g_bus = bus.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    mpv.reset();
    bus.reset();
    return 0;
}
