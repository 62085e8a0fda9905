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
    w.lambdaN *= w.springOn ? 1.f : 0.f;
    w.lambdaStop = 0.f;
    w.lambdaF *= kWarmStart;
    w.lambdaS *= kWarmStart;
    w.lambdaBrake *= kWarmStart;
    if (w.lambdaN != 0.f) push(b, w.dirN, w.angN, w.lambdaN);
    if (w.lambdaF != 0.f) push(b, w.dirF, w.angF, w.lambdaF);
    if (w.lambdaS != 0.f) push(b, w.dirS, w.angS, w.lambdaS);
    if (!w.hold) w.omega += (w.lambdaBrake - w.lambdaF * w.radiusUsed) / w.inertia;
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

float solveSolidRows(WheelCollider::State& w, ChassisVelocity& v) {
    float residual = 0.f;
    {
        const float jv = v.along(w.dirC, w.crossC) - w.groundC;
        const float next = std::max(0.f, w.lambdaC - (jv - w.biasC) / w.kC);
        const float applied = next - w.lambdaC;
        w.lambdaC = next;
        if (applied != 0.f) v.apply(w.dirC, w.angC, applied);
        residual += applied * applied;
    }
    const float bound = w.muC * w.lambdaC;
    auto friction = [&](const btVector3& dir, const btVector3& cross, const btVector3& ang, float k, float ground,
                        float& lambda) {
        const float jv = v.along(dir, cross) - ground;
        const float next = clampf(lambda - jv / k, -bound, bound);
        const float applied = next - lambda;
        lambda = next;
        if (applied != 0.f) v.apply(dir, ang, applied);
        residual += applied * applied;
    };
    friction(w.dirT1, w.crossT1, w.angT1, w.kT1, w.groundT1, w.lambdaT1);
    friction(w.dirT2, w.crossT2, w.angT2, w.kT2, w.groundT2, w.lambdaT2);
    return residual;
}

float solveTyreRows(WheelCollider::State& w, ChassisVelocity& v) {
    float residual = 0.f;
    // Suspension: a soft row (implicit spring and damper) that can only push.
    if (w.springOn) {
        const float jv = v.along(w.dirN, w.crossN) - w.groundN;
        const float delta = -(jv + w.springBias + w.springGamma * w.lambdaN) / w.springDenominator;
        const float next = std::max(0.f, w.lambdaN + delta);
        const float applied = next - w.lambdaN;
        w.lambdaN = next;
        if (applied != 0.f) v.applyDelta(w.dvN, w.dwN, applied);
        residual += applied * applied;
    }
    // Bump stop: a hard row when the tyre is pressed past full compression.
    if (w.stopOn) {
        const float jv = v.along(w.dirStop, w.crossStop) - w.groundStop;
        const float delta = -(jv - w.stopBias) / w.kStop;
        const float next = std::max(0.f, w.lambdaStop + delta);
        const float applied = next - w.lambdaStop;
        w.lambdaStop = next;
        if (applied != 0.f) v.applyDelta(w.dvStop, w.dwStop, applied);
        residual += applied * applied;
    }
    const float load = w.lambdaN + w.lambdaStop;

    // Forward row, coupled to the wheel's spin.
    const float boundF = w.muF * load;
    if (w.hold) {
        const float jv = v.along(w.dirF, w.crossF) - w.groundF + w.holdBiasF;
        const float cap = std::min(boundF, w.brakeImpulse / w.radiusUsed);
        const float next = clampf(w.lambdaF - jv / w.kF, -cap, cap);
        const float applied = next - w.lambdaF;
        w.lambdaF = next;
        if (applied != 0.f) v.applyDelta(w.dvF, w.dwF, applied);
        residual += applied * applied;
    } else {
        // The chassis is taken as fixed effective mass kF during the passes; its impulse is
        // applied once after them.
        float vf = v.along(w.dirF, w.crossF) - w.groundF;
        const float r = w.radiusUsed;
        const float invI = w.invInertia;
        const float invKWheel = w.invWheelMass;
        const float start = w.lambdaF;
        const float resist = w.brakeImpulse + w.rollingImpulsePerLoad * load;
        const float settled = 1e-6f * (boundF + resist) + 1e-7f;
        for (int pass = 0; pass < w.passes; ++pass) {
            const float slip = vf - w.omega * r;
            const float next = clampf(w.lambdaF - slip * invKWheel, -boundF, boundF);
            const float applied = next - w.lambdaF;
            w.lambdaF = next;
            vf += w.kF * applied;
            w.omega -= applied * r * invI;
            // Brake and rolling resistance: a bounded row that holds the spin at zero.
            const float nextBrake = clampf(w.lambdaBrake - w.omega * w.inertia, -resist, resist);
            const float braked = nextBrake - w.lambdaBrake;
            w.omega += braked * invI;
            w.lambdaBrake = nextBrake;
            if (std::abs(applied) + std::abs(braked) < settled) break;
        }
        const float applied = w.lambdaF - start;
        if (applied != 0.f) v.applyDelta(w.dvF, w.dwF, applied);
        residual += applied * applied;
    }

    // Sideways row, within what the forward row leaves of the friction ellipse.
    {
        float boundS = w.muS * load;
        if (boundF > 0.f) {
            const float used = w.lambdaF / boundF;
            boundS *= std::sqrt(std::max(0.f, 1.f - used * used));
        }
        const float jv = v.along(w.dirS, w.crossS) - w.groundS + (w.hold ? w.holdBiasS : 0.f);
        const float next = clampf(w.lambdaS - jv / w.kS, -boundS, boundS);
        const float applied = next - w.lambdaS;
        w.lambdaS = next;
        if (applied != 0.f) v.applyDelta(w.dvS, w.dwS, applied);
        residual += applied * applied;
    }
    return residual;
}

float solveRows(WheelCollider::State& w, btSolverBody& body) {
    ChassisVelocity v(body);
    const float residual = w.solid ? solveSolidRows(w, v) : solveTyreRows(w, v);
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
