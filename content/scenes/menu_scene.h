#pragma once
// The menu scene's interface and the per-theme level scenes.
#include "engine/core/scene.h"

#include <string>

// "MenuScene"'s UI: one canvas with the main page, the settings page and the level page, the
// menu and level-page music ("Menu_BG", "LS_BG") and the MenuHandler and LevelSelectionManager
// wired to them. Works with or without a 3D backdrop: when the scene already holds an object
// named "MenuCamera" the menu switches it on at start.
void buildMenuScene(hw::SceneBuild& build);

// "IceThemeLevels", "CityThemeLevels", "DesertThemeLevels": a page of the levels of `theme`
// ("Snow" 5, "City" 10, "Desert" 5) with their locks and counters; a level choice goes to the
// garage through the loading screen, as on the menu's level page. Tabs switch theme; the back
// button returns to the first scene of the game.
hw::SceneBuilder themeLevelsScene(std::string theme);
