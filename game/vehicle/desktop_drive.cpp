/*
 * Once per frame this turns key and pad state into touches on the on-screen controls. onStart
 * fills the references, then each frame works the pedals, the steering, the gear slider and the
 * buttons in that order, with pausing last. What is held is remembered between frames in accel_,
 * brake_ and joystickMoved_, so pointer events go out only on a change and the joystick is centred
 * only after being moved from here. onDisable relies on the same memory to let go.
 */
#include "game/vehicle/desktop_drive.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_keys.h"
#include "game/core/game_manager.h"
#include "game/vehicle/input_controls.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace {

using hw::GamepadAxis;
namespace Input = hw::Input;

constexpr float kStickDeadZone = 0.2f;

using GameKeys::held;
using GameKeys::pressed;

bool shown(const hw::Component* c) { return c && c->gameObject().activeInHierarchy(); }

template <class T>
T* componentNamed(const char* name) {
    return hw::getComponentOf<T>(hw::findObject(name));
}

// The button on the object named `name` anywhere under `root`, or null.
hw::Button* buttonUnder(const hw::Transform& root, std::string_view name) {
    for (const hw::Transform* child : root.children()) {
        if (child->gameObject().name == name) return child->gameObject().getComponent<hw::Button>();
        if (hw::Button* b = buttonUnder(*child, name)) return b;
    }
    return nullptr;
}

} // namespace

void DesktopDrive::onStart() {
    // Only empty references are looked up, so a control set by the scene wins over the name or tag
    // search.
    if (!accelerator) accelerator = hw::findObject("Btn_Accelerate");
    if (!brake) brake = hw::findObject("Btn_Brake");
    if (!gearSlider) gearSlider = hw::getComponentOf<hw::Slider>(hw::findWithTag("GearBox"));
    if (!wheel) wheel = hw::getComponentOf<hw::SteeringWheel>(hw::findWithTag(InputControls::kSteeringWheelTag));
    if (!joystick) joystick = componentNamed<hw::Joystick>("Joystic_Control");
    if (!changeView) changeView = componentNamed<hw::Button>("Btn_ChangeView");
    if (!pause) pause = componentNamed<hw::Button>("Btn_Pause");
    if (!indicator) indicator = componentNamed<hw::Button>("Btn_Indicator");
}

void DesktopDrive::onFrame() {
    const bool accelerating = held(GameAction::Accelerate);
    press(accel_, accelerator, kAcceleratorPointer, accelerating);
    press(brake_, brake, kBrakePointer, held(GameAction::Brake));

    // Left and right together cancel to 0, which leaves the steering to the stick.
    const float keys = (held(GameAction::SteerRight) ? 1.f : 0.f) - (held(GameAction::SteerLeft) ? 1.f : 0.f);
    float stick = Input::gamepadAxis(GamepadAxis::LeftX);
    if (std::abs(stick) < kStickDeadZone) stick = 0.f;
    steer(keys, stick, accelerating);

    if (hw::Slider* slider = gearSlider.get(); shown(slider)) {
        if (pressed(GameAction::Forward)) slider->setValue(0.f);
        // Tested after Forward, so reverse wins when both go down in one frame.
        if (pressed(GameAction::Reverse)) slider->setValue(1.f);
    }
    if (hw::Button* b = changeView.get(); shown(b) && pressed(GameAction::ChangeView)) b->click();
    if (hw::Button* b = indicator.get(); shown(b) && pressed(GameAction::Indicator)) b->click();
    const bool back = pressed(GameAction::Back);
    if (back || pressed(GameAction::Pause)) pauseOrAnswer(back);
}

void DesktopDrive::pauseOrAnswer(bool back) {
    // The level's panels from the top-most down (the order they draw in), each with the button
    // the back key presses on it; the pause key answers only the pause panel.
    if (const GameManager* gm = GameManager::staticscript_GM) {
        // The order matters: the first active panel takes the key and ends the walk, so panels
        // beneath it are not reached.
        const struct {
            hw::GameObject* panel;
            const char* backButton;
            bool pauseKeyAnswers;
        } panels[] = {
            {gm->levelWinUI.get(), "mg_home", false},
            {gm->levelFailUI.get(), "mg_home", false},
            {gm->levelFailPrePopUpUI.get(), "closebtn", false},
            {gm->mg_pauseUI.get(), "Btn_Resume", true},
        };
        for (const auto& p : panels) {
            if (!p.panel || !p.panel->activeInHierarchy()) continue;
            // The pause key is swallowed here, so it cannot open the pause panel under a win, fail
            // or pre-fail panel.
            if (!back && !p.pauseKeyAnswers) return;
            // The return that follows holds even when the button is missing or hidden; the key
            // then does nothing.
            if (hw::Button* b = buttonUnder(p.panel->transform(), p.backButton); shown(b)) b->click();
            return;
        }
    }
    // Reached only when none of the panels is up, or when there is no game manager.
    if (hw::Button* b = pause.get(); shown(b)) b->click();
}

void DesktopDrive::onDisable() {
    // No later frame would send the pointer up while this behaviour is disabled, so a held pedal
    // has to be released here.
    press(accel_, accelerator, kAcceleratorPointer, false);
    press(brake_, brake, kBrakePointer, false);
    if (hw::Joystick* j = joystick.get(); j && joystickMoved_) j->setValue({0.f, 0.f});
    joystickMoved_ = false;
}

void DesktopDrive::press(Pedal& pedal, hw::GameObject* object, int pointerId, bool held) {
    // A pedal that is gone or hidden has let go by itself (its onDisable).
    if (!object || !object->activeInHierarchy()) {
        // Forgetting the press makes a key that is still held count as a new press once the pedal
        // shows again.
        pedal.pressed = false;
        return;
    }
    // Handlers hear one down and one up per hold, not one per frame.
    if (held == pedal.pressed) return;
    pedal.pressed = held;
    const hw::PointerEvent event{pointerId, hw::ui::screenPointOf(object).value_or(glm::vec2(0.f))};
    // A handler may add components; walk a copy of the list.
    std::vector<hw::Ref<hw::Component>> receivers;
    for (const auto& c : object->components()) receivers.emplace_back(c.get());
    for (hw::Component* c : receivers) {
        // Tested at each component's turn and not when the list is copied, because an earlier
        // handler may have changed it.
        if (!c || !c->isActiveAndEnabled()) continue;
        if (held)
            c->onPointerDown(event);
        else
            c->onPointerUp(event);
    }
}

void DesktopDrive::steer(float keys, float stick, bool accelerating) {
    if (hw::SteeringWheel* w = wheel.get(); shown(w)) {
        // Keys win over the stick and turn the wheel even while a finger holds it. With both at
        // rest nothing is written, so the wheel is left to itself.
        if (keys != 0.f)
            w->turn(keys);
        else if (stick != 0.f && !w->held())
            w->setValue(stick);
    }
    hw::Joystick* j = joystick.get();
    // joystickMoved_ survives this return, so a joystick hidden while pushed is still centred when
    // it shows again with no input.
    if (!shown(j)) return;
    // The joystick is both wheel and throttle: pushed along the gear's direction while the
    // accelerator is held, as a finger would push it.
    const InputControls* ic = InputControls::staticScript_IC;
    // Without an input controller the gear counts as drive.
    const float along = accelerating ? (ic && ic->mi_gearValue == 1 ? -1.f : 1.f) : 0.f;
    // Steering right with the accelerator held in reverse gives (1, -1); the stick at 0.5 alone
    // gives (0.5, 0).
    const glm::vec2 v{keys != 0.f ? keys : stick, along};
    if (v != glm::vec2(0.f)) {
        j->setValue(v);
        joystickMoved_ = true;
    } else if (joystickMoved_) {
        // Centred once, then left alone, so that a finger can work the joystick while keys and pad
        // are at rest.
        j->setValue({0.f, 0.f});
        joystickMoved_ = false;
    }
}
