// One whole stage of the game logic per iteration, both editions, with the
// busy input of the tests delivered as stgame_trace delivers it and with none.
// Drawing and sound go to sinks that do nothing, so the figures are the core's
// own cost. On a busy machine, count instructions instead of timing, one stage
// per scenario, with valgrind --tool=callgrind --toggle-collect='DrawFrame*'
// bench_stage --benchmark_filter=a_idle --benchmark_min_time=0. Snapshot times
// one copy of a busy world.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/Frame.h"
#include "game/World.h"
#include "gfx/Draw.h"
#include "recording/Unseen.h"
#include "sound/SoundPlayer.h"
#include "tools/trace/Trace.h"

namespace {

constexpr long StageFrames = 14300;

const std::string BusyInput =
    (std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/inputs/busy.txt")
        .string();

void Stage(benchmark::State& state, bool secondEdition, bool busy) {
    std::vector<KeyEvent> events;
    std::string error;
    if (busy && !LoadKeyEvents(BusyInput, events, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Unseen target, sound;
    double totalUs = 0, worstUs = 0;
    long frames = 0;
    const auto world = std::make_unique<World>();
    for (auto _ : state) {
        ZeroWorld(*world);
        world->SecondEdition = secondEdition;
        ResetGame(*world);
        size_t next = 0;
        for (long n = 1; n <= StageFrames; ++n) {
            DeliverKeyEvents(*world, events, next, n);
            const auto start = std::chrono::steady_clock::now();
            DrawFrame(*world, target, sound);
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count();
            totalUs += us;
            worstUs = std::max(worstUs, us);
        }
        frames += StageFrames;
        benchmark::DoNotOptimize(world->StageTime);
    }
    state.counters["mean_us"] = totalUs / static_cast<double>(std::max(frames, 1L));
    state.counters["worst_us"] = worstUs;
    state.counters["frames"] = static_cast<double>(frames);
}

// A snapshot of a busy world, as a replay takes one every few seconds.
void Snapshot(benchmark::State& state) {
    const auto world = std::make_unique<World>();
    world->SecondEdition = false;
    ResetGame(*world);
    Unseen target, sound;
    for (int n = 0; n < 3000; ++n)
        DrawFrame(*world, target, sound);
    const auto copy = std::make_unique<World>();
    for (auto _ : state) {
        *copy = *world;
        benchmark::DoNotOptimize(copy->StageTime);
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(sizeof(World));
}

} // namespace

BENCHMARK_CAPTURE(Stage, a_busy, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stage, b_busy, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stage, a_idle, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stage, b_idle, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK(Snapshot)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
