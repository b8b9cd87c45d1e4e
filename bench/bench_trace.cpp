// stgame_trace's own work: whole stages written as digests (what the golden
// tests and replay checks run) and as lines, into /dev/null; and the float
// formatting alone against the standard library's.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/World.h"
#include "recording/FloatText.h"
#include "tools/trace/Trace.h"

namespace {

const std::string BusyInput =
    (std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/inputs/busy.txt")
        .string();

// The key script is read before the loop, so its parsing stays out of the measured time; an idle
// run passes an empty event list. A failed load marks the benchmark as skipped and returns before
// the output is opened.
void Stage(benchmark::State& state, bool secondEdition, bool busy, bool lines) {
    std::vector<KeyEvent> events;
    std::string error;
    if (busy && !LoadKeyEvents(BusyInput, events, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // One stream serves all the iterations, and the null device takes the bytes without disk cost,
    // so what is timed is the making of the trace and its passage through stdio.
    std::FILE* out = std::fopen("/dev/null", "wb");
    TraceOptions options;
    options.secondEdition = secondEdition;
    options.frames = 14300;
    options.lines = lines;
    for (auto _ : state)
        RunTrace(options, events, out);
    std::fclose(out);
}

// Values as the trace sees them: positions with fractions, whole numbers, parked.
std::vector<float> SampleValues() {
    // Fractions and whole numbers alternate, 8192 values in all: i = 1000 gives about 171.13, then
    // 400.
    std::vector<float> v;
    for (int i = 0; i < 4096; ++i) {
        v.push_back(static_cast<float>(i) * 0.37113f - 200.0f);
        v.push_back(static_cast<float>(i % 600));
    }
    return v;
}

void BM_FloatToText(benchmark::State& state) {
    const std::vector<float> values = SampleValues();
    // FloatToText is told no buffer size, so the array must have the FloatTextMax length its
    // header sets.
    char buf[FloatTextMax];
    for (auto _ : state)
        for (float f : values)
            benchmark::DoNotOptimize(FloatToText(buf, f));
    // Counts floats, not passes over the list, so the items per second of the two formatters
    // compare directly.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

void BM_StdToChars(benchmark::State& state) {
    const std::vector<float> values = SampleValues();
    // Shortest form without a precision: 64 bytes are ample for a float, so the error code is not
    // looked at.
    char buf[64];
    for (auto _ : state)
        for (float f : values)
            benchmark::DoNotOptimize(std::to_chars(buf, buf + sizeof buf, f).ptr);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

} // namespace

// The arguments after the name are secondEdition, busy and lines, in that order; false in the last
// place asks for digests.
BENCHMARK_CAPTURE(Stage, a_busy, false, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stage, a_idle, false, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stage, b_busy, true, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stage, b_idle, true, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stage, a_busy_lines, false, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stage, b_busy_lines, true, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloatToText);
BENCHMARK(BM_StdToChars);

BENCHMARK_MAIN();
