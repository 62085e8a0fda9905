// Level set-up: which level object and start point each theme's level name picks, the fog, the
// time scale, the steering widget and help overlay, the cargo, and the music.
#include "tests/support/level_fixture.h"

#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"

#include <optional>

namespace {

using hw::FogMode;

// Starts levels by theme, level name, truck and cargo, then checks the scene that results. Much of
// it is table-driven: a parameter struct holds the input and expected state, a fixture class
// derived from LevelSceneTest carries it, and one test body serves all rows. Statics such as the
// control choice and the time scale are set before startLevel, because set-up reads them or leaves
// them alone. Later tests step frames to follow delays, fades and the controller's registration.
bool near(glm::vec3 a, glm::vec3 b) { return glm::distance(a, b) < 1e-3f; }
// A quaternion and its negative describe the same rotation, so the absolute value of the dot
// product is compared with 1.
bool near(glm::quat a, glm::quat b) { return std::abs(glm::dot(a, b)) > 1.f - 1e-5f; }

struct ActivationCase {
    const char* theme;
    const char* level;
    int levelIndex;  // -1: every level object inactive
    int startIndex;  // -1: truck stays where it was created
    std::optional<FogMode> fog;
    // Ignored when fog is empty, so those rows hold 0.
    float fogValue;  // density (exponential) or end distance (linear)
};

class LevelActivation : public LevelSceneTest, public ::testing::WithParamInterface<ActivationCase> {};

TEST_P(LevelActivation, PicksTheLevelObjectStartPointAndFog) {
    const ActivationCase& c = GetParam();
    startLevel(c.theme, c.level);

    // Goes through all 20 objects, so a second level left active fails too. With index -1 no
    // object may be active.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(built.levels[i]->activeSelf(), i == c.levelIndex) << "level object " << i;

    hw::GameObject* t = truck();
    ASSERT_NE(t, nullptr);
    // The controller must hold the very truck found in the scene, not a template or another copy.
    EXPECT_EQ(built.gm->mg_playerTruck.get(), t);
    if (c.startIndex >= 0) {
        EXPECT_TRUE(near(t->transform().position(), startPosition(c.startIndex)));
        EXPECT_TRUE(near(t->transform().rotation(), startRotation(c.startIndex)));
    } else {
        // Without a start point the truck keeps its creation position and the identity rotation;
        // glm's quaternion constructor takes w first.
        EXPECT_TRUE(near(t->transform().position(), {630.f, 124.f, 151.7f}));
        EXPECT_TRUE(near(t->transform().rotation(), glm::quat(1, 0, 0, 0)));
    }

    const hw::RenderSettings* rs = hw::RenderSettings::current();
    ASSERT_NE(rs, nullptr);
    if (c.fog) {
        EXPECT_TRUE(rs->fog);
        EXPECT_EQ(rs->fogMode, *c.fog);
        // Linear fog is set by its end distance and exponential fog by its density, so the mode
        // decides which field holds the expected value.
        EXPECT_FLOAT_EQ(*c.fog == FogMode::Linear ? rs->fogEndDistance : rs->fogDensity, c.fogValue);
    } else {
        EXPECT_FALSE(rs->fog) << "no fog set up for this level";
    }

    EXPECT_TRUE(built.controls->activeSelf());
    for (hw::GameObject* panel : {built.panels.levelWinUI, built.panels.levelFailUI, built.panels.mg_pauseUI,
                                  built.panels.levelFailPrePopUpUI})
        EXPECT_FALSE(panel->activeSelf()) << panel->name;
}

// The rows sit at the edges of each theme's range. City has 20 levels but its start points stop at
// the fifth, so Level9 pairs object 8 with start 4; Desert's Level6 does the same. Level05 picks
// nothing, which shows that the name isn't read as the number 5. Names past a theme's last level,
// and an unknown theme, leave every level object off and the fog unset.
INSTANTIATE_TEST_SUITE_P(
    Themes, LevelActivation,
    ::testing::Values(ActivationCase{"City", "Level1", 0, 0, std::nullopt, 0.f},
                      ActivationCase{"City", "Level4", 3, 3, std::nullopt, 0.f},
                      ActivationCase{"City", "Level5", 4, 4, std::nullopt, 0.f},
                      ActivationCase{"City", "Level9", 8, 4, std::nullopt, 0.f},
                      ActivationCase{"City", "Level20", 19, 4, std::nullopt, 0.f},
                      ActivationCase{"City", "Level21", -1, -1, std::nullopt, 0.f},
                      ActivationCase{"City", "Level05", -1, -1, std::nullopt, 0.f},
                      ActivationCase{"Snow", "Level1", 0, 0, FogMode::Linear, 200.f},
                      ActivationCase{"Snow", "Level2", 1, 1, FogMode::Linear, 200.f},
                      ActivationCase{"Snow", "Level5", 4, 4, FogMode::Linear, 200.f},
                      ActivationCase{"Snow", "Level6", -1, -1, std::nullopt, 0.f},
                      ActivationCase{"Desert", "Level1", 0, 0, FogMode::Exponential, 0.005f},
                      ActivationCase{"Desert", "Level4", 3, 3, FogMode::Exponential, 0.025f},
                      ActivationCase{"Desert", "Level5", 4, 4, FogMode::Exponential, 0.05f},
                      ActivationCase{"Desert", "Level6", 5, 4, FogMode::Exponential, 0.05f},
                      ActivationCase{"Desert", "Level7", -1, -1, std::nullopt, 0.f},
                      ActivationCase{"Forest", "Level1", -1, -1, std::nullopt, 0.f}));

TEST_F(LevelSceneTest, DustStormLogsTheDensityInForceAndKeepsItForUnknownLevels) {
    startLevel("Desert", "Level6");
    hw::LogCapture log;
    // Level number 9 has no density of its own, so the 0.05 set by Level6 must stay in force and
    // be the value logged.
    built.gm->SetLevelDustStorm(9);
    EXPECT_TRUE(log.contains("Density: 0.05"));
    EXPECT_FLOAT_EQ(hw::RenderSettings::current()->fogDensity, 0.05f);
    // Fog set directly replaces the storm's mode as well, from exponential to linear.
    built.gm->SetLevelFog(4);
    EXPECT_EQ(hw::RenderSettings::current()->fogMode, FogMode::Linear);
    EXPECT_FLOAT_EQ(hw::RenderSettings::current()->fogEndDistance, 80.f);
}

struct TimeScaleCase {
    const char* theme;
    const char* level;
    float after;
};

class LevelTimeScale : public LevelSceneTest, public ::testing::WithParamInterface<TimeScaleCase> {};

// Only City levels 1 and 4 restore the time scale; the others keep what the last scene left.
TEST_P(LevelTimeScale, OnlyCityLevelsOneAndFourSetIt) {
    // One half is neither paused nor normal speed, so a level that sets 1 can be told from one
    // that leaves the value alone.
    hw::Time::setTimeScale(0.5f);
    startLevel(GetParam().theme, GetParam().level);
    EXPECT_FLOAT_EQ(hw::Time::timeScale(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelTimeScale,
                         ::testing::Values(TimeScaleCase{"City", "Level1", 1.f}, TimeScaleCase{"City", "Level4", 1.f},
                                           TimeScaleCase{"City", "Level2", 0.5f}, TimeScaleCase{"City", "Level12", 0.5f},
                                           TimeScaleCase{"Snow", "Level1", 0.5f},
                                           TimeScaleCase{"Desert", "Level3", 0.5f}));

TEST_F(LevelSceneTest, ShowGameNowBringsTheControlsBackAfterItsDelayOfGameTime) {
    startLevel("City", "Level2");
    // Set-up leaves the controls visible, so they are hidden first to make their return
    // observable.
    built.controls->setActive(false);
    built.gm->startRoutine(built.gm->ShowGameNow(1.f));
    // At scale 0 the two seconds stepped here add nothing to the routine's one-second delay.
    // Afterwards 0.9 s is still short of it, and 0.2 s more makes 1.1 s.
    hw::Time::setTimeScale(0.f);
    run(2.f);
    EXPECT_FALSE(built.controls->activeSelf()) << "paused: no game time passes";
    hw::Time::setTimeScale(1.f);
    run(0.9f);
    EXPECT_FALSE(built.controls->activeSelf());
    run(0.2f);
    EXPECT_TRUE(built.controls->activeSelf());
}

struct ControlsCase {
    int changeControls;
    const char* level;
    bool joystick, steering, help;
};

class ControlsChoice : public LevelSceneTest, public ::testing::WithParamInterface<ControlsCase> {};

TEST_P(ControlsChoice, PicksTheWidgetAndShowsTheHelpOnlyForTheWheelInLevelOne) {
    const ControlsCase& c = GetParam();
    // Must be set before startLevel, since the widget is picked during set-up.
    GameManager::ChangeControls = c.changeControls;
    startLevel("City", c.level);
    EXPECT_EQ(built.joystick->activeSelf(), c.joystick);
    EXPECT_EQ(built.steering->activeSelf(), c.steering);
    EXPECT_EQ(built.help->activeSelf(), c.help);
    // The fade below applies only to the row that shows the help overlay.
    if (!c.help) return;

    auto* overlay = built.help->getComponent<hw::Image>();
    // 9.9 s falls just inside the 10 s hold. The next 1.2 s brings the total to 11.1 s, past the
    // hold and the one-second fade.
    run(9.9f);
    EXPECT_FLOAT_EQ(overlay->color.a, 1.f) << "fully visible for 10 s";
    run(1.2f);
    EXPECT_NEAR(overlay->color.a, 0.f, 1e-4f) << "faded out within 1 s";
    EXPECT_TRUE(built.help->activeSelf()) << "stays active, invisible";
}

// 1 picks the joystick and 2 the wheel. The value 7 matches neither, so both widgets stay on and
// even Level1 shows no help.
INSTANTIATE_TEST_SUITE_P(Choices, ControlsChoice,
                         ::testing::Values(ControlsCase{2, "Level1", false, true, true},
                                           ControlsCase{1, "Level1", true, false, false},
                                           ControlsCase{2, "Level2", false, true, false},
                                           ControlsCase{7, "Level1", true, true, false}));

struct CargoCase {
    int cargo;
    bool barrel, box, tank, wood, open, closed;
    const char* logged;  // the T1 cargo line; null: none
};

class CargoChoice : public LevelSceneTest, public ::testing::WithParamInterface<CargoCase> {};

TEST_P(CargoChoice, ShowsTheChosenLoadOnTheOpenTrailer) {
    const CargoCase& c = GetParam();
    // Opened before startLevel because the cargo lines are written during set-up.
    hw::LogCapture log;
    startLevel("City", "Level1", "T1", c.cargo);
    GameManager* gm = built.gm;
    // Asserted rather than expected, since each of these is dereferenced below.
    ASSERT_TRUE(gm->mg_barrel && gm->mg_box && gm->mg_oiltank && gm->mg_wood && gm->mg_openContainer &&
                gm->mg_closeContainer);
    // A part found on the template instead of the created truck would pass the active checks yet
    // change nothing on screen, so the parentage is checked too.
    for (hw::GameObject* part : {gm->mg_barrel.get(), gm->mg_box.get(), gm->mg_oiltank.get(), gm->mg_wood.get(),
                                 gm->mg_openContainer.get(), gm->mg_closeContainer.get()})
        EXPECT_TRUE(part->transform().isChildOf(truck()->transform())) << part->name << " belongs to the created truck";
    EXPECT_EQ(gm->mg_barrel->activeSelf(), c.barrel);
    EXPECT_EQ(gm->mg_box->activeSelf(), c.box);
    EXPECT_EQ(gm->mg_oiltank->activeSelf(), c.tank);
    EXPECT_EQ(gm->mg_wood->activeSelf(), c.wood);
    EXPECT_EQ(gm->mg_openContainer->activeSelf(), c.open);
    EXPECT_EQ(gm->mg_closeContainer->activeSelf(), c.closed);
    // Each name must be logged exactly when it is the expected one. The null test comes first
    // because a std::string can't be built from a null pointer.
    for (const char* name : {"Barrels", "Boxes", "OilTank", "Pipes"})
        EXPECT_EQ(log.count(name) > 0, c.logged && std::string(c.logged) == name) << name;
    EXPECT_TRUE(log.contains("Container Selected: " + std::to_string(c.cargo)));
}

// Cargo 0 to 3 shows one load on the open container. The unknown value 7 hides nothing, so all six
// parts stay on and no load is named in the log.
INSTANTIATE_TEST_SUITE_P(Cargo, CargoChoice,
                         ::testing::Values(CargoCase{0, true, false, false, false, true, false, "Barrels"},
                                           CargoCase{1, false, true, false, false, true, false, "Boxes"},
                                           CargoCase{2, false, false, true, false, true, false, "OilTank"},
                                           CargoCase{3, false, false, false, true, true, false, "Pipes"},
                                           CargoCase{7, true, true, true, true, true, true, nullptr}));

TEST_F(LevelSceneTest, TruckNameOutsideTheFiveCreatesNoTruckButStillSetsUpTheLevel) {
    startLevel("City", "Level3", "T9");
    EXPECT_EQ(truck(), nullptr);
    // The controller's truck reference stays empty here, so code that follows it has to cope with
    // no truck.
    EXPECT_FALSE(built.gm->mg_playerTruck);
    EXPECT_TRUE(built.levels[2]->activeSelf());
}

TEST_F(LevelSceneTest, EachTruckNameCopiesItsOwnTemplate) {
    for (int k = 1; k <= 5; ++k) {
        // Clears the previous round, so the truck found below can't be the one from an earlier
        // name.
        resetAll();
        startLevel("City", "Level1", "T" + std::to_string(k));
        ASSERT_NE(truck(), nullptr);
        EXPECT_EQ(truck()->name, "T" + std::to_string(k));
    }
}

TEST_F(LevelSceneTest, MusicStartsAndFadesUpAtCreation) {
    startLevel("City", "Level2");
    GameManager* gm = built.gm;
    ASSERT_TRUE(gm->Play_BG && gm->Ambi_BG && gm->LC_BG && gm->LF_BG);
    EXPECT_TRUE(gm->Play_BG->isPlaying());
    EXPECT_TRUE(gm->Ambi_BG->isPlaying());
    EXPECT_FALSE(gm->LC_BG->isPlaying());
    EXPECT_FALSE(gm->LF_BG->isPlaying());
    // 3.1 s is enough for both fades to reach their end volumes, 0.75 for the music and 0.5 for
    // the ambience.
    run(3.1f);
    EXPECT_NEAR(gm->Play_BG->volume, 0.75f, 1e-3f);
    EXPECT_NEAR(gm->Ambi_BG->volume, 0.5f, 1e-3f);
}

TEST_F(LevelSceneTest, ControllerIsReachableWhileEnabledOnly) {
    startLevel("City", "Level1");
    EXPECT_EQ(GameManager::staticscript_GM, built.gm);
    // Deactivating the object clears the static pointer and activating it sets it again, so other
    // code must expect null while the controller is off.
    built.gm->gameObject().setActive(false);
    EXPECT_EQ(GameManager::staticscript_GM, nullptr);
    built.gm->gameObject().setActive(true);
    EXPECT_EQ(GameManager::staticscript_GM, built.gm);
    // built.gm must not be used after this, which is why the last check compares with null only. A
    // frame runs before the pointer is checked.
    hw::destroy(&built.gm->gameObject());
    frame();
    EXPECT_EQ(GameManager::staticscript_GM, nullptr);
}

} // namespace
