/*
 * Adds a fading wobble to the camera's rotation late in the frame and takes it off at the start of
 * the next, so the movers go on from an unshaken view. Shake only sets the peak and the timer;
 * strength() works out the present amount from them.
 */
#include "game/cameras/camera_shake.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>

void CameraShake::Shake(float strength) {
    strength = std::clamp(strength, 0.f, 1.f);
    // Compares with the faded strength: halfway through, a shake of 1 is down to 0.25, so one of
    // 0.3 replaces it.
    if (strength <= this->strength()) return;
    strength_ = strength;
    left_ = mf_seconds;
    elapsed_ = 0.f;
}

float CameraShake::strength() const {
    if (left_ <= 0.f || mf_seconds <= 0.f) return 0.f;
    const float fade = left_ / mf_seconds;
    return strength_ * fade * fade;
}

void CameraShake::onFrame() {
    // Unless something else has turned it since (the rotation reads back within rounding).
    if (turned_ && std::abs(glm::dot(transform().rotation(), placed_)) > 1.f - 1e-6f) transform().setRotation(wanted_);
    turned_ = false;
}

void CameraShake::onLateFrame() {
    const float amount = strength();
    if (amount <= 0.f) return;
    const float dt = hw::Time::deltaTime();
    left_ = std::max(0.f, left_ - dt);
    elapsed_ += dt;
    // Three unrelated wobbles, so the view shudders rather than swings.
    const float t = elapsed_;
    const glm::vec3 degrees = amount * mf_degrees *
                              glm::vec3(std::sin(t * 41.f), std::sin(t * 33.f + 1.3f), 0.5f * std::sin(t * 27.f + 2.1f));
    wanted_ = transform().rotation();
    placed_ = wanted_ * glm::quat(glm::radians(degrees));
    transform().setRotation(placed_);
    turned_ = true;
}
