#pragma once
// The level-selection page of the menu: which levels are open, and the reward-video counters
// that open the locked ones. One counter per level number, shared by all three themes.
#include "engine/core/behaviour.h"

class LevelSelectionManager : public hw::Behaviour {
public:
    // Opens level `levelNumber` in every theme: stores 0 under "levelvideo" + levelNumber.
    // The page shows the change the next time it is built.
    static void UnlockNextLevel(int levelNumber);
};
