/*
 * Checks the cash, score and truck unlocks kept in the preference store, and the statics that go
 * with them. The store holds the real balance: adding or deducting reads it, changes it and writes
 * it back, starting from 100 when nothing is stored. The tests therefore set the store directly
 * before a call and read it afterwards.
 */
#include "engine/core/engine.h"
#include "engine/prefs/pref_forms.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/text.h"
#include "game/core/game_manager.h"
#include "game/core/game_statics.h"
#include "game/core/store_manager_zeth.h"
#include "tests/support/game_fixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace hw;

namespace {

class GameStateTest : public GameTest {
protected:
    // AddCash refreshes labels by object name, so the name must match exactly. Flushing completes
    // the creation without running a frame.
    static Text* label(const char* name) {
        auto* t = createObject(name)->addComponent<Text>();
        Engine::get().flushCreation();
        return t;
    }
};

TEST_F(GameStateTest, FirstStartHasOneHundredCashAndTheFirstRewardAddsToIt) {
    EXPECT_FALSE(prefs::store().hasKey("IngameCash"));
    EXPECT_EQ(StoreManager_zeth::GetCash(), 100);
    StoreManager_zeth::AddCash(1000);
    EXPECT_EQ(prefs::store().getInt("IngameCash"), 1100);
    EXPECT_EQ(StoreManager_zeth::totalCash, 1100 - 1000) << "totalCash holds the balance read before the add";
    EXPECT_EQ(StoreManager_zeth::GetCash(), 1100);
}

TEST_F(GameStateTest, DeductingMoreThanTheBalanceGoesNegative) {
    prefs::store().setInt("IngameCash", 300);
    StoreManager_zeth::DeductCashAndUpdate(5000);
    EXPECT_EQ(StoreManager_zeth::GetCash(), -4700);
}

TEST_F(GameStateTest, CashSaturatesInsteadOfWrappingRound) {
    // Adding 1000 would give 2147484000, which is 353 above the largest int.
    prefs::store().setInt(StoreManager_zeth::IngameCash, 2147483000);
    StoreManager_zeth::AddCash(1000);
    EXPECT_EQ(StoreManager_zeth::GetCash(), std::numeric_limits<int>::max());
    prefs::store().setInt(StoreManager_zeth::IngameCash, std::numeric_limits<int>::min() + 10);
    StoreManager_zeth::DeductCashAndUpdate(50000);
    EXPECT_EQ(StoreManager_zeth::GetCash(), std::numeric_limits<int>::min());
}

TEST_F(GameStateTest, AddCashRefreshesBothLabelsAndSkipsMissingOnes) {
    Text* a = label("Avial Cash:");
    a->text = "old";
    // Only the first label exists yet, so the missing second one must not stop the update. 100 +
    // 50 = 150.
    StoreManager_zeth::AddCash(50);
    EXPECT_EQ(a->text, "现金：150");
    Text* b = label("Cash_Avail");
    StoreManager_zeth::AddCash(1);
    EXPECT_EQ(a->text, "现金：151");
    EXPECT_EQ(b->text, "现金：151");
}

TEST_F(GameStateTest, SavedScoreIsCreatedAtZeroAndThenRead) {
    // A leftover value that the read must not return: the score comes from the store, and the read
    // itself creates the missing key.
    GameManager::TOTALSCORE = 99;
    EXPECT_EQ(GameManager::GetSavedScore(), 0);
    EXPECT_TRUE(prefs::store().hasKey("KORVAHAUL"));
    GameManager::TOTALSCORE = 2500;
    GameManager::SaveScore();
    GameManager::TOTALSCORE = 0;
    EXPECT_EQ(GameManager::GetSavedScore(), 2500);
}

TEST_F(GameStateTest, TruckUnlocksReadFiveZerosBeforeAnythingIsStored) {
    EXPECT_EQ(getIntArray(StoreManager_zeth::IngameTrucks, 0, 5), (std::vector<int>{0, 0, 0, 0, 0}));
    setIntArray(StoreManager_zeth::IngameTrucks, {1, 0, 0, 0, 0});
    // Pins the exact stored text, so a changed encoding fails here even if it would read back
    // correctly.
    EXPECT_EQ(prefs::store().getString("IngameTrucks"), "AQEAAAAAAAAAAAAAAAAAAAAAAAAA");
}

TEST_F(GameStateTest, ResetGivesTheValuesOfAFreshStart) {
    // Both statics are moved off their starting values, so a reset that did nothing would fail.
    GameManager::ChangeControls = 1;
    StoreManager_zeth::totalCash = 7;
    resetGameStatics();
    EXPECT_EQ(GameManager::ChangeControls, 2);
    EXPECT_EQ(StoreManager_zeth::totalCash, 100);
}

} // namespace
