#pragma once
// The on-screen steering wheel. Drag around its centre to turn it; the wheel picture (its own
// object) turns with the finger. Its value is the angle over maxAngle, -1 (full left) .. 1 (full
// right). Released, it springs back to 0 at releaseSpeed. Keys can turn it through turn().
#include "engine/ui/ui_system.h"

namespace hw {

class SteeringWheel : public Component, public PointerDragHandler {
public:
    float maxAngle = 200.f;      // degrees each way
    float releaseSpeed = 360.f;  // degrees per second back to centre, game time
    float turnSpeed = 270.f;     // degrees per second under turn(), game time

    // -1..1, positive to the right (clockwise).
    float value() const { return angle_ / maxAngle; }
    // Degrees, positive clockwise.
    float angle() const { return angle_; }
    // A finger, or turn() this frame, holds the wheel (it does not spring back).
    bool held() const { return pointer_ >= 0 || turning_ != 0.f; }
    // Turns the wheel during this frame towards the sign of `direction` (-1 left, 1 right),
    // at turnSpeed scaled by its size; call every frame while a key is held.
    void turn(float direction);
    // Puts the wheel at a value (-1..1) at once.
    void setValue(float v);

    void onDisable() override;
    void onFrame() override;
    void onPointerDown(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;
    void onPointerDrag(const PointerEvent& event) override;

private:
    float angle_ = 0.f;
    int pointer_ = -1;
    float lastPointerAngle_ = 0.f;  // degrees, counter-clockwise from +x
    float turning_ = 0.f;
    std::optional<float> pointerAngle(glm::vec2 windowPosition) const;
    void applyAngle(float degrees);
};

} // namespace hw
