#pragma once
// Joints between the body on this object and a connected body (or the world).
//
// A joint needs a Rigidbody on its own object. It is made when it is enabled and both bodies are
// in the world, and removed when it is disabled or either body leaves; it comes back when they
// return. Anchors and axes are read when the joint is made (refresh() re-reads them).
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/world.h"

#include <glm/glm.hpp>

namespace hw {

class Rigidbody;

// Spring settings shared by hinges and wheel suspensions.
struct JointSpring {
    float spring = 0.f;          // stiffness: N*m/rad for hinges, N/m for suspensions
    float damper = 0.f;          // N*m*s/rad for hinges, N*s/m for suspensions
    float targetPosition = 0.f;  // hinges: angle in degrees; suspensions: see WheelCollider
};

struct JointLimits {
    float min = 0.f;  // degrees
    float max = 0.f;  // degrees
};

class Joint : public Component {
public:
    Ref<Rigidbody> connectedBody;   // null: the joint holds this body to the world
    glm::vec3 anchor{0.f};          // this object's local frame, metres
    glm::vec3 axis{1.f, 0.f, 0.f};  // this object's local frame (hinge axis)
    // When true the connected anchor is where `anchor` lies in the connected body's frame (or
    // the world) at the moment the joint is made; otherwise connectedAnchor is used as given.
    bool autoConfigureConnectedAnchor = true;
    glm::vec3 connectedAnchor{0.f};
    bool enableCollision = false;   // whether the two joined bodies collide with each other
    int solverIterations = 0;       // extra solver passes for this joint, 0 = the world's

    Joint() = default;
    Joint(const Joint&) = default;
    ~Joint() override;

    Rigidbody* body() const;  // the Rigidbody on this object, or null
    bool isJoined() const;    // the joint is in the world
    // Re-reads anchors, axes, limits and springs.
    void refresh();

    // A joint copied by instantiate() joins the copy of its connected body.
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

    struct State;
    State* state() const { return state_.get(); }

private:
    friend struct PhysicsWorld::Impl;
    detail::PhysicsState<State> state_;
};

// A hinge about `axis` through `anchor`. The angle is 0 where the joint was made and positive
// by the right-hand rule about the axis. Spring, limits and their switches are read every step.
class HingeJoint : public Joint {
public:
    bool useSpring = false;
    JointSpring spring;   // pulls the angle towards spring.targetPosition (degrees)
    bool useLimits = false;
    JointLimits limits;   // degrees, min <= 0 <= max expected

    float angle() const;     // degrees, 0 when not joined
    float velocity() const;  // degrees per second about the axis
};

// A tow coupling: the two bodies share the anchor point; the connected body may yaw (about this
// object's up), pitch (about its right) and roll (about its forward) within the limits. Solved
// with extra iterations (default 20) so a heavy trailer does not stretch it.
class CouplingJoint : public Joint {
public:
    float yawLimit = 80.f;    // degrees either side
    float pitchLimit = 30.f;  // degrees either side
    float rollLimit = 10.f;   // degrees either side

    CouplingJoint() { solverIterations = 20; }
    // Relative yaw of the connected body, degrees (0 when not joined).
    float yaw() const;
};

} // namespace hw
