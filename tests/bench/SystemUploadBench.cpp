// What the system settings window's "Feltölt" costs beyond the line: its seven characters go back to
// back to a pseudo-terminal, which has no line time of its own, so everything measured here is the
// handler's and the serial component's overhead. At 9600 baud 8N1 the seven characters themselves
// take 7 x 1.04 ms on a real line.
#include "link/Unit2.h"
#include "tests/support/Fixtures.h"

#include <QApplication>
#include <benchmark/benchmark.h>

static void SystemUpload(benchmark::State& state) {
    PtyPair line;
    if (!line.Ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    PortMap ports;
    ports.Set("COM2", line.SlavePath());
    ErrorRecorder errors;
    WindowSet windows;
    for (auto _ : state) {
        Form2->Button4Click(Form2);
        state.PauseTiming();
        line.ReadFor(7);
        state.ResumeTiming();
    }
    if (!errors.Messages().empty())
        state.SkipWithError(errors.Messages().front().c_str());
    state.counters["line_time_ms_at_9600"] = 7 * 10.0 / 9.6;
}
BENCHMARK(SystemUpload)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
