#pragma once
// A rigid body: the object moves with it. Its colliders are the colliders on its object and on
// child objects (down to a child that has its own body); together they form one compound shape.
#include "engine/core/component.h"
#include "engine/physics/world.h"

#include <glm/glm.hpp>

namespace hw {

enum class ForceMode {
    Force,           // N, over the step (applied as force * dt)
    Acceleration,    // m/s^2, over the step, mass ignored
    Impulse,         // N*s, at once
    VelocityChange,  // m/s, at once, mass ignored
};

// Frozen world axes (bit flags for Rigidbody::constraints).
namespace RigidbodyConstraints {
enum : int {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};
} // namespace RigidbodyConstraints

class Rigidbody : public Component {
public:
    // Settings. Read when the body joins the world and again at the start of every physics step,
    // so game code may change them at any time; a change takes effect at the next step.
    float mass = 1.f;            // kg (values <= 0 are taken as 0.001)
    float drag = 0.f;            // linear drag: v *= 1 / (1 + drag * dt) every step
    float angularDrag = 0.05f;   // the same for the angular velocity
    bool useGravity = true;
    // Frozen: holds still, ignores gravity and contacts, still pushes dynamic bodies and takes
    // part in triggers. Moving its transform moves it. Released, it falls and collides again.
    bool isKinematic = false;
    int constraints = RigidbodyConstraints::None;
    glm::vec3 centerOfMass{0.f};  // in the object's local frame, metres

    Rigidbody() = default;
    Rigidbody(const Rigidbody&) = default;
    ~Rigidbody() override;

    // Velocity of the centre of mass, m/s, world. Setting it wakes the body; before the body has
    // joined the world the value is kept and applied when it joins.
    glm::vec3 velocity() const;
    void setVelocity(glm::vec3 v);
    // rad/s, world.
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(glm::vec3 w);
    // Velocity of a world point moving with the body, m/s.
    glm::vec3 pointVelocity(glm::vec3 worldPoint) const;
    glm::vec3 worldCenterOfMass() const;

    // Forces act on the next physics step (add them in onPhysicsStep to act every step);
    // impulses and velocity changes act at once. All vectors are world. Ignored while kinematic.
    void addForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(glm::vec3 localForce, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(glm::vec3 force, glm::vec3 worldPosition, ForceMode mode = ForceMode::Force);
    void addTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
    // Push away from `centre` (world) at the centre of mass, scaled by 1 - d / radius where d is
    // the distance from the centre to the body's bounds; nothing when d >= radius. The centre is
    // taken upwardsModifier metres lower, which lifts the body more.
    void addExplosionForce(float force, glm::vec3 centre, float radius, float upwardsModifier = 0.f,
                           ForceMode mode = ForceMode::Force);

    bool isSleeping() const;
    void sleep();
    void wakeUp();

    void onEnable() override;
    void onDisable() override;

    struct State;
    State* state() const { return state_.get(); }

private:
    friend struct PhysicsWorld::Impl;
    detail::PhysicsState<State> state_;
};

} // namespace hw
