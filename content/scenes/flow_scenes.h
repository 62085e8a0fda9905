#pragma once
// Builders of the scenes on the way into a level: the boot scene, the title card, the loading
// screen, and the front-end and level scenes that are still simple.
#include "engine/core/scene.h"

// Build position 0: the ad singleton, which hands over to position 1 after a second.
void buildBootScene(hw::SceneBuild& build);
// Build position 1: the title card; a tap or a key (or a few seconds) opens the menu.
void buildSplashScene(hw::SceneBuild& build);
// "Loading": the loading screen with its percentage and progress bar.
void buildLoadingScene(hw::SceneBuild& build);
// "MenuScene" until the menu pages are built: the title over the street and buttons that start
// City levels 1 to 4 with T1 through the loading screen.
void buildMenuStandIn(hw::SceneBuild& build);
// A simple titled page for a front-end or level scene that has no content of its own yet.
hw::SceneBuilder titledScene(std::string title);
