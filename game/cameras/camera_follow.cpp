/*
 * Eases the level camera in two steps outside the orbit view: an anchor chases a named point, the
 * camera chases the anchor, then turns to its look-at point. The static camviewvalue picks the
 * view; the button, the delayed FirstLook and the trigger volume all write it, the last write
 * wins, and CameraFollow reads it in its late frame. The smooth follow camera, the object cycler
 * and the draw distances take no part in this.
 */
#include "game/cameras/camera_follow.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/single_instance.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

namespace {

constexpr glm::vec3 kUp{0.f, 1.f, 0.f};
// How far ahead of the truck the view over the cab looks, metres.
constexpr float kRoadAhead = 30.f;

// The clamp makes a long frame land on b instead of overshooting: a rate of 8 over 0.2 s gives
// 1.6, used as 1.
glm::vec3 lerp(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }

float lerpAngle(float from, float to, float t) {
    // Takes the shorter way round: from 350 to 10 gives fmod(200, 360) - 180 = 20, not -340.
    // Angles within 0..360 keep the fmod argument positive.
    const float delta = std::fmod(to - from + 540.f, 360.f) - 180.f;
    return from + delta * std::clamp(t, 0.f, 1.f);
}

// The reference must not be empty; callers test it first.
glm::vec3 positionOf(const hw::Ref<hw::GameObject>& o) { return o->transform().position(); }

} // namespace

// --- CameraFollow ---

void CameraFollow::onCreate() {
    Player1 = hw::findWithTag("Vehicle");
    Campos = hw::findObject("Campos");
    CubeCamara = hw::findObject("CubeCamera");
    FrontCam = hw::findObject("FrontCam");
    CamCentre = hw::findObject("PLAYER");
    camviewvalue = 2;
    // From its first frame the camera stands at the truck's anchor, not where it was made.
    if (hw::GameObject* anchor = Campos.get()) transform().setPosition(anchor->transform().position());
}

void CameraFollow::onStart() {
    if (hw::GameObject* anchor = Campos.get()) {
        // A parent would carry the anchor along rigidly; detached, it moves only by the easing in
        // onLateFrame.
        anchor->transform().setParent(nullptr, true);
        transform().setPosition(anchor->transform().position());
    }
    startRoutine(FirstLook(3.f));
}

hw::Routine CameraFollow::FirstLook(float delay) {
    co_await hw::waitSeconds(delay);
    camviewvalue = 1;
}

void CameraFollow::CameraSwitch() {
    ++camviewvalue;
    if (camviewvalue > 4) camviewvalue = 1;
}

void CameraFollow::onLateFrame() {
    const float dt = hw::Time::deltaTime();
    hw::Transform& cam = transform();
    const int view = camviewvalue;

    if (view == 0) {
        if (!Player1) return;
        const glm::vec3 truck = positionOf(Player1);
        cam.rotateAround(truck, kUp, 30.f * dt);
        cam.lookAt(truck, kUp);
        return;
    }
    if (view == 2) {
        // Over the cab, looking down the road ahead: a view to drive by.
        if (!Campos || !FrontCam || !Player1) return;
        hw::Transform& anchor = Campos->transform();
        // The anchor moves first and the camera then eases towards its new place, so two lags in a
        // row smooth out the jolts of the point being chased.
        anchor.setPosition(lerp(anchor.position(), positionOf(FrontCam), 6.f * dt));
        cam.setPosition(lerp(cam.position(), anchor.position(), 8.f * dt));
        const hw::Transform& truck = Player1->transform();
        cam.lookAt(truck.position() + truck.forward() * kRoadAhead + kUp * 1.5f, kUp);
        return;
    }

    // Views 1, 3, 4 and 6 chase "CubeCamera" and look at "PLAYER".
    struct Chase {
        float anchorRate;
        // Added in world axes, not the truck's, so the camera keeps to the same side of the world
        // however the truck turns.
        glm::vec3 offset;
        float cameraRate;
    };
    Chase chase;
    switch (view) {
    // At 60 frames a second a rate of 3 gives a step of 0.05: the anchor closes a twentieth of its
    // gap per frame, while in view 3, with the ends swapped, only a twentieth of the gap is left.
    case 1: chase = {3.f, {5.5f, 5.5f, 0.f}, 3.f}; break;
    case 3: chase = {3.f, {0.f, 9.f, 1.f}, 3.f}; break;
    case 4: chase = {2.f, {9.5f, 10.5f, 0.f}, 2.f}; break;
    case 6: chase = {2.f, {8.f, 7.f, -5.f}, 1.f}; break;
    default: return;
    }
    if (view == 6) hw::logLine("camviewVal:" + std::to_string(view));
    if (!Campos || !CubeCamara || !CamCentre) return;
    hw::Transform& anchor = Campos->transform();
    const glm::vec3 cube = positionOf(CubeCamara);
    // View 3 lerps from the point towards the anchor, so the anchor clings to the point.
    anchor.setPosition(view == 3 ? lerp(cube, anchor.position(), chase.anchorRate * dt)
                                 : lerp(anchor.position(), cube, chase.anchorRate * dt));
    cam.setPosition(lerp(cam.position(), anchor.position() + chase.offset, chase.cameraRate * dt));
    cam.lookAt(positionOf(CamCentre), kUp);
}

// --- newsmoothfollow ---

void newsmoothfollow::onStart() { target = hw::findWithTag("Vehicle"); }

void newsmoothfollow::onLateFrame() {
    hw::GameObject* t = target.get();
    if (!t) return;
    const float dt = hw::Time::deltaTime();
    hw::Transform& cam = transform();
    const glm::vec3 targetPos = t->transform().position();

    // The camera's own yaw serves as the eased state, so no heading is stored between frames.
    const float heading = lerpAngle(cam.eulerAngles().y, t->transform().eulerAngles().y, rotationDamping * dt);
    const float wantedHeight = targetPos.y + height;
    const float camHeight = cam.position().y + (wantedHeight - cam.position().y) * std::clamp(heightDamping * dt, 0.f, 1.f);

    // A heading of 90 degrees at distance 15 gives (15, 0, 0), which puts the camera 15 m from the
    // target towards -x. Only heading and height lag; the horizontal distance is exact.
    const glm::vec3 back = glm::angleAxis(glm::radians(heading), kUp) * glm::vec3(0.f, 0.f, 1.f) * distance;
    cam.setPosition({targetPos.x - back.x, camHeight, targetPos.z - back.z});
    cam.lookAt(targetPos, kUp);
}

// --- SimpleActivatorMenu ---

void SimpleActivatorMenu::onEnable() {
    hw::claimInstance(mscript_cameraChange, this);
    currentActiveObject = 0;
}

void SimpleActivatorMenu::onDisable() { hw::releaseInstance(mscript_cameraChange, this); }

void SimpleActivatorMenu::ChangeCamera() {
    const int count = static_cast<int>(objects.size());
    const int next = currentActiveObject + 1 < count ? currentActiveObject + 1 : 0;
    for (int i = 0; i < count; ++i)
        if (hw::GameObject* o = objects[i].get()) o->setActive(i == next);
    currentActiveObject = next;
}

// --- TrigCamChange ---

namespace {

// The object of the body the collider belongs to, when that object is tagged "Vehicle".
hw::GameObject* vehicleBodyOf(hw::Collider& other) {
    hw::Rigidbody* body = other.attachedRigidbody();
    if (!body || !body->gameObject().compareTag("Vehicle")) return nullptr;
    return &body->gameObject();
}

} // namespace

void TrigCamChange::onTriggerEnter(hw::Collider& other) {
    hw::GameObject* vehicle = vehicleBodyOf(other);
    if (!vehicle) return;
    // References to destroyed colliders are dropped first, or they would keep the list from being
    // empty and the next entry would not switch the view.
    std::erase_if(inside_, [](const hw::Ref<hw::Collider>& c) { return !c; });
    const bool first = inside_.empty();
    inside_.emplace_back(&other);
    // Later colliders of the same truck must not set view 6 again over a view chosen since the
    // first one entered.
    if (!first) return;
    CameraFollow::camviewvalue = 6;
    hw::logLine("wat" + vehicle->tag);
}

void TrigCamChange::onTriggerExit(hw::Collider& other) {
    const size_t before = inside_.size();
    std::erase_if(inside_, [&](const hw::Ref<hw::Collider>& c) { return !c || c.get() == &other; });
    // The earlier count matters: the exit of a collider that was never recorded finds an empty
    // list and must leave the view alone.
    if (before > 0 && inside_.empty()) CameraFollow::camviewvalue = 1;
}

// --- CameraLayerMasking ---

void CameraLayerMasking::onStart() {
    auto* camera = gameObject().getComponent<hw::Camera>();
    if (!camera) return;
    // Layers not named below keep 0.
    std::array<float, hw::kLayerCount> distances{};
    for (int layer : {0, 1, 2, 4}) distances[layer] = 200.f;
    distances[5] = 100.f;
    distances[8] = 50.f;
    distances[9] = 100.f;
    distances[11] = 150.f;
    camera->layerCullDistances = distances;
}
