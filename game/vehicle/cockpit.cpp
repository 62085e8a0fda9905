/*
 * Draws two dashboard widgets: a blinking indicator and a speed label. For the indicator, the
 * click handler and the Blink routine share mb_on and blink_: a click starts or kills the routine,
 * while StopThisIndicator only clears the flag and leaves the routine to end itself. The label
 * picks its unit once at start, then rewrites its text each frame from the truck body's velocity.
 */
#include "game/vehicle/cockpit.h"

#include "engine/core/engine.h"
#include "engine/core/locale.h"
#include "engine/prefs/prefs.h"

#include <cmath>
#include <glm/glm.hpp>
#include <string>

// --- Indicator ---

void Indicator::onStart() {
    imageComponent = gameObject().getComponent<hw::Image>();
    if (hw::Image* img = imageComponent.get()) indicator_Off = img->sprite;
    mb_on = false;
}

void Indicator::indicatorPressed() {
    if (mb_on) {
        mb_on = false;
        stopRoutine(blink_);
        blink_ = 0;
        show(indicator_Off);
        return;
    }
    mb_on = true;
    show(indicator_On);
    // A blink left running by StopThisIndicator would blink out of step with the new one.
    stopRoutine(blink_);
    blink_ = startRoutine(Blink(0.5f));
}

void Indicator::StopThisIndicator() { mb_on = false; }

hw::Routine Indicator::Blink(float halfPeriod) {
    for (;;) {
        // The flag is read only after the unlit picture is up, so the routine ends dark. Cleared
        // during the dark half, it still lights once more for 0.5 s.
        co_await hw::waitSeconds(halfPeriod);
        show(indicator_Off);
        if (!mb_on) co_return;
        co_await hw::waitSeconds(halfPeriod);
        show(indicator_On);
        halfPeriod = 0.5f;
    }
}

void Indicator::show(const hw::SpriteRef& picture) {
    if (hw::Image* img = imageComponent.get()) img->sprite = picture;
}

// --- SpeedDisplay ---

void SpeedDisplay::onStart() {
    truckRdg = hw::getComponentOf<hw::Rigidbody>(hw::findWithTag("Vehicle"));
    mtext_speed = gameObject().getComponent<hw::Text>();
    mb_miles = UsesMiles();
}

void SpeedDisplay::onFrame() {
    hw::Rigidbody* body = truckRdg.get();
    hw::Text* text = mtext_speed.get();
    // The length has no sign and includes sideways and vertical motion, so reversing shows a
    // positive speed.
    if (body && text) text->text = format(glm::length(body->velocity()), mb_miles);
}

bool SpeedDisplay::UsesMiles() {
    const std::string saved = hw::prefs::store().getString(kUnitKey);
    // Any other stored text falls through to the locale.
    if (saved == "mph") return true;
    if (saved == "km/h") return false;
    const std::string country = hw::measurementTerritory();
    return country.empty() || country == "US" || country == "GB" || country == "LR" || country == "MM";
}

void SpeedDisplay::SwitchUnit() { hw::prefs::store().setString(kUnitKey, UsesMiles() ? "km/h" : "mph"); }

std::string SpeedDisplay::format(float metresPerSecond, bool miles) {
    constexpr float kMphPerMetrePerSecond = 2.236936f, kKmhPerMetrePerSecond = 3.6f;
    // For 10 m/s this gives 22.37, shown as "22 MPH", or "36 KM/H".
    const float value = metresPerSecond * (miles ? kMphPerMetrePerSecond : kKmhPerMetrePerSecond);
    return std::to_string(std::lround(value)) + (miles ? " MPH" : " KM/H");
}
