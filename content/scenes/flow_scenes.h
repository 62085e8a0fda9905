#pragma once
// Builders of the scenes on the way into the menu: the boot scene, the title card and the loading
// screen.
#include "engine/core/scene.h"

// Build position 0: the ad singleton, which hands over to position 1 after a second.
void buildBootScene(hw::SceneBuild& build);
// Build position 1: the title card; a tap or a key (or a few seconds) opens the menu.
void buildSplashScene(hw::SceneBuild& build);
// "Loading": the loading screen with its percentage and progress bar.
void buildLoadingScene(hw::SceneBuild& build);
