#pragma once
// Our own wheel: a suspension probe with spring and damper, tyre friction solved inside the
// world's solver together with contacts and joints, and a spinning wheel with its own inertia.
//
// Put it on an object under a Rigidbody (the chassis). The object's position (plus `center`) is
// the wheel centre at full compression; the suspension extends along the object's -y up to
// suspensionDistance; the wheel rolls forward along the object's +z, turned by steerAngle about
// its y. Each step the wheel sweeps its shape down from above the tyre, so it rides onto kerbs
// and ramps instead of sinking into them.
//
// Tyre model: while grounded, one forward and one sideways velocity row per wheel, each bounded
// by (ground friction x curve value x stiffness) x suspension load, with the forward row coupled
// to the wheel's spin (implicit, so light wheels and big torques stay stable). The friction curves
// pick the coefficient from the slip at the start of the step: up to the extremum slip the
// extremum value holds, then it falls to the asymptote value at the asymptote slip. A brake torque
// that can stop the wheel within the step locks it. Below 0.2 m/s a braked wheel holds the chassis
// where it stands with zero-velocity rows still bounded by static friction (a car on ice slides),
// and lets go as soon as the motor torque exceeds the brake torque. A tyre on a loose body (one
// no joint holds: a boulder, a dropped crate) counts with the body giving way under it, which
// takes the tyre's reaction after the step; so a light body is pushed aside or climbed, never
// fired off by the weight of the truck.
#include "engine/core/component.h"
#include "engine/physics/joint.h"
#include "engine/physics/world.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hw {

class Collider;
class Rigidbody;

// Tyre friction against slip. Slip is dimensionless: forward slip is
// (wheel surface speed - ground speed) / max(|ground speed|, 1 m/s), sideways slip is
// sideways speed / max(|forward speed|, 1 m/s).
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.f;  // multiplies the whole curve
    // Friction coefficient the curve gives at |slip| (before stiffness and ground friction).
    float evaluate(float slip) const;
};

struct WheelHit {
    glm::vec3 point{0.f};          // contact point on the ground, world
    glm::vec3 normal{0.f};         // ground normal, world
    glm::vec3 forwardDir{0.f};     // rolling direction in the ground plane
    glm::vec3 sidewaysDir{0.f};    // right, in the ground plane
    float force = 0.f;             // suspension force of the last step, N
    float forwardSlip = 0.f;
    float sidewaysSlip = 0.f;
    Collider* collider = nullptr;  // the ground collider
};

// A wheel's settings, as a new wheel has them.
struct WheelSettings {
    float radius = 0.5f;               // metres
    float mass = 20.f;                 // kg; spin inertia is mass * radius^2 / 2
    float width = 0.3f;                // tyre width for the ground sweep, metres
    float wheelDampingRate = 0.25f;    // N*m*s/rad, spin damping
    float suspensionDistance = 0.3f;   // suspension travel, metres
    glm::vec3 center{0.f};             // wheel centre offset in the object's frame, metres
    // spring N/m, damper N*s/m; targetPosition is the rest point along the travel as a fraction
    // of suspensionDistance: 0 fully compressed, 1 fully extended. A spring whose period on the
    // sprung mass is under five physics steps (0.1 s) is lowered to that limit, with a log line.
    JointSpring suspensionSpring{35000.f, 4500.f, 0.5f};
    WheelFrictionCurve forwardFriction{0.4f, 1.f, 0.8f, 0.5f, 1.f};
    WheelFrictionCurve sidewaysFriction{0.2f, 1.f, 0.5f, 0.75f, 1.f};
    float rollingResistance = 0.015f;  // rolling resistance coefficient (torque = c * load * r)
};

// Each physics step a non-finite input counts as none and a non-finite setting (but `center`) is set
// back to a new wheel's, with one log line per wheel.
class WheelCollider : public Component, public WheelSettings {
public:
    // Inputs, read every physics step.
    float motorTorque = 0.f;  // N*m, positive drives forward
    float brakeTorque = 0.f;  // N*m, >= 0
    float steerAngle = 0.f;   // degrees about the wheel object's y, positive turns right

    WheelCollider() = default;
    WheelCollider(const WheelCollider&) = default;
    ~WheelCollider() override;

    // Outputs of the last physics step.
    float rpm() const;                        // spin, revolutions per minute, positive rolling forward
    bool isGrounded() const;
    bool getGroundHit(WheelHit& hit) const;   // false (hit untouched) when not grounded
    // Pose of the wheel model: centre at the suspension's current extension, turned by the
    // steer angle and rolled by the spin. World.
    void getWorldPose(glm::vec3& position, glm::quat& rotation) const;
    float sprungMass() const;                 // kg of the chassis this wheel carries at rest
    float suspensionExtension() const;        // metres, 0 fully compressed
    Rigidbody* attachedRigidbody() const;

    // Solver passes of this wheel's spin and tyre rows per solver iteration: stepsBelow when the
    // chassis is slower than speedThreshold (m/s), stepsAbove otherwise (each clamped to 1..32).
    // One pass is stable; more tighten the brake, motor and tyre coupling (they stop early once
    // the rows settle, so the extra cost is small).
    void configureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove);
    // Sets spring and damper from a natural frequency (Hz) and damping ratio on the sprung mass.
    // Applied when the sprung mass is known (the wheel's first step, or at once if it is).
    void setSpringFrequency(float frequencyHz, float dampingRatio);

    void onEnable() override;
    void onDisable() override;

    struct State;
    State* state() const { return state_.get(); }

private:
    friend struct PhysicsWorld::Impl;
    detail::PhysicsState<State> state_;
    float substepThreshold_ = 5.f;
    int substepsBelow_ = 1;
    int substepsAbove_ = 1;
    float springFrequency_ = 0.f;  // > 0: a pending setSpringFrequency
    float springDampingRatio_ = 0.f;
};

} // namespace hw
