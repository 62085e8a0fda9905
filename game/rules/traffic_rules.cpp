#include "game/rules/traffic_rules.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween.h"
#include "game/core/game_manager.h"
#include "game/rules/ai_traffic.h"

bool isPlayerVehicle(const hw::Collider& collider) { return collider.gameObject().tag == "PlayerVehicle"; }

// --- RuleWarningVolume ---

void RuleWarningVolume::onStart() {
    warningImage() = hw::findWithTag(warningTag());
    if (hw::GameObject* image = warningImage()) hw::Tween::fadeTo(image, 0.f, 0.f);
}

void RuleWarningVolume::onTriggerEnter(hw::Collider& other) {
    if (!isPlayerVehicle(other) || !countsEntry()) return;
    if (hw::GameObject* image = warningImage()) hw::Tween::fadeTo(image, 0.5f, 0.5f).onComplete(this, "FadeOut");
}

void RuleWarningVolume::FadeOut() {
    hw::logLine("FadeOut called");
    if (hw::GameObject* image = warningImage()) hw::Tween::fadeTo(image, 0.f, 0.f).delay(2.f).onComplete(this, "CallFail");
}

void RuleWarningVolume::CallFail() {
    if (GameManager* gm = GameManager::staticscript_GM) gm->LevelFail();
    hw::logLine("CallFail called");
}

bool RuleBreakCheck::countsEntry() const {
    const auto* light = const_cast<RuleBreakCheck*>(this)->gameObject().getComponentInParent<TrafficLightManager>();
    return !light || !light->redJustBegan();
}

// --- TrafficLightManager ---

void TrafficLightManager::onStart() {
    if (mb_redLight) {
        RedLight();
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
    if (!mb_redLight) releaseVehicles();
    mb_stopLight = true;
    lamps(true, false, false);
    if (mbox_lawControl && !mbox_lawControl->enabled()) {
        mbox_lawControl->setEnabled(true);
        redSinceStep_ = hw::Time::physicsStepCount();
    }
}

void TrafficLightManager::GreenLight() {
    if (mb_redLight) releaseVehicles();
    hw::logLine("Its Green Now");
    mb_stopLight = false;
    mf_redTimer = mf_setTimer;
    lamps(false, false, true);
    if (mbox_lawControl) mbox_lawControl->setEnabled(false);
}

bool TrafficLightManager::redJustBegan() const {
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

// --- WrongLaneTrig, RemoveTrig ---

void WrongLaneTrig::onStart() {
    mgui_wrongLaneWarning = hw::findWithTag("WrongLaneWarning");
    if (hw::GameObject* image = mgui_wrongLaneWarning) hw::Tween::fadeTo(image, 0.f, 0.f);
}

void WrongLaneTrig::onTriggerEnter(hw::Collider& other) {
    if (!isPlayerVehicle(other)) return;
    if (GameManager* gm = GameManager::staticscript_GM) gm->ObeyTheLaw();
    if (hw::GameObject* image = mgui_wrongLaneWarning) {
        hw::Tween::fadeTo(image, 0.85f, 0.4f).onComplete([image = hw::Ref<hw::GameObject>(image)] {
            if (image) hw::Tween::fadeTo(image, 0.f, 0.4f).delay(2.f);
        });
    }
}

void RemoveTrig::onTriggerEnter(hw::Collider& other) {
    if (!isPlayerVehicle(other)) return;
    if (hw::BoxCollider* box = mbox_wrongLane) box->setEnabled(false);
}
