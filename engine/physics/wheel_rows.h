#pragma once
// Internal to engine/physics: the wheel's rows in the world's solver. Each wheel has a marker in
// its chassis' constraint list; WheelSolver finds the markers of the wheels with rows this step in
// a solver group and solves their rows there, with the group's contacts and joints.
#include "engine/physics/wheel_collider.h"

#include <btBulletDynamicsCommon.h>

#include <memory>

namespace hw {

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
