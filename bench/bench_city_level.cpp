// The City scene with Level 1, as a headless run has it: how long the scene takes to build, and
// how fast its first 20 s of driving by the autopilot simulate (per physics step and as
// simulated seconds per second of wall time, the figure a headless level run is held to).
#include "bench/level_bench.h"

#include <benchmark/benchmark.h>

namespace {

using bench::kFrame;
constexpr int kDriveFrames = 20 * 60;

void buildLevel() { bench::startLevel("City", "Level1"); }

// The scene build alone. UI sprites are painted once per process, at their first look-up: the
// first build of the process pays for them, as a headless level run does, the later ones not.
void BM_CityLevelBuild(benchmark::State& state) {
    for (auto _ : state) buildLevel();
    hw::Engine::get().reset();
}
BENCHMARK(BM_CityLevelBuild)->Name("BM_CityLevelFirstBuild")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CityLevelBuild)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CityLevel1Drive(benchmark::State& state) {
    int64_t steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        buildLevel();
        if (!bench::startAutopilot()) {
            state.SkipWithError("no route in the level");
            break;
        }
        const int64_t before = hw::Engine::get().clock().physicsSteps;
        state.ResumeTiming();
        for (int i = 0; i < kDriveFrames; ++i) hw::Engine::get().frame(kFrame);
        steps += hw::Engine::get().clock().physicsSteps - before;
    }
    hw::Engine::get().reset();
    state.counters["physics_steps"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
    state.counters["step_us"] = benchmark::Counter(static_cast<double>(steps) * 1e-6,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["sim_per_wall"] = benchmark::Counter(static_cast<double>(state.iterations()) * kDriveFrames * kFrame,
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CityLevel1Drive)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
