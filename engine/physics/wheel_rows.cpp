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

void push(btSolverBody& b, const ChassisRow& row) { b.internalApplyImpulse(row.dir * b.m_invMass, row.ang, row.lambda); }

// Warm start: last step's impulses, so the rows start near their answer and a parked chassis
// does not sink or creep while the iterations converge.
void warmStart(WheelCollider::State& w, btSolverBody& b) {
    if (w.solid) return;
    TyreRows& t = w.tread;
    t.suspension.lambda *= t.springOn ? 1.f : 0.f;
    t.stop.lambda = 0.f;
    t.forward.lambda *= kWarmStart;
    t.sideways.lambda *= kWarmStart;
    t.lambdaBrake *= kWarmStart;
    if (t.suspension.lambda != 0.f) push(b, t.suspension);
    if (t.forward.lambda != 0.f) push(b, t.forward);
    if (t.sideways.lambda != 0.f) push(b, t.sideways);
    if (!t.hold) w.spin.omega += (t.lambdaBrake - t.forward.lambda * w.spin.radius) / w.spin.inertia;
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
    float along(const ChassisRow& row) const { return row.dir.dot(lin) + row.cross.dot(ang); }
    void apply(const ChassisRow& row, float impulse) {
        lin += row.dir * b.m_invMass * b.m_linearFactor * impulse;
        ang += row.ang * (impulse * b.m_angularFactor);
    }
    // The same with the row's velocity changes per unit impulse worked out beforehand.
    void applyDelta(const TyreRow& row, float impulse) {
        lin += row.dv * impulse;
        ang += row.dw * impulse;
    }
    void commit() {
        if (!b.m_originalBody) return;
        b.m_deltaLinearVelocity += lin - lin0;
        b.m_deltaAngularVelocity += ang - ang0;
    }
};

float solveSolidRows(SolidRows& rows, ChassisVelocity& v) {
    float residual = 0.f;
    {
        ChassisRow& c = rows.contact;
        const float jv = v.along(c) - c.ground;
        const float next = std::max(0.f, c.lambda - (jv - rows.bias) / c.k);
        const float applied = next - c.lambda;
        c.lambda = next;
        if (applied != 0.f) v.apply(c, applied);
        residual += applied * applied;
    }
    const float bound = rows.mu * rows.contact.lambda;
    auto friction = [&](ChassisRow& row) {
        const float jv = v.along(row) - row.ground;
        const float next = clampf(row.lambda - jv / row.k, -bound, bound);
        const float applied = next - row.lambda;
        row.lambda = next;
        if (applied != 0.f) v.apply(row, applied);
        residual += applied * applied;
    };
    friction(rows.tangent1);
    friction(rows.tangent2);
    return residual;
}

float solveTyreRows(WheelCollider::State& w, ChassisVelocity& v) {
    TyreRows& t = w.tread;
    WheelSpin& spin = w.spin;
    float residual = 0.f;
    // Suspension: a soft row (implicit spring and damper) that can only push.
    if (t.springOn) {
        TyreRow& n = t.suspension;
        const float jv = v.along(n) - n.ground;
        const float delta = -(jv + t.springBias + t.springGamma * n.lambda) / t.springDenominator;
        const float next = std::max(0.f, n.lambda + delta);
        const float applied = next - n.lambda;
        n.lambda = next;
        if (applied != 0.f) v.applyDelta(n, applied);
        residual += applied * applied;
    }
    // Bump stop: a hard row when the tyre is pressed past full compression.
    if (t.stopOn) {
        TyreRow& stop = t.stop;
        const float jv = v.along(stop) - stop.ground;
        const float delta = -(jv - t.stopBias) / stop.k;
        const float next = std::max(0.f, stop.lambda + delta);
        const float applied = next - stop.lambda;
        stop.lambda = next;
        if (applied != 0.f) v.applyDelta(stop, applied);
        residual += applied * applied;
    }
    const float load = t.suspension.lambda + t.stop.lambda;

    // Forward row, coupled to the wheel's spin.
    TyreRow& f = t.forward;
    const float boundF = t.muF * load;
    if (t.hold) {
        const float jv = v.along(f) - f.ground + t.holdBiasF;
        const float cap = std::min(boundF, t.brakeImpulse / spin.radius);
        const float next = clampf(f.lambda - jv / f.k, -cap, cap);
        const float applied = next - f.lambda;
        f.lambda = next;
        if (applied != 0.f) v.applyDelta(f, applied);
        residual += applied * applied;
    } else {
        // The chassis is taken as fixed effective mass f.k during the passes; its impulse is
        // applied once after them.
        float vf = v.along(f) - f.ground;
        const float r = spin.radius;
        const float invI = spin.invInertia;
        const float invKWheel = t.invWheelMass;
        const float start = f.lambda;
        const float resist = t.brakeImpulse + t.rollingImpulsePerLoad * load;
        const float settled = 1e-6f * (boundF + resist) + 1e-7f;
        for (int pass = 0; pass < t.passes; ++pass) {
            const float slip = vf - spin.omega * r;
            const float next = clampf(f.lambda - slip * invKWheel, -boundF, boundF);
            const float applied = next - f.lambda;
            f.lambda = next;
            vf += f.k * applied;
            spin.omega -= applied * r * invI;
            // Brake and rolling resistance: a bounded row that holds the spin at zero.
            const float nextBrake = clampf(t.lambdaBrake - spin.omega * spin.inertia, -resist, resist);
            const float braked = nextBrake - t.lambdaBrake;
            spin.omega += braked * invI;
            t.lambdaBrake = nextBrake;
            if (std::abs(applied) + std::abs(braked) < settled) break;
        }
        const float applied = f.lambda - start;
        if (applied != 0.f) v.applyDelta(f, applied);
        residual += applied * applied;
    }

    // Sideways row, within what the forward row leaves of the friction ellipse.
    {
        TyreRow& side = t.sideways;
        float boundS = t.muS * load;
        if (boundF > 0.f) {
            const float used = f.lambda / boundF;
            boundS *= std::sqrt(std::max(0.f, 1.f - used * used));
        }
        const float jv = v.along(side) - side.ground + (t.hold ? t.holdBiasS : 0.f);
        const float next = clampf(side.lambda - jv / side.k, -boundS, boundS);
        const float applied = next - side.lambda;
        side.lambda = next;
        if (applied != 0.f) v.applyDelta(side, applied);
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
