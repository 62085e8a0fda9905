/*
 * Runs the trigger zones in which the rig parks, hands over a trailer, drops its loads or rides a
 * lift. Each zone notes which named marker colliders are inside and acts once the pair it needs is
 * complete, holding the truck through setFrozen and switching its own box off through closeZone.
 * Delays are scheduled calls or coroutines, and the coroutines that start an action test the
 * markers again after their wait. ParkingTrigger reaches ContainerManager through the message
 * "Be_Active_Trailer". The camera view and the bar's value are shared statics, so the last writer
 * wins.
 */
#include "game/rules/parking.h"

#include "engine/core/engine.h"
#include "engine/paths/path_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/bar_widget.h"
#include "game/cameras/camera_follow.h"
#include "game/core/game_manager.h"
#include "game/core/static_variables.h"
#include "game/vehicle/car_controller.h"

#include <algorithm>

namespace {

hw::Rigidbody* bodyOf(hw::GameObject* object) { return hw::getComponentOf<hw::Rigidbody>(object); }

// A truck's body is frozen through its controller's zone hold, which the brake pedal leaves
// alone; any other body (a trailer, a load) directly.
void setFrozen(hw::Rigidbody* body, bool frozen) {
    // Null is ignored, so callers can pass the result of a lookup straight in.
    if (!body) return;
    if (auto* car = body->gameObject().getComponent<CarController>())
        car->HoldForZone(frozen);
    else
        body->isKinematic = frozen;
}

// The zone's own trigger box: made solid, then switched off, so the zone acts once.
void closeZone(hw::Component& zone, bool makeSolid) {
    if (auto* box = zone.gameObject().getComponent<hw::BoxCollider>()) {
        if (makeSolid) box->isTrigger = false;
        box->setEnabled(false);
    }
}

void setValue(int value) { hw::BarWidget::ValuePassed = value; }

} // namespace

// --- ParkArea ---

void ParkArea::onStart() { mrgb_truck = bodyOf(hw::findWithTag("Vehicle")); }

void ParkArea::onTriggerEnter(hw::Collider& other) {
    if (other.objectName() == "CarBack") truckBack = true;
    // truckFront records the trailer's rear marker, so both flags together mean that the back of
    // the truck and of the trailer have entered.
    if (other.objectName() == "TrailerBack") truckFront = true;
    // Scheduled for whichever collider enters; ParkCheck does nothing until both flags are set. If
    // both markers enter at 0 s, the truck is held at 2 s and the win follows at 8 s.
    schedule(&ParkArea::ParkCheck, 2.f);
}

void ParkArea::ParkCheck() {
    if (!truckBack || !truckFront) return;
    CameraFollow::camviewvalue = 0;
    setFrozen(mrgb_truck, true);
    closeZone(*this, true);
    schedule(&ParkArea::LcDelay, 6.f);
}

void ParkArea::LcDelay() {
    if (GameManager* gm = GameManager::staticscript_GM) gm->LevelWin();
}

// --- ParkingTrigger ---

void ParkingTrigger::onStart() {
    // Found by name here and later addressed by method name, so renaming the object or
    // Be_Active_Trailer breaks the handover without a compile error.
    ManageContainer = hw::findObject("GameManager");
    Front_Engine = bodyOf(hw::findWithTag("Vehicle"));
}

// Front alone shows 25, back alone 45 and both 75; the countdown then sets 85.
void ParkingTrigger::onTriggerStay(hw::Collider& other) {
    const std::string& name = other.objectName();
    if (name == "CarFront") {
        if (!CarBack) setValue(25);
        CarFront = true;
    }
    if (name == "CarBack") {
        setValue(45);
        CarBack = true;
    }
    // True at each stay call while both markers are inside, so several countdowns can wait at
    // once. The first to finish deactivates the zone, which ends the rest.
    if (CarFront && CarBack) {
        setValue(75);
        startRoutine(HandOverCountdown(1.f));
        setFrozen(Front_Engine, true);
    }
}

void ParkingTrigger::onTriggerExit(hw::Collider& other) {
    const std::string& name = other.objectName();
    if (name == "CarFront") {
        setValue(CarBack ? 25 : 0);
        CarFront = false;
    }
    if (name == "CarBack") {
        setValue(CarFront ? 25 : 0);
        CarBack = false;
    }
    if (!CarFront && !CarBack) setValue(0);
}

hw::Routine ParkingTrigger::HandOverCountdown(float seconds) {
    setValue(85);
    co_await hw::waitSeconds(seconds);
    // Either marker may have left during the wait.
    if (!CarFront || !CarBack) co_return;
    closeZone(*this, true);
    hw::Behaviour::sendMessage(ManageContainer, "Be_Active_Trailer");
    setFrozen(Front_Engine, false);
    // Last: deactivating the zone ends this and every other countdown still waiting in it.
    gameObject().setActive(false);
}

// --- ContainerManager ---

void ContainerManager::onStart() {
    VehicleIngame = hw::findWithTag("Vehicle");
    hw::GameObject* truck = VehicleIngame;
    if (!truck) return;
    // The two children are told apart by order alone: the first serves container types 0 and 1,
    // the second types 2 and 3. Reordering the truck's children swaps them.
    if (hw::Transform* first = truck->transform().child(0)) grandchild_1 = &first->gameObject();
    if (hw::Transform* second = truck->transform().child(1)) grandchild_2 = &second->gameObject();
    setFrozen(bodyOf(grandchild_1), false);
    setFrozen(bodyOf(grandchild_2), false);
}

void ContainerManager::Be_Active_Trailer() {
    CameraFollow::camviewvalue = 4;
    // Types 2 and 3 switch the second child on and the first off, while 0 and 1 leave the second
    // as it was. Any other type changes only the camera view.
    switch (StaticVariables::sv_containerType) {
    case 0:
    case 1:
        setFrozen(bodyOf(grandchild_1), false);
        if (grandchild_1) grandchild_1->setActive(true);
        break;
    case 2:
    case 3:
        setFrozen(bodyOf(grandchild_2), false);
        if (grandchild_2) grandchild_2->setActive(true);
        if (grandchild_1) grandchild_1->setActive(false);
        break;
    default:
        break;
    }
}

// --- TrigLoadFall ---

namespace {

// The marker rules the load-drop and lift zones share.
void noteMarkerInside(const std::string& name, bool& front, bool& back) {
    // The front only counts while the back is still outside, so the truck has to drive in nose
    // first. One that reverses in sets back first, and its front is then refused until "CarBack"
    // leaves.
    if (name == "CarFront" && !back) front = true;
    if (name == "CarBack") back = true;
}

void noteMarkerLeft(const std::string& name, bool& front, bool& back) {
    if (name == "CarFront") front = false;
    if (name == "CarBack") back = false;
}

} // namespace

void TrigLoadFall::onStart() {
    LoadTruck = hw::findWithTag("Vehicle");
    // Kinematic bodies ignore gravity and contact forces, so the loads keep their place until
    // DropCountdown lets them go.
    for (const auto& load : Loads) setFrozen(bodyOf(load), true);
}

void TrigLoadFall::onTriggerStay(hw::Collider& other) {
    noteMarkerInside(other.objectName(), CarFront1, CarBack1);
    if (CarFront1 && CarBack1) startRoutine(DropCountdown(0.5f));
}

void TrigLoadFall::onTriggerExit(hw::Collider& other) { noteMarkerLeft(other.objectName(), CarFront1, CarBack1); }

hw::Routine TrigLoadFall::DropCountdown(float seconds) {
    co_await hw::waitSeconds(seconds);
    if (CarFront1 && CarBack1) {
        setFrozen(bodyOf(LoadTruck), true);
        closeZone(*this, false);
        for (const auto& load : Loads) {
            if (hw::Rigidbody* body = bodyOf(load)) {
                body->isKinematic = false;
                body->mass = 0.1f;
            }
        }
    }
    // Follows whether or not the loads were dropped. Traced for one countdown begun at 0 s, the
    // truck is held at 0.5 s and let go at 2.5 s.
    startRoutine(ReleaseCountdown(2.f));
}

hw::Routine TrigLoadFall::ReleaseCountdown(float seconds) {
    co_await hw::waitSeconds(seconds);
    setFrozen(bodyOf(LoadTruck), false);
}

// --- TrigCrossLift ---

void TrigCrossLift::onStart() {
    LoadTruck = hw::findWithTag("Vehicle");
    // Keeps the lift waiting until LiftCountdown starts it with the truck on board.
    if (_Lift) _Lift->setEnabled(false);
}

void TrigCrossLift::onTriggerStay(hw::Collider& other) {
    noteMarkerInside(other.objectName(), CarFront1, CarBack1);
    if (CarFront1 && CarBack1) {
        CameraFollow::camviewvalue = 6;
        startRoutine(LiftCountdown(1.f));
    }
}

void TrigCrossLift::onTriggerExit(hw::Collider& other) { noteMarkerLeft(other.objectName(), CarFront1, CarBack1); }

hw::Routine TrigCrossLift::LiftCountdown(float seconds) {
    co_await hw::waitSeconds(seconds);
    if (CarFront1 && CarBack1) {
        // Stay calls may have started more countdowns. With both flags cleared and the box off,
        // those fail the test above, so the truck joins the riders only once.
        CarFront1 = false;
        CarBack1 = false;
        closeZone(*this, false);
        if (hw::PathMover* lift = _Lift) {
            lift->setEnabled(true);
            // A frozen truck is not carried by contact: the platform takes it along.
            if (LoadTruck) lift->riders.push_back(LoadTruck);
        }
        setFrozen(bodyOf(LoadTruck), true);
    }
    startRoutine(ArrivalCountdown(3.f));
}

// The ride is timed, not measured: the truck is let go 3 s after the lift starts, wherever the
// platform is. A change to the lift's speed or path needs this wait checked too.
hw::Routine TrigCrossLift::ArrivalCountdown(float seconds) {
    co_await hw::waitSeconds(seconds);
    hw::GameObject* truck = LoadTruck;
    if (hw::PathMover* lift = _Lift) {
        auto& riders = lift->riders;
        // Done before the truck is unfrozen, or the platform would go on moving a truck that
        // drives itself again. Empty references go as well; other riders stay.
        riders.erase(std::remove_if(riders.begin(), riders.end(),
                                    [truck](const hw::Ref<hw::GameObject>& r) { return !r || r.get() == truck; }),
                     riders.end());
    }
    setFrozen(bodyOf(truck), false);
    CameraFollow::camviewvalue = 1;
}
