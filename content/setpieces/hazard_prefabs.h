#pragma once
// Registers the hazards' prefabs: "avalanche", "rock_fall", "force_fall", "roll_objects",
// "container_fall" and "mud". Each entry may set "ahead" (metres past its trigger, 0 to 80) and
// "side" (metres right of the route, negative for left) for where the hazard stands.
void registerHazardPrefabs();
