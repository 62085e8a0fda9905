/*
 * Turns a reported hit into sound, camera shake and a burst of particles. Impact maps the closing
 * speed to a strength, drops hits that are too soft or too close in time to the last, and passes
 * the strength to a fresh copy of the effect. ImpactBurst reads it in onStart, so it must be set
 * before the copy's first frame.
 */
#include "game/rules/crash_feedback.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/render/particles.h"
#include "game/audio/impact_sound.h"
#include "game/cameras/camera_shake.h"

#include <cmath>

void CrashFeedback::onStart() {
    if (!cameraShake) cameraShake = hw::getComponentOf<CameraShake>(hw::findWithTag("MainCamera"));
}

void CrashFeedback::Impact(glm::vec3 point, float speed) {
    const float strength = impactStrength(speed);
    if (strength <= 0.f) return;
    // The cab and the chassis touch the same thing in one step or two: one knock.
    const double now = hw::Time::time();
    // A dropped hit leaves lastImpact_ alone, so a long scrape shows again after each interval
    // instead of staying muted.
    if (now < lastImpact_ + mf_sameKnockSeconds) return;
    lastImpact_ = now;
    if (hw::AudioSource* sound = Impact_Sound) playImpact(*sound, speed);
    if (CameraShake* shake = cameraShake) shake->Shake(strength);
    hw::GameObject* effect = impactEffect;
    if (!effect) return;
    hw::GameObject* copy = hw::Engine::get().instantiate(*effect);
    copy->transform().setPosition(point);
    if (auto* burst = copy->getComponent<ImpactBurst>()) burst->strength = strength;
}

void ImpactBurst::onStart() {
    // With a cap of 50, strength 0 emits 20 particles and strength 0.5 emits 35.
    const float share = 0.4f + 0.6f * std::clamp(strength, 0.f, 1.f);
    for (hw::ParticleEmitter* emitter : gameObject().getComponentsInChildren<hw::ParticleEmitter>())
        emitter->emit(static_cast<int>(std::round(static_cast<float>(emitter->maxParticles) * share)));
    hw::destroy(&gameObject(), mf_lifetime);
}

