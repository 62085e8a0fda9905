/*
 * Runs the builders for a layout's entries, weather and time limit in that order, after filling
 * the route record.
 */
#include "content/levels/level_build.h"

#include "content/levels/prefabs.h"
#include "content/setpieces/prop_prefabs.h"
#include "content/zones/zones.h"

LevelRoute& buildLevelObjects(const LevelLayout& layout, hw::GameObject* level, const MapInfo* map) {
    auto* route = level->addComponent<LevelRoute>();
    route->route = layout.route;
    route->map = map;
    for (const PlacedObject& o : layout.objects) buildEntry(o, level, *route);
    // The map is lent only while entries are built; the returned record holds null.
    route->map = nullptr;
    if (const WeatherBuild* weather = findWeather(layout.weather)) (*weather)(layout, level);
    // A level with a time limit races the clock.
    if (layout.timeLimit > 0.f) addDesertCountdown(level, layout.timeLimit, countdownWareHouses(*level));
    return *route;
}
