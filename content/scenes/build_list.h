#pragma once
// Registers the game's sounds and sprites, then every scene of the game in build order
// (position 0 is the boot scene).
void registerBuildList();
