#pragma once
// The Desert theme's map: a two-lane highway winding north through dunes between red mesas,
// with a truck stop at its southern turn-round, an oil field beside it and a checkpoint at its
// northern end, among rocks and cacti.
#include "content/maps/map_info.h"
#include "engine/core/game_object.h"

// Builds the map in the scene being built (hw::createObject) and describes it in `info`
// (cleared first). Returns the root "DesertMap"; its meshes are batched and its drivable
// surfaces carry one "ground"-tagged collider. Start points: "Start_South", "Start_Dunes",
// "Start_Mesa", "Start_Canyon", "Start_North". Delivery spots: "TruckStop", "Desert_Depot",
// "OilField_Bay1", "OilField_Bay2", "Checkpoint", "Quarry".
hw::GameObject* buildDesertMap(MapInfo& info);
