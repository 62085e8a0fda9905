#pragma once
// Keys and a gamepad for desktop players, working the SAME on-screen controls a finger does, so
// the game's rules (pedals, gear, tutorial, pause) see one input path:
//
//   accelerator pedal   Up / W, right trigger     brake pedal   Down / S, left trigger
//   steering            Left / Right, A / D, left stick (the wheel, or the joystick when shown)
//   gear slider         F forward (drive), R reverse (pad: d-pad up / down)
//   change view         C (pad: Y)                pause          P, Escape (pad: Start)
//   indicator           I (pad: X)
//
// Those are the defaults: every key and pad button is read through the player's bindings
// (GameKeys), the left stick always steers.
//
// While a level panel is up (GameManager's pause panel, pre-fail pop-up, fail or win panel), the
// keys answer the top-most one instead and never open the pause panel beneath it: Escape (the
// back key) presses its way back ("Btn_Resume" on the pause panel, "closebtn" on the pop-up,
// "mg_home" on the fail and win panels); P and the pad's Start press "Btn_Resume" on the pause
// panel and nothing on the others.
//
// How: pedals are pressed by handing pointer down and, on letting go, pointer up (with this
// behaviour's own pointer ids, at the pedal's screen point) to every active component of the
// pedal's object, as the UI does for a finger; the mouse stays free for the other controls.
// The wheel is turned with SteeringWheel::turn (keys) or put at the stick's value
// (SteeringWheel::setValue) while no finger holds it; the joystick gets Joystick::setValue with
// the steering across and the accelerator along the gear's direction. The slider moves with
// Slider::setValue (its listeners run), the buttons are clicked with Button::click. A control
// that is hidden (inactive) is not worked; a pedal hidden while held is pressed again when it
// shows while its key is still held.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/joystick.h"
#include "engine/ui/slider.h"
#include "engine/ui/steering_wheel.h"

class DesktopDrive : public hw::Behaviour {
public:
    // Pointer ids of the two pedals' "fingers"; far from the mouse (0) and real touches.
    static constexpr int kAcceleratorPointer = 9001;
    static constexpr int kBrakePointer = 9002;

    // The controls. Set by the scene, or found before the first frame among the active objects:
    // "Btn_Accelerate", "Btn_Brake", the slider tagged "GearBox", the wheel tagged
    // "SteeringWheel", the joystick "Joystic_Control", buttons "Btn_ChangeView", "Btn_Pause" and
    // "Btn_Indicator".
    hw::Ref<hw::GameObject> accelerator;
    hw::Ref<hw::GameObject> brake;
    hw::Ref<hw::Slider> gearSlider;
    hw::Ref<hw::SteeringWheel> wheel;
    hw::Ref<hw::Joystick> joystick;
    hw::Ref<hw::Button> changeView;
    hw::Ref<hw::Button> pause;
    hw::Ref<hw::Button> indicator;

    void onStart() override;
    // Reads keys and pad and works the controls.
    void onFrame() override;
    // Lets go of both pedals and centres a joystick it moved.
    void onDisable() override;

private:
    struct Pedal {
        bool pressed = false;  // this behaviour holds it down
    };
    Pedal accel_, brake_;
    bool joystickMoved_ = false;

    // Presses or lets go of a pedal object so that it matches `held`.
    void press(Pedal& pedal, hw::GameObject* object, int pointerId, bool held);
    void steer(float keys, float stick, bool accelerating);
    // Escape (`back`) or P / Start went down: pause, or answer the top-most level panel.
    void pauseOrAnswer(bool back);
};
