#include "engine/physics/bullet_world.h"
#include "engine/physics/tyre_sweep.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace hw {

namespace {

constexpr float kHoldSpeed = 0.2f;     // m/s: a braked wheel below it holds
constexpr float kHoldDrift = 0.05f;    // metres: a hold that slid this far re-anchors
constexpr float kHoldErp = 0.2f;       // share of the drift taken back per step
constexpr float kStopErp = 0.5f;       // share of a bottomed-out overlap pushed out per step
constexpr float kSteepContact = 0.7f;  // cosine: steeper hits are edges, not road
constexpr int kPeriodSteps = 5;        // springs faster than five steps are rejected

const WheelSettings kNewWheel;  // what a non-finite setting falls back to

} // namespace

// ---------------------------------------------------------------------------------------------
// The component

WheelCollider::State::~State() {
    if (world) world->removeWheel(*owner);
}

WheelCollider::~WheelCollider() = default;

float WheelFrictionCurve::evaluate(float slip) const {
    const float s = std::abs(slip);
    auto smooth = [](float x0, float y0, float x1, float y1, float x) {
        if (x1 <= x0) return y1;
        const float t = clampf((x - x0) / (x1 - x0), 0.f, 1.f);
        return y0 + (y1 - y0) * t * t * (3.f - 2.f * t);
    };
    if (s <= extremumSlip) return smooth(0.f, 0.f, extremumSlip, extremumValue, s);
    if (s <= asymptoteSlip) return smooth(extremumSlip, extremumValue, asymptoteSlip, asymptoteValue, s);
    return asymptoteValue;
}

namespace {

// The coefficient a tyre row may use: the curve's best value up to this slip, so a gripping
// tyre has its peak and a sliding one falls to the asymptote.
float gripAt(const WheelFrictionCurve& c, float slip) {
    const float s = std::abs(slip);
    const float value = s <= c.extremumSlip ? c.extremumValue : c.evaluate(s);
    return std::max(0.f, value * c.stiffness);
}

} // namespace

void WheelCollider::onEnable() {
    if (!state_) state_.reset(new State());
    state_->owner = this;
    Physics::worldOf(*gameObject().scene()).impl().addWheel(*this);
}

void WheelCollider::onDisable() {
    if (state_ && state_->world) state_->world->removeWheel(*this);
    state_.reset();
}

float WheelCollider::rpm() const { return state_ ? state_->spin.omega * 60.f / (2.f * glm::pi<float>()) : 0.f; }

bool WheelCollider::isGrounded() const { return state_ && state_->grounded; }

bool WheelCollider::getGroundHit(WheelHit& hit) const {
    if (!state_ || !state_->grounded) return false;
    hit = state_->hit;
    hit.collider = state_->ground.get();
    return true;
}

void WheelCollider::getWorldPose(glm::vec3& position, glm::quat& rotation) const {
    const Transform& t = transform();
    const glm::vec3 top = t.transformPoint(center);
    const glm::quat steer = t.rotation() * glm::angleAxis(glm::radians(steerAngle), glm::vec3(0, 1, 0));
    const float extension = state_ ? state_->extension : suspensionDistance;
    position = top - (t.rotation() * glm::vec3(0, 1, 0)) * extension;
    rotation = steer * glm::angleAxis(state_ ? state_->spin.angle : 0.f, glm::vec3(1, 0, 0));
}

float WheelCollider::sprungMass() const { return state_ ? state_->sprungMass : 0.f; }

float WheelCollider::suspensionExtension() const { return state_ ? state_->extension : suspensionDistance; }

Rigidbody* WheelCollider::attachedRigidbody() const { return state_ ? state_->body : nullptr; }

void WheelCollider::configureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove) {
    substepThreshold_ = speedThreshold;
    substepsBelow_ = std::clamp(stepsBelow, 1, 32);
    substepsAbove_ = std::clamp(stepsAbove, 1, 32);
}

void WheelCollider::setSpringFrequency(float frequencyHz, float dampingRatio) {
    springFrequency_ = std::max(0.f, frequencyHz);
    springDampingRatio_ = std::max(0.f, dampingRatio);
    if (state_ && state_->sprungMass > 0.f) {
        const float m = state_->sprungMass;
        const float w = 2.f * glm::pi<float>() * springFrequency_;
        suspensionSpring.spring = m * w * w;
        suspensionSpring.damper = 2.f * springDampingRatio_ * std::sqrt(suspensionSpring.spring * m);
        springFrequency_ = 0.f;
    }
}

// ---------------------------------------------------------------------------------------------
// The world's side

void PhysicsWorld::Impl::addWheel(WheelCollider& w) {
    wheels.push_back(&w);
    w.state_->world = this;
}

void PhysicsWorld::Impl::removeWheel(WheelCollider& w) {
    WheelCollider::State* s = w.state_.get();
    if (s->constraintAdded) world.removeConstraint(s->constraint.get());
    s->constraintAdded = false;
    if (s->body && s->body->state_) {
        auto& list = s->body->state_->wheels;
        list.erase(std::remove(list.begin(), list.end(), &w), list.end());
        updateSprungMasses(*s->body);
    }
    wheels.erase(std::remove(wheels.begin(), wheels.end(), &w), wheels.end());
    s->world = nullptr;
}

void PhysicsWorld::Impl::updateSprungMasses(Rigidbody& b) {
    Rigidbody::State* bs = b.state_.get();
    const size_t n = bs->wheels.size();
    if (n == 0) return;
    // Static load share of each wheel: the weights closest to equal whose centre, in the body's
    // ground plane, is the centre of mass; negative shares are dropped.
    const glm::quat inv = glm::inverse(b.transform().rotation());
    const glm::vec3 com = b.worldCenterOfMass();
    std::vector<glm::vec2> pos(n);
    glm::dvec2 mean(0.0);
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3 local = inv * (bs->wheels[i]->transform().transformPoint(bs->wheels[i]->center) - com);
        pos[i] = glm::vec2(local.x, local.z);
        mean += glm::dvec2(pos[i]);
    }
    mean /= static_cast<double>(n);
    // w_i = 1/n + y . (p_i - mean) keeps the shares summing to one; y puts their centre on the
    // centre of mass. A small ridge keeps wheels on one line solvable.
    double cxx = 1e-6, cxz = 0, czz = 1e-6;
    for (const glm::vec2& p : pos) {
        const glm::dvec2 q = glm::dvec2(p) - mean;
        cxx += q.x * q.x;
        cxz += q.x * q.y;
        czz += q.y * q.y;
    }
    const double det = cxx * czz - cxz * cxz;
    const double yx = -(czz * mean.x - cxz * mean.y) / det;
    const double yz = -(cxx * mean.y - cxz * mean.x) / det;
    std::vector<double> share(n);
    double total = 0;
    for (size_t i = 0; i < n; ++i) {
        share[i] = std::max(0.0, 1.0 / static_cast<double>(n) + yx * (pos[i].x - mean.x) + yz * (pos[i].y - mean.y));
        total += share[i];
    }
    const float mass = std::max(b.mass, 0.001f);
    for (size_t i = 0; i < n; ++i) {
        WheelCollider::State* ws = bs->wheels[i]->state_.get();
        ws->sprungMass = total > 0 ? static_cast<float>(mass * share[i] / total) : mass / static_cast<float>(n);
        ws->checkedSpring = -1.f;
    }
}

namespace {

Rigidbody* chassisOf(WheelCollider& w, PhysicsWorld::Impl* world) {
    for (Transform* t = &w.transform(); t; t = t->parent())
        if (Rigidbody* rb = t->gameObject().getComponent<Rigidbody>();
            rb && rb->state() && rb->state()->world == world && rb->state()->inWorld)
            return rb;
    return nullptr;
}

bool finiteWheel(const WheelCollider::State& s) {
    const TyreRows& t = s.tread;
    const SolidRows& o = s.solidRows;
    return std::isfinite(s.spin.omega) && std::isfinite(s.spin.angle) && std::isfinite(t.lambdaN) && std::isfinite(t.lambdaF) &&
           std::isfinite(t.lambdaS) && std::isfinite(t.lambdaBrake) && std::isfinite(t.lambdaStop) && std::isfinite(o.lambdaC) &&
           std::isfinite(o.lambdaT1) && std::isfinite(o.lambdaT2) && std::isfinite(s.extension);
}

// A wheel without tyre rows this step: no impulses to start the next from, and no hold.
void letGo(WheelCollider::State& s) {
    TyreRows& t = s.tread;
    t.lambdaN = t.lambdaF = t.lambdaS = t.lambdaBrake = t.lambdaStop = 0.f;
    s.anchored = false;
    t.hold = false;
}

void spinFree(WheelCollider& w, WheelCollider::State& s, float dt) {
    s.spin.omega += w.motorTorque * dt / s.spin.inertia;
    const float stop = std::max(0.f, w.brakeTorque) * dt / s.spin.inertia;
    s.spin.omega = std::abs(s.spin.omega) <= stop ? 0.f : s.spin.omega - std::copysign(stop, s.spin.omega);
    s.spin.omega /= 1.f + std::max(0.f, w.wheelDampingRate) * dt / s.spin.inertia;
}

// Past this share of gravity along the axle (rolled 30 degrees from upright) the tyre no longer
// stands on its tread: the suspension, which pushes only along its own axis, cannot keep it out of
// the ground, so the tyre touches as a solid at the extension it had.
constexpr float kRolledOver = 0.5f;
constexpr float kSolidSlop = 0.01f;  // metres of overlap left alone, so a resting tyre does not chatter

bool rolledOver(const WheelCollider::State& s, const btVector3& gravity) {
    const float g = gravity.length();
    if (g < 1e-6f) return false;
    return std::abs(toBt(s.steerRot * glm::vec3(1, 0, 0)).dot(gravity) / g) > kRolledOver;
}

} // namespace

void PhysicsWorld::Impl::prepareWheels(float dt) {
    // Wheels join their chassis first, so every load share is known before any spring is checked.
    joinWheels();
    // Settings and poses of every wheel first, so that the wheels of one chassis share one
    // broadphase query; then each wheel's probe and rows.
    sweeps.clear();
    probeBounds.clear();
    for (WheelCollider* w : wheels) {
        validateWheel(*w, dt);
        sweeps.push_back(placeWheel(*w));
        probeBounds.push_back(sweeps.back().boundsLo);
        probeBounds.push_back(sweeps.back().boundsHi);
    }
    gatherProbeCandidates();
    SolidTouch touch;
    for (size_t i = 0; i < wheels.size(); ++i) {
        switch (probeWheel(*wheels[i], sweeps[i], touch, dt)) {
        case WheelContact::None: break;
        case WheelContact::Solid: buildSolidRows(*wheels[i], touch, dt); break;
        case WheelContact::Tread: buildTyreRows(*wheels[i], dt); break;
        }
    }
}

void PhysicsWorld::Impl::joinWheels() {
    std::vector<Rigidbody*> joined;
    for (WheelCollider* wp : wheels) {
        WheelCollider::State& s = *wp->state_.get();
        if (s.body && (!s.body->state() || !s.body->state()->inWorld)) s.body = nullptr;
        if (s.body) continue;
        if (s.constraintAdded) world.removeConstraint(s.constraint.get());
        s.constraintAdded = false;
        s.constraint.reset();
        if (Rigidbody* chassis = chassisOf(*wp, this)) {
            s.body = chassis;
            chassis->state_->wheels.push_back(wp);
            s.constraint = makeWheelConstraint(*chassis->state_->rb, s);
            world.addConstraint(s.constraint.get(), false);
            s.constraintAdded = true;
            if (std::find(joined.begin(), joined.end(), chassis) == joined.end()) joined.push_back(chassis);
        }
    }
    for (Rigidbody* chassis : joined) updateSprungMasses(*chassis);
}

void PhysicsWorld::Impl::validateWheel(WheelCollider& w, float dt) {
    WheelCollider::State& s = *w.state_.get();
    // A non-finite input or setting would poison the chassis through the solver.
    bool repaired = false;
    auto repair = [&](float& v, float fallback) {
        if (std::isfinite(v)) return;
        v = fallback;
        repaired = true;
    };
    // Inputs fall back to none, settings to those of a new wheel.
    repair(w.motorTorque, 0.f);
    repair(w.brakeTorque, 0.f);
    repair(w.steerAngle, 0.f);
    repair(w.radius, kNewWheel.radius);
    repair(w.mass, kNewWheel.mass);
    repair(w.width, kNewWheel.width);
    repair(w.wheelDampingRate, kNewWheel.wheelDampingRate);
    repair(w.suspensionDistance, kNewWheel.suspensionDistance);
    repair(w.suspensionSpring.spring, kNewWheel.suspensionSpring.spring);
    repair(w.suspensionSpring.damper, kNewWheel.suspensionSpring.damper);
    repair(w.suspensionSpring.targetPosition, kNewWheel.suspensionSpring.targetPosition);
    repair(w.rollingResistance, kNewWheel.rollingResistance);
    for (auto [curve, fresh] : {std::pair{&w.forwardFriction, &kNewWheel.forwardFriction},
                                std::pair{&w.sidewaysFriction, &kNewWheel.sidewaysFriction}}) {
        repair(curve->extremumSlip, fresh->extremumSlip);
        repair(curve->extremumValue, fresh->extremumValue);
        repair(curve->asymptoteSlip, fresh->asymptoteSlip);
        repair(curve->asymptoteValue, fresh->asymptoteValue);
        repair(curve->stiffness, fresh->stiffness);
    }
    if (repaired && !s.nonFiniteInputLogged) {
        logLine("Physics: wheel " + w.gameObject().name + " was given a non-finite input or setting; it was replaced");
        s.nonFiniteInputLogged = true;
    }

    const float r = std::max(w.radius, 0.01f);
    s.spin.radius = r;
    s.spin.inertia = std::max(0.5f * std::max(w.mass, 0.01f) * r * r, 1e-4f);

    if (s.sprungMass > 0.f) {
        if (w.springFrequency_ > 0.f) w.setSpringFrequency(w.springFrequency_, w.springDampingRatio_);
        if (w.suspensionSpring.spring != s.checkedSpring) {
            const float period = kPeriodSteps * dt;
            const float limit = s.sprungMass * std::pow(2.f * glm::pi<float>() / period, 2.f);
            if (w.suspensionSpring.spring > limit) {
                logLine("Physics: wheel " + w.gameObject().name + " spring " + std::to_string(w.suspensionSpring.spring) +
                        " N/m on " + std::to_string(s.sprungMass) + " kg swings faster than five physics steps; lowered to " +
                        std::to_string(limit));
                w.suspensionSpring.spring = limit;
            }
            s.checkedSpring = w.suspensionSpring.spring;
        }
    }
}

TyreSweep PhysicsWorld::Impl::placeWheel(WheelCollider& w) {
    WheelCollider::State& s = *w.state_.get();
    const Transform& t = w.transform();
    const glm::quat q = t.rotation();
    s.top = t.transformPoint(w.center);
    s.up = q * glm::vec3(0, 1, 0);
    s.steerRot = q * glm::angleAxis(glm::radians(w.steerAngle), glm::vec3(0, 1, 0));
    return tyreSweep(w, s, s.spin.radius, std::max(w.suspensionDistance, 0.f));
}

void PhysicsWorld::Impl::gatherProbeCandidates() {
    gathered.assign(wheels.size(), false);
    for (size_t i = 0; i < wheels.size(); ++i) {
        if (gathered[i]) continue;
        probeGroup.clear();
        groupBounds.clear();
        for (size_t k = i; k < wheels.size(); ++k) {
            if (gathered[k] || wheels[k]->state_->body != wheels[i]->state_->body) continue;
            gathered[k] = true;
            probeGroup.push_back(wheels[k]);
            groupBounds.push_back(probeBounds[2 * k]);
            groupBounds.push_back(probeBounds[2 * k + 1]);
        }
        gatherChassisCandidates(probeGroup, groupBounds);
    }
}

void PhysicsWorld::Impl::gatherChassisCandidates(const std::vector<WheelCollider*>& group,
                                                 const std::vector<btVector3>& bounds) {
    // One broadphase query for all the wheels of a chassis; each wheel then keeps the objects
    // whose broadphase volumes meet its own sweep, which is what a query of its own would have
    // found, in the same order (a pruned walk of the same tree meets its leaves in tree order).
    btVector3 lo = bounds[0], hi = bounds[1];
    for (size_t i = 1; i < group.size(); ++i) {
        lo.setMin(bounds[2 * i]);
        hi.setMax(bounds[2 * i + 1]);
    }
    probeProxies.clear();
    gatherGround(broadphase, lo, hi, group.front()->state_->body, probeProxies);
    for (size_t i = 0; i < group.size(); ++i) {
        auto& mine = group[i]->state_->candidates;
        mine.clear();
        const btDbvtVolume volume = btDbvtVolume::FromMM(bounds[2 * i], bounds[2 * i + 1]);
        for (const btBroadphaseProxy* p : probeProxies)
            if (Intersect(static_cast<const btDbvtProxy*>(p)->leaf->volume, volume))
                mine.push_back(static_cast<const btCollisionObject*>(p->m_clientObject));
    }
}

PhysicsWorld::Impl::WheelContact PhysicsWorld::Impl::probeWheel(WheelCollider& w, const TyreSweep& sweep,
                                                                SolidTouch& touch, float dt) {
    WheelCollider::State& s = *w.state_.get();
    const float r = s.spin.radius;
    const float travel = std::max(w.suspensionDistance, 0.f);
    btRigidBody* rb = s.body ? s.body->state_->rb.get() : nullptr;
    const bool dynamic = rb && !s.body->state_->appliedKinematic;
    s.active = false;
    s.solid = false;
    if (rb && dynamic && (w.motorTorque != 0.f || w.brakeTorque != s.lastBrake || w.steerAngle != s.lastSteer))
        rb->activate(true);  // a steered tyre on its side may now press into the ground
    s.lastBrake = w.brakeTorque;
    s.lastSteer = w.steerAngle;

    if (rolledOver(s, world.getGravity())) {
        s.grounded = false;
        s.groundBody = nullptr;
        s.ground.reset();
        letGo(s);
        s.extension = clampf(s.extension, 0.f, travel);
        spinFree(w, s, dt);
        if (!dynamic || !rb->isActive() || !touchSolid(world, s, touch)) return WheelContact::None;
        return WheelContact::Solid;
    }

    probe(world, s, sweep, s.candidates, r, travel);
    if (s.grounded && dynamic && !rb->isActive()) return WheelContact::None;  // asleep: everything stays as it is
    if (!s.grounded || !dynamic) {
        if (s.grounded) s.spin.omega = 0.f;
        else spinFree(w, s, dt);
        letGo(s);
        return WheelContact::None;
    }
    return WheelContact::Tread;
}

void PhysicsWorld::Impl::buildSolidRows(WheelCollider& w, const SolidTouch& touch, float dt) {
    WheelCollider::State& s = *w.state_.get();
    SolidRows& o = s.solidRows;
    btRigidBody& rb = *s.body->state_->rb;
    const btVector3& n = touch.normal;
    o.pointC = touch.point;
    const btVector3 lever = touch.point - rb.getCenterOfMassPosition();
    const btMatrix3x3& invI = rb.getInvInertiaTensorWorld();
    auto row = [&](const btVector3& d, btVector3& cross, btVector3& ang) {
        cross = lever.cross(d);
        ang = (invI * cross) * rb.getAngularFactor();
        return std::max(rb.getInvMass() * d.dot(d * rb.getLinearFactor()) + cross.dot(ang), 1e-9f);
    };
    o.dirC = n;
    btPlaneSpace1(n, o.dirT1, o.dirT2);
    o.kC = row(o.dirC, o.crossC, o.angC);
    o.kT1 = row(o.dirT1, o.crossT1, o.angT1);
    o.kT2 = row(o.dirT2, o.crossT2, o.angT2);
    s.groundBody = nullptr;
    btVector3 groundVel(0, 0, 0);
    if (const btRigidBody* g = btRigidBody::upcast(touch.object); g && !g->isStaticObject()) {
        s.groundBody = const_cast<btRigidBody*>(g);
        groundVel = g->getVelocityInLocalPoint(touch.point - g->getCenterOfMassPosition());
    }
    o.groundC = groundVel.dot(o.dirC);
    o.groundT1 = groundVel.dot(o.dirT1);
    o.groundT2 = groundVel.dot(o.dirT2);
    // Apart: it may close the gap within the step and no more; overlapping: pushed out gently.
    o.biasC = touch.distance > 0.f ? -touch.distance / dt : kStopErp * std::max(0.f, -touch.distance - kSolidSlop) / dt;
    const Collider* c = colliderOf(touch.object, touch.child);
    o.muC = std::max(0.f, c ? c->material.dynamicFriction : PhysicsMaterial{}.dynamicFriction);
    o.lambdaC = o.lambdaT1 = o.lambdaT2 = 0.f;
    s.solid = true;
    s.active = true;
}

void PhysicsWorld::Impl::buildTyreRows(WheelCollider& w, float dt) {
    WheelCollider::State& s = *w.state_.get();
    TyreRows& t = s.tread;
    const float r = s.spin.radius;
    const float travel = std::max(w.suspensionDistance, 0.f);
    btRigidBody* rb = s.body->state_->rb.get();
    // Rows at the contact point, relative to the chassis' centre of mass.
    const btVector3 com = rb->getCenterOfMassPosition();
    const btVector3 p = toBt(s.hit.point);
    const btVector3 lever = p - com;
    const btMatrix3x3& invI = rb->getInvInertiaTensorWorld();
    const btVector3 angFactor = rb->getAngularFactor();
    const btVector3 linFactor = rb->getLinearFactor();
    const float invMass = rb->getInvMass();
    auto row = [&](const btVector3& d, btVector3& cross, btVector3& ang) {
        cross = lever.cross(d);
        ang = (invI * cross) * angFactor;
        return invMass * d.dot(d * linFactor) + cross.dot(ang);
    };
    // On a kerb's edge the hit normal leans back towards the wheel; the tyre is lifted along
    // its suspension there and rolls in the chassis' plane, rather than hitting a wall.
    const btVector3 upBt = toBt(s.up);
    const btVector3 hitNormal = toBt(s.hit.normal);
    const btVector3 n = hitNormal.dot(upBt) >= kSteepContact ? hitNormal : upBt;
    btVector3 f = toBt(s.steerRot * glm::vec3(0, 0, 1));
    f = f - n * n.dot(f);
    if (f.length2() < 1e-8f) f = toBt(s.steerRot * glm::vec3(0, 1, 0)).cross(n);
    f.normalize();
    const btVector3 side = n.cross(f);
    t.dirN = toBt(s.up);
    t.dirF = f;
    t.dirS = side;
    t.dirStop = upBt;
    t.kN = std::max(row(t.dirN, t.crossN, t.angN), 1e-9f);
    t.kF = std::max(row(t.dirF, t.crossF, t.angF), 1e-9f);
    t.kS = std::max(row(t.dirS, t.crossS, t.angS), 1e-9f);
    t.kStop = std::max(row(t.dirStop, t.crossStop, t.angStop), 1e-9f);
    // As the solver body applies an impulse: linear through its inverse mass and linear
    // factor, angular through its angular factor.
    const btVector3 linearPerImpulse = linFactor * linFactor * invMass;
    t.dvN = t.dirN * linearPerImpulse;
    t.dvF = t.dirF * linearPerImpulse;
    t.dvS = t.dirS * linearPerImpulse;
    t.dvStop = t.dirStop * linearPerImpulse;
    t.dwN = t.angN * angFactor;
    t.dwF = t.angF * angFactor;
    t.dwS = t.angS * angFactor;
    t.dwStop = t.angStop * angFactor;
    const btVector3 groundVel = s.groundBody ? s.groundBody->getVelocityInLocalPoint(p - s.groundBody->getCenterOfMassPosition())
                                             : btVector3(0, 0, 0);
    t.groundN = groundVel.dot(t.dirN);
    t.groundF = groundVel.dot(t.dirF);
    t.groundS = groundVel.dot(t.dirS);
    t.groundStop = groundVel.dot(t.dirStop);
    t.yieldN = t.yieldF = t.yieldS = 0.f;
    // Only a free body: one held by joints (a bridge's planks, a see-saw) gives way far less than
    // its own mass says, and its joints answer for it.
    if (const btRigidBody* g = s.groundBody; g && g->getInvMass() > 0.f && g->getNumConstraintRefs() == 0) {
        const btVector3 arm = p - g->getCenterOfMassPosition();
        auto yield = [&](const btVector3& d) {
            const btVector3 turn = arm.cross(d);
            return g->getInvMass() * d.dot(d * g->getLinearFactor()) + turn.dot((g->getInvInertiaTensorWorld() * turn) * g->getAngularFactor());
        };
        t.yieldN = yield(t.dirN);
        t.yieldF = yield(t.dirF);
        t.yieldS = yield(t.dirS);
    }

    // Spring and damper as a soft constraint: stable for any stiffness at this step.
    const float k = std::max(0.f, w.suspensionSpring.spring);
    const float c = std::max(0.f, w.suspensionSpring.damper);
    const float rest = clampf(w.suspensionSpring.targetPosition, 0.f, 1.f) * travel;
    const float error = s.extension - rest;
    t.springOn = c + dt * k > 0.f;
    if (t.springOn) {
        t.springGamma = 1.f / (dt * (c + dt * k));
        t.springBias = k * error / (c + dt * k);
    }
    t.stopOn = s.extension < 0.f;
    t.stopBias = t.stopOn ? kStopErp * -s.extension / dt : 0.f;

    const btVector3 v = rb->getVelocityInLocalPoint(lever) - groundVel;
    const float vf = v.dot(f), vs = v.dot(side);
    const float floor = std::max(std::abs(vf), 1.f);
    s.hit.forwardSlip = (s.spin.omega * r - vf) / floor;
    s.hit.sidewaysSlip = vs / floor;
    s.hit.forwardDir = toGlm(f);
    s.hit.sidewaysDir = toGlm(side);
    const Collider* g = s.ground.get();
    const PhysicsMaterial ground = g ? g->material : PhysicsMaterial{};

    const bool braked = w.brakeTorque > 0.f && w.brakeTorque > std::abs(w.motorTorque);
    t.hold = braked && std::sqrt(vf * vf + vs * vs) < kHoldSpeed;
    if (t.hold) {
        t.muF = std::max(0.f, ground.staticFriction) * gripAt(w.forwardFriction, 0.f);
        t.muS = std::max(0.f, ground.staticFriction) * gripAt(w.sidewaysFriction, 0.f);
        if (!s.anchored) {
            s.anchor = s.top;
            s.anchored = true;
        }
        glm::vec3 drift = s.top - s.anchor;
        if (glm::length(drift) > kHoldDrift) {
            s.anchor = s.top;
            drift = glm::vec3(0.f);
        }
        t.holdBiasF = kHoldErp / dt * glm::dot(drift, toGlm(f));
        t.holdBiasS = kHoldErp / dt * glm::dot(drift, toGlm(side));
        s.spin.omega = 0.f;
        t.lambdaBrake = 0.f;
    } else {
        s.anchored = false;
        t.muF = std::max(0.f, ground.dynamicFriction) * gripAt(w.forwardFriction, s.hit.forwardSlip);
        t.muS = std::max(0.f, ground.dynamicFriction) * gripAt(w.sidewaysFriction, s.hit.sidewaysSlip);
        s.spin.omega += w.motorTorque * dt / s.spin.inertia;
        s.spin.omega /= 1.f + std::max(0.f, w.wheelDampingRate) * dt / s.spin.inertia;
    }
    t.brakeImpulse = std::max(0.f, w.brakeTorque) * dt;
    t.rollingImpulsePerLoad = std::max(0.f, w.rollingResistance) * r;
    const float speed = rb->getLinearVelocity().length();
    t.passes = speed < w.substepThreshold_ ? w.substepsBelow_ : w.substepsAbove_;
    // What every solver pass divides by, worked out once.
    t.springDenominator = t.kN + t.springGamma + t.yieldN;
    s.spin.invInertia = 1.f / s.spin.inertia;
    t.invWheelMass = 1.f / (t.kF + t.yieldF + r * r * s.spin.invInertia);
    s.active = true;
}

void PhysicsWorld::Impl::finishWheels(float dt) {
    for (WheelCollider* wp : wheels) {
        WheelCollider& w = *wp;
        WheelCollider::State& s = *w.state_.get();
        TyreRows& t = s.tread;
        SolidRows& o = s.solidRows;
        if (s.active) {
            s.hit.force = (t.lambdaN + t.lambdaStop) / dt;
            if (s.groundBody && s.groundBody->getInvMass() > 0.f) {
                // The ground body gets the tyre's reaction at the next step.
                const btVector3 impulse =
                    s.solid ? o.dirC * o.lambdaC + o.dirT1 * o.lambdaT1 + o.dirT2 * o.lambdaT2
                            : t.dirN * t.lambdaN + t.dirStop * t.lambdaStop + t.dirF * t.lambdaF + t.dirS * t.lambdaS;
                const btVector3 p = s.solid ? o.pointC : toBt(s.hit.point);
                s.groundBody->applyImpulse(-impulse, p - s.groundBody->getCenterOfMassPosition());
                s.groundBody->activate(true);
            }
        } else if (!s.grounded) {
            s.hit.force = 0.f;
        }
        s.spin.angle = std::fmod(s.spin.angle + s.spin.omega * dt, 2.f * glm::pi<float>());
        if (!finiteWheel(s)) {
            if (!s.nonFiniteLogged)
                logLine("Physics: wheel " + w.gameObject().name + " reached a non-finite state; spin and loads reset");
            s.nonFiniteLogged = true;
            s.spin.omega = s.spin.angle = 0.f;
            t.lambdaN = t.lambdaF = t.lambdaS = t.lambdaBrake = t.lambdaStop = 0.f;
            o.lambdaC = o.lambdaT1 = o.lambdaT2 = 0.f;
            s.extension = std::max(w.suspensionDistance, 0.f);
        }
    }
}

} // namespace hw
