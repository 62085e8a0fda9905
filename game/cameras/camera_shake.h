#pragma once
// A short shake of the level camera after a hard knock. It turns the view rather than moving
// it, so it can never take the camera into a wall or into the rig: the CameraClearance after it
// sees the camera where its movers put it. Put it on the camera after the movers and before
// CameraClearance. At the start of the next frame the camera turns back to where its movers
// left it, so that they go on from their own view.
#include "engine/core/behaviour.h"

#include <glm/gtc/quaternion.hpp>

class CameraShake : public hw::Behaviour {
public:
    float mf_seconds = 0.5f;   // how long a full-strength shake lasts, game time
    float mf_degrees = 2.6f;   // the largest turn of a full-strength shake

    // Starts a shake of `strength` (0..1, clamped); a weaker shake than the one running is
    // dropped, a stronger one replaces it.
    void Shake(float strength);
    // What is left of the running shake, 0..1 (0 when still).
    float strength() const;

    void onFrame() override;
    void onLateFrame() override;

private:
    float strength_ = 0.f;
    float left_ = 0.f;     // seconds of the shake to go
    float elapsed_ = 0.f;  // seconds since it began
    bool turned_ = false;
    glm::quat wanted_{1.f, 0.f, 0.f, 0.f};  // where the movers had turned the camera
    glm::quat placed_{1.f, 0.f, 0.f, 0.f};  // where this turned it instead
};
