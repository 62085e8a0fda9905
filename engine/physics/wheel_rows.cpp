#include "engine/physics/wheel_rows.h"

#include "engine/physics/bullet_world.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {

constexpr int kWheelConstraintType = 0x57484c31;  // tells our wheels apart in a solver group
constexpr float kWarmStart = 0.9f;

// A marker in the chassis' constraint list. It has no rows of its own: WheelSolver finds it in
// the solver group and solves the wheel's rows with the group's contacts and joints.
class WheelConstraint : public btTypedConstraint {
public:
    WheelConstraint(btRigidBody& chassis, WheelCollider::State& wheel)
        : btTypedConstraint(CONTACT_CONSTRAINT_TYPE, chassis), wheel_(wheel) {
        setUserConstraintType(kWheelConstraintType);
        // Bullet has nothing to solve here (the wheel's rows are WheelSolver's, for the wheels
        // marked active); disabled, it costs nothing in Bullet's own passes.
        setEnabled(false);
    }
    void getInfo1(btConstraintInfo1* info) override {
        info->m_numConstraintRows = 0;
        info->nub = 0;
    }
    void getInfo2(btConstraintInfo2*) override {}
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }
    WheelCollider::State& wheel() { return wheel_; }

private:
    WheelCollider::State& wheel_;
};

void push(btSolverBody& b, const btVector3& dir, const btVector3& ang, float impulse) {
    b.internalApplyImpulse(dir * b.m_invMass, ang, impulse);
}

// Warm start: last step's impulses, so the rows start near their answer and a parked chassis
// does not sink or creep while the iterations converge.
void warmStart(WheelCollider::State& w, btSolverBody& b) {
    if (w.solid) return;
    TyreRows& t = w.tread;
    t.lambdaN *= t.springOn ? 1.f : 0.f;
    t.lambdaStop = 0.f;
    t.lambdaF *= kWarmStart;
    t.lambdaS *= kWarmStart;
    t.lambdaBrake *= kWarmStart;
    if (t.lambdaN != 0.f) push(b, t.dirN, t.angN, t.lambdaN);
    if (t.lambdaF != 0.f) push(b, t.dirF, t.angF, t.lambdaF);
    if (t.lambdaS != 0.f) push(b, t.dirS, t.angS, t.lambdaS);
    if (!t.hold) w.spin.omega += (t.lambdaBrake - t.lambdaF * w.spin.radius) / w.spin.inertia;
}

// The chassis' velocity as the solver has it now, with the rows' impulses applied to it as they
// go; commit() hands their sum to the solver body.
struct ChassisVelocity {
    btSolverBody& b;
    btVector3 lin, ang;
    const btVector3 lin0, ang0;
    explicit ChassisVelocity(btSolverBody& body)
        : b(body), lin(body.m_linearVelocity + body.m_externalForceImpulse + body.m_deltaLinearVelocity),
          ang(body.m_angularVelocity + body.m_externalTorqueImpulse + body.m_deltaAngularVelocity), lin0(lin),
          ang0(ang) {}
    // Velocity along a row: dir . v + (r x dir) . w.
    float along(const btVector3& dir, const btVector3& cross) const { return dir.dot(lin) + cross.dot(ang); }
    void apply(const btVector3& dir, const btVector3& angular, float impulse) {
        lin += dir * b.m_invMass * b.m_linearFactor * impulse;
        ang += angular * (impulse * b.m_angularFactor);
    }
    // The same with the row's velocity changes per unit impulse worked out beforehand.
    void applyDelta(const btVector3& dv, const btVector3& dw, float impulse) {
        lin += dv * impulse;
        ang += dw * impulse;
    }
    void commit() {
        if (!b.m_originalBody) return;
        b.m_deltaLinearVelocity += lin - lin0;
        b.m_deltaAngularVelocity += ang - ang0;
    }
};

float solveSolidRows(SolidRows& o, ChassisVelocity& v) {
    float residual = 0.f;
    {
        const float jv = v.along(o.dirC, o.crossC) - o.groundC;
        const float next = std::max(0.f, o.lambdaC - (jv - o.biasC) / o.kC);
        const float applied = next - o.lambdaC;
        o.lambdaC = next;
        if (applied != 0.f) v.apply(o.dirC, o.angC, applied);
        residual += applied * applied;
    }
    const float bound = o.muC * o.lambdaC;
    auto friction = [&](const btVector3& dir, const btVector3& cross, const btVector3& ang, float k, float ground,
                        float& lambda) {
        const float jv = v.along(dir, cross) - ground;
        const float next = clampf(lambda - jv / k, -bound, bound);
        const float applied = next - lambda;
        lambda = next;
        if (applied != 0.f) v.apply(dir, ang, applied);
        residual += applied * applied;
    };
    friction(o.dirT1, o.crossT1, o.angT1, o.kT1, o.groundT1, o.lambdaT1);
    friction(o.dirT2, o.crossT2, o.angT2, o.kT2, o.groundT2, o.lambdaT2);
    return residual;
}

float solveTyreRows(WheelCollider::State& w, ChassisVelocity& v) {
    TyreRows& t = w.tread;
    WheelSpin& spin = w.spin;
    float residual = 0.f;
    // Suspension: a soft row (implicit spring and damper) that can only push.
    if (t.springOn) {
        const float jv = v.along(t.dirN, t.crossN) - t.groundN;
        const float delta = -(jv + t.springBias + (t.springGamma + t.yieldN) * t.lambdaN) / t.springDenominator;
        const float next = std::max(0.f, t.lambdaN + delta);
        const float applied = next - t.lambdaN;
        t.lambdaN = next;
        if (applied != 0.f) v.applyDelta(t.dvN, t.dwN, applied);
        residual += applied * applied;
    }
    // Bump stop: a hard row when the tyre is pressed past full compression.
    if (t.stopOn) {
        const float jv = v.along(t.dirStop, t.crossStop) - t.groundStop + t.yieldN * t.lambdaStop;
        const float delta = -(jv - t.stopBias) / (t.kStop + t.yieldN);
        const float next = std::max(0.f, t.lambdaStop + delta);
        const float applied = next - t.lambdaStop;
        t.lambdaStop = next;
        if (applied != 0.f) v.applyDelta(t.dvStop, t.dwStop, applied);
        residual += applied * applied;
    }
    const float load = t.lambdaN + t.lambdaStop;

    // Forward row, coupled to the wheel's spin.
    const float boundF = t.muF * load;
    if (t.hold) {
        const float jv = v.along(t.dirF, t.crossF) - t.groundF + t.holdBiasF + t.yieldF * t.lambdaF;
        const float cap = std::min(boundF, t.brakeImpulse / spin.radius);
        const float next = clampf(t.lambdaF - jv / (t.kF + t.yieldF), -cap, cap);
        const float applied = next - t.lambdaF;
        t.lambdaF = next;
        if (applied != 0.f) v.applyDelta(t.dvF, t.dwF, applied);
        residual += applied * applied;
    } else {
        // The chassis is taken as fixed effective mass kF during the passes; its impulse is
        // applied once after them.
        float vf = v.along(t.dirF, t.crossF) - t.groundF + t.yieldF * t.lambdaF;
        const float r = spin.radius;
        const float invI = spin.invInertia;
        const float invKWheel = t.invWheelMass;
        const float start = t.lambdaF;
        const float resist = t.brakeImpulse + t.rollingImpulsePerLoad * load;
        const float settled = 1e-6f * (boundF + resist) + 1e-7f;
        for (int pass = 0; pass < t.passes; ++pass) {
            const float slip = vf - spin.omega * r;
            const float next = clampf(t.lambdaF - slip * invKWheel, -boundF, boundF);
            const float applied = next - t.lambdaF;
            t.lambdaF = next;
            vf += (t.kF + t.yieldF) * applied;
            spin.omega -= applied * r * invI;
            // Brake and rolling resistance: a bounded row that holds the spin at zero.
            const float nextBrake = clampf(t.lambdaBrake - spin.omega * spin.inertia, -resist, resist);
            const float braked = nextBrake - t.lambdaBrake;
            spin.omega += braked * invI;
            t.lambdaBrake = nextBrake;
            if (std::abs(applied) + std::abs(braked) < settled) break;
        }
        const float applied = t.lambdaF - start;
        if (applied != 0.f) v.applyDelta(t.dvF, t.dwF, applied);
        residual += applied * applied;
    }

    // Sideways row, within what the forward row leaves of the friction ellipse.
    {
        float boundS = t.muS * load;
        if (boundF > 0.f) {
            const float used = t.lambdaF / boundF;
            boundS *= std::sqrt(std::max(0.f, 1.f - used * used));
        }
        const float jv = v.along(t.dirS, t.crossS) - t.groundS + (t.hold ? t.holdBiasS : 0.f) + t.yieldS * t.lambdaS;
        const float next = clampf(t.lambdaS - jv / (t.kS + t.yieldS), -boundS, boundS);
        const float applied = next - t.lambdaS;
        t.lambdaS = next;
        if (applied != 0.f) v.applyDelta(t.dvS, t.dwS, applied);
        residual += applied * applied;
    }
    return residual;
}

float solveRows(WheelCollider::State& w, btSolverBody& body) {
    ChassisVelocity v(body);
    const float residual = w.solid ? solveSolidRows(w.solidRows, v) : solveTyreRows(w, v);
    v.commit();
    return residual;
}

template <class Fn>
void forEachWheel(btTypedConstraint** constraints, int n, btAlignedObjectArray<btSolverBody>& pool, Fn fn) {
    for (int i = 0; i < n; ++i) {
        btTypedConstraint* c = constraints[i];
        if (c->getUserConstraintType() != kWheelConstraintType) continue;
        WheelCollider::State& w = static_cast<WheelConstraint*>(c)->wheel();
        if (!w.active) continue;
        const int id = c->getRigidBodyA().getCompanionId();
        if (id < 0 || id >= pool.size()) continue;
        fn(w, pool[id]);
    }
}

} // namespace

std::unique_ptr<btTypedConstraint> makeWheelConstraint(btRigidBody& chassis, WheelCollider::State& wheel) {
    return std::make_unique<WheelConstraint>(chassis, wheel);
}

btScalar WheelSolver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                                   btPersistentManifold** manifolds, int numManifolds,
                                                   btTypedConstraint** constraints, int numConstraints,
                                                   const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
    const btScalar r = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    forEachWheel(constraints, numConstraints, m_tmpSolverBodyPool, warmStart);
    return r;
}

btScalar WheelSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                           btPersistentManifold** manifolds, int numManifolds,
                                           btTypedConstraint** constraints, int numConstraints,
                                           const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
    btScalar residual = btSequentialImpulseConstraintSolver::solveSingleIteration(
        iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    if (iteration < info.m_numIterations)
        forEachWheel(constraints, numConstraints, m_tmpSolverBodyPool,
                     [&](WheelCollider::State& w, btSolverBody& b) { residual += solveRows(w, b); });
    return residual;
}

} // namespace hw
