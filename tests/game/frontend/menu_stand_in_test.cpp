/*
 * Follows one press on a menu level button through the loading screen into the city, using the
 * real build list. The press leaves the level and truck choice in StaticVariables, and GameManager
 * is then checked for the matching active level.
 */
#include "content/scenes/build_list.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "game/core/game_manager.h"
#include "game/core/game_statics.h"
#include "game/core/static_variables.h"

#include <gtest/gtest.h>

using namespace hw;

namespace {

TEST(MenuStandInTest, ALevelButtonStartsThatCityLevelWithT1BehindTheLoadingScreen) {
    Engine::get().reset();
    prefs::install(PrefStore::openMemory());
    resetGameStatics();
    registerBuildList();
    Engine::get().loadSceneNow(Engine::get().buildIndexOf("MenuScene"));
    Engine::get().frame(1.f / 60.f);
    GameObject* button = findObject("btn_lvl2");
    ASSERT_NE(button, nullptr);
    button->getComponent<Button>()->click();
    Engine::get().frame(1.f / 60.f);
    EXPECT_EQ(Engine::get().activeScene()->name(), "Loading");
    // Stops as soon as City is active and gives up after 600 frames, ten seconds of engine time,
    // so a stuck load fails instead of hanging.
    for (int i = 0; i < 60 * 10 && Engine::get().activeScene()->name() != "City"; ++i) Engine::get().frame(1.f / 60.f);
    ASSERT_EQ(Engine::get().activeScene()->name(), "City");
    Engine::get().frame(1.f / 60.f);
    EXPECT_EQ(StaticVariables::sv_levelSelected, "Level2");
    EXPECT_EQ(StaticVariables::sv_truckSelected, "T1");
    ASSERT_NE(GameManager::staticscript_GM, nullptr);
    // Levels counts from zero, so Level2 is entry 1.
    EXPECT_TRUE(GameManager::staticscript_GM->Levels[1]->activeSelf());
    Engine::get().reset();
    prefs::install(nullptr);
}

} // namespace
