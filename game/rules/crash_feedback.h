#pragma once
// The truck's hard knocks made felt: at each, a copy of the impact effect where it struck
// (debris and dust), a shake of the level camera and the impact sound, all scaled by how fast
// the truck closed on what it hit (impactStrength).
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

#include <glm/glm.hpp>

namespace hw {
class AudioSource;
}
class CameraShake;

class CrashFeedback : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> impactEffect;  // a template with ImpactBurst, copied at each impact
    hw::Ref<hw::AudioSource> Impact_Sound;
    // The level camera's shake: the CameraShake of the object tagged "MainCamera", looked up
    // before the first frame when not set.
    hw::Ref<CameraShake> cameraShake;
    float mf_sameKnockSeconds = 0.3f;  // game time within which hits are one knock

    void onStart() override;
    // A hit at world `point` at a closing speed of `speed` m/s. A hit softer than the softest
    // that is felt, or within mf_sameKnockSeconds of the last one shown, shows nothing.
    void Impact(glm::vec3 point, float speed);

private:
    double lastImpact_ = -1e9;
};

// On the impact effect: bursts each emitter below it once, its cap (maxParticles) times 0.4 at
// the softest hit up to the whole cap at full strength, and removes its object mf_lifetime
// seconds later, when the last particle has gone.
class ImpactBurst : public hw::Behaviour {
public:
    float strength = 1.f;     // 0..1, set before the first frame
    float mf_lifetime = 3.5f;  // seconds, game time

    void onStart() override;
};
