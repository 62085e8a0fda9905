// What the traffic costs: City Level 1 driven by the autopilot for its first 40 s (up to its
// light, the wait at red with the cross traffic passing, the taxi held in the junction, the
// pedestrians on the pavement), once as it ships and once with its traffic taken out of the
// level (lights, cars, pedestrians). The ratio of the two frame times is the traffic's cost.
#include "app/autopilot.h"
#include "content/levels/level_route.h"
#include "content/scenes/build_list.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "game/core/game_statics.h"
#include "game/core/static_variables.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr float kFrame = 1.f / 60.f;  // the headless runner's frame
constexpr int kDriveFrames = 40 * 60;

void buildLevel(bool traffic) {
    hw::Engine::get().reset();
    hw::prefs::install(hw::PrefStore::openMemory());
    resetGameStatics();
    registerBuildList();
    StaticVariables::sv_themeSelected = "City";
    StaticVariables::sv_levelSelected = "Level1";
    StaticVariables::sv_truckSelected = "T1";
    StaticVariables::sv_containerType = 2;
    hw::Engine::get().loadSceneNow(hw::Engine::get().buildIndexOf("City"));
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
        for (int i = 0; i < 30; ++i) hw::Engine::get().frame(kFrame);
        const auto* route = hw::Engine::get().findObjectOfType<LevelRoute>();
        if (!route) {
            state.SkipWithError("no route in the level");
            break;
        }
        auto* pilot = hw::createObject("Autopilot")->addComponent<Autopilot>();
        pilot->route = route->route;
        pilot->creepPoints = route->creepPoints;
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
