/*
 * Turns the truck's trigger entries into warnings, losses, light changes and arrow hints. A
 * warning volume runs as a chain of fades: the entry shows the image, FadeOut waits and hides it,
 * CallFail reports the loss to GameManager. TrafficControlTrig passes an entry to its light's
 * TrafficLaw, which leads to RedLight or GreenLight; these set the lamps and the stop-line box
 * together. RuleBreakCheck asks the same light whether an entry merely came with that switch.
 * Direction hints may share one image, and drivesImage_ says which of them may colour it.
 */
#include "game/rules/traffic_rules.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "game/core/game_manager.h"
#include "game/rules/ai_traffic.h"

#include <algorithm>
#include <string>

bool isPlayerVehicle(const hw::Collider& collider) { return collider.gameObject().tag == "PlayerVehicle"; }

// --- RuleWarningVolume ---

void RuleWarningVolume::onStart() {
    warningImage() = hw::findWithTag(warningTag());
    if (hw::GameObject* image = warningImage()) hw::Tween::fadeTo(image, 0.f, 0.f);
}

void RuleWarningVolume::onTriggerEnter(hw::Collider& other) {
    if (!isPlayerVehicle(other) || !countsEntry()) return;
    // The fade also carries the timing: without an image neither FadeOut nor CallFail runs. The
    // callback is given by name, so renaming FadeOut means changing the string too.
    if (hw::GameObject* image = warningImage()) hw::Tween::fadeTo(image, 0.5f, 0.5f).onComplete(this, "FadeOut");
}

void RuleWarningVolume::FadeOut() {
    hw::logLine("FadeOut called");
    if (hw::GameObject* image = warningImage()) hw::Tween::fadeTo(image, 0.f, 0.f).delay(2.f).onComplete(this, "CallFail");
}

void RuleWarningVolume::CallFail() {
    if (GameManager* gm = GameManager::staticscript_GM) gm->LevelFail(failReason());
    hw::logLine("CallFail called");
}

bool RuleBreakCheck::countsEntry() const {
    // With no light above it, the volume counts each entry.
    const auto* light = const_cast<RuleBreakCheck*>(this)->gameObject().getComponentInParent<TrafficLightManager>();
    return !light || !light->redJustBegan();
}

// --- TrafficLightManager ---

void TrafficLightManager::onStart() {
    if (mb_redLight) {
        RedLight();
        // GreenLight is what refills the timer, and a starts-red light has not been through it
        // yet.
        mf_redTimer = mf_setTimer;
        hw::logLine("Red Light");
    } else {
        GreenLight();
        hw::logLine("Green Light");
    }
}

void TrafficLightManager::onFrame() {
    if (!mb_stopLight) return;
    mf_redTimer -= hw::Time::deltaTime();
    if (mf_redTimer <= 0.f) GreenLight();
}

void TrafficLightManager::TrafficLaw() {
    // mb_redLight is the scene setting, not the current phase, so a starts-red light takes this
    // branch on each arrival, even when it is already green.
    if (mb_redLight) {
        GreenLight();
        return;
    }
    if (mrend_green) mrend_green->setEnabled(false);
    if (mrend_amber) mrend_amber->setEnabled(true);
    startRoutine(AmberLight(1.f));
}

hw::Routine TrafficLightManager::AmberLight(float delay) {
    co_await hw::waitSeconds(delay);
    RedLight();
}

void TrafficLightManager::RedLight() {
    // Each kind of light releases its group in the phase it does not start in, so the call from
    // onStart releases nothing.
    if (!mb_redLight) releaseVehicles();
    mb_stopLight = true;
    lamps(true, false, false);
    // Only the switch from off to on is stamped. A repeated RedLight during the same red keeps the
    // old step, so the grace for a standing truck does not open again.
    if (mbox_lawControl && !mbox_lawControl->enabled()) {
        mbox_lawControl->setEnabled(true);
        redSinceStep_ = hw::Time::physicsStepCount();
    }
}

void TrafficLightManager::GreenLight() {
    if (mb_redLight) releaseVehicles();
    hw::logLine("Its Green Now");
    mb_stopLight = false;
    // RedLight does not set the timer, so it is refilled here for the next red phase.
    mf_redTimer = mf_setTimer;
    lamps(false, false, true);
    if (mbox_lawControl) mbox_lawControl->setEnabled(false);
}

bool TrafficLightManager::redJustBegan() const {
    // Red switched on at step 500 gives true at 500 and 501 and false from 502 on. The value -1
    // means the box has not been switched on by RedLight yet.
    return redSinceStep_ >= 0 && hw::Time::physicsStepCount() - redSinceStep_ <= 1;
}

void TrafficLightManager::lamps(bool red, bool amber, bool green) {
    if (mrend_red) mrend_red->setEnabled(red);
    if (mrend_amber) mrend_amber->setEnabled(amber);
    if (mrend_green) mrend_green->setEnabled(green);
}

void TrafficLightManager::releaseVehicles() {
    if (VehicleManager* group = mscript_vehiclemgr) group->GoVehicles();
}

// --- TrafficControlTrig ---

void TrafficControlTrig::onStart() { mscript_traffic = gameObject().getComponentInParent<TrafficLightManager>(); }

void TrafficControlTrig::onTriggerEnter(hw::Collider& other) {
    if (!isPlayerVehicle(other)) return;
    if (TrafficLightManager* light = mscript_traffic) light->TrafficLaw();
}

// --- DirectionUI ---

void DirectionUI::onEnable() {
    // Only the image's rgb is taken. The alpha is fixed, so an image that another hint has already
    // made transparent still gets a visible target.
    if (hw::Image* image = directionShow) mcolor_fadeIn = glm::vec4(glm::vec3(image->color), 0.95f);
}

void DirectionUI::onStart() {
    if (!directionShow) {
        directionShow = hw::getComponentOf<hw::Image>(hw::findWithTag("DirectionHint"));
        if (hw::Image* image = directionShow) mcolor_fadeIn = glm::vec4(glm::vec3(image->color), 0.95f);
    }
    mf_saveTime = mf_timer;
    const std::string& name = gameObject().name;
    mb_right = name == "RightTurn";
    mb_left = name == "LeftTurn";
    mb_uTurn = name == "Uturn";
    mb_ahead = name == "Ahead";
    if (hw::Image* image = directionShow) {
        mcolor_fadeOut = glm::vec4(glm::vec3(image->color), 0.f);
        image->color = mcolor_fadeOut;
    }
}

void DirectionUI::onTriggerEnter(hw::Collider& other) {
    if (!isPlayerVehicle(other)) return;
    hw::logLine("Truck entered");
    hw::Image* image = directionShow;
    if (image) {
        const hw::SpriteRef arrows[4] = {msprite_right, msprite_left, msprite_uTurn, msprite_ahead};
        const bool flags[4] = {mb_right, mb_left, mb_uTurn, mb_ahead};
        // The flags come from one name, so at most one is set; under another name the image keeps
        // its current sprite.
        for (int i = 0; i < 4; ++i)
            if (flags[i]) {
                image->sprite = arrows[i];
                break;
            }
        // The image is this hint's now.
        for (DirectionUI* hint : hw::Engine::get().findObjectsOfType<DirectionUI>())
            if (hint != this && hint->directionShow.get() == image) hint->drivesImage_ = false;
    }
    mb_showNow = true;
    drivesImage_ = true;
    if (auto* box = gameObject().getComponent<hw::BoxCollider>()) box->setEnabled(false);
}

void DirectionUI::onFrame() {
    hw::Image* image = directionShow;
    if (!image || !drivesImage_) return;
    // A 0.02 s frame gives t = 0.03, which closes 3% of the remaining gap to the target colour.
    // The clamp keeps a long frame from overshooting it.
    const float t = std::clamp(1.5f * hw::Time::deltaTime(), 0.f, 1.f);
    if (mb_showNow) {
        image->color = glm::mix(image->color, mcolor_fadeIn, t);
        mf_timer -= hw::Time::deltaTime();
        if (mf_timer <= 0.f) mb_showNow = false;
        return;
    }
    if (image->color.a == 0.f) return;
    mf_timer = mf_saveTime;
    image->color = glm::mix(image->color, mcolor_fadeOut, t);
}

// --- WrongLaneTrig, RemoveTrig ---

void WrongLaneTrig::onStart() {
    mgui_wrongLaneWarning = hw::findWithTag("WrongLaneWarning");
    if (hw::GameObject* image = mgui_wrongLaneWarning) hw::Tween::fadeTo(image, 0.f, 0.f);
}

void WrongLaneTrig::onTriggerEnter(hw::Collider& other) {
    if (!isPlayerVehicle(other)) return;
    if (GameManager* gm = GameManager::staticscript_GM) gm->ObeyTheLaw();
    if (hw::GameObject* image = mgui_wrongLaneWarning) {
        // The image may be destroyed during the first fade, so the callback holds a Ref and tests
        // it again.
        hw::Tween::fadeTo(image, 0.85f, 0.4f).onComplete([image = hw::Ref<hw::GameObject>(image)] {
            if (image) hw::Tween::fadeTo(image, 0.f, 0.4f).delay(2.f);
        });
    }
}

void RemoveTrig::onTriggerEnter(hw::Collider& other) {
    if (!isPlayerVehicle(other)) return;
    // Only the collider goes off; a warning already on screen finishes its fades.
    if (hw::BoxCollider* box = mbox_wrongLane) box->setEnabled(false);
}
