#pragma once
// The state every game test starts from and leaves behind: the content registered (the game's
// sounds, sprites and prefabs, as the game registers them at start), a fresh engine (no scenes, objects,
// routines, tweens or input), an in-memory preference store, the game's statics at their first
// values and the random source at the game's default seed. Fixtures derive from it and call its SetUp and TearDown first and last.
#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/prefs/pref_store.h"
#include "engine/prefs/prefs.h"
#include "game/core/game_statics.h"

#include <gtest/gtest.h>

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerContent();
        resetGame();
        hw::prefs::install(hw::PrefStore::openMemory());
        hw::Random::seed(1);
    }
    void TearDown() override {
        resetGame();
        hw::prefs::install(nullptr);
    }
    // The engine and the statics only, for a test that starts over inside one case.
    static void resetGame() {
        hw::Engine::get().reset();
        resetGameStatics();
    }
};
