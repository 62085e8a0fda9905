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

// The rows of a tyre on its tread, at its ground hit (world, relative to the chassis' centre of
// mass): N the suspension (a soft row, implicit spring and damper, that can only push), Stop the
// bump stop (a hard row past full compression), F and S the forward and sideways friction rows,
// the forward one coupled to the wheel's spin.
struct TyreRows {
    btVector3 dirN, dirF, dirS, dirStop;
    btVector3 angN, angF, angS, angStop;          // chassis angular response per unit impulse
    btVector3 crossN, crossF, crossS, crossStop;  // r x direction of each row
    // The chassis' velocity change per unit impulse of each row, linear and angular, as the
    // solver body takes it.
    btVector3 dvN, dvF, dvS, dvStop, dwN, dwF, dwS, dwStop;
    float kN = 0, kF = 0, kS = 0, kStop = 0;                      // chassis effective inverse masses
    float groundN = 0, groundF = 0, groundS = 0, groundStop = 0;  // the ground's velocity along each row
    // A loose body under the tyre gives way: its velocity along each row drops by this much per
    // unit of the step's impulse (its effective inverse mass at the contact; 0 for fixed ground).
    // It takes the impulse after the step, so within the step the rows see it as it would move.
    float yieldN = 0, yieldF = 0, yieldS = 0;
    float springBias = 0, springGamma = 0;
    float springDenominator = 1;  // kN + springGamma + yieldN
    float invWheelMass = 1;       // 1 / (kF + yieldF + r^2 / inertia)
    bool springOn = false;
    bool stopOn = false;
    float stopBias = 0;
    float muF = 0, muS = 0;
    // A braked wheel that has all but stopped holds the chassis where it stands; the biases take
    // back the drift from where the hold began.
    bool hold = false;
    float holdBiasF = 0, holdBiasS = 0;
    float brakeImpulse = 0;           // brake torque * h
    float rollingImpulsePerLoad = 0;  // rolling resistance * radius
    int passes = 1;                   // passes of the forward row and the spin per solver pass
    // Accumulated impulses of this step (and warm start for the next); Brake acts on the spin.
    float lambdaN = 0, lambdaStop = 0, lambdaF = 0, lambdaS = 0, lambdaBrake = 0;
};

// A wheel rolled onto its side touches as a solid: one contact row (C) along the ground's normal
// and two friction rows (T1, T2) across it, at the deepest point the tyre meets.
struct SolidRows {
    btVector3 pointC, dirC, dirT1, dirT2, crossC, crossT1, crossT2, angC, angT1, angT2;
    float kC = 0, kT1 = 0, kT2 = 0, biasC = 0, muC = 0;
    float groundC = 0, groundT1 = 0, groundT2 = 0;
    float lambdaC = 0, lambdaT1 = 0, lambdaT2 = 0;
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
