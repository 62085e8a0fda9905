#pragma once
// Level layouts: what a level places over its theme's map, read from JSON files under
// content/levels/<theme>/levelN.json. A layout is checked when it is read; a bad one is refused
// with the file, the entry and what is wrong, never half-used.
//
// {
//   "theme": "City", "level": 1,
//   "start": {"position": [x, y, z], "yaw": 90},
//   "time_limit": 0,                               (seconds; 0 = none)
//   "weather": "clear",                            (clear, rain, snow, dust)
//   "route": [[x, y, z], ...],                     (the autopilot's way, start to delivery)
//   "objects": [
//     {"prefab": "delivery_zone", "position": [x, y, z], "yaw": 0, "size": [w, h, l]},
//     ...
//   ]
// }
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

struct LevelLayout {
    std::string file;
    std::string theme;
    int level = 0;
    glm::vec3 startPosition{0.f};
    float startYaw = 0.f;
    float timeLimit = 0.f;
    std::string weather = "clear";
    std::vector<glm::vec3> route;
    std::vector<PlacedObject> objects;
};

// Parses and checks a layout. `knownPrefabs` lists the prefab names objects may use. On a bad
// layout returns nothing and sets `error` to "<file>: <entry>: <what is wrong>".
std::optional<LevelLayout> parseLevelLayout(std::string_view json, const std::string& file,
                                            const std::set<std::string>& knownPrefabs, std::string& error);

// Reads and checks the layout file at `path`; a missing or unreadable file is an error too.
std::optional<LevelLayout> loadLevelLayout(const std::string& path, const std::set<std::string>& knownPrefabs,
                                           std::string& error);

// Where the layout of a theme's level lives: <content>/levels/<theme>/level<N>.json.
std::string levelLayoutPath(const std::string& theme, int level);
