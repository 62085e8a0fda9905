#pragma once
// The one table of the game's themes: for each, its name (the level scene's name and the value of
// StaticVariables::sv_themeSelected), the levels it offers, its level-list scene, the builder of
// its map and its look. Menus, the level scenes, the layout reader, the level checker and the
// runner all read it; a new theme is one entry here, with its map and its layouts.
#include "content/maps/map_info.h"
#include "engine/core/game_object.h"
#include "engine/render/render_settings.h"

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

// How a theme's level scene is lit: its sky, the ambient light, the sun's colour and the fog's.
struct ThemeLook {
    hw::SkyMaterial sky;
    glm::vec3 ambient{0.55f, 0.6f, 0.68f};
    glm::vec3 sun{1.f, 0.96f, 0.9f};
    glm::vec3 fog{0.75f, 0.82f, 0.9f};
};

struct Theme {
    std::string name;            // "Snow", "City", "Desert"
    int levels = 0;              // the levels offered: "Level1" to "Level<levels>"
    std::string levelListScene;  // the scene that lists the theme's levels
    // Builds the map under a new root object in the scene being built and describes it in `info`.
    hw::GameObject* (*buildMap)(MapInfo& info) = nullptr;
    ThemeLook look;
};

// Every theme, in the order of the theme buttons (theme numbers 1, 2, 3: Snow, City, Desert).
const std::vector<Theme>& themes();

// The theme named `name`, or null.
const Theme* findTheme(std::string_view name);

// The theme names joined for a message: "\"Snow\", \"City\" or \"Desert\"".
std::string themeNamesText();
