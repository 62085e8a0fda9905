// The driving tutorial on the real controls panel: the lesson order and its sentences, the holds
// that move it on (fingers and keys alike), the pointer over the named control at any window
// size, the hint fingers and the help pop-up with its pause.
#include "tests/support/controls_fixture.h"

#include "content/level_ui/controls_panel.h"
#include "content/level_ui/tutorial_panel.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_forms.h"
#include "engine/render/screen.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_manager.h"
#include "game/core/static_variables.h"
#include "game/ui/level/tutorial.h"
#include "game/vehicle/cockpit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Tutorial = TutorialHandler::Tutorial;

// Puts the tutorial on a real controls panel. Tests call build() themselves instead of getting it
// from SetUp, because some must first choose the window size, the control scheme or the selected
// level, and building reads such settings.
class TutorialTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        hw::Screen::setSize(1280, 720);
    }
    // The window size is global and some tests change it, so it is put back before the base
    // fixture cleans up. Otherwise the next test would lay out its canvas for a size it did not
    // ask for.
    void TearDown() override {
        hw::Screen::setSize(1280, 720);
        ControlsTest::TearDown();
    }

    // Order matters: the tutorial points at the controls, so the panel must exist before
    // makeTutorial gets it. The closing frame lets the new components start and the layout settle
    // before a test reads them.
    void build() {
        truck = standInTruck();
        hw::GameObject* canvas = &hw::ui::makeCanvas("LevelCanvas")->gameObject();
        panel = makeControlsPanel(canvas);
        pieces = makeTutorial(canvas, panel);
        tut = pieces.handler;
        frame();
    }

    std::string sentence() const { return tut->mtext_instr->text; }
    // A value of 0 is Drive at the top of the slide and 1 is Reverse at the bottom.
    hw::Slider* gear() const { return panel.gearBox->getComponent<hw::Slider>(); }
    static void key(hw::Key k, bool down) { hw::Input::feedKey(k, down); }
    // Holds a key for `seconds` of 60 Hz frames, then lets go (one more frame).
    static void holdKey(hw::Key k, float seconds) {
        key(k, true);
        // Rounds to whole frames, so 1.1 s becomes 66 frames and 0.05 s becomes 3. Truncating
        // could lose a frame when the division lands just under a whole number.
        frames(static_cast<int>(std::lround(seconds / kFrame)));
        key(k, false);
        frame();
    }
    // Where the pointer's fingertip (its pivot) is on the screen.
    glm::vec2 fingertip() const {
        const auto layout = hw::ui::layoutOf(tut->gameObject());
        return layout->screenPoint({0.f, 0.f});
    }
    // Tests the point against the control's own rectangle in screen coordinates, so the result
    // holds whatever the canvas scale is at the current window size.
    static bool covers(hw::GameObject* control, glm::vec2 screenPoint) {
        return control->getComponent<hw::RectTransform>()->containsScreenPoint(screenPoint);
    }

    // Kept as a member so that the truck the controls act on lasts for the whole test and the zone
    // tests can move it away.
    Truck truck;
    ControlsPanel panel{};
    TutorialPieces pieces;
    // Null until build() has run.
    TutorialHandler* tut = nullptr;
};

// --- The lesson ---

TEST_F(TutorialTest, LessonGoesThroughEightStepsWithTheirSentences) {
    build();
    // Each row feeds one input and gives the whole state expected after it. Rows whose step number
    // repeats are inputs the current step does not ask for; they must leave step, state and
    // sentence alone.
    struct Row {
        const char* input;  // operation called
        int steps;          // after it
        Tutorial state;
        const char* sentence;
    };
    const std::vector<Row> rows = {
        {"SliderInput", 1, Tutorial::acceleration,
         "Tap and Hold\n the acceleration paddle\n to move forward\n while the gear is on Drive"},
        {"Accelerate", 2, Tutorial::gear, "Slide down the gear handle\n to go to Reverse"},
        {"Accelerate", 2, Tutorial::gear, "Slide down the gear handle\n to go to Reverse"},
        {"SliderInput", 3, Tutorial::acceleration,
         "Tap and Hold\n the acceleration paddle\n to move Backward\n while the gear is on Reverse"},
        {"Brake", 3, Tutorial::acceleration,
         "Tap and Hold\n the acceleration paddle\n to move Backward\n while the gear is on Reverse"},
        {"Accelerate", 4, Tutorial::brake, "Tap and Hold\n the brake paddle\n to deccelerate"},
        {"Brake", 5, Tutorial::reverse, "Slide up the gear handle\n to go to Drive"},
        {"SliderInput", 6, Tutorial::indicator, "Tap on the indicator to Switch\n it On or Off"},
        {"Indicator", 7, Tutorial::acceleration,
         "Tap and Hold\n the acceleration paddle\n to move forward\n while the gear is on Drive"},
        {"SteeringTurned", 7, Tutorial::acceleration,
         "Tap and Hold\n the acceleration paddle\n to move forward\n while the gear is on Drive"},
        {"Accelerate", 8, Tutorial::steering,
         "Swipe your finger\n around the steering wheel\n to steer the vehicle"},
    };
    EXPECT_EQ(tut->steps, 1);
    // The handle is set silently before each SliderInput: to 1 at step 2, which asks for Reverse,
    // and to 0 at steps 1 and 5. With a notifying setter the slider itself would move the lesson
    // on, and the explicit call would then be judged by the next step.
    for (const Row& r : rows) {
        // The gear handle stands where the step asks, as a player's slide would leave it.
        if (std::string(r.input) == "SliderInput") gear()->setValueWithoutNotify(tut->steps == 2 ? 1.f : 0.f);
        // Calls the operation by its name, the same entry that logs a message when the name is
        // unknown.
        tut->CallTheMethod(r.input);
        EXPECT_EQ(tut->steps, r.steps) << r.input;
        EXPECT_EQ(tut->state_tutorial, r.state) << r.input;
        EXPECT_EQ(sentence(), r.sentence) << r.input;
    }

    // The same call did nothing at step 7; at step 8 it finishes the lesson.
    tut->SteeringTurned();
    EXPECT_EQ(tut->state_tutorial, Tutorial::complete);
    EXPECT_FALSE(tut->enabled());
    EXPECT_FALSE(tut->gameObject().getComponent<hw::Image>()->enabled()) << "the pointer disappears";
    // Completion is recorded in three places: the static flag for this run, the "Wow" string and
    // the completed key. Of the two stored ones, isDue goes by the completed key.
    EXPECT_TRUE(StaticVariables::sv_tutorialDone);
    EXPECT_EQ(hw::prefs::store().getString("Wow"), "true");
    EXPECT_TRUE(hw::getBool(DrivingTutorial::kCompletedKey));
    EXPECT_FALSE(DrivingTutorial::isDue("City", "Level1"));
    // Sixty frames give the closing animation a second to end. The panel may still be a hair above
    // zero, but the text must have been set to exactly zero.
    frames(60);
    EXPECT_NEAR(tut->mg_intrPanel->transform().localScale().x, 0.f, 0.02f) << "the panel has shrunk away";
    EXPECT_EQ(tut->mtext_instr->transform().localScale().x, 0.f);
}

// The ChangeTo calls alter what is shown, not what is awaited. With the pointer on the brake,
// Brake() still does nothing because step 1 waits for Accelerate().
TEST_F(TutorialTest, ChangeToMovesPointerAndSentenceButNotTheStep) {
    build();
    tut->ChangeToBrake();
    EXPECT_EQ(tut->state_tutorial, Tutorial::brake);
    EXPECT_EQ(sentence(), "Tap and Hold\n the brake paddle\n to deccelerate");
    tut->Brake();
    EXPECT_EQ(tut->steps, 1) << "still judged by step 1";
    tut->Accelerate();
    EXPECT_EQ(tut->steps, 2);
    hw::LogCapture log;
    // An unknown operation name must be reported in the log and otherwise ignored.
    tut->CallTheMethod("Fly");
    EXPECT_TRUE(log.contains("TutorialHandler has no operation \"Fly\""));
}

TEST_F(TutorialTest, GearStepsWaitForTheEndTheyNameAndTheSliderMovesThem) {
    build();
    // setValue notifies, unlike the silent setter of the lesson test, so the slider reports each
    // of these moves to the tutorial by itself.
    gear()->setValue(1.f);  // reversed before being asked: step 1 ignores it
    EXPECT_EQ(tut->steps, 1);
    tut->Accelerate();
    // Besides being the wrong direction for step 2, this brings the handle back to Drive, so the
    // reverse key below has a way to slide.
    gear()->setValue(0.f);  // back up to drive: not what step 2 asks
    EXPECT_EQ(tut->steps, 2);
    key(hw::Key::R, true);  // the reverse key slides the handle down
    frame();
    key(hw::Key::R, false);
    frame();
    EXPECT_EQ(tut->steps, 3);
}

// --- Holds: fingers and keys ---

TEST_F(TutorialTest, HoldCallsOnceAtTheFullTimeAndAnEarlyReleaseStartsOver) {
    // Measures the hold in frames first and then reuses that count. Presses go straight to the
    // component, so neither key handling nor hit testing can affect the timing.
    build();
    auto* tap = panel.accelerator->getComponent<ButtonOnTap>();
    ASSERT_NE(tap, nullptr);
    // The frame counts below rely on a hold of one second.
    ASSERT_FLOAT_EQ(tap->mf_saveTime, 1.f);
    const hw::PointerEvent at{0, *hw::ui::screenPointOf(panel.accelerator)};

    tap->onPointerDown(at);
    int full = 0;
    // Counts the frames actually needed, because summing 1/60 s in floats can finish a frame early
    // or late. The limit of 120 ends the loop if the hold never completes.
    while (tut->steps == 1 && full < 120) {
        frame();
        ++full;
    }
    ASSERT_EQ(tut->steps, 2);
    EXPECT_NEAR(full, 60, 1) << "about one second of frames";
    // Keeps holding for two more full times. The step must still be 2 afterwards, since the single
    // Condition() below has to bring it to exactly 3.
    frames(2 * full);
    tap->onPointerUp(at);
    tut->Condition();  // step 3 accelerates again
    ASSERT_EQ(tut->steps, 3);

    tap->onPointerDown(at);
    // One frame short of the measured time. The release must throw away nearly a whole second of
    // progress.
    frames(full - 1);  // let go one frame early
    tap->onPointerUp(at);
    frame();
    EXPECT_EQ(tut->steps, 3);
    // The counter runs down from mf_saveTime, so being back at 1 means that nothing of the broken
    // hold is kept.
    EXPECT_FLOAT_EQ(tap->mf_timeToPress, 1.f) << "the next press counts from the start";
    tap->onPointerDown(at);
    frames(full - 1);
    EXPECT_EQ(tut->steps, 3) << "the earlier press did not count towards this one";
    // This frame completes the full count for the new press, so the step changes here and not
    // earlier.
    frame();
    EXPECT_EQ(tut->steps, 4);
}

TEST_F(TutorialTest, KeysTeachTheWholeLessonWithTheWheel) {
    build();
    // Thirty frames are half the required second, so the lesson must not move.
    holdKey(hw::Key::W, 0.5f);
    EXPECT_EQ(tut->steps, 1) << "half a hold";
    holdKey(hw::Key::Up, 1.1f);
    EXPECT_EQ(tut->steps, 2);
    holdKey(hw::Key::R, 0.05f);
    EXPECT_EQ(tut->steps, 3);
    holdKey(hw::Key::Up, 1.1f);
    EXPECT_EQ(tut->steps, 4);
    holdKey(hw::Key::Down, 1.1f);
    EXPECT_EQ(tut->steps, 5);
    holdKey(hw::Key::F, 0.05f);
    EXPECT_EQ(tut->steps, 6);
    holdKey(hw::Key::I, 0.05f);
    EXPECT_EQ(tut->steps, 7);
    EXPECT_TRUE(panel.indicator->getComponent<Indicator>()->mb_on) << "the key switched the real indicator";
    holdKey(hw::Key::Up, 1.1f);
    EXPECT_EQ(tut->steps, 8);
    // Six frames of steering turn the wheel too little to count. The longer hold of 36 frames
    // afterwards must complete the step.
    holdKey(hw::Key::Left, 0.1f);
    EXPECT_NE(tut->state_tutorial, Tutorial::complete) << "a nudge of the wheel is not a turn";
    holdKey(hw::Key::Left, 0.6f);
    EXPECT_EQ(tut->state_tutorial, Tutorial::complete);
}

TEST_F(TutorialTest, JoystickSteeringCompletesTheSteeringStep) {
    // Chosen before build(), because the controls panel decides between wheel and joystick while
    // it is being set up.
    GameManager::ChangeControls = 1;
    build();
    ASSERT_TRUE(panel.joystick->activeInHierarchy());
    ASSERT_FALSE(panel.steering->activeInHierarchy());
    // Condition() moves on one step without any input, so seven calls lead from step 1 to the
    // steering step 8.
    for (int i = 0; i < 7; ++i) tut->Condition();
    ASSERT_EQ(tut->steps, 8);
    // Gives the pointer time to take up its swipe. With the wheel hidden it must run over the
    // joystick instead.
    frames(10);
    EXPECT_TRUE(covers(panel.joystick, fingertip())) << "the swipe runs over the joystick";
    // A sideways push alone is enough; the tutorial notices it in the next frame.
    panel.joystick->getComponent<hw::Joystick>()->setValue({0.8f, 0.f});
    frame();
    EXPECT_EQ(tut->state_tutorial, Tutorial::complete);
}

// --- The pointer ---

struct ScreenCase {
    // Size of the window in pixels.
    int width, height;
};

class PointerTest : public TutorialTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(PointerTest, PointerOverlapsTheNamedControlAtThisWindowSize) {
    // Set before build(), so that the canvas, the controls and the pointer targets are all laid
    // out for this size from the start.
    hw::Screen::setSize(GetParam().width, GetParam().height);
    build();
    // Pairs the call that moves the pointer with the control it must then stay on. The gear box
    // appears twice because Drive and Reverse slide along the same control in opposite directions.
    struct Step {
        std::function<void(TutorialHandler&)> change;
        hw::GameObject* control;
    };
    const std::vector<Step> steps = {{[](TutorialHandler& t) { t.ChangeToAcceleration(); }, panel.accelerator},
                                     {[](TutorialHandler& t) { t.ChangeToBrake(); }, panel.brake},
                                     {[](TutorialHandler& t) { t.ChangeToIndicator(); }, panel.indicator},
                                     {[](TutorialHandler& t) { t.ChangeToGear(); }, panel.gearBox},
                                     {[](TutorialHandler& t) { t.ChangeToGearReverse(); }, panel.gearBox},
                                     {[](TutorialHandler& t) { t.ChangeToSteering(); }, panel.steering}};
    for (const Step& s : steps) {
        s.change(*tut);
        // Every frame of a slide (and of a fixed point) stays on the control.
        for (int i = 0; i < 90; ++i) {
            frame();
            ASSERT_TRUE(covers(s.control, fingertip()))
                << s.control->name << " frame " << i << " fingertip " << fingertip().x << "," << fingertip().y;
        }
    }
}

// Covers the usual 16:9 sizes, a 4:3 window, a very wide one and an upright one, where scaled
// anchors drift apart the most.
INSTANTIATE_TEST_SUITE_P(WindowSizes, PointerTest,
                         ::testing::Values(ScreenCase{1280, 720}, ScreenCase{1920, 1080}, ScreenCase{800, 600},
                                           ScreenCase{2560, 1080}, ScreenCase{720, 1280}));

// --- Zones ---

class TutorialZoneTest : public TutorialTest {
protected:
    // The controls' stand-in truck parks far from the zones.
    void build() {
        // Hides the base version, so tests of this fixture get the truck parked away without
        // asking. Left near the origin, it could set off the zones that the tests place there. The
        // two short frames let physics take over the new position.
        TutorialTest::build();
        truck.object->transform().setPosition({500.f, 0.f, 500.f});
        frames(2, 0.02f);
    }
    // A kinematic body of two colliders along z, tagged `tag`, at x.
    static hw::GameObject* rig(const char* tag, float z) {
        // The parts lie 2 m before and behind the centre and are 3 m long, so they cover -3.5 to
        // -0.5 and 0.5 to 3.5 along z. The gap lets a test have one collider outside a zone and
        // the other inside. The tag sits on the root, not on the parts, so a zone has to look from
        // the touching collider to its body.
        hw::GameObject* t = hw::createObject("Rig");
        t->tag = tag;
        t->transform().setPosition({0.f, 0.f, z});
        // Kinematic because the tests place the body themselves; gravity and collisions must not
        // move it.
        t->addComponent<hw::Rigidbody>()->isKinematic = true;
        for (float along : {-2.f, 2.f}) {
            hw::GameObject* part = hw::createObject("Part", t);
            part->transform().setLocalPosition({0.f, 0.f, along});
            part->addComponent<hw::BoxCollider>()->size = {2.f, 2.f, 3.f};
        }
        return t;
    }
    // A trigger box 10 m on a side, so it reaches 5 m either way from z0.
    static hw::GameObject* zone(const char* name, float z0 = 0.f) {
        hw::GameObject* z = hw::createObject(name);
        z->transform().setPosition({0.f, 0.f, z0});
        auto* box = z->addComponent<hw::BoxCollider>();
        box->isTrigger = true;
        box->size = {10.f, 10.f, 10.f};
        return z;
    }
    // Drives the body along z to `z`, 1 m a physics step.
    static void moveTo(hw::GameObject* body, float z) {
        // Goes in small steps instead of jumping, so that a body passing a zone is really inside
        // it for several physics steps. The clamp shortens the last step to land exactly on the
        // target, and the two frames at the end let the enter and exit calls arrive.
        float now = body->transform().position().z;
        while (std::abs(z - now) > 1e-3f) {
            now += std::clamp(z - now, -1.f, 1.f);
            body->transform().setPosition({0.f, 0.f, now});
            frame(0.02f);
        }
        frames(2, 0.02f);
    }
    // A hint finger over the controls, hidden as the game builds it.
    hw::GameObject* makeFingerObject() {
        hw::GameObject* f = &hw::ui::makeElement(pieces.layer, "Finger_TurnRight", hw::Placement::fill())->gameObject();
        f->setActive(false);
        return f;
    }
    // Connects the zone at the origin to the pop-up and hand that build() made, so it must be
    // called after build().
    HelpAttac_Enable* helpZone() {
        auto* help = zone("HelpZone")->addComponent<HelpAttac_Enable>();
        help->helpPopup = pieces.helpPopup;
        help->Hand_Anim = pieces.hand;
        return help;
    }
};

TEST_F(TutorialZoneTest, FingerShowsOnceTheTruckDrivesInAndTheNextZoneRemovesIt) {
    build();
    hw::GameObject* finger = makeFingerObject();
    // Both bodies start at z = -30, well outside the first zone, which begins at -5.
    hw::GameObject* car = rig("AICars", -30.f);
    hw::GameObject* cab = rig("Vehicle", -30.f);
    frames(2, 0.02f);
    hw::GameObject* show = zone("FingerZone");
    show->addComponent<FingerHandler>()->mg_finger = finger;
    // Spans 35 to 45, clear of the first zone, so the cab is never in both.
    hw::GameObject* remove = zone("FingerZone", 40.f);
    auto* remover = remove->addComponent<FingerHandler>();
    remover->mg_finger = finger;
    remover->mb_remove = true;
    frames(2, 0.02f);
    EXPECT_FALSE(finger->activeSelf());

    // The car enters first, while the zone is still unused. If any body could trigger it, the
    // finger would show here and the zone would be spent before the cab came.
    moveTo(car, 0.f);
    EXPECT_FALSE(finger->activeSelf()) << "other traffic shows nothing";
    moveTo(cab, 0.f);
    EXPECT_TRUE(finger->activeSelf());
    EXPECT_FALSE(show->getComponent<hw::BoxCollider>()->enabled()) << "the zone acts once";
    moveTo(cab, 40.f);
    EXPECT_FALSE(finger->activeSelf());
    // On the way back the cab passes both zones again. The first one has switched its collider
    // off, so the finger must stay hidden.
    moveTo(cab, 0.f);
    EXPECT_FALSE(finger->activeSelf()) << "driving back through a spent zone";
}

// Switches its level object on before its first frame, as the level controller does.
class LevelSwitch : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> level;
    void onStart() override { level->setActive(true); }
};

TEST_F(TutorialZoneTest, FingerZoneAtTheStartShowsItsFingerForTheTruckAlreadyThere) {
    build();
    hw::GameObject* finger = makeFingerObject();
    // The cab stands at the origin for two frames before the zone becomes active, so it never
    // crosses the zone's edge. The overlap itself must count as entering.
    hw::GameObject* cab = rig("Vehicle", 0.f);
    frames(2, 0.02f);
    hw::GameObject* level = hw::createObject("Level1");
    // Switched off before the zone is put under it, so that the zone first becomes active through
    // LevelSwitch.
    level->setActive(false);
    hw::GameObject* show = zone("FingerZone");
    show->transform().setParent(&level->transform(), true);
    show->addComponent<FingerHandler>()->mg_finger = finger;
    hw::createObject("GameManager")->addComponent<LevelSwitch>()->level = level;
    frames(3, 0.02f);
    EXPECT_TRUE(finger->activeSelf());
    // Leaving the zone does not hide the finger; that takes a zone with mb_remove set.
    moveTo(cab, 30.f);
    EXPECT_TRUE(finger->activeSelf()) << "until a zone removes it";
}

TEST_F(TutorialZoneTest, HelpPopUpPausesFiveRealSecondsWhenTheCabLeaves) {
    // The pop-up depends on the selected level, so this is set before anything is built.
    StaticVariables::sv_levelSelected = "Level1";
    build();
    helpZone();
    hw::GameObject* cab = rig("Vehicle", -30.f);
    hw::GameObject* trailer = rig("TruckTrailer", -30.f);
    frames(2, 0.02f);
    // Entering with cab and trailer must do nothing; only the exit of the cab opens the pop-up.
    moveTo(cab, 0.f);
    moveTo(trailer, 0.f);
    EXPECT_FALSE(pieces.helpPopup->activeSelf());

    moveTo(trailer, 30.f);
    EXPECT_FALSE(pieces.helpPopup->activeSelf()) << "the trailer leaving is not the cab";
    EXPECT_EQ(hw::Time::timeScale(), 1.f);
    // At z = 6 the rear part covers 2.5 to 5.5 and still reaches into the zone, which ends at 5,
    // while the front part starts at 6.5. The cab counts as gone only when its last collider has
    // left.
    cab->transform().setPosition({0.f, 0.f, 6.f});  // one collider out, one still in
    frames(2, 0.02f);
    EXPECT_FALSE(pieces.helpPopup->activeSelf());
    moveTo(cab, 30.f);
    ASSERT_TRUE(pieces.helpPopup->activeSelf());
    EXPECT_TRUE(pieces.hand->activeSelf());
    EXPECT_EQ(hw::Time::timeScale(), 0.f);

    const float handY = pieces.hand->transform().localPosition().y;
    // The time scale is 0 here, so any movement of the hand must be driven by unscaled time.
    frames(20);
    EXPECT_NE(pieces.hand->transform().localPosition().y, handY) << "the hand moves on real time";
    // Returning and leaving again while the pop-up is open must neither close it nor upset its
    // countdown.
    moveTo(cab, 0.f);
    moveTo(cab, 30.f);
    EXPECT_TRUE(pieces.helpPopup->activeSelf()) << "a second exit does not hide it early";
    // The pop-up opened when the cab passed z = 8.5 or so, and the moves and frames since then add
    // up to about 2.1 s. This wait brings it to about 4.6 s, and the next one to about 6.1 s, past
    // the five-second limit.
    frames(static_cast<int>(2.5f / kFrame));  // under 5 s of real time since it showed
    EXPECT_TRUE(pieces.helpPopup->activeSelf());
    frames(static_cast<int>(1.5f / kFrame));
    EXPECT_FALSE(pieces.helpPopup->activeSelf());
    EXPECT_EQ(hw::Time::timeScale(), 1.f);
}

TEST_F(TutorialZoneTest, PopUpLeavesAPlayersPauseInPlace) {
    StaticVariables::sv_levelSelected = "Level1";
    build();
    helpZone();
    GameManager* gm = hw::createObject("GameManager")->addComponent<GameManager>();
    hw::GameObject* pauseUI = hw::createObject("PauseUI");
    // PauseUI and ResumeUI work on these two objects, so the bare manager needs them set by hand.
    gm->mg_pauseUI = pauseUI;
    gm->mg_controls = panel.root;
    hw::GameObject* cab = rig("Vehicle", -30.f);
    frames(2, 0.02f);
    moveTo(cab, 0.f);
    moveTo(cab, 30.f);
    ASSERT_TRUE(pieces.helpPopup->activeSelf());
    // The player pauses while the pop-up already holds the time scale at 0. When the pop-up's five
    // seconds end, it must close without starting time again, since the pause now owns it.
    gm->PauseUI();
    frames(static_cast<int>(5.5f / kFrame));
    EXPECT_FALSE(pieces.helpPopup->activeSelf());
    EXPECT_EQ(hw::Time::timeScale(), 0.f) << "the player's pause stays";
    // The pause began at a time scale of 0, so resuming has to return to 1 and not to the value
    // found when pausing.
    gm->ResumeUI();
    EXPECT_EQ(hw::Time::timeScale(), 1.f);
}

// The same drive through the zone as in the first level; only the selected level differs, so that
// alone must keep the pop-up shut.
TEST_F(TutorialZoneTest, PopUpOnlyInTheFirstLevel) {
    StaticVariables::sv_levelSelected = "Level2";
    build();
    helpZone();
    hw::GameObject* cab = rig("Vehicle", -30.f);
    frames(2, 0.02f);
    moveTo(cab, 0.f);
    moveTo(cab, 30.f);
    EXPECT_FALSE(pieces.helpPopup->activeSelf());
    EXPECT_EQ(hw::Time::timeScale(), 1.f);
}

TEST_F(TutorialZoneTest, TruckRemovedInsideTheZoneHasNotDrivenOut) {
    StaticVariables::sv_levelSelected = "Level1";
    build();
    helpZone();
    hw::GameObject* cab = rig("Vehicle", -30.f);
    frames(2, 0.02f);
    moveTo(cab, 0.f);
    // Destroying the body also ends its overlap with the zone. If that were taken for driving out,
    // the pop-up would stop time with no cab left.
    hw::destroy(cab);  // a retry or the way home unloads the level with the truck in the zone
    frames(2, 0.02f);
    EXPECT_FALSE(pieces.helpPopup->activeSelf());
    EXPECT_EQ(hw::Time::timeScale(), 1.f);
}

TEST_F(TutorialTest, DueOnCityLevelOneUntilCompletedAndAgainWhenRearmed) {
    // Both the theme and the level must match: City with Level2 is not due, and neither is Snow
    // with Level1.
    EXPECT_TRUE(DrivingTutorial::isDue("City", "Level1"));
    EXPECT_FALSE(DrivingTutorial::isDue("City", "Level2"));
    EXPECT_FALSE(DrivingTutorial::isDue("Snow", "Level1"));
    hw::prefs::store().setString("Wow", "true");
    EXPECT_TRUE(DrivingTutorial::isDue("City", "Level1")) << "the menu's \"Wow\" says nothing";
    hw::setBool(DrivingTutorial::kCompletedKey, true);
    EXPECT_FALSE(DrivingTutorial::isDue("City", "Level1"));
    // Takes the completed mark back, so the lesson is offered again even though "Wow" is still
    // "true".
    DrivingTutorial::rearm();
    EXPECT_TRUE(DrivingTutorial::isDue("City", "Level1"));
}

} // namespace
