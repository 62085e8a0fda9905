#pragma once
// Internal to engine/physics: the tyre against the ground. Each step a wheel sweeps its tyre, a
// cylinder, down its suspension from above the tyre; the first thing it meets is its ground. A
// tyre rolled onto its side instead touches what it meets where it stands.
#include "engine/physics/wheel_collider.h"

#include <btBulletDynamicsCommon.h>

#include <vector>

namespace hw {

// The tyre as a cylinder moving from `from` to `to` (centres) with its axle along `axle`.
struct TyreSweep {
    const btConvexShape* shape;
    btTransform from, to;
    btVector3 axle;
    btVector3 down;  // unit, along the motion
    float radius, halfWidth;
    btVector3 boundsLo, boundsHi;  // the whole sweep's bounds, margin included
};

// The tyre's sweep this step, from the wheel's pose in s (top, up, steerRot): from `r` above the
// fully compressed centre down to the full travel.
TyreSweep tyreSweep(WheelCollider& w, WheelCollider::State& s, float r, float travel);

// Appends the proxies whose bounds meet lo..hi that a tyre of `self` may stand on, in the
// broadphase's order.
void gatherGround(btBroadphaseInterface& broadphase, const btVector3& lo, const btVector3& hi, const Rigidbody* self,
                  std::vector<const btBroadphaseProxy*>& out);

// Sets s.grounded, s.extension, s.hit and the ground. `candidates`: the solid objects the
// broadphase holds within the sweep's bounds, in its order.
void probe(const btCollisionWorld& world, WheelCollider::State& s, const TyreSweep& sweep,
           std::vector<const btCollisionObject*>& candidates, float r, float travel);

// The deepest point where a tyre standing at its extension meets one of its candidates.
struct SolidTouch {
    float distance = 0.f;  // metres, negative when overlapping
    btVector3 normal{0, 1, 0}, point{0, 0, 0};  // unit normal from the ground towards the tyre
    const btCollisionObject* object = nullptr;
    int child = -1;
};

// The tyre, as its sweep's shape at the wheel's pose in s and its extension, against s.candidates;
// false when it meets nothing (or Bullet gives no usable normal or point).
bool touchSolid(btCollisionWorld& world, WheelCollider::State& s, SolidTouch& touch);

} // namespace hw
