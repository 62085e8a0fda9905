#pragma once
// Level layouts: what a level places over its theme's map, read from JSON files under
// content/levels/<theme>/levelN.json. A layout is checked when it is read; a bad one is refused
// with the file, the entry and what is wrong, never half-used.
//
// Places are given in world metres or by the names the theme's map gives them:
// {
//   "theme": "City", "level": 1,
//   "start": "Start_West",                         (a map start point, or {"position": [x, y, z], "yaw": 90})
//   "time_limit": 0,                               (seconds the delivery races the clock; 0 = none)
//   "par_seconds": 95,                             (the time that earns the third star, from the
//                                                   start to the delivery; the checker wants one)
//   "weather": "clear",                            ("clear" or a registered weather set piece)
//   "weather_spell": 20,                           (seconds of each clear and rainy spell of a
//                                                   weather that alternates them; more than 0)
//   "route": {"from": "Start_West", "to": "Depot_Bay2"},
//                                                  (the autopilot's way along the map's lanes, or a list
//                                                   of points [x, y, z] or [x, y, z, speed])
//   "objects": [
//     {"prefab": "delivery_zone", "spot": "Depot_Bay2"},          (a map delivery spot)
//     {"prefab": "save_point", "route_distance": 120, "size": [8, 4, 2]},
//                                                  (so many metres along the route, facing along it;
//                                                   "offset": [right, up, ahead] moves it from there)
//     {"prefab": "obstacle", "position": [x, y, z], "yaw": 0, "size": [w, h, l]},
//     {"prefab": "traffic_light", "signal": "Signal_J32_S"},      (a map signal: its stop line,
//                                                   facing the way traffic comes in)
//     {"prefab": "footpath_check", "area": "Footpath_41E"},       (a map area: its rectangle)
//     ...
//   ]
// }
#include "content/maps/map_info.h"

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct PlacedObject {
    std::string prefab;
    glm::vec3 position{0.f};
    float yaw = 0.f;  // degrees about the vertical axis
    glm::vec3 size{1.f};
    nlohmann::json settings;  // the whole entry, for prefab-specific settings
};

// The names a layout may use: prefabs for its objects and weathers ("clear" needs no set piece).
struct LayoutNames {
    std::set<std::string> prefabs;
    std::set<std::string> weathers{"clear"};
};

struct LevelLayout {
    std::string file;
    std::string theme;
    int level = 0;
    glm::vec3 startPosition{0.f};
    float startYaw = 0.f;
    float timeLimit = 0.f;
    float parSeconds = 0.f;  // 0: not given
    std::string weather = "clear";
    float weatherSpell = 20.f;
    std::vector<RoutePoint> route;  // speed 0: no hint
    std::vector<PlacedObject> objects;
};

// Parses and checks a layout against the themes table (theme, level number) and the theme's map
// (names of points and spots are looked up there). `names` lists the prefabs and weathers it may
// use. On a bad layout returns nothing and sets `error` to "<file>: <entry>: <what is wrong>".
std::optional<LevelLayout> parseLevelLayout(std::string_view json, const std::string& file, const LayoutNames& names,
                                            const MapInfo& map, std::string& error);

// Reads and checks the layout file at `path`; a missing or unreadable file is an error too.
std::optional<LevelLayout> loadLevelLayout(const std::string& path, const LayoutNames& names, const MapInfo& map,
                                           std::string& error);

// The theme named by a layout file without reading the rest of it, or "" when it names none.
std::string layoutTheme(const std::string& path);

// Where the layout of a theme's level lives: <contentDir()>/levels/<theme>/level<N>.json.
std::string levelLayoutPath(const std::string& theme, int level);
