/*
 * Moves level scenery through tweens, timed or per-frame rotations, and rigid bodies switched
 * between held and free. Setup happens in onStart, which puts each prop in its waiting state;
 * trigger entries then set off the airplanes and the pipe. The swings need no trigger, since each
 * finished tween starts the next one. The bridge is assembled in one pass, where every brick is
 * linked to a body that already exists. Scene references are mostly checked before use, so a prop
 * left unset is skipped.
 */
#include "game/setpieces/props.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "game/cameras/camera_follow.h"

namespace {

// `next` is a method name passed as text and matches an entry in the class's HW_OPERATIONS list,
// so renaming a step means changing the string as well.
void swing(hw::Behaviour* self, glm::vec3 angles, float seconds, const char* next) {
    hw::Tween::rotateTo(&self->gameObject(), angles, seconds).local().ease(hw::Ease::Linear).onComplete(self, next);
}

void show(const hw::Ref<hw::GameObject>& o, bool on) {
    if (o) o->setActive(on);
}

bool isCab(const hw::Collider& other) { return other.gameObject().tag == "PlayerVehicle"; }

} // namespace

// --- Swings ---

void PoleSea_Saw::onStart() { swing(this, {270.f, 28.f, 0.f}, 2.5f, "Rot_Left"); }
// The start pose is used once; from here the two steps call each other for good, 2.5 s each, so a
// full sway takes 5 s.
void PoleSea_Saw::Rot_Left() { swing(this, {273.f, 27.887f, 0.f}, 2.5f, "Rot_Right"); }
void PoleSea_Saw::Rot_Right() { swing(this, {273.f, 113.224f, -85.0254f}, 2.5f, "Rot_Left"); }

// The first swing starts from whatever pose the scene gave the crane; after that it alternates
// between the two poses in a 10 s cycle.
void CraneHang_Rot::FirstSwing() { swing(this, {273.f, 96.f, 87.f}, 5.f, "SecondSwing"); }
void CraneHang_Rot::SecondSwing() { swing(this, {273.f, 180.f, 50.f}, 5.f, "FirstSwing"); }

// --- Airplane ---

namespace {
// A local position, shared by the opening flight and ComeFast; both tweens need local() for it to
// mean the same place.
constexpr glm::vec3 kAirplaneGoal{288.f, 128.f, 23.f};
} // namespace

void AirplaneAction::onStart() {
    if (Airoplane) hw::Tween::moveTo(Airoplane.get(), kAirplaneGoal, 5.f).local().ease(hw::Ease::Linear);
    holdBodies(Objects, true);
}

void AirplaneAction::onTriggerEnter(hw::Collider& other) {
    // Without this check each collider of the rig would start another flight and another blast.
    if (!entries_.enter(other)) return;
    CameraFollow::camviewvalue = 1;
    hw::logLine("cam change");
    ComeFast();
}

void AirplaneAction::ComeFast() {
    if (Airoplane) hw::Tween::moveTo(Airoplane.get(), kAirplaneGoal, 5.f).local().ease(hw::Ease::Linear);
    // blowOver has to wait for a physics step between releasing the bodies and pushing them, so it
    // runs as a routine rather than a plain call.
    startRoutine(blowOver(Objects, transform().position(), 500.f));
}

void TrigAirPlaneMove::onStart() {
    // The path mover is stopped as well as the airplane hidden, so that the flight does not begin
    // before a body enters.
    if (Waypoint_Script) Waypoint_Script->setEnabled(false);
    show(_Airplane, false);
}

void TrigAirPlaneMove::onTriggerEnter(hw::Collider&) {
    show(_Airplane, true);
    if (Waypoint_Script) Waypoint_Script->setEnabled(true);
    schedule(&TrigAirPlaneMove::HideAirplane, 5.f);
}

// Only the object is hidden; the path mover stays enabled.
void TrigAirPlaneMove::HideAirplane() { show(_Airplane, false); }

// --- Spinners ---

void HeliCopFans::onStart() { schedule(&HeliCopFans::TurnFans, 0.1f, 0.1f); }

// Ten calls a second make 500 degrees per second, in visible steps rather than a smooth turn.
void HeliCopFans::TurnFans() {
    if (Up_Fan) Up_Fan->transform().rotate({0.f, 50.f, 0.f});
    if (Back_Fan) Back_Fan->transform().rotate({50.f, 0.f, 0.f});
}

void ObjectRotateTo::onFrame() { transform().rotate(glm::vec3(xSpeed, ySpeed, zSpeed) * hw::Time::deltaTime()); }
void RotateObject::onFrame() { transform().rotate({0.f, 0.f, kDegreesPerSecond * hw::Time::deltaTime()}); }
void RotObjects::onFrame() { transform().rotate({0.f, 0.f, kDegreesPerSecond * hw::Time::deltaTime()}); }
void rotatetyre::onFrame() { transform().rotate({kDegreesPerSecond * hw::Time::deltaTime(), 0.f, 0.f}); }

// --- Rope bridge ---

void bridgeCreator::onStart() {
    hw::GameObject* brick = refObject.get();
    if (!brick || total < 1) {
        hw::logLine("bridgeCreator: no brick template or no bricks");
        return;
    }
    hw::Rigidbody* anchor = gameObject().getComponent<hw::Rigidbody>();
    // Bricks become siblings of the creator, not its children; a creator at the root passes null.
    hw::GameObject* parent = transform().parent() ? &transform().parent()->gameObject() : nullptr;
    bridgeObjs.clear();
    for (int i = 0; i < total; ++i) {
        hw::GameObject* copy = hw::Engine::get().instantiate(*brick, parent);
        // Brick i sits i metres along world x, so 12 bricks cover offsets 0 to 11.
        copy->transform().setPosition(transform().position() + glm::vec3(static_cast<float>(i), 0.f, 0.f));
        copy->setActive(true);
        auto* body = copy->addComponent<hw::Rigidbody>();
        // Locking z keeps the bridge moving in its own vertical plane, while the high drag damps
        // the sway.
        body->constraints = hw::RigidbodyConstraints::FreezePositionZ;
        body->useGravity = false;
        body->mass = 550.f;
        body->drag = 10.f;
        body->angularDrag = 5.f;
        auto* hinge = copy->addComponent<hw::HingeJoint>();
        hinge->useSpring = true;
        hinge->spring.spring = 5.f;
        hinge->spring.damper = 2.f;
        hinge->spring.targetPosition = -200.f;
        bridgeObjs.emplace_back(copy);
        // Bricks are made in order so the previous body is there to link to: brick 3 hinges to
        // bridgeObjs[2], brick 0 to the creator's body.
        hinge->connectedBody = i == 0 ? anchor : bridgeObjs[static_cast<size_t>(i) - 1]->getComponent<hw::Rigidbody>();
        // The far anchor holds the last brick itself, so that no brick hangs loose at the end.
        if (i == total - 1 && i >= 1) {
            if (auto* end = hw::getComponentOf<hw::HingeJoint>(bridgeEnd.get())) end->connectedBody = body;
            hw::logLine(copy->name + "lastObj");
        }
        // Renamed after the log line above, which therefore shows the name the copy was created
        // with.
        copy->name = "Brick" + std::to_string(i);
    }
}

// --- Pipe, sky, warehouses ---

void PipeTrig::onStart() {
    if (auto* body = hw::getComponentOf<hw::Rigidbody>(pipe.get())) body->isKinematic = true;
}

void PipeTrig::onTriggerEnter(hw::Collider& other) {
    if (!isCab(other)) return;
    // Later entries only clear the flag again, so no entry count is needed.
    if (auto* body = hw::getComponentOf<hw::Rigidbody>(pipe.get())) body->isKinematic = false;
}

void skibokschange::Greet() {
    auto* camera = gameObject().getComponent<hw::Camera>();
    if (!camera) return;
    // Every value other than 2 and 3 falls back to index 0, which keeps the index inside the three
    // themes.
    camera->skybox = themes[world == 2 ? 1 : world == 3 ? 2 : 0];
}

void SnowWareHouse::onEnable() {
    show(mg_wareHouse, false);
    show(mg_fence1, true);
    show(mg_fence2, true);
}

void SnowWareHouse::onDisable() {
    show(mg_wareHouse, true);
    show(mg_fence1, false);
    show(mg_fence2, false);
}

void WareHouseLoad::onStart() {
    for (const auto& o : mg_arrayWarehouse) show(o, true);
}
