#pragma once
// The theme choice made in scenes of their own: theme buttons that open a theme's level scene,
// and a button that goes back to the first scene of the game.
#include "engine/core/behaviour.h"

class ThemeSelection : public hw::Behaviour {
public:
    // 1 Snow, 2 City, 3 Desert: sets StaticVariables::sv_themeSelected and loads
    // "IceThemeLevels", "CityThemeLevels" or "DesertThemeLevels" after this frame. Other numbers
    // do nothing.
    void SelectTheme(int themeNumber);
};

class BackToTheme : public hw::Behaviour {
public:
    // Loads build position 0 (the boot scene) after this frame.
    void ThemeScene();

    HW_OPERATIONS(BackToTheme, ThemeScene)
};
