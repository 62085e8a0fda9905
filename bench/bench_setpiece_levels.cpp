// Levels with weather and hazards, as a headless run has them: how fast 40 s of driving by the
// autopilot simulate (simulated seconds per second of wall time, the figure a headless level
// run is held to), for Snow Level 1 (snowfall, falling rocks, an avalanche) and Desert Level 2
// (blown-over barrels, the collapsing plate path, mud).
#include "bench/level_bench.h"

#include <benchmark/benchmark.h>

namespace {

using bench::kFrame;
constexpr int kDriveFrames = 40 * 60;

void BM_SetPieceLevelDrive(benchmark::State& state, const char* theme, const char* level) {
    for (auto _ : state) {
        state.PauseTiming();
        bench::startLevel(theme, level);
        if (!bench::startAutopilot()) {
            state.SkipWithError("no route in the level");
            break;
        }
        state.ResumeTiming();
        for (int i = 0; i < kDriveFrames; ++i) hw::Engine::get().frame(kFrame);
    }
    hw::Engine::get().reset();
    state.counters["sim_per_wall"] = benchmark::Counter(static_cast<double>(state.iterations()) * kDriveFrames * kFrame,
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_SetPieceLevelDrive, SnowLevel1, "Snow", "Level1")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_SetPieceLevelDrive, DesertLevel2, "Desert", "Level2")->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
