/*
 * Turns joint components into Bullet six-degree-of-freedom constraints and keeps those in step
 * with the bodies they hold. Enabling a joint only registers it with its world; syncJoints later
 * builds the constraint once the bodies are there, rebuilds it after a refresh or a change of
 * connected body, and passes on changed hinge settings. Both sides meet in Joint::State, which the
 * component holds and the world fills with the constraint and body pointers. Angle and velocity
 * readings come from that constraint and are 0 until it exists.
 */
#include "engine/physics/bullet_world.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace hw {

Joint::State::~State() {
    if (world) world->removeJoint(*owner);
}

// Defined here because destroying state_ needs the complete Joint::State, which the header only
// declares.
Joint::~Joint() = default;

void Joint::onCreate() { followCopy(connectedBody); }

void Joint::onEnable() {
    if (!state_) state_.reset(new State());
    state_->owner = this;
    Physics::worldOf(*gameObject().scene()).impl().addJoint(*this);
}

void Joint::onDisable() {
    // Must come before the reset: removeJoint reaches the state through the joint, and it clears
    // the world pointer so that the state's destructor has nothing left to unregister.
    if (state_ && state_->world) state_->world->removeJoint(*this);
    state_.reset();
}

Rigidbody* Joint::body() const { return gameObject().getComponent<Rigidbody>(); }

bool Joint::isJoined() const { return state_ && state_->added; }

void Joint::refresh() {
    // Only a request, so several calls before the next syncJoints cost one rebuild. Without a
    // state there is nothing to mark, as makeJoint reads the current values anyway.
    if (state_) state_->wantRefresh = true;
}

float HingeJoint::angle() const {
    const State* s = state();
    if (!s || !s->added) return 0.f;
    // Bullet's getAngle returns a cached value; this brings it up to date with the bodies' present
    // poses.
    s->constraint->calculateTransforms();
    // Bullet measures the connected side against this body; ours is this body's own turn.
    return -glm::degrees(s->constraint->getAngle(0));
}

// This body's spin relative to the connected one, projected on the hinge axis in world space, so
// its sign agrees with angle(). A joint to the world counts the other side as still.
float HingeJoint::velocity() const {
    const State* s = state();
    if (!s || !s->added) return 0.f;
    s->constraint->calculateTransforms();
    const btVector3 axisWorld = s->constraint->getAxis(0);
    const btVector3 wb = s->bodyB->getAngularVelocity();
    const btVector3 wa = s->bodyA ? s->bodyA->getAngularVelocity() : btVector3(0, 0, 0);
    return glm::degrees(static_cast<float>((wb - wa).dot(axisWorld)));
}

float CouplingJoint::yaw() const {
    const State* s = state();
    if (!s || !s->added) return 0.f;
    s->constraint->calculateTransforms();
    // Not negated, unlike HingeJoint::angle, because here the connected body's turn is the one
    // wanted.
    return glm::degrees(s->constraint->getAngle(1));
}

// ---------------------------------------------------------------------------------------------

void PhysicsWorld::Impl::addJoint(Joint& j) {
    joints.push_back(&j);
    j.state_->world = this;
}

void PhysicsWorld::Impl::removeJoint(Joint& j) {
    dropJoint(j);
    joints.erase(std::remove(joints.begin(), joints.end(), &j), joints.end());
    j.state_->world = nullptr;
}

// Takes the constraint out but leaves the joint registered, so syncJoints can make it again.
// Calling it twice does no harm.
void PhysicsWorld::Impl::dropJoint(Joint& j) {
    Joint::State* s = j.state_.get();
    if (!s) return;
    // Bullet keeps a raw pointer to the constraint, so it has to leave the world before it is
    // freed.
    if (s->added) world.removeConstraint(s->constraint.get());
    s->added = false;
    s->constraint.reset();
    s->bodyA = s->bodyB = nullptr;
}

void PhysicsWorld::Impl::syncJoints() {
    for (Joint* j : joints) {
        Joint::State* s = j->state_.get();
        if (s->added) {
            Rigidbody* other = j->connectedBody.get();
            // A connected body without a state gives null, which differs from the stored bodyA:
            // the constraint is dropped and makeJoint waits for the body.
            btRigidBody* want = other && other->state() ? other->state()->rb.get() : nullptr;
            if (s->wantRefresh || want != s->bodyA) dropJoint(*j);
        }
        if (!s->added) makeJoint(*j);
        if (s->added) updateJointSettings(*j);
    }
}

namespace {

// A right-handed basis whose x is `x` (unit).
btMatrix3x3 basisAlong(const btVector3& x) {
    // The helper must not be nearly parallel to x, or the cross product would vanish; z replaces y
    // within about 26 degrees of vertical. For x = (1, 0, 0) the result is the identity.
    const btVector3 helper = std::abs(x.y()) < 0.9f ? btVector3(0, 1, 0) : btVector3(0, 0, 1);
    const btVector3 z = x.cross(helper).normalized();
    const btVector3 y = z.cross(x);
    return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

} // namespace

void PhysicsWorld::Impl::makeJoint(Joint& j) {
    Joint::State* s = j.state_.get();
    s->wantRefresh = false;
    Rigidbody* own = j.body();
    if (!own || !own->state() || !own->state()->inWorld) return;
    Rigidbody* other = j.connectedBody.get();
    if (other && (!other->state() || !other->state()->inWorld || other->state()->world != this)) {
        // A body of another scene, or a template's.
        if (!s->waitLogged)
            logLine("Physics: joint on " + j.gameObject().name + " waits for its connected body " +
                    other->gameObject().name + ", which is not in this world");
        // syncJoints retries on every call, so the flag keeps the message to one per state.
        s->waitLogged = true;
        return;
    }

    if (other == own) {
        logLine("Physics: joint on " + j.gameObject().name + " is connected to its own body; left out");
        return;
    }
    btRigidBody* rbB = own->state()->rb.get();
    btRigidBody* rbA = other ? other->state()->rb.get() : nullptr;

    const Transform& t = j.transform();
    const btVector3 anchorWorld = toBt(t.transformPoint(j.anchor));
    btMatrix3x3 basis;
    const bool coupling = dynamic_cast<CouplingJoint*>(&j) != nullptr;
    if (coupling) {
        basis = btMatrix3x3(toBt(t.rotation()));
    } else {
        glm::vec3 axis = t.rotation() * j.axis;
        // Written as a negated comparison so that a NaN length also falls back to the object's
        // right, like a zero axis that could not be normalised.
        if (!(glm::length(axis) > 1e-6f)) axis = t.right();
        basis = basisAlong(toBt(glm::normalize(axis)));
    }
    const btTransform frameWorldB(basis, anchorWorld);
    btVector3 anchorA = anchorWorld;
    if (!j.autoConfigureConnectedAnchor)
        anchorA = other ? toBt(other->transform().transformPoint(j.connectedAnchor)) : toBt(j.connectedAnchor);
    // Both frames share one basis, so the joint's angles start at zero in the pose where it is
    // made.
    const btTransform frameWorldA(basis, anchorA);
    const btTransform frameInB = rbB->getWorldTransform().inverse() * frameWorldB;

    // Coupling angles: yaw (y) about the tractor's up, then pitch (x) about the trailer's right,
    // then roll (z) about the trailer's own length, so a trailer folded to its yaw stop still
    // rolls no further than its roll limit (Bullet's RO_ZXY order).
    const RotateOrder order = coupling ? RO_ZXY : RO_XYZ;
    if (rbA) {
        const btTransform frameInA = rbA->getWorldTransform().inverse() * frameWorldA;
        s->constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*rbA, *rbB, frameInA, frameInB, order);
    } else {
        s->constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*rbB, frameInB, order);
        // The one-body constructor takes the world-side frame from the body's current pose, so a
        // given connected anchor has to be set afterwards.
        if (!j.autoConfigureConnectedAnchor) s->constraint->setFrames(frameWorldA, frameInB);
    }
    btGeneric6DofSpring2Constraint* c = s->constraint.get();
    // Equal lower and upper limits lock the three linear axes, holding the anchors together.
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    for (int axis = 0; axis < 3; ++axis) c->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
    if (coupling) {
        auto& cj = static_cast<CouplingJoint&>(j);
        const float pitch = glm::radians(std::abs(cj.pitchLimit));
        const float yaw = glm::radians(std::abs(cj.yawLimit));
        const float roll = glm::radians(std::abs(cj.rollLimit));
        c->setAngularLowerLimit(btVector3(-pitch, -yaw, -roll));
        c->setAngularUpperLimit(btVector3(pitch, yaw, roll));
    }
    const int extra = std::max(0, j.solverIterations);
    // -1 leaves the world's count in force. With 10 world iterations and a coupling's 20 extra,
    // the constraint gets 30.
    c->setOverrideNumSolverIterations(extra > 0 ? world.getSolverInfo().m_numIterations + extra : -1);
    world.addConstraint(c, !j.enableCollision);
    s->bodyA = rbA;
    s->bodyB = rbB;
    s->added = true;
    s->appliedSpring = s->appliedLimits = false;
    // NaN differs from every value, so the next updateJointSettings always applies. Even a hinge
    // with no spring or limits needs that pass, since it locks the two axes across the hinge.
    s->appliedSpringValues = {-1.f, -1.f, std::nanf("")};
    rbB->activate(true);
    if (rbA) rbA->activate(true);
}

void PhysicsWorld::Impl::updateJointSettings(Joint& j) {
    auto* hinge = dynamic_cast<HingeJoint*>(&j);
    if (!hinge) return;
    Joint::State* s = j.state_.get();
    btGeneric6DofSpring2Constraint* c = s->constraint.get();
    const bool changed = s->appliedSpring != hinge->useSpring || s->appliedLimits != hinge->useLimits ||
                         s->appliedSpringValues.spring != hinge->spring.spring ||
                         s->appliedSpringValues.damper != hinge->spring.damper ||
                         s->appliedSpringValues.targetPosition != hinge->spring.targetPosition ||
                         s->appliedLimitValues.min != hinge->limits.min || s->appliedLimitValues.max != hinge->limits.max;
    // Applying settings wakes the bodies; doing so on every call would never let them sleep.
    if (!changed) return;
    s->appliedSpring = hinge->useSpring;
    s->appliedLimits = hinge->useLimits;
    s->appliedSpringValues = hinge->spring;
    s->appliedLimitValues = hinge->limits;
    // A sleeping arm must notice a new target.
    s->bodyB->activate(true);
    if (s->bodyA) s->bodyA->activate(true);
    // Negation swaps the ends: min -10 and max 45 become -45 to 10 degrees for Bullet, in radians.
    // Reversed limits are sorted first.
    if (hinge->useLimits) {
        // Bullet's angle is the negative of ours (see HingeJoint::angle).
        const float lo = -glm::radians(std::max(hinge->limits.min, hinge->limits.max));
        const float hi = -glm::radians(std::min(hinge->limits.min, hinge->limits.max));
        c->setAngularLowerLimit(btVector3(lo, 0, 0));
        c->setAngularUpperLimit(btVector3(hi, 0, 0));
    } else {
        // Lower above upper leaves the axis free.
        c->setAngularLowerLimit(btVector3(1, 0, 0));
        c->setAngularUpperLimit(btVector3(-1, 0, 0));
    }
    // Indices 0 to 2 are the linear axes, so 3 is the turn about the hinge axis.
    c->enableSpring(3, hinge->useSpring);
    if (hinge->useSpring) {
        c->setStiffness(3, std::max(0.f, hinge->spring.spring));
        c->setDamping(3, std::max(0.f, hinge->spring.damper));
        c->setEquilibriumPoint(3, -glm::radians(hinge->spring.targetPosition));
    }
}

} // namespace hw
