#pragma once
// Animated props that keep a level's scenery alive: swinging structures on endless tween loops,
// rotors and spinners, an airplane that flies over and knocks things loose, a rope bridge of
// hinged bricks built at level start, a pipe that drops as the truck arrives, the sky that
// matches the theme and warehouse pieces switched on or off. None decides a level's outcome
// except through physics. Everything runs on game time: a paused game holds them all.
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/paths/path_mover.h"
#include "engine/physics/collider.h"
#include "engine/render/render_settings.h"
#include "game/setpieces/hazards.h"

#include <array>
#include <memory>
#include <vector>

// --- Swing loops: each step turns the object to local angles over a fixed time, linear, then
// calls the next.

class PoleSea_Saw : public hw::Behaviour {
public:
    void onStart() override;
    void Rot_Left();
    void Rot_Right();

    HW_OPERATIONS(PoleSea_Saw, Rot_Left, Rot_Right)
};

class CraneHang_Rot : public hw::Behaviour {
public:
    void onStart() override { FirstSwing(); }
    void FirstSwing();
    void SecondSwing();

    HW_OPERATIONS(CraneHang_Rot, FirstSwing, SecondSwing)
};

// --- The airplane ---

// Flies Airoplane to its local pose (288, 128, 23) over 5 s from the start, holding Objects; a
// body entering the volume sets the camera to view 1 and calls ComeFast: once per entry.
class AirplaneAction : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> Airoplane;
    std::vector<hw::Ref<hw::GameObject>> Objects;

    void onStart() override;
    void onTriggerEnter(hw::Collider& other) override;
    void onTriggerExit(hw::Collider& other) override { entries_.exit(other); }
    // The airplane comes on again and the Objects are blown loose (force 500 from the volume).
    void ComeFast();

    HW_OPERATIONS(AirplaneAction, ComeFast)

private:
    EntryCount entries_;
};

// A body entering shows the airplane and starts its path; 5 s later it is hidden again.
class TrigAirPlaneMove : public hw::Behaviour {
public:
    hw::Ref<hw::PathMover> Waypoint_Script;  // flies the airplane
    hw::Ref<hw::GameObject> _Airplane;

    void onStart() override;
    void onTriggerEnter(hw::Collider& other) override;
    void HideAirplane();

    HW_OPERATIONS(TrigAirPlaneMove, HideAirplane)
};

// --- Rotors and spinners, turning about their own axes ---

// Every 0.1 s of game time Up_Fan turns 50 degrees about its vertical, Back_Fan about its x axis.
class HeliCopFans : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> Up_Fan, Back_Fan;

    void onStart() override;
    void TurnFans();

    HW_OPERATIONS(HeliCopFans, TurnFans)
};

// Turns by (xSpeed, ySpeed, zSpeed) degrees per second.
class ObjectRotateTo : public hw::Behaviour {
public:
    float xSpeed = 0.f, ySpeed = 0.f, zSpeed = 0.f;

    void onFrame() override;
};

// The fixed-rate spinners: the turn per frame they are known by at 60 frames a second, as a rate
// of game time, so they neither speed up with the frame rate nor turn while paused.
class RotateObject : public hw::Behaviour {
public:
    static constexpr float kDegreesPerSecond = 0.5f * 60.f;  // about its z axis
    void onFrame() override;
};

class RotObjects : public hw::Behaviour {
public:
    static constexpr float kDegreesPerSecond = 3.f * 60.f;  // about its z axis
    void onFrame() override;
};

class rotatetyre : public hw::Behaviour {
public:
    static constexpr float kDegreesPerSecond = 1.f * 60.f;  // about its x axis
    void onFrame() override;
};

// --- The rope bridge ---

// Builds, before the first frame, `total` bricks from refObject one metre apart along x from the
// creator, each hinged (spring on) to the one before, the first to the creator's own body and
// the far anchor bridgeEnd to the last.
class bridgeCreator : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> refObject;
    int total = 0;
    hw::Ref<hw::GameObject> bridgeEnd;
    std::vector<hw::Ref<hw::GameObject>> bridgeObjs;

    void onStart() override;
};

// --- Pipe, sky, warehouses ---

// The cab entering lets the pipe's body drop.
class PipeTrig : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> pipe;

    void onStart() override;
    void onTriggerEnter(hw::Collider& other) override;
};

// The sky for the next level: `world` 2 or 3 picks the second or third theme material, anything
// else the first. On the camera: it takes the sky before the first frame.
class skibokschange : public hw::Behaviour {
public:
    static int world;
    std::array<std::shared_ptr<const hw::SkyMaterial>, 3> themes;

    void onStart() override { Greet(); }
    void Greet();

    HW_OPERATIONS(skibokschange, Greet)
};

// Enabled: the warehouse hides and its two fences show; disabled: the other way round.
class SnowWareHouse : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> mg_wareHouse, mg_fence1, mg_fence2;

    void onEnable() override;
    void onDisable() override;
};

// Shows every object of mg_arrayWarehouse before the first frame.
class WareHouseLoad : public hw::Behaviour {
public:
    std::vector<hw::Ref<hw::GameObject>> mg_arrayWarehouse;

    void onStart() override;
};
