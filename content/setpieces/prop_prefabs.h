#pragma once
// Registers the animated props' prefabs: "see_saw", "crane_hook", "helicopter", "tyre_sign",
// "windmill", "snow_warehouse", "warehouses", "rope_bridge", "airplane" and "pipe_drop".
void registerPropPrefabs();
