/*
 * Turns pedal, gear and wheel widgets into the throttle and steering values of the truck's input
 * record. Pointer events just set a pedal's _pressed flag; its onFrame then calls the matching
 * held or released method on the shared InputControls instance, which ramps or clears yAxis and
 * asks the controller to hold or free the truck. The gear value picks the sign of the throttle.
 * InputControls copies steering and speed each frame, and its two release flags decide together
 * when the throttle drops to 0.
 */
#include "game/vehicle/input_controls.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/single_instance.h"
#include "engine/core/time.h"
#include "game/vehicle/car_controller.h"

#include <algorithm>
#include <string>

namespace {

// Throttle ramp of both pedals, per second.
constexpr float kPedalRate = 10.f;

// The controller's input record, or nullptr when no truck was found.
CarController::Inputs* inputsOf(InputControls& ic) {
    CarController* car = ic.inputDetected.get();
    return car ? &car->inputs : nullptr;
}

} // namespace

// --- InputControls ---

void InputControls::onCreate() {
    if (hw::GameObject* wheel = hw::findWithTag(kSteeringWheelTag))
        if (auto* w = wheel->getComponent<hw::SteeringWheel>()) steerValue = w;
}

void InputControls::onEnable() { hw::claimInstance(staticScript_IC, this); }

void InputControls::onDisable() { hw::releaseInstance(staticScript_IC, this); }

void InputControls::onStart() { inputDetected = hw::getComponentOf<CarController>(hw::findWithTag("Vehicle")); }

void InputControls::onFrame() {
    CarController* car = inputDetected.get();
    if (!car) return;
    if (hw::SteeringWheel* wheel = steerValue.get()) car->inputs.xAxis = std::clamp(wheel->value(), -1.f, 1.f);
    mf_vehicleSpeed = car->speed * 5.f;
}

void InputControls::InputsAccelerate() {
    // Set before the truck lookup, so the flag follows the pedal even when there is no truck.
    mb_AccPedalRelease = false;
    CarController::Inputs* in = inputsOf(*this);
    if (!in) return;
    // At a frame time of 0.02 s the step is 0.2, so full throttle from 0 takes five calls.
    const float step = hw::Time::deltaTime() * kPedalRate;
    if (mi_gearValue == 0)
        in->yAxis = std::clamp(in->yAxis + step, 0.f, 1.f);
    else
        in->yAxis = std::clamp(in->yAxis - step, -1.f, 0.f);
}

void InputControls::AcceleratorRelease() {
    mb_AccPedalRelease = true;
    // The throttle is cleared here just when the brake is up too; while the brake is held,
    // InputBrake() works on it instead.
    CheckRelease();
}

void InputControls::InputBrake() {
    mb_brakePedalRelease = false;
    CarController* car = inputDetected.get();
    if (!car) return;
    CarController::Inputs& in = car->inputs;
    // The exact comparison works because the clamps and CheckRelease() put the throttle at
    // precisely 0.
    if (in.yAxis == 0.f) {
        mb_stopVehicle = true;
        // Repeated on each call while the brake is held, because StopVehicle() adds drag step by
        // step until the body freezes.
        car->StopVehicle();
        return;
    }
    // mf_vehicleSpeed is the controller speed times 5, so the limit of 5 means 1 m/s. It was
    // stored by onFrame(), not read afresh here.
    if (mf_vehicleSpeed <= 5.f || mb_stopVehicle) return;
    const float step = hw::Time::deltaTime() * kPedalRate;
    if (mi_gearValue == 0)
        in.yAxis = std::clamp(in.yAxis - step, -1.f, 0.f);
    else if (mi_gearValue == 1)
        in.yAxis = std::clamp(in.yAxis + step, 0.f, 1.f);
}

void InputControls::BrakeRelease() {
    mb_brakePedalRelease = true;
    mb_stopVehicle = false;
    // Runs whether or not the brake was holding the truck, so a raised pedal calls StartVehicle()
    // on each frame.
    if (CarController* car = inputDetected.get()) car->StartVehicle();
    CheckRelease();
}

void InputControls::CheckRelease() {
    // Both flags start false, so the throttle is not cleared until each pedal has reported a
    // release at least once.
    if (!mb_AccPedalRelease || !mb_brakePedalRelease) return;
    if (CarController::Inputs* in = inputsOf(*this)) in->yAxis = 0.f;
}

void InputControls::GearSet(int gearValue) { mi_gearValue = gearValue; }

// --- ImageChange ---

void ImageChange::onStart() {
    ImageComponent = gameObject().getComponent<hw::Image>();
    // The scene's picture becomes the released one, so the image must show the released state when
    // this runs.
    if (hw::Image* img = ImageComponent.get()) Up = img->sprite;
}

void ImageChange::DownImage() {
    // mb_pressed lets the pedal call this on each held frame while the picture is assigned once;
    // UpImage() re-arms it.
    if (mb_pressed) return;
    if (hw::Image* img = ImageComponent.get()) img->sprite = Down;
    mb_pressed = true;
}

void ImageChange::UpImage() {
    if (hw::Image* img = ImageComponent.get()) img->sprite = Up;
    mb_pressed = false;
}

// --- PointerListener ---

void PointerListener::onStart() {
    imageChange = gameObject().getComponent<ImageChange>();
    if (gameObject().name == "Btn_Accelerate") mb_stopper = false;
    if (gameObject().name == "Btn_Brake") mb_stopper = true;
}

// Just records the state. The ramp scales with frame time, so the work is done per frame in
// onFrame().
void PointerListener::onPointerDown(const hw::PointerEvent&) { _pressed = true; }

void PointerListener::onPointerUp(const hw::PointerEvent&) { _pressed = false; }

void PointerListener::onDisable() {
    _pressed = false;
    if (ImageChange* img = imageChange.get()) img->UpImage();
    if (!mb_stopper && InputControls::staticScript_IC) InputControls::staticScript_IC->AcceleratorRelease();
}

void PointerListener::onFrame() {
    InputControls* ic = InputControls::staticScript_IC;
    ImageChange* img = imageChange.get();
    if (_pressed) {
        if (ic) mb_stopper ? ic->InputBrake() : ic->InputsAccelerate();
        if (img) img->DownImage();
    } else {
        // Repeated on each frame the pedal is up, which is what keeps the release flags in
        // InputControls current.
        if (ic) mb_stopper ? ic->BrakeRelease() : ic->AcceleratorRelease();
        if (img) img->UpImage();
    }
}

// --- AccelerationInput / BrakeInput ---

void AccelerationInput::onPointerDown(const hw::PointerEvent&) {
    _pressed = true;
    hw::logLine("Button Down");
}

void AccelerationInput::onPointerUp(const hw::PointerEvent&) {
    _pressed = false;
    hw::logLine("Button Up");
}

void AccelerationInput::onDisable() {
    _pressed = false;
    if (InputControls::staticScript_IC) InputControls::staticScript_IC->AcceleratorRelease();
}

void AccelerationInput::onFrame() {
    InputControls* ic = InputControls::staticScript_IC;
    if (!ic) return;
    _pressed ? ic->InputsAccelerate() : ic->AcceleratorRelease();
}

void BrakeInput::onPointerDown(const hw::PointerEvent&) {
    _pressed = true;
    hw::logLine("Button Down");
}

void BrakeInput::onPointerUp(const hw::PointerEvent&) {
    _pressed = false;
    hw::logLine("Button Up");
}

// Sends no BrakeRelease(), so a hold in progress stays until a pedal that is up next runs its
// onFrame().
void BrakeInput::onDisable() { _pressed = false; }

void BrakeInput::onFrame() {
    InputControls* ic = InputControls::staticScript_IC;
    if (!ic) return;
    _pressed ? ic->InputBrake() : ic->BrakeRelease();
}

// --- GearSystem ---

void GearSystem::onCreate() {
    if (auto* s = hw::getComponentOf<hw::Slider>(hw::findWithTag("GearBox"))) gearSlider = s;
}

void GearSystem::GearValueCheck() {
    hw::Slider* slider = gearSlider.get();
    if (!slider) return;
    // Truncation means a slider at 0.9 still reads as gear 0; it has to reach 1 for reverse.
    gearValue = static_cast<int>(slider->value());
    if (InputControls::staticScript_IC) InputControls::staticScript_IC->GearSet(gearValue);
    hw::logLine("Gear Value: " + std::to_string(gearValue));
}

// --- SoundsInput ---

void SoundsInput::onStart() {
    // A source set by the scene is kept when the named object or its audio source is not found.
    if (auto* a = hw::getComponentOf<hw::AudioSource>(hw::findObject("Accel_Sound"))) Accel_Sound = a;
    if (auto* b = hw::getComponentOf<hw::AudioSource>(hw::findObject("Brake_Sound"))) Brake_Sound = b;
}

void SoundsInput::Accel_Press() {
    // Each source is tested by itself, so a missing one does not keep the other from playing or
    // stopping.
    if (hw::AudioSource* a = Accel_Sound.get()) a->play();
    if (hw::AudioSource* b = Brake_Sound.get()) b->stop();
}

void SoundsInput::Brake_Press() {
    if (hw::AudioSource* a = Accel_Sound.get()) a->stop();
    if (hw::AudioSource* b = Brake_Sound.get()) b->play();
}
