/*
 * Wraps a Bullet body as a component. The body is created by whichever comes first, enabling or a
 * call that sets a velocity or adds a force, and it is that same body which joins the world;
 * disabling discards it along with its motion. Forces, impulses and torques are ignored on
 * kinematic bodies and otherwise wake the body. Offsets are measured from the world centre of
 * mass, because that is where the Bullet body has its origin.
 */
#include "engine/physics/bullet_world.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace hw {

Rigidbody::State::~State() {
    if (world) world->removeBody(*proxy.body);
}

Rigidbody::~Rigidbody() = default;

namespace {

// The state is made on first use, so velocities and impulses given before the body joins the
// world are kept; it joins at the next physics step.
Rigidbody::State& ensure(Rigidbody& b, detail::PhysicsState<Rigidbody::State>& slot) {
    if (!slot) {
        auto* s = new Rigidbody::State();
        s->placeholder = std::make_unique<btSphereShape>(0.05f);
        // Bullet treats a mass of zero as a static body, so the mass is kept above it.
        const float mass = std::max(b.mass, 0.001f);
        // A plain starting inertia, equal about all axes: a mass of 10 gives 1. No collider is
        // looked at here.
        const float i = 0.1f * mass;
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, s->placeholder.get(), btVector3(i, i, i));
        info.m_linearDamping = 0;
        info.m_angularDamping = 0;
        info.m_linearSleepingThreshold = 0.05f;
        info.m_angularSleepingThreshold = 0.05f;
        s->rb = std::make_unique<btRigidBody>(info);
        s->proxy.kind = ProxyKind::Body;
        s->proxy.body = &b;
        // This leads from a Bullet object back to its component.
        s->rb->setUserPointer(&s->proxy);
        s->rb->setWorldTransform(toBt(b.transform().position() + b.transform().rotation() * b.centerOfMass,
                                      b.transform().rotation()));
        slot.reset(s);
    }
    return *slot.get();
}

} // namespace

void Rigidbody::onEnable() {
    // A state made by an earlier call is kept, with the velocities already given to it.
    ensure(*this, state_);
    Physics::worldOf(*gameObject().scene()).impl().addBody(*this);
}

void Rigidbody::onDisable() {
    if (state_ && state_->world) state_->world->removeBody(*this);
    // A body that is disabled and enabled again therefore starts at rest.
    state_.reset();
}

// Reading doesn't create the state; without one the velocity is zero.
glm::vec3 Rigidbody::velocity() const { return state_ ? toGlm(state_->rb->getLinearVelocity()) : glm::vec3(0.f); }

void Rigidbody::setVelocity(glm::vec3 v) {
    btRigidBody* rb = ensure(*this, state_).rb.get();
    rb->setLinearVelocity(toBt(v));
    rb->activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const {
    return state_ ? toGlm(state_->rb->getAngularVelocity()) : glm::vec3(0.f);
}

void Rigidbody::setAngularVelocity(glm::vec3 w) {
    btRigidBody* rb = ensure(*this, state_).rb.get();
    rb->setAngularVelocity(toBt(w));
    rb->activate(true);
}

glm::vec3 Rigidbody::worldCenterOfMass() const { return transform().position() + transform().rotation() * centerOfMass; }

glm::vec3 Rigidbody::pointVelocity(glm::vec3 worldPoint) const {
    if (!state_) return glm::vec3(0.f);
    // Bullet adds the spin crossed with the offset. Turning at 2 rad/s about y, a point 1 m along
    // x gains -2 m/s along z.
    return toGlm(state_->rb->getVelocityInLocalPoint(toBt(worldPoint - worldCenterOfMass())));
}

void Rigidbody::addForce(glm::vec3 force, ForceMode mode) {
    State& s = ensure(*this, state_);
    // Both the requested setting and the one already applied are checked, so a body in the middle
    // of a switch takes no force either way.
    if (isKinematic || s.appliedKinematic) return;
    btRigidBody* rb = s.rb.get();
    const btVector3 f = toBt(force);
    switch (mode) {
    case ForceMode::Force: rb->applyCentralForce(f); break;
    // Multiplying by the mass cancels Bullet's division by it: 2 m/s² on 1000 kg is passed as 2000
    // N.
    case ForceMode::Acceleration: rb->applyCentralForce(f * std::max(mass, 0.001f)); break;
    case ForceMode::Impulse: rb->applyCentralImpulse(f); break;
    // Setting the velocity directly skips the linear factor, so it is applied here to keep locked
    // axes still.
    case ForceMode::VelocityChange: rb->setLinearVelocity(rb->getLinearVelocity() + f * rb->getLinearFactor()); break;
    }
    rb->activate(true);
}

void Rigidbody::addRelativeForce(glm::vec3 localForce, ForceMode mode) {
    // Only the rotation is applied, so the object's scale doesn't change the strength.
    addForce(transform().rotation() * localForce, mode);
}

void Rigidbody::addForceAtPosition(glm::vec3 force, glm::vec3 worldPosition, ForceMode mode) {
    State& s = ensure(*this, state_);
    if (isKinematic || s.appliedKinematic) return;
    btRigidBody* rb = s.rb.get();
    const btVector3 rel = toBt(worldPosition - worldCenterOfMass());
    const float m = std::max(mass, 0.001f);
    switch (mode) {
    case ForceMode::Force: rb->applyForce(toBt(force), rel); break;
    case ForceMode::Acceleration: rb->applyForce(toBt(force * m), rel); break;
    case ForceMode::Impulse: rb->applyImpulse(toBt(force), rel); break;
    // Scaled by the mass, the impulse changes the linear velocity by the given amount, while the
    // spin it adds still depends on the inertia.
    case ForceMode::VelocityChange: rb->applyImpulse(toBt(force * m), rel); break;
    }
    rb->activate(true);
}

void Rigidbody::addTorque(glm::vec3 torque, ForceMode mode) {
    State& s = ensure(*this, state_);
    if (isKinematic || s.appliedKinematic) return;
    btRigidBody* rb = s.rb.get();
    const btVector3 t = toBt(torque);
    switch (mode) {
    case ForceMode::Force: rb->applyTorque(t); break;
    case ForceMode::Impulse: rb->applyTorqueImpulse(t); break;
    case ForceMode::Acceleration:
    case ForceMode::VelocityChange: {
        // Mass-free modes change the angular velocity directly (over the step for Acceleration).
        const float scale = mode == ForceMode::Acceleration ? Time::fixedDeltaTime : 1.f;
        rb->setAngularVelocity(rb->getAngularVelocity() + t * scale * rb->getAngularFactor());
        break;
    }
    }
    rb->activate(true);
}

void Rigidbody::addExplosionForce(float force, glm::vec3 centre, float radius, float upwardsModifier, ForceMode mode) {
    // The negated test also turns away a NaN radius.
    if (!(radius > 0.f)) return;
    State& s = ensure(*this, state_);
    btVector3 lo, hi;
    s.rb->getAabb(lo, hi);
    // The distance runs to the nearest point of the bounding box, so a blast inside the box counts
    // as zero away and acts at full strength.
    const glm::vec3 nearest = glm::clamp(centre, toGlm(lo), toGlm(hi));
    const float d = glm::length(nearest - centre);
    if (d >= radius) return;
    const glm::vec3 com = worldCenterOfMass();
    // Lowering the source tilts the push upwards without changing the distance: a blast 3 m to the
    // side with a modifier of 3 pushes at 45 degrees.
    glm::vec3 dir = com - (centre - glm::vec3(0.f, upwardsModifier, 0.f));
    const float len = glm::length(dir);
    // A source right at the centre of mass has no direction, so the push goes straight up.
    dir = len > 1e-5f ? dir / len : glm::vec3(0.f, 1.f, 0.f);
    // The strength falls off linearly: a force of 100 with radius 10 at distance 4 gives 60.
    // Kinematic bodies are turned away inside addForce.
    addForce(dir * (force * (1.f - d / radius)), mode);
}

bool Rigidbody::isSleeping() const { return state_ && state_->rb->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::sleep() {
    if (!state_ || state_->appliedKinematic) return;
    // The velocities are cleared so that the old motion doesn't resume on waking.
    state_->rb->setLinearVelocity(btVector3(0, 0, 0));
    state_->rb->setAngularVelocity(btVector3(0, 0, 0));
    state_->rb->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::wakeUp() {
    if (state_) state_->rb->activate(true);
}

} // namespace hw
