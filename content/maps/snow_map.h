#pragma once
// The Snow theme's map: a two-lane mountain road climbing about 44 m with a few bends from a
// lumber yard in the valley (south-west) to a village on a plateau (north-east), through snowy
// slopes, pines and rocks, with snow banks along the road and a sawmill on a bend.
#include "content/maps/map_info.h"
#include "engine/core/game_object.h"

// Builds the map in the scene being built (hw::createObject) and describes it in `info`
// (cleared first). Returns the root "SnowMap"; its meshes are batched and its drivable surfaces
// (terrain, road, banks) carry one "ground"-tagged collider. Start points: "Start_Valley",
// "Start_Bend", "Start_Forest", "Start_Hill", "Start_Village". Delivery spots: "Yard_Bay1",
// "Yard_Bay2", "Sawmill", "Village_Square", "Village_Church".
hw::GameObject* buildSnowMap(MapInfo& info);
