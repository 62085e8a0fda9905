#pragma once
// The City theme's map: a 600 m x 600 m grid town centred on the origin with two-lane streets,
// a four-lane avenue and boulevard crossing at a roundabout, pavements with kerbs, buildings,
// parks, street furniture, traffic-light poles, a depot with four loading bays, two shops with
// lay-bys and a construction site.
#include "content/maps/map_info.h"
#include "engine/core/game_object.h"

// Builds the map in the scene being built (hw::createObject) and describes it in `info`
// (cleared first). Returns the map's root object "CityMap"; its static meshes are batched and its
// drivable surfaces carry one "ground"-tagged collider. Start points: "Start_North",
// "Start_South", "Start_East", "Start_West", "Start_Depot", "Start_NorthWest", "Start_SouthEast",
// "Start_NorthEast". Delivery spots: "Depot_Bay1".."Depot_Bay4", "Shop_Market", "Shop_Hardware",
// "Construction_Site".
hw::GameObject* buildCityMap(MapInfo& info);
