// Levels with weather and hazards, as a headless run has them: how fast 40 s of driving by the
// autopilot simulate (simulated seconds per second of wall time, the figure a headless level
// run is held to), for Snow Level 1 (snowfall, falling rocks, an avalanche) and Desert Level 2
// (blown-over barrels, the collapsing plate path, mud).
#include "app/autopilot.h"
#include "content/levels/level_route.h"
#include "content/scenes/build_list.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "game/core/game_statics.h"
#include "game/core/static_variables.h"

#include <benchmark/benchmark.h>

namespace {

constexpr float kFrame = 1.f / 60.f;  // the headless runner's frame
constexpr int kDriveFrames = 40 * 60;

void BM_SetPieceLevelDrive(benchmark::State& state, const char* theme, const char* level) {
    for (auto _ : state) {
        state.PauseTiming();
        hw::Engine::get().reset();
        hw::prefs::install(hw::PrefStore::openMemory());
        resetGameStatics();
        registerBuildList();
        StaticVariables::sv_themeSelected = theme;
        StaticVariables::sv_levelSelected = level;
        StaticVariables::sv_truckSelected = "T1";
        StaticVariables::sv_containerType = 2;
        hw::Engine::get().loadSceneNow(hw::Engine::get().buildIndexOf(theme));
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
    }
    hw::Engine::get().reset();
    state.counters["sim_per_wall"] = benchmark::Counter(static_cast<double>(state.iterations()) * kDriveFrames * kFrame,
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_SetPieceLevelDrive, SnowLevel1, "Snow", "Level1")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_SetPieceLevelDrive, DesertLevel2, "Desert", "Level2")->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
