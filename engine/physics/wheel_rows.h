#pragma once
// Internal to engine/physics: the wheel's rows in the world's solver. Each wheel has a marker in
// its chassis' constraint list; WheelSolver finds the markers of the wheels with rows this step in
// a solver group and solves their rows there, with the group's contacts and joints. The rows are
// set up before the step by the world's wheel steps (wheel_collider.cpp).
#include "engine/physics/wheel_collider.h"

#include <btBulletDynamicsCommon.h>

#include <memory>

namespace hw {

// The wheel's spin about its axle.
struct WheelSpin {
    float omega = 0.f;       // rad/s
    float angle = 0.f;       // rad
    float inertia = 1.f;     // kg*m^2
    float invInertia = 1.f;  // 1 / inertia, for the solver's passes
    float radius = 0.5f;     // the wheel's radius as used (at least 1 cm), metres
};

// One velocity row between the chassis and the ground at a contact point (world, relative to the
// chassis' centre of mass).
struct ChassisRow {
    btVector3 dir{0, 0, 0};
    btVector3 cross{0, 0, 0};  // r x dir
    btVector3 ang{0, 0, 0};    // chassis angular response per unit impulse
    float k = 0;               // chassis effective inverse mass along dir
    float ground = 0;          // the ground's velocity along dir
    float lambda = 0;          // impulse accumulated this step (and the warm start of the next)
};

// A row of a tyre on its tread, with the chassis' velocity change per unit impulse, linear and
// angular, as the solver body takes it.
struct TyreRow : ChassisRow {
    btVector3 dv{0, 0, 0}, dw{0, 0, 0};
};

// The rows of a tyre on its tread: the suspension (a soft row, implicit spring and damper, that
// can only push), the bump stop (a hard row past full compression), and the forward and sideways
// friction rows, the forward one coupled to the wheel's spin.
struct TyreRows {
    TyreRow suspension, stop, forward, sideways;
    bool springOn = false;
    float springBias = 0, springGamma = 0;
    float springDenominator = 1;  // suspension.k + springGamma
    bool stopOn = false;
    float stopBias = 0;
    float muF = 0, muS = 0;
    // A braked wheel that has all but stopped holds the chassis where it stands; the biases take
    // back the drift from where the hold began.
    bool hold = false;
    float holdBiasF = 0, holdBiasS = 0;
    float brakeImpulse = 0;           // brake torque * h
    float rollingImpulsePerLoad = 0;  // rolling resistance * radius
    float lambdaBrake = 0;            // impulse of brake and rolling resistance on the spin
    float invWheelMass = 1;           // 1 / (forward.k + r^2 / inertia)
    int passes = 1;                   // passes of the forward row and the spin per solver pass
};

// A wheel rolled onto its side touches as a solid: one contact row along the ground's normal and
// two friction rows across it, at the deepest point the tyre meets.
struct SolidRows {
    btVector3 point{0, 0, 0};
    ChassisRow contact, tangent1, tangent2;
    float bias = 0;  // the contact row's velocity target
    float mu = 0;
};

// The marker of a wheel in its chassis' constraint list; Bullet itself solves nothing for it.
std::unique_ptr<btTypedConstraint> makeWheelConstraint(btRigidBody& chassis, WheelCollider::State& wheel);

// Bullet's solver, with the rows of the wheels marked active solved after each of its passes.
class WheelSolver : public btSequentialImpulseConstraintSolver {
protected:
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                          int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                  btPersistentManifold** manifolds, int numManifolds, btTypedConstraint** constraints,
                                  int numConstraints, const btContactSolverInfo& info,
                                  btIDebugDraw* debugDrawer) override;
};

} // namespace hw
