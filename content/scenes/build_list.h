#pragma once
// Registers the game's sounds, then every scene of the game in build order
// (position 0 is the boot scene).
void registerBuildList();
