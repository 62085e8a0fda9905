#pragma once
// Everything of the physics layer: world, bodies, colliders, joints and wheels.
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/world.h"
