#pragma once
// AI traffic and pedestrians: path-driven cars that wait until their group is released (by a
// traffic light or a volume the truck drives into), halt while the truck is within 25 m and
// stop for good at their first contact; the game's own simple movers (a waypoint follower, a
// shuttle between two marks, the pursuer with its health bar); pedestrians; and the two
// behaviours of the menu's driving scene and the computer-driven trucks.
//
// Traffic the truck rams ends the level: a path-driven car's contact with the truck calls
// LevelFail. A parked car (tagged "AICars", no AIcarCollision) is only knocked away by the
// truck (TruckCollide).
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace hw {
class Collider;
class PathMover;
struct Collision;
} // namespace hw

// A group of path-driven vehicles released together.
class VehicleManager : public hw::Behaviour {
public:
    std::vector<hw::Ref<hw::PathMover>> mscript_goVehicle;

    // Enables every mover of the group, in order; a running mover goes on as it was.
    void GoVehicles();

    HW_OPERATIONS(VehicleManager, GoVehicles)
};

// A volume that releases a vehicle group when the truck drives into it.
class ActivateCarTrig : public hw::Behaviour {
public:
    hw::Ref<VehicleManager> mscript_actVehicle;

    void onTriggerEnter(hw::Collider& other) override;
};

// A volume that starts two movers together, once: on the truck's first entry while neither
// runs yet.
class CrashActivator : public hw::Behaviour {
public:
    hw::Ref<hw::PathMover> mscript_car1, mscript_car2;

    void onTriggerEnter(hw::Collider& other) override;
};

// On a path-driven car: halts the car's mover while the truck (the object tagged "Vehicle") is
// within 25 m and lets it go on beyond. A car is held whenever the truck is within 25 m, from
// its first frame, so a car released beside a waiting truck does not drive into it. Holding or
// letting go never starts a mover that has not been started.
class CarAIMovementController : public hw::Behaviour {
public:
    static constexpr float kHoldDistance = 25.f;

    bool _isCollision = false;  // collided: the car no longer reacts to the truck
    bool _isPause = true;       // held because the truck is near
    float dis = 0.f;            // metres to the truck at the last frame
    hw::Ref<hw::GameObject> _lookAtTransform;

    void onStart() override;
    void onFrame() override;
    void PauseMovement();
    void resumeMovement();
    void EnableMovement();
    void DisableMovement();
    // The car collided: it stops for good.
    void OnCarhit();

    HW_OPERATIONS(CarAIMovementController, PauseMovement, resumeMovement, EnableMovement, DisableMovement, OnCarhit)

private:
    hw::PathMover* mover();
};

// On a car's collider: its first contact with anything stops the car for good; with the truck
// ("PlayerVehicle" or "Vehicle") it also loses the level. With mb_explosionEffect the first
// contact leaves a copy of prefExplosion at mt_impactPoint.
class AIcarCollision : public hw::Behaviour {
public:
    hw::Ref<CarAIMovementController> mscript_AIcar;
    bool mb_explosionEffect = false;
    hw::Ref<hw::GameObject> mt_impactPoint;
    hw::Ref<hw::GameObject> prefExplosion;  // a template object

    void onStart() override;
    void onContact(hw::Collision& collision) override;
};

// The game's own waypoint follower: straight from waypoint to waypoint at `speed`, without
// turning; at the last one it starts over when looping, else it disables itself.
class wpobstacle : public hw::Behaviour {
public:
    std::vector<hw::Ref<hw::GameObject>> waypoints;
    float waypointRadius = 1.f;
    bool loop = false;
    float speed = 2.f;
    int targetwaypoint = 0;

    void onStart() override;
    void onFrame() override;
};

// Disables its wpobstacle before the first frame and enables it when any body enters.
class TrigAICars : public hw::Behaviour {
public:
    hw::Ref<wpobstacle> Waypoint_Script;

    void onStart() override;
    void onTriggerEnter(hw::Collider& other) override;
};

// Shuttles between two marks, easing in near each; volumes tagged "Wp1" and "Wp2" turn it.
class StraightVehicle : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> initialPosition, finalPosition;
    bool GO = false;  // heading back to initialPosition

    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(hw::Collider& other) override;
};

// The pursuer: wanders in its box and chases the truck while any part of the rig is inside its
// volume; the truck's contacts wear its health bar down by 0.05 each.
class Enemy : public hw::Behaviour {
public:
    float Speed = 5.f;
    hw::Ref<hw::GameObject> TruckTarget;
    glm::vec3 targetPosition{0.f};
    int timethink = 0;
    bool GotTarget = false;
    hw::Ref<hw::GameObject> HealthBar;
    hw::Ref<hw::GameObject> GameM;
    // The wander box about where the pursuer is placed (metres, x and z half sides).
    glm::vec2 wanderHalfSize{4.f, 10.f};

    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(hw::Collider& other) override;
    void onTriggerExit(hw::Collider& other) override;
    void onContact(hw::Collision& collision) override;

private:
    glm::vec3 home_{0.f};
    int inside_ = 0;  // rig colliders inside the volume
};

// A pedestrian: its dead-body object stays hidden; the truck touching it is only logged.
class MenDeath : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> MenDeadBody;
    std::string currentAnimation = "Take 001";
    hw::Ref<hw::GameObject> GameM;

    void onStart() override;
    void onContact(hw::Collision& collision) override;
};

// A pedestrian's walk: swings its legs and arms (pivots at hip and shoulder, turned about
// their x axis) with the distance its PathMover has walked, and bobs the body with each step.
// Beyond `seenWithin` metres of the main camera, where a stride is a speck, the limbs rest;
// beyond `walksWithin`, past where street props are drawn, the pedestrian waits where it is.
class PedestrianWalk : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> legL, legR, armL, armR, body;
    float strideLength = 1.4f;  // metres walked per full cycle of both legs
    float swingDegrees = 28.f;
    float seenWithin = 70.f;
    float walksWithin = 110.f;

    void onStart() override;
    void onFrame() override;

private:
    float bodyHeight_ = 0.f;
    hw::Ref<hw::PathMover> mover_;  // the walk's, found before the first frame
};

// The menu's driving scene: the truck entering swaps the player-driven truck for the
// computer-driven one and switches the menu camera on.
class ChangeToAItruck : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> truckMenu, mainTruck;

    void onStart() override;
    void onTriggerEnter(hw::Collider& other) override;
};

// On a computer-driven truck: its contact with the player's truck loses the level.
class AiTruckCollide : public hw::Behaviour {
public:
    void onContact(hw::Collision& collision) override;
};
