// Keys and pad on the real controls panel: they press the same pedals, move the same slider,
// turn the same wheel and click the same buttons a finger does.
#include "tests/support/controls_fixture.h"

#include "content/level_ui/controls_panel.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_manager.h"
#include "game/vehicle/desktop_drive.h"
#include "game/vehicle/input_controls.h"

#include <string>

namespace {

// Stands in for the camera and the level's button handler.
class Recorder : public hw::Behaviour {
public:
    // Counts the clicks that arrive, so a test can tell one click from a repeated one.
    int switches = 0, pauses = 0;
    void CameraSwitch() { ++switches; }
    void PausePressed() { ++pauses; }
    HW_OPERATIONS(Recorder, CameraSwitch, PausePressed)
};

class DesktopDriveTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        build();
    }

    // The truck comes first so that InputControls can find its car, and the frame lets the new
    // components start before staticScript_IC is read. One recorder serves as both handlers.
    void build() {
        truck = standInTruck();
        recorder = hw::createObject("Handlers")->addComponent<Recorder>();
        panel = makeControlsPanel(&hw::ui::makeCanvas("LevelCanvas")->gameObject(), {recorder, recorder});
        frame();
        controls = InputControls::staticScript_IC;
        ASSERT_NE(controls, nullptr);
    }

    // A fed key stays down until it is fed as up, however many frames pass.
    static void key(hw::Key k, bool down) { hw::Input::feedKey(k, down); }
    bool held(hw::GameObject* pedal) const { return pedal->getComponent<PointerListener>()->_pressed; }
    hw::SpriteRef picture(hw::GameObject* pedal) const { return pedal->getComponent<hw::Image>()->sprite; }
    float throttle() const { return truck.car->inputs.yAxis; }
    // The slider has two ends used here: 0 is drive and 1 is reverse.
    hw::Slider* gear() const { return panel.gearBox->getComponent<hw::Slider>(); }
    hw::SteeringWheel* wheel() const { return panel.steering->getComponent<hw::SteeringWheel>(); }

    Truck truck;
    Recorder* recorder = nullptr;
    ControlsPanel panel{};
    InputControls* controls = nullptr;
};

TEST_F(DesktopDriveTest, PanelIsWiredAsTheGameExpects) {
    EXPECT_EQ(hw::findWithTag("GearBox"), panel.gearBox);
    EXPECT_EQ(controls->steerValue.get(), wheel());
    EXPECT_EQ(controls->inputDetected.get(), truck.car);
    EXPECT_TRUE(panel.accelerator->getComponent<PointerListener>() != nullptr);
    EXPECT_FALSE(panel.accelerator->getComponent<PointerListener>()->mb_stopper);
    EXPECT_TRUE(panel.brake->getComponent<PointerListener>()->mb_stopper);
    EXPECT_TRUE(panel.steering->activeSelf());
    EXPECT_FALSE(panel.joystick->activeSelf()) << "the steering wheel is the default choice";
    EXPECT_EQ(panel.speed->getComponent<hw::Text>()->text, "0 MPH");
    // Being present is not enough for a control: a touch at its screen point has to reach it,
    // which an overlapping element would prevent. The point is asserted first because it is
    // dereferenced next.
    for (hw::GameObject* control : {panel.accelerator, panel.brake, panel.gearBox, panel.steering, panel.indicator,
                                    panel.changeView, panel.pause}) {
        auto at = hw::ui::screenPointOf(control);
        ASSERT_TRUE(at.has_value()) << control->name;
        EXPECT_TRUE(hw::ui::reaches(*at, *control)) << control->name << " is not covered by another element";
    }
}

// One input that should hold a pedal. The trigger matters only when key is Unknown; the keyboard
// rows leave it at its default.
struct KeyCase {
    const char* name;
    hw::Key key;               // Unknown: the pad's trigger instead
    hw::GamepadAxis trigger;
    bool brake;                // which pedal it holds
};

class PedalKeyTest : public DesktopDriveTest, public ::testing::WithParamInterface<KeyCase> {
protected:
    // A released trigger is fed as 0.1 and not 0, so slight play in the pad must not count as a
    // press. The pad is marked as connected before its axis is fed.
    void hold(bool down) {
        const KeyCase& c = GetParam();
        if (c.key != hw::Key::Unknown) {
            key(c.key, down);
        } else {
            hw::Input::setGamepadConnected(true);
            hw::Input::feedGamepadAxis(c.trigger, down ? 0.9f : 0.1f);
        }
    }
};

TEST_P(PedalKeyTest, HoldsThePedalLikeAFinger) {
    hw::GameObject* pedal = GetParam().brake ? panel.brake : panel.accelerator;
    hw::GameObject* other = GetParam().brake ? panel.accelerator : panel.brake;
    // Taken before the press, so the same picture can be expected again after the release.
    const hw::SpriteRef released = picture(pedal);
    hold(true);
    frames(3);
    EXPECT_TRUE(held(pedal));
    EXPECT_FALSE(held(other));
    EXPECT_NE(picture(pedal), released) << "the pressed picture shows";
    EXPECT_TRUE(hw::findObject(GetParam().brake ? "Brake_Sound" : "Accel_Sound")->getComponent<hw::AudioSource>()->isPlaying())
        << "the press event reaches the pedal sounds";
    // The two pedals report differently: the brake raises mb_stopVehicle on the controls, while
    // the accelerator moves the truck's yAxis.
    if (GetParam().brake)
        EXPECT_TRUE(controls->mb_stopVehicle);
    else
        EXPECT_GT(throttle(), 0.f);

    // Letting go must bring back the picture and zero the throttle within two frames, with no stop
    // request left behind.
    hold(false);
    frames(2);
    EXPECT_FALSE(held(pedal));
    EXPECT_EQ(picture(pedal), released);
    EXPECT_EQ(throttle(), 0.f);
    EXPECT_FALSE(controls->mb_stopVehicle);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PedalKeyTest,
    ::testing::Values(KeyCase{"Up", hw::Key::Up, {}, false}, KeyCase{"W", hw::Key::W, {}, false},
                      KeyCase{"RightTrigger", hw::Key::Unknown, hw::GamepadAxis::TriggerRight, false},
                      KeyCase{"Down", hw::Key::Down, {}, true}, KeyCase{"S", hw::Key::S, {}, true},
                      KeyCase{"LeftTrigger", hw::Key::Unknown, hw::GamepadAxis::TriggerLeft, true}),
    [](const auto& tp) { return std::string(tp.param.name); });

// The gear key moves the slider and InputControls takes mi_gearValue from it. The throttle builds
// up over some frames, so ten are given for it to reach the full -1 or 1.
TEST_F(DesktopDriveTest, GearKeysMoveTheSliderAndTheAcceleratorFollowsIt) {
    key(hw::Key::R, true);
    frames(2);
    EXPECT_EQ(gear()->value(), 1.f);
    EXPECT_EQ(controls->mi_gearValue, 1);
    key(hw::Key::R, false);
    key(hw::Key::Up, true);
    frames(10);
    EXPECT_FLOAT_EQ(throttle(), -1.f) << "reverse";
    // The accelerator key is still down here: changing gear under a held pedal must swing the
    // throttle from -1 to 1 without a new press.
    key(hw::Key::F, true);
    frames(10);
    EXPECT_EQ(controls->mi_gearValue, 0);
    EXPECT_FLOAT_EQ(throttle(), 1.f) << "drive";
}

TEST_F(DesktopDriveTest, SteeringKeysTurnTheWheelThatSteersTheTruck) {
    key(hw::Key::Right, true);
    // The wheel turns gradually, so it is given 20 frames to get past 0.3. The 0.05 margin below
    // lets the car's value differ a little from a wheel that is still moving.
    frames(20);
    const float turned = wheel()->value();
    EXPECT_GT(turned, 0.3f);
    frame();
    EXPECT_NEAR(truck.car->inputs.xAxis, wheel()->value(), 0.05f);
    key(hw::Key::Right, false);
    key(hw::Key::A, true);
    // More frames than before, because the wheel has to come back from the right before it can
    // pass -0.3 on the left.
    frames(40);
    EXPECT_LT(wheel()->value(), -0.3f);
    key(hw::Key::A, false);
    frames(120);
    EXPECT_EQ(wheel()->value(), 0.f) << "let go, the wheel springs back";
}

// C clicks the view button, and P, Escape and the pad's Start click pause, hence one switch and
// three pauses. A key is released for a frame between presses so that the next one counts as new.
TEST_F(DesktopDriveTest, ViewAndPauseKeysClickTheirButtons) {
    for (hw::Key k : {hw::Key::C, hw::Key::P, hw::Key::Escape}) {
        key(k, true);
        frame();
        key(k, false);
        frame();
    }
    hw::Input::setGamepadConnected(true);
    hw::Input::feedGamepadButton(hw::GamepadButton::Start, true);
    frame();
    EXPECT_EQ(recorder->switches, 1);
    EXPECT_EQ(recorder->pauses, 3);
    // P was released in the loop, so this is a real new press; the count stays at 3 because the
    // button is hidden.
    panel.pause->setActive(false);
    key(hw::Key::P, true);
    frame();
    EXPECT_EQ(recorder->pauses, 3) << "a hidden button is not pressed";
}

// With a level panel up the keys answer the top-most one and never press pause beneath it.
TEST_F(DesktopDriveTest, KeysAnswerTheTopMostLevelPanel) {
    struct Case {
        const char* shown;    // the panels up, bottom first
        hw::Key key;
        const char* pressed;  // the button clicked, "" none
    };
    // Escape answers whichever panel is on top, while P acts on the pause panel alone and is
    // ignored by the pop-up and the fail panel. With "PopUp Win" the home button can only be the
    // win panel's, as the fail panel is not shown.
    const Case cases[] = {
        {"PauseUI", hw::Key::Escape, "Btn_Resume"},
        {"PauseUI", hw::Key::P, "Btn_Resume"},
        {"PopUp", hw::Key::Escape, "closebtn"},
        {"PopUp", hw::Key::P, ""},
        {"PauseUI PopUp", hw::Key::Escape, "closebtn"},
        {"Fail", hw::Key::Escape, "mg_home"},
        {"Fail", hw::Key::P, ""},
        {"PopUp Win", hw::Key::Escape, "mg_home"},
    };
    GameManager* gm = hw::createObject("GameManager")->addComponent<GameManager>();
    std::string clicked;
    // Builds a hidden panel whose button notes its own name when clicked. The button sits under a
    // holder, so it has to be found below the first level of children. The lambda keeps the bare
    // name pointer, which works because the names passed are string literals.
    auto makePanel = [&clicked](const char* name, const char* button) {
        hw::GameObject* root = hw::createObject(name);
        hw::GameObject* holder = hw::createObject("Holder", root);
        hw::Button* b = hw::createObject(button, holder)->addComponent<hw::Button>();
        b->addOnClick([&clicked, button] { clicked = button; });
        root->setActive(false);
        return root;
    };
    gm->mg_pauseUI = makePanel("PauseUI", "Btn_Resume");
    gm->levelFailPrePopUpUI = makePanel("PopUp", "closebtn");
    gm->levelFailUI = makePanel("Fail", "mg_home");
    gm->levelWinUI = makePanel("Win", "mg_home");
    frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " " + (c.key == hw::Key::P ? "P" : "Escape"));
        // Spaces around both the list and the name make the search match whole words, so " Win "
        // is found in " PopUp Win ". Since the loop sets the state of all four panels, nothing
        // stays up from the case before.
        const std::string shown = std::string(" ") + c.shown + " ";
        for (hw::GameObject* p : {gm->mg_pauseUI.get(), gm->levelFailPrePopUpUI.get(), gm->levelFailUI.get(),
                                  gm->levelWinUI.get()})
            p->setActive(shown.find(" " + p->name + " ") != std::string::npos);
        clicked.clear();
        // The recorder's count runs on through the cases, so it is compared with its value just
        // before the key.
        const int pauses = recorder->pauses;
        key(c.key, true);
        frame();
        key(c.key, false);
        frame();
        EXPECT_EQ(clicked, c.pressed);
        EXPECT_EQ(recorder->pauses, pauses) << "no pause under a panel";
    }
}

// A key holding a pedal must not occupy the pointer the mouse uses. The mouse goes down and up at
// the same point to make a click on the view button, and the pedal must come through it still held
// with the throttle full.
TEST_F(DesktopDriveTest, TheMouseStillWorksWhileAKeyHoldsAPedal) {
    key(hw::Key::Up, true);
    frames(8);
    ASSERT_TRUE(held(panel.accelerator));
    const glm::vec2 at = *hw::ui::screenPointOf(panel.changeView);
    hw::Input::feedMouseButton(0, true, at);
    frame();
    hw::Input::feedMouseButton(0, false, at);
    frame();
    EXPECT_EQ(recorder->switches, 1);
    EXPECT_TRUE(held(panel.accelerator));
    EXPECT_FLOAT_EQ(throttle(), 1.f);
}

// Hiding the panel has to release the pedal and zero the throttle at once, without waiting for a
// frame; otherwise the truck would go on driving while paused. The key is never let go, so showing
// the panel must press the pedal again without a new key press.
TEST_F(DesktopDriveTest, PedalHiddenWhileItsKeyIsHeldIsPressedAgainWhenShown) {
    key(hw::Key::Up, true);
    frames(3);
    panel.root->setActive(false);  // pause: the controls give way to the pause panel
    EXPECT_FALSE(held(panel.accelerator));
    EXPECT_EQ(throttle(), 0.f);
    frames(3);
    panel.root->setActive(true);
    frames(3);
    EXPECT_TRUE(held(panel.accelerator));
    EXPECT_GT(throttle(), 0.f);
}

TEST_F(ControlsTest, WithTheJoystickShownKeysPushTheJoystick) {
    // Set before the panel is made, since the choice decides whether the joystick or the steering
    // wheel is shown.
    GameManager::ChangeControls = 1;
    ControlsPanel panel = makeControlsPanel(&hw::ui::makeCanvas("LevelCanvas")->gameObject());
    frame();
    ASSERT_TRUE(panel.joystick->activeInHierarchy());
    auto* stick = panel.joystick->getComponent<hw::Joystick>();

    hw::Input::feedKey(hw::Key::Left, true);
    frames(2);
    EXPECT_FLOAT_EQ(hw::Input::getAxis("Horizontal"), -1.f);
    EXPECT_FLOAT_EQ(hw::Input::getAxis("Vertical"), 0.f);
    // Left and Up together would be (-1, 1), which is longer than the stick can reach. It is
    // scaled to length 1, giving 0.7071 on both axes.
    hw::Input::feedKey(hw::Key::Up, true);
    frames(2);
    EXPECT_NEAR(stick->value().x, -0.7071f, 1e-3f);
    EXPECT_NEAR(stick->value().y, 0.7071f, 1e-3f) << "the accelerator pushes forward in drive";

    // Up is still held, so the same key now pushes the stick the other way.
    hw::Input::feedKey(hw::Key::R, true);
    frames(2);
    EXPECT_LT(hw::Input::getAxis("Vertical"), 0.f) << "and backward in reverse";

    // R stays down on purpose of the check: a gear key alone must not push the stick, which
    // returns to zero on both axes and clears the Horizontal axis with it.
    hw::Input::feedKey(hw::Key::Left, false);
    hw::Input::feedKey(hw::Key::Up, false);
    frames(2);
    EXPECT_EQ(stick->value(), glm::vec2(0.f));
    EXPECT_EQ(hw::Input::getAxis("Horizontal"), 0.f);
}

} // namespace
