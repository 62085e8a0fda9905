#pragma once
// What the level benchmarks share: a level scene started as the headless runner starts one
// (fresh engine, store in memory, first-start statics, truck T1 with the oil tank), and the
// autopilot put at its wheel once the level has set itself up.
#include "app/autopilot.h"
#include "content/levels/level_route.h"
#include "content/scenes/build_list.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "game/core/game_statics.h"
#include "game/core/static_variables.h"

namespace bench {

constexpr float kFrame = 1.f / 60.f;  // the headless runner's frame

// Builds `theme`'s scene with `level` chosen and makes it the active scene.
inline void startLevel(const char* theme, const char* level) {
    hw::Engine::get().reset();
    hw::prefs::install(hw::PrefStore::openMemory());
    resetGameStatics();
    registerBuildList();
    StaticVariables::sv_themeSelected = theme;
    StaticVariables::sv_levelSelected = level;
    StaticVariables::sv_truckSelected = "T1";
    StaticVariables::sv_containerType = 2;
    hw::Engine::get().loadSceneNow(hw::Engine::get().buildIndexOf(theme));
}

// Runs the level's first half second (its set-up), then hands its route to a new autopilot;
// false when the level has no route.
inline bool startAutopilot() {
    for (int i = 0; i < 30; ++i) hw::Engine::get().frame(kFrame);
    const auto* route = hw::Engine::get().findObjectOfType<LevelRoute>();
    if (!route) return false;
    auto* pilot = hw::createObject("Autopilot")->addComponent<Autopilot>();
    pilot->route = route->route;
    pilot->creepPoints = route->creepPoints;
    return true;
}

} // namespace bench
