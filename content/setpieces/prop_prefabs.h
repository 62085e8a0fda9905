#pragma once
// Registers the animated props' prefabs: "see_saw", "crane_hook", "helicopter", "tyre_sign",
// "windmill", "snow_warehouse", "warehouses", "countdown_warehouses", "rope_bridge", "airplane"
// and "pipe_drop".
#include "engine/core/game_object.h"

#include <vector>

void registerPropPrefabs();

// The stores of "countdown_warehouses" entries that a level's countdown hides.
inline constexpr const char* kCountdownWareHouse = "CountdownWareHouse";
std::vector<hw::GameObject*> countdownWareHouses(hw::GameObject& level);
