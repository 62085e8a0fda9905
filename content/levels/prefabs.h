#pragma once
// The prefab registry: what the names in a layout build. Each content folder registers its own
// prefabs from its own file (content/zones/zone_prefabs.cpp registers the zones, for one), so a
// new prefab never edits a shared table; registerContent() (content/content.h) calls each
// folder's registration once.
//
// A layout's "weather" works the same way: a weather set piece registers under its name, and
// "clear" needs none.
#include "content/levels/level_layout.h"
#include "content/levels/level_route.h"
#include "engine/core/game_object.h"

#include <functional>
#include <glm/glm.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Builds one layout entry of `size` (its own, else the prefab's default) under its level object.
// `route` is the level's route record: a zone the truck has to creep through adds its place to
// route.creepPoints.
using PrefabBuild =
    std::function<void(const PlacedObject& entry, glm::vec3 size, hw::GameObject* level, LevelRoute& route)>;

struct Prefab {
    PrefabBuild build{};
    // The size (across, up, along; metres) the prefab takes when its entry gives none.
    glm::vec3 defaultSize{1.f};
    // Has to stand on the level's route (the truck drives through it), not merely near it.
    bool onRoute = false;
    // Stands on the ground and must not overlap a building, wall or other solid of the map.
    bool clearOfSolids = true;
    // For a prefab the truck drives over (a bridge): the clear width across (metres) an entry
    // leaves; the checker refuses one the widest rig does not fit with room on both sides.
    std::function<float(const PlacedObject& entry)> passageWidth{};
    // Checks the prefab's own settings of an entry: what is wrong, or "" when they are sound.
    std::function<std::string(const PlacedObject& entry)> checkSettings{};
    // Checks an entry against the rest of its level and the map (where it reaches, what it
    // crosses): each fault found, none when it fits.
    std::function<std::vector<std::string>(const PlacedObject& entry, const LevelLayout& layout, const MapInfo& map)>
        checkInLevel{};
};

// Registers `prefab` under `name`; a second registration of a name replaces the first.
void registerPrefab(const std::string& name, Prefab prefab);
// The prefab registered as `name`, or null.
const Prefab* findPrefab(std::string_view name);

// The size an entry stands for: its own "size", else its prefab's default.
glm::vec3 entrySize(const PlacedObject& entry, const Prefab& prefab);

// For a prefab's settings check: true when `key` is absent from `settings` (an entry, or an
// object inside one) or holds a number within [lo, hi]. Read a setting as an int only once this
// holds: a number beyond an int's range does not convert.
bool settingWithin(const nlohmann::json& settings, const char* key, double lo, double hi);

// Builds `entry` with its registered prefab under `level`; false (and nothing built) when no
// prefab of its name is registered.
bool buildEntry(const PlacedObject& entry, hw::GameObject* level, LevelRoute& route);

// Builds a level's weather under its level object.
using WeatherBuild = std::function<void(const LevelLayout& layout, hw::GameObject* level)>;

// Registers the weather set piece named `name` (a layout's "weather" value).
void registerWeather(const std::string& name, WeatherBuild build);
// The weather registered as `name`, or null ("clear" has none).
const WeatherBuild* findWeather(std::string_view name);

// The names a layout may use: every registered prefab, and "clear" with every registered weather.
LayoutNames registeredLayoutNames();
