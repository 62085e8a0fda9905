// What the traffic costs: City Level 1 driven by the autopilot for its first 40 s (up to its
// light, the wait at red with the cross traffic passing, the taxi held in the junction, the
// pedestrians on the pavement), once as it ships and once with its traffic taken out of the
// level (lights, cars, pedestrians). The ratio of the two frame times is the traffic's cost.
#include "bench/level_bench.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using bench::kFrame;
constexpr int kDriveFrames = 40 * 60;

void buildLevel(bool traffic) {
    bench::startLevel("City", "Level1");
    if (traffic) return;
    hw::Transform* level = hw::findObject("Levels") ? hw::findObject("Levels")->transform().find("Level1") : nullptr;
    if (!level) return;
    for (hw::Transform* t : level->children()) {
        const std::string& name = t->gameObject().name;
        if (name == "TrafficLight" || name == "TrafficCar" || name == "TrafficRelease" || name == "Pedestrian")
            t->gameObject().setActive(false);
    }
}

void BM_CityLevel1Traffic(benchmark::State& state) {
    const bool traffic = state.range(0) != 0;
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        buildLevel(traffic);
        if (!bench::startAutopilot()) {
            state.SkipWithError("no route in the level");
            break;
        }
        state.ResumeTiming();
        for (int i = 0; i < kDriveFrames; ++i) hw::Engine::get().frame(kFrame);
        frames += kDriveFrames;
    }
    hw::Engine::get().reset();
    state.counters["frame_us"] = benchmark::Counter(static_cast<double>(frames) * 1e-6,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["sim_per_wall"] =
        benchmark::Counter(static_cast<double>(frames) * kFrame, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CityLevel1Traffic)->ArgName("traffic")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
