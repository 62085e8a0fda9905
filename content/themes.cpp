/*
 * Holds the one table of themes, with the map builder and the light of each, and the lookups on
 * it. The table is built at the first call to themes() and kept, so pointers into it stay valid.
 */
#include "content/themes.h"

#include "content/maps/city_map.h"
#include "content/maps/desert_map.h"
#include "content/maps/snow_map.h"

namespace {

ThemeLook snowLook() {
    ThemeLook look;
    look.sky.topColor = {0.42f, 0.58f, 0.82f};
    look.sky.horizonColor = {0.86f, 0.9f, 0.96f};
    look.sky.cloudCoverage = 0.45f;
    look.ambient = {0.66f, 0.7f, 0.78f};
    look.fog = {0.85f, 0.88f, 0.93f};
    return look;
}

// What a look leaves unset keeps the default from ThemeLook; the city changes just its clouds.
ThemeLook cityLook() {
    ThemeLook look;
    look.sky.cloudCoverage = 0.25f;
    return look;
}

ThemeLook desertLook() {
    ThemeLook look;
    look.sky.topColor = {0.3f, 0.55f, 0.88f};
    look.sky.horizonColor = {0.96f, 0.86f, 0.7f};
    look.ambient = {0.62f, 0.56f, 0.5f};
    look.sun = {1.f, 0.93f, 0.8f};
    look.fog = {0.88f, 0.76f, 0.58f};
    return look;
}

} // namespace

const std::vector<Theme>& themes() {
    static const std::vector<Theme> table = {
        {"Snow", 5, "IceThemeLevels", buildSnowMap, snowLook()},
        {"City", 20, "CityThemeLevels", buildCityMap, cityLook()},
        {"Desert", 6, "DesertThemeLevels", buildDesertMap, desertLook()},
    };
    return table;
}

const Theme* findTheme(std::string_view name) {
    for (const Theme& t : themes())
        if (t.name == name) return &t;
    // Names are compared exactly, capitals included.
    return nullptr;
}

std::string themeNamesText() {
    std::string text;
    const auto& all = themes();
    for (size_t i = 0; i < all.size(); ++i) {
        // The last name is joined with "or", earlier ones with a comma; a single name gets
        // neither.
        if (i > 0) text += i + 1 == all.size() ? " or " : ", ";
        text += "\"" + all[i].name + "\"";
    }
    return text;
}
