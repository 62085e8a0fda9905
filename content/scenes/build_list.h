#pragma once
// Registers every scene of the game in build order (position 0 is the boot scene).
void registerBuildList();
