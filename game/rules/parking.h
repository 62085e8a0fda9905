#pragma once
// The zones a level makes the truck stop in: the delivery zone (the only source of a win), the
// trailer hand-over zone with its progress bar, the load-drop zone and the lift zone, and the
// ContainerManager that shows the handed-over trailer.
//
// Every zone is a trigger box (a BoxCollider with isTrigger on the zone's own object) and knows
// the rig by its marker colliders' object names: "CarFront" and "CarBack" on the truck,
// "TrailerBack" on the trailer. The truck is the first object tagged "Vehicle". A zone switches
// its own box collider off when it acts, so it acts once per scene load. Missing collaborators
// (no truck, no body, no controller) are skipped.
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

#include <vector>

namespace hw {
class Collider;
class PathMover;
class Rigidbody;
} // namespace hw

// Delivery zone. Two seconds after any collider enters, ParkCheck looks whether the truck's
// "CarBack" and the trailer's "TrailerBack" have both entered at some time; if so it freezes the
// truck, switches the camera to the orbit view and calls LevelWin 6 s later.
class ParkArea : public hw::Behaviour {
public:
    hw::Ref<hw::Rigidbody> mrgb_truck;  // body of the "Vehicle" object, found before the first frame
    bool truckBack = false;             // "CarBack" has entered; never cleared
    bool truckFront = false;            // "TrailerBack" has entered; never cleared

    void onStart() override;
    // Notes the marker and schedules ParkCheck in 2 s for every entering collider.
    void onTriggerEnter(hw::Collider& other) override;
    // Both markers seen: view 0, truck frozen, zone collider made solid then disabled, LcDelay
    // in 6 s. Otherwise nothing.
    void ParkCheck();
    // Calls LevelWin on the active level controller (none: nothing).
    void LcDelay();

    HW_OPERATIONS(ParkArea, ParkCheck, LcDelay)
};

// Trailer hand-over zone. Reports parking progress through BarWidget::ValuePassed (0 nothing
// inside, 25 front marker only or one left, 45 rear marker, 75 both, 85 countdown running).
// With both truck markers inside it freezes the truck and, 1 s later, sends "Be_Active_Trailer"
// to the "GameManager" object, releases the truck and deactivates its own object.
class ParkingTrigger : public hw::Behaviour {
public:
    bool CarFront = false;                  // "CarFront" is inside
    bool CarBack = false;                   // "CarBack" is inside
    hw::Ref<hw::GameObject> ManageContainer;  // the object "GameManager", found before the first frame
    hw::Ref<hw::Rigidbody> Front_Engine;      // body of the "Vehicle" object, found before the first frame

    void onStart() override;
    // Every physics step per marker inside: updates the flags and the value; both inside starts
    // a hand-over countdown of 1 s and freezes the truck.
    void onTriggerStay(hw::Collider& other) override;
    void onTriggerExit(hw::Collider& other) override;

private:
    // Value 85; after `seconds` of game time, with both markers still inside, hands over.
    hw::Routine HandOverCountdown(float seconds);
};

// On the object "GameManager": switches the truck to the trailer handed over in the hand-over
// zone. The truck's first child is the trailer for barrels and boxes, its second the one for
// the oil tank and pipes.
class ContainerManager : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> VehicleIngame;  // the "Vehicle" object, found before the first frame
    hw::Ref<hw::GameObject> grandchild_1;   // its first child
    hw::Ref<hw::GameObject> grandchild_2;   // its second child

    // Finds the truck and its two children and unfreezes both children's bodies.
    void onStart() override;
    // Camera view 4; cargo type 0/1 shows the first child, 2/3 the second (hiding the first),
    // each with its body unfrozen; any other type changes nothing more.
    void Be_Active_Trailer();

    HW_OPERATIONS(ContainerManager, Be_Active_Trailer)
};

// Load-drop zone. With both truck markers inside for 0.5 s it freezes the truck and drops the
// hanging Loads (unfrozen, mass 0.1 kg) onto it; 2 s after each drop countdown the truck is
// released again.
class TrigLoadFall : public hw::Behaviour {
public:
    bool CarFront1 = false;
    bool CarBack1 = false;
    hw::Ref<hw::GameObject> LoadTruck;            // the "Vehicle" object, found before the first frame
    std::vector<hw::Ref<hw::GameObject>> Loads;   // bodies hanging above the zone; frozen at start

    void onStart() override;
    void onTriggerStay(hw::Collider& other) override;
    void onTriggerExit(hw::Collider& other) override;

private:
    hw::Routine DropCountdown(float seconds);
    hw::Routine ReleaseCountdown(float seconds);
};

// Lift zone. With both truck markers inside it sets camera view 6 and, 1 s later, freezes the
// truck and starts the lift's path mover, which carries the truck; 3 s after each lift
// countdown the truck is released and the view goes back to 1.
class TrigCrossLift : public hw::Behaviour {
public:
    bool CarFront1 = false;
    bool CarBack1 = false;
    hw::Ref<hw::GameObject> LoadTruck;  // the "Vehicle" object, found before the first frame
    hw::Ref<hw::PathMover> _Lift;       // moves the lift platform; disabled before the first frame

    void onStart() override;
    void onTriggerStay(hw::Collider& other) override;
    void onTriggerExit(hw::Collider& other) override;

private:
    hw::Routine LiftCountdown(float seconds);
    hw::Routine ArrivalCountdown(float seconds);
};
