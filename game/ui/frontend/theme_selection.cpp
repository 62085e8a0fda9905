/*
 * Turns a button's number into a theme name and a scene, storing the name before asking for the
 * load.
 */
#include "game/ui/frontend/theme_selection.h"

#include "engine/core/engine.h"
#include "game/core/static_variables.h"

void ThemeSelection::SelectTheme(int themeNumber) {
    struct Choice {
        const char* theme;
        const char* scene;
    };
    static const Choice choices[] = {
        {"Snow", "IceThemeLevels"}, {"City", "CityThemeLevels"}, {"Desert", "DesertThemeLevels"}};
    if (themeNumber < 1 || themeNumber > 3) return;
    // Numbers count from 1: 2 picks choices[1], the City pair.
    const Choice& c = choices[themeNumber - 1];
    StaticVariables::sv_themeSelected = c.theme;
    hw::Engine::get().loadScene(c.scene);
}

void BackToTheme::ThemeScene() { hw::Engine::get().loadScene(0); }
