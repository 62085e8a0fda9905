// The real City scene, built and played in-process: a crash into an obstacle, pause, and which
// levels a load builds.
#include "content/levels/level_route.h"
#include "content/scenes/build_list.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_manager.h"
#include "game/core/static_variables.h"
#include "game/core/store_manager_zeth.h"
#include "game/vehicle/car_controller.h"
#include "tests/support/game_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace hw;

namespace {

// A fixed step, so 60 frames are one second of game time at time scale 1, however fast the test
// runs.
constexpr float kFrame = 1.f / 60.f;

// Loads the City scene with fixed selections before each test. The selections are set before the
// load because the load decides from them which level is built; a test that changes one must load
// the scene again. The 30 frames after the load give the scene half a second to start and settle.
class CityLevelTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        registerBuildList();
        StaticVariables::sv_themeSelected = "City";
        StaticVariables::sv_levelSelected = "Level1";
        StaticVariables::sv_truckSelected = "T1";
        StaticVariables::sv_containerType = 2;
        Engine::get().loadSceneNow(Engine::get().buildIndexOf("City"));
        frames(30);
    }
    void TearDown() override {
        // A pause test that stops at a failed assertion would leave the time scale at 0, so it is
        // put back before the next test runs.
        Time::setTimeScale(1.f);
        GameTest::TearDown();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) Engine::get().frame(kFrame);
    }
    // Looked up afresh on each call because a scene load can put another truck in place; null
    // while there is no car controller.
    static GameObject* truck() { return CarController::Instance ? &CarController::Instance->gameObject() : nullptr; }
    // Holds or lets go of the accelerator pedal with a finger of its own.
    void accelerator(bool down) {
        // The button is looked up only on the press, and the release reuses the stored point,
        // since the controls are hidden by then if the level was lost. A failed ASSERT here leaves
        // only this function: no touch is fed and the test goes on.
        if (down) {
            const auto at = ui::screenPointOf(findObject("Btn_Accelerate"));
            ASSERT_TRUE(at);
            pedal = *at;
        }
        Input::feedTouch(7, down ? PointerPhase::Began : PointerPhase::Ended, pedal);
    }
    glm::vec2 pedal{0.f};
};

TEST_F(CityLevelTest, DrivingIntoAnObstacleLosesTheLevelAndALaterWinPaysNothing) {
    ASSERT_NE(truck(), nullptr);
    ASSERT_NE(GameManager::staticscript_GM, nullptr);
    // Put the rig on the road facing the nearest road block, 25 m short of it.
    GameObject* obstacle = nullptr;
    // Keeps the obstacle closest to where the truck stands after loading; with no obstacle the
    // pointer stays null and the assertion below ends the test.
    for (GameObject* o : findObjectsWithTag("Obstacle"))
        if (!obstacle || glm::distance(o->transform().position(), truck()->transform().position()) <
                             glm::distance(obstacle->transform().position(), truck()->transform().position()))
            obstacle = o;
    ASSERT_NE(obstacle, nullptr) << "Level1 has road blocks";
    const glm::vec3 target = obstacle->transform().position();
    const glm::vec3 ahead = obstacle->transform().forward();
    // Backing off along the obstacle's own forward direction and copying its rotation makes the
    // truck face it. With a block at z = 100 and forward (0, 0, 1), the truck stands at z = 75
    // looking towards +z.
    truck()->transform().setPosition(glm::vec3(target.x, 0.05f, target.z) - ahead * 25.f);
    truck()->transform().setRotation(obstacle->transform().rotation());
    frames(30);

    // Taken after the truck has settled and before the crash, so a change found later comes from
    // the loss or from the win called after it.
    const int cash = StoreManager_zeth::GetCash();
    const int score = prefs::store().getInt("KORVAHAUL");
    accelerator(true);
    // Drives for at most 1200 frames, 20 seconds of game time, and stops at the frame that sets
    // the flag; a truck that never hits the block fails the assertion below instead of hanging the
    // test.
    for (int i = 0; i < 60 * 20 && !StaticVariables::sv_levelFailed; ++i) frames(1);
    accelerator(false);
    ASSERT_TRUE(StaticVariables::sv_levelFailed) << "the truck rammed the road block";
    // The fail screen is checked a second after the loss, not in the frame of the crash.
    frames(60);
    EXPECT_TRUE(GameManager::staticscript_GM->levelFailUI->activeInHierarchy());
    EXPECT_FALSE(GameManager::staticscript_GM->mg_controls->activeInHierarchy());
    EXPECT_EQ(StoreManager_zeth::GetCash(), cash);
    EXPECT_EQ(prefs::store().getInt("KORVAHAUL"), score);

    // Calls the win directly, as if the truck still reached its goal after the crash; the loss
    // must hold, with neither cash nor the complete flag changing.
    GameManager::staticscript_GM->LevelWin();
    EXPECT_EQ(StoreManager_zeth::GetCash(), cash) << "a win after a loss pays nothing";
    EXPECT_FALSE(StaticVariables::sv_levelComplete);
}

TEST_F(CityLevelTest, ALoadBuildsTheChosenLevelAndTheTutorialsFirstLevelOnlyAndStartsAtTheChosenStart) {
    struct Case {
        const char* level;
        std::vector<int> built;  // level numbers whose objects are built
        int start;               // start point the truck stands at
    };
    // Level1 on a fresh store shows the tutorial, whose zones are the first level's.
    for (const Case& c : {Case{"Level1", {1}, 0}, Case{"Level7", {7}, 4}}) {
        // SetUp has already loaded Level1, so the scene is loaded again in each pass for the new
        // choice to take effect.
        StaticVariables::sv_levelSelected = c.level;
        Engine::get().loadSceneNow(Engine::get().buildIndexOf("City"));
        frames(30);
        const GameManager* gm = GameManager::staticscript_GM;
        ASSERT_NE(gm, nullptr);
        ASSERT_EQ(gm->Levels.size(), 20u) << c.level;
        for (int n = 1; n <= 20; ++n) {
            const GameObject* level = gm->Levels[static_cast<size_t>(n - 1)].get();
            ASSERT_NE(level, nullptr);
            const bool built = std::count(c.built.begin(), c.built.end(), n) > 0;
            // All 20 level objects exist whatever was chosen, with level n at index n - 1. A
            // LevelRoute marks the one that was built; the others must be bare, without children.
            EXPECT_EQ(level->getComponent<LevelRoute>() != nullptr, built) << c.level << ": Level" << n;
            if (!built) {
                EXPECT_EQ(level->transform().childCount(), 0) << c.level << ": Level" << n;
            }
        }
        ASSERT_NE(truck(), nullptr);
        // The start index is separate from the level number: Level7 starts at index 4. The 3 m
        // margin allows for the truck moving a little during the 30 frames.
        const GameObject* start = gm->mt_startPosi[static_cast<size_t>(c.start)].get();
        EXPECT_LT(glm::distance(truck()->transform().position(), start->transform().position()), 3.f) << c.level;
    }
}

TEST_F(CityLevelTest, PauseFreezesTruckCameraAndTimersAndResumeGoesOn) {
    // The pedal is held down for the whole test, so the truck is moving when the pause comes and
    // has a reason to go on after it.
    accelerator(true);
    frames(120);
    GameManager* gm = GameManager::staticscript_GM;
    ASSERT_NE(gm, nullptr);
    findObject("Btn_Pause")->getComponent<Button>()->click();
    frames(1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.f);
    EXPECT_TRUE(gm->mg_pauseUI->activeInHierarchy());
    EXPECT_FALSE(gm->mg_controls->activeInHierarchy());
    // Recorded after the frame that follows the click, once the time scale is 0. The frames below
    // still run with a full step, so the exact comparisons show that nothing moves on unscaled
    // time.
    const glm::vec3 truckAt = truck()->transform().position();
    const glm::vec3 cameraAt = findObject("Main Camera")->transform().position();
    const double gameTime = Time::time();
    frames(120);
    EXPECT_EQ(truck()->transform().position(), truckAt);
    EXPECT_EQ(findObject("Main Camera")->transform().position(), cameraAt);
    EXPECT_EQ(Time::time(), gameTime);

    findObject("Btn_Resume")->getComponent<Button>()->click();
    frames(1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
    EXPECT_FALSE(gm->mg_pauseUI->activeInHierarchy());
    EXPECT_TRUE(gm->mg_controls->activeInHierarchy());
    // Two seconds with the pedal still held; the distance is measured from the paused position, so
    // it shows motion after the resume.
    frames(120);
    EXPECT_GT(glm::distance(truck()->transform().position(), truckAt), 1.f) << "the truck rolls on where it stopped";
}

} // namespace
