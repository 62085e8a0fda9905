/*
 * Switches rain or snow objects and steers the sun's intensity from timers. Lvl2Rain applies its
 * weather once, while Thunder_Effect and RainInScene flip theirs again and again through a shared
 * toggle. The toggle's result is stored in mb_dark, and onFrame reads that flag to choose the
 * intensity the sun drifts towards. Thunder_Effect also drives the scene's ambient light during a
 * flash, starting from a value saved in onStart. WeatherAroundTruck is separate and only positions
 * its object.
 */
#include "game/setpieces/weather.h"

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/render_settings.h"
#include "game/core/static_variables.h"
#include "game/vehicle/car_controller.h"

#include <algorithm>

namespace {

// An index past the last child gives null, which setActive and toggle both accept.
hw::GameObject* childAt(hw::GameObject& o, size_t i) {
    const auto& children = o.transform().children();
    return i < children.size() ? &children[i]->gameObject() : nullptr;
}

void setActive(hw::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

// Moves the sun's intensity towards `target` by the frame's share (frame time, clamped to 0..1).
void easeLight(hw::Light* light, float target) {
    if (!light) return;
    // Each frame closes a share of the remaining gap, so the change slows as it nears the target:
    // from 0.8 towards 0.4, a 1/60 s frame takes off about 0.0067. The clamp stops a frame longer
    // than a second from overshooting.
    const float t = std::clamp(hw::Time::deltaTime(), 0.f, 1.f);
    light->intensity += (target - light->intensity) * t;
}

// Switches `rain` over; returns whether it is now on.
bool toggle(hw::GameObject* rain) {
    if (!rain) return false;
    // The state is read from the object itself, so a switch made elsewhere is taken into account
    // by the next toggle.
    const bool on = !rain->activeInHierarchy();
    rain->setActive(on);
    return on;
}

} // namespace

hw::Light* findSunLight() { return hw::getComponentOf<hw::Light>(hw::findObject(kSunObjectName)); }

// --- Lvl2Rain ---

void Lvl2Rain::onStart() {
    mg_rain = childAt(gameObject(), 0);
    mg_snow = childAt(gameObject(), 1);
    // Both are hidden first, so nothing falls during the second before the level's weather is
    // chosen.
    setActive(mg_rain, false);
    setActive(mg_snow, false);
    ml_environmentLight = findSunLight();
    maudio_rain = hw::getComponentOf<hw::AudioSource>(hw::findObject("Rain_Sound"));
    startRoutine(RainAfterStart());
}

hw::Routine Lvl2Rain::RainAfterStart() {
    co_await hw::waitSeconds(1.f);
    RainControll();
}

void Lvl2Rain::RainControll() {
    const std::string& level = StaticVariables::sv_levelSelected;
    if (level == "Level2") {
        setActive(mg_rain, true);
        if (ml_environmentLight) ml_environmentLight->intensity = 1.2f;
    } else if (level == "Level3") {
        if (ml_environmentLight) ml_environmentLight->intensity = 1.5f;
        setActive(mg_snow, true);
    }
}

// --- Thunder_Effect ---

namespace {
// How long a lightning flash lights the scene, seconds, and how much ambient light it adds at its peak.
constexpr float kFlashTime = 0.35f, kFlashAmbient = 1.6f;
} // namespace

void Thunder_Effect::onStart() {
    mb_dark = false;
    setActive(mg_rain, false);
    ml_environmentLight = findSunLight();
    // Saved before the first flash, because flashes overwrite the scene's ambient value and need
    // this one to return to.
    if (hw::Scene* scene = gameObject().scene()) baseAmbient_ = scene->service<hw::RenderSettings>().ambientIntensity;
    startRoutine(ThunderCycle());
}

hw::Routine Thunder_Effect::ThunderCycle() {
    co_await hw::waitSeconds(5.f);
    // RainControll only toggles, so the cycle relies on starting with the rain off: on at 5 s, off
    // at 6 s, on at 13 s. One extra call from elsewhere would swap the phases, giving seven
    // seconds of rain and one dry.
    for (;;) {
        RainControll();
        co_await hw::waitSeconds(1.f);
        RainControll();
        co_await hw::waitSeconds(7.f);
    }
}

void Thunder_Effect::RainControll() {
    mb_dark = toggle(mg_rain);
    // Stops here when the rain has just gone off, and also when there is no rain object, so
    // neither case flashes or thunders.
    if (!mb_dark) return;
    flashLeft_ = kFlashTime;
    if (hw::AudioSource* thunder = maudio_thunder.get()) thunder->play();
}

void Thunder_Effect::onFrame() {
    easeLight(ml_environmentLight, mb_dark ? 0.4f : 0.8f);
    if (flashLeft_ <= 0.f) return;
    // Stopping at exactly zero makes the last write equal baseAmbient_; after that the early
    // return leaves the ambient light alone.
    flashLeft_ = std::max(0.f, flashLeft_ - hw::Time::deltaTime());
    if (hw::Scene* scene = gameObject().scene()) {
        const float share = flashLeft_ / kFlashTime;
        // Squaring the share makes the flash fade fast at first: with half the time left it adds
        // 0.4, a quarter of the 1.6 peak.
        scene->service<hw::RenderSettings>().ambientIntensity = baseAmbient_ + kFlashAmbient * share * share;
    }
}

// --- RainInScene ---

void RainInScene::onStart() {
    // mf_rainTime is used up as the countdown, so the scene's value is kept here to refill it.
    mf_saveTime = mf_rainTime;
    mb_dark = false;
    mg_rain = childAt(gameObject(), 0);
    setActive(mg_rain, false);
    ml_environmentLight = findSunLight();
}

void RainInScene::onFrame() {
    mf_rainTime -= hw::Time::deltaTime();
    if (mf_rainTime <= 0.f) RainControll();
    easeLight(ml_environmentLight, mb_dark ? 0.6f : 1.5f);
}

void RainInScene::RainControll() {
    mb_dark = toggle(mg_rain);
    // Refilled in full, without carrying over the overshoot, so a spell lasts until the first
    // frame at or past its length.
    mf_rainTime = mf_saveTime;
}

// --- WeatherAroundTruck ---

void WeatherAroundTruck::onLateFrame() {
    CarController* truck = CarController::Instance;
    if (!truck) return;
    glm::vec3 ahead(0.f);
    if (const auto* body = truck->gameObject().getComponent<hw::Rigidbody>()) ahead = body->velocity() * lead;
    // Only horizontal travel shifts the object: at 20 m/s along x and a lead of 1.2 it sits 24 m
    // ahead. A truck without a body gets no lead.
    transform().setPosition(truck->transform().position() + glm::vec3(ahead.x, height, ahead.z));
}
