#pragma once
// Cockpit widgets of the driving interface: the turn-indicator button that blinks while it is
// on, and the speed label.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

// One per indicator button. Switched on, it shows indicator_On and then alternates unlit and lit
// every 0.5 s of game time; switched off it shows indicator_Off at once.
class Indicator : public hw::Behaviour {
public:
    hw::Ref<hw::Image> imageComponent;  // the button's own image, taken before the first frame
    hw::SpriteRef indicator_On;         // lit picture
    hw::SpriteRef indicator_Off;        // unlit; replaced before the first frame by the image's picture
    bool mb_on = false;                 // cleared before the first frame

    void onStart() override;
    // Bound to the button's click: toggles the indicator.
    void indicatorPressed();
    // Clears mb_on only; the blinking stops at its next unlit step.
    void StopThisIndicator();

    HW_OPERATIONS(Indicator, indicatorPressed, StopThisIndicator)

private:
    hw::RoutineId blink_ = 0;
    // Waits `halfPeriod`, shows unlit, ends if switched off, waits again, shows lit; repeats.
    hw::Routine Blink(float halfPeriod);
    void show(const hw::SpriteRef& picture);
};

// The speed label: |truck body velocity| x 10, to the nearest whole number, then " MPH".
class SpeedDisplay : public hw::Behaviour {
public:
    hw::Ref<hw::Rigidbody> truckRdg;  // body of the first object tagged "Vehicle", before the first frame
    hw::Ref<hw::Text> mtext_speed;    // the label's own text, before the first frame
    bool mb_miles = true;             // the unit, read before the first frame

    void onStart() override;
    // Rewrites the label in the player's unit; without truck or text nothing changes.
    void onFrame() override;

    // The player's choice of unit, saved under "SpeedUnit": "mph" or "km/h".
    static constexpr const char* kUnitKey = "SpeedUnit";
    // Miles per hour when the saved choice says so, or with no choice saved when the system
    // locale's country drives in miles (US, GB, LR, MM) or names none.
    static bool UsesMiles();
    // Saves the other unit.
    static void SwitchUnit();
    // The label for a speed in metres per second, to the nearest whole unit: "5 MPH" or "9 KM/H"
    // for 2.4.
    static std::string format(float metresPerSecond, bool miles);
};
