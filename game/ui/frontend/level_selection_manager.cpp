#include "game/ui/frontend/level_selection_manager.h"

#include "engine/prefs/prefs.h"

#include <string>

void LevelSelectionManager::UnlockNextLevel(int levelNumber) {
    hw::prefs::store().setInt("levelvideo" + std::to_string(levelNumber), 0);
}
