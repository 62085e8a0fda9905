/*
 * Keeps prefabs and weathers in two tables by name and builds layout entries from them.
 * Registration has to come before buildEntry and registeredLayoutNames, whose copy of the names
 * does not follow later additions. Each table is a static inside a function, so it exists as soon
 * as the first registration asks for it.
 */
#include "content/levels/prefabs.h"

#include <map>

namespace {

std::map<std::string, Prefab, std::less<>>& prefabTable() {
    static std::map<std::string, Prefab, std::less<>> table;
    return table;
}

std::map<std::string, WeatherBuild, std::less<>>& weatherTable() {
    static std::map<std::string, WeatherBuild, std::less<>> table;
    return table;
}

} // namespace

void registerPrefab(const std::string& name, Prefab prefab) { prefabTable()[name] = std::move(prefab); }

const Prefab* findPrefab(std::string_view name) {
    const auto& table = prefabTable();
    auto it = table.find(name);
    // The pointer stays good while other names are added, since map nodes do not move; registering
    // the same name again changes what it points to.
    return it == table.end() ? nullptr : &it->second;
}

bool settingWithin(const nlohmann::json& settings, const char* key, double lo, double hi) {
    const auto it = settings.find(key);
    return it == settings.end() || (it->is_number() && it->get<double>() >= lo && it->get<double>() <= hi);
}

glm::vec3 entrySize(const PlacedObject& entry, const Prefab& prefab) {
    // entry.size alone cannot tell a given size from its default.
    return entry.settings.contains("size") ? entry.size : prefab.defaultSize;
}

bool buildEntry(const PlacedObject& entry, hw::GameObject* level, LevelRoute& route) {
    const Prefab* prefab = findPrefab(entry.prefab);
    if (!prefab) return false;
    prefab->build(entry, entrySize(entry, *prefab), level, route);
    return true;
}

void registerWeather(const std::string& name, WeatherBuild build) { weatherTable()[name] = std::move(build); }

const WeatherBuild* findWeather(std::string_view name) {
    const auto& table = weatherTable();
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

LayoutNames registeredLayoutNames() {
    LayoutNames names;
    for (const auto& [name, prefab] : prefabTable()) names.prefabs.insert(name);
    for (const auto& [name, build] : weatherTable()) names.weathers.insert(name);
    return names;
}
