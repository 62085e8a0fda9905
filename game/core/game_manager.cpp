#include "game/core/game_manager.h"

#include "engine/prefs/prefs.h"

namespace {
const char* const kTotalScoreKey = "KORVAHAUL";
}

int GameManager::GetSavedScore() {
    auto& store = hw::prefs::store();
    if (store.hasKey(kTotalScoreKey)) {
        TOTALSCORE = store.getInt(kTotalScoreKey);
    } else {
        TOTALSCORE = 0;
        store.setInt(kTotalScoreKey, 0);
    }
    return TOTALSCORE;
}

void GameManager::SaveScore() { hw::prefs::store().setInt(kTotalScoreKey, TOTALSCORE); }
