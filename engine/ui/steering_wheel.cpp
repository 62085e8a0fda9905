#include "engine/ui/steering_wheel.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"

#include <algorithm>
#include <cmath>

namespace hw {

void SteeringWheel::turn(float direction) { turning_ = std::clamp(direction, -1.f, 1.f); }

void SteeringWheel::setValue(float v) { applyAngle(std::clamp(v, -1.f, 1.f) * maxAngle); }

void SteeringWheel::onDisable() {
    pointer_ = -1;
    turning_ = 0.f;
    applyAngle(0.f);
}

void SteeringWheel::onFrame() {
    const float dt = Time::deltaTime();
    if (turning_ != 0.f) {
        applyAngle(angle_ + turning_ * turnSpeed * dt);
        turning_ = 0.f;
    } else if (pointer_ < 0 && angle_ != 0.f) {
        const float step = releaseSpeed * dt;
        applyAngle(std::abs(angle_) <= step ? 0.f : angle_ - std::copysign(step, angle_));
    }
}

void SteeringWheel::onPointerDown(const PointerEvent& event) {
    if (pointer_ >= 0) return;
    pointer_ = event.pointerId;
    lastPointerAngle_ = pointerAngle(event.position).value_or(0.f);
}

void SteeringWheel::onPointerUp(const PointerEvent& event) {
    if (event.pointerId == pointer_) pointer_ = -1;
}

void SteeringWheel::onPointerDrag(const PointerEvent& event) {
    if (event.pointerId != pointer_) return;
    std::optional<float> a = pointerAngle(event.position);
    // Right on the centre the direction means nothing; wait for the finger to move off it.
    if (!a) return;
    float delta = std::fmod(*a - lastPointerAngle_ + 540.f, 360.f) - 180.f;
    lastPointerAngle_ = *a;
    // The finger going counter-clockwise turns the wheel left.
    applyAngle(angle_ - delta);
}

std::optional<float> SteeringWheel::pointerAngle(glm::vec2 windowPosition) const {
    std::optional<UiLayout> l = ui::layoutOf(gameObject());
    if (!l) return std::nullopt;
    const glm::vec2 d = windowPosition - l->screenCenter();
    if (glm::length(d) < 2.f) return std::nullopt;
    return glm::degrees(std::atan2(d.y, d.x));
}

void SteeringWheel::applyAngle(float degrees) {
    angle_ = std::clamp(degrees, -maxAngle, maxAngle);
    // On screen y is up, so a clockwise turn is a negative z rotation.
    glm::vec3 e = transform().localEulerAngles();
    transform().setLocalEulerAngles({e.x, e.y, -angle_});
}

} // namespace hw
