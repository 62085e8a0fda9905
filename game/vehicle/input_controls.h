#pragma once
// The driving input controller: the on-screen accelerator and brake pedals, the drive/reverse
// gear slider and the steering wheel turned into the truck's input record, plus the pedal
// pictures and the pedal sounds.
//
// The pedals do not use the controller's brake torque. The accelerator ramps the throttle at
// 10 per second towards +1 in drive or -1 in reverse; the brake pulls it back to 0 and then holds
// the truck with CarController::StopVehicle every frame (frozen after 30 frames) until it is
// released, which calls StartVehicle on every frame it is up. With both pedals up the throttle
// is 0 every frame.
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/steering_wheel.h"

#include <string>

class CarController;

// One per level scene. The pedal, gear and sound behaviours reach it through staticScript_IC.
class InputControls : public hw::Behaviour {
public:
    // Tag of the steering-wheel widget's object in the controls panel.
    static constexpr const char* kSteeringWheelTag = "SteeringWheel";

    // The enabled controller, or nullptr; claimed when enabled and the slot is empty.
    static InputControls* staticScript_IC;

    hw::Ref<CarController> inputDetected;      // the truck's controller, found before the first frame
    hw::Ref<hw::SteeringWheel> steerValue;     // the wheel widget, found at creation
    int mi_gearValue = 0;                      // 0 drive, 1 reverse
    float mf_vehicleSpeed = 0.f;               // controller speed x 5, refreshed every frame
    bool mb_AccPedalRelease = false;           // the accelerator is up
    bool mb_brakePedalRelease = false;         // the brake is up
    bool mb_stopVehicle = false;               // the brake stopped the truck and still holds it

    // Takes the wheel of the first active object tagged kSteeringWheelTag (keeps a wheel set by
    // the scene when there is none).
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    // Takes the CarController of the first object tagged "Vehicle".
    void onStart() override;
    // Steering = the wheel's value; mf_vehicleSpeed = controller speed x 5.
    void onFrame() override;

    // Accelerator held, once per frame: throttle towards the gear's end at 10 per second.
    void InputsAccelerate();
    // Accelerator up, once per frame.
    void AcceleratorRelease();
    // Brake held, once per frame: at throttle 0 stops the truck; else, above speed value 5 and
    // while not holding, pulls the throttle towards 0 at 10 per second.
    void InputBrake();
    // Brake up, once per frame: ends the hold and restarts the truck.
    void BrakeRelease();
    // Throttle 0 when both pedals are up.
    void CheckRelease();
    // 0 drive, 1 reverse (any other value: the accelerator ramps towards -1, the brake does nothing).
    void GearSet(int gearValue);

    HW_OPERATIONS(InputControls, InputsAccelerate, AcceleratorRelease, InputBrake, BrakeRelease, CheckRelease)
};

// Swaps a pedal's picture between released (Up) and pressed (Down).
class ImageChange : public hw::Behaviour {
public:
    hw::Ref<hw::Image> ImageComponent;  // the image on the same object, taken before the first frame
    hw::SpriteRef Up;                   // released; replaced before the first frame by the image's picture
    hw::SpriteRef Down;                 // pressed
    bool mb_pressed = false;

    void onStart() override;
    // Shows Down, once per press.
    void DownImage();
    // Shows Up (every call).
    void UpImage();

    HW_OPERATIONS(ImageChange, DownImage, UpImage)
};

// A pedal with pressed and released pictures; "Btn_Accelerate" is the accelerator and
// "Btn_Brake" the brake (any other name keeps mb_stopper as the scene set it).
class PointerListener : public hw::Behaviour {
public:
    hw::Ref<ImageChange> imageChange;  // the ImageChange on the same object
    bool _pressed = false;
    bool mb_stopper = false;  // this pedal is the brake

    void onStart() override;
    void onPointerDown(const hw::PointerEvent& event) override;
    void onPointerUp(const hw::PointerEvent& event) override;
    // Hidden while held, the pedal hears no pointer up: it lets go (an accelerator also reports
    // its release, so a hidden pedal never keeps the throttle open). A brake does not restart
    // the truck here.
    void onDisable() override;
    // Held: brake or accelerate and show Down; up: the matching release and show Up.
    void onFrame() override;
};

// A plain accelerator pedal.
class AccelerationInput : public hw::Behaviour {
public:
    bool _pressed = false;

    void onPointerDown(const hw::PointerEvent& event) override;
    void onPointerUp(const hw::PointerEvent& event) override;
    // Lets go and reports the release (see PointerListener::onDisable).
    void onDisable() override;
    void onFrame() override;
};

// A plain brake pedal.
class BrakeInput : public hw::Behaviour {
public:
    bool _pressed = false;

    void onPointerDown(const hw::PointerEvent& event) override;
    void onPointerUp(const hw::PointerEvent& event) override;
    void onDisable() override;
    void onFrame() override;
};

// The drive/reverse gear slider (positions 0 drive, 1 reverse) handed to the input controller.
class GearSystem : public hw::Behaviour {
public:
    hw::Ref<hw::Slider> gearSlider;  // slider of the first active object tagged "GearBox"
    int gearValue = 0;

    // Takes the slider (keeps one set by the scene when no "GearBox" object is active).
    void onCreate() override;
    // Bound to the slider's value change: gear = value truncated towards zero, handed to
    // InputControls::GearSet; logs "Gear Value: " and the gear.
    void GearValueCheck();

    HW_OPERATIONS(GearSystem, GearValueCheck)
};

// Pedal sounds, played when a pedal goes down.
class SoundsInput : public hw::Behaviour {
public:
    hw::Ref<hw::AudioSource> Accel_Sound;  // of the object "Accel_Sound", taken before the first frame
    hw::Ref<hw::AudioSource> Brake_Sound;  // of the object "Brake_Sound"

    void onStart() override;
    // Accelerator pressed: plays its sound, stops the brake's.
    void Accel_Press();
    // Brake pressed: stops the accelerator's sound, plays the brake's.
    void Brake_Press();

    HW_OPERATIONS(SoundsInput, Accel_Press, Brake_Press)
};
