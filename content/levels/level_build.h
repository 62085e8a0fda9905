#pragma once
// Fills a level object from its layout: the route record the autopilot follows, one prefab per
// entry, the weather set piece and, for a level with a time limit, the countdown.
#include "content/levels/level_layout.h"
#include "content/levels/level_route.h"
#include "engine/core/game_object.h"

// Builds under `level` (a level object at the world origin) what `layout` places over `map` (the
// theme's built map, or null); returns the route record added to it. Entries and weathers
// resolve through the registries of prefabs.h.
LevelRoute& buildLevelObjects(const LevelLayout& layout, hw::GameObject* level, const MapInfo* map = nullptr);
