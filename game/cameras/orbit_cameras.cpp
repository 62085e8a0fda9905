/*
 * Turns the view about the parked truck by touch or by itself, and circles a target once the level
 * is complete. ParkedViewCameras decides each frame who drives the camera: CameraFollow, the touch
 * pivot while camviewvalue is 0, or the crane orbit after sv_levelComplete. The touch control
 * turns only its pivot, and the camera, hung under it by engage, is carried round. engage and
 * release belong together, as both change the camera's parent, the enabled flags and orbiting_.
 */
#include "game/cameras/orbit_cameras.h"

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/ui_system.h"
#include "game/cameras/camera_follow.h"
#include "game/core/static_variables.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr glm::vec3 kUp{0.f, 1.f, 0.f};

// A press that lands on a control (a button, the steering wheel...) is the control's, not a drag
// of the view.
bool onAControl(glm::vec2 windowPosition) { return !hw::ui::pointerHit(windowPosition).receivers.empty(); }

} // namespace

// --- CameraTouchMovementControl ---

void CameraTouchMovementControl::onCreate() {
    Instance = this;
    if (!mb_setsDrawDistances) return;
    hw::Camera* camera = hw::getComponentOf<hw::Camera>(hw::findWithTag("MainCamera"));
    if (!camera) return;
    std::array<float, hw::kLayerCount> distances{};
    for (int layer : {13, 19, 28}) distances[layer] = 50.f;
    camera->layerCullDistances = distances;
}

void CameraTouchMovementControl::onDestroy() {
    // A control created later may hold the slot by now, and its registration must stay.
    if (Instance == this) Instance = nullptr;
}

void CameraTouchMovementControl::computeTouchBand(int width) {
    // A quarter of the width is left out on either side: 1083 gives 270 and 813, so both margins
    // are 270 despite the integer division.
    touchLeftLimit = static_cast<float>(width / 4);
    touchRightLimit = static_cast<float>(width - width / 4);
}

void CameraTouchMovementControl::onStart() {
    computeTouchBand(hw::Screen::width());
    eulerAngle = transform().localEulerAngles();
}

void CameraTouchMovementControl::onFrame() {
    // Worked out again each frame so that the band follows a change of screen width.
    computeTouchBand(hw::Screen::width());
    // A second finger ends the drag, and lifting it does not resume it: only a new press inside
    // the band does.
    if (hw::Input::touchCount() == 1) {
        const hw::Touch touch = hw::Input::getTouch(0);
        const glm::vec3 pointer{touch.position, 0.f};
        if (touch.position.x <= touchLeftLimit || touch.position.x >= touchRightLimit) {
            isSingleTouchEnabled = false;
        } else if (touch.phase == hw::PointerPhase::Began) {
            initialPos = pointer;
            isSingleTouchEnabled = !onAControl(touch.position);
        } else if (touch.phase == hw::PointerPhase::Ended) {
            isSingleTouchEnabled = false;
        } else if (isSingleTouchEnabled) {
            xDiff = pointer.x - initialPos.x;
            yDiff = pointer.y - initialPos.y;
            // Moving the start along makes the next difference the finger's movement since this
            // frame, not since the press.
            initialPos = pointer;
            if (std::abs(xDiff) > 0.01f) xOffset = xDiff * response;
            if (std::abs(yDiff) > 0.01f) yOffset = yDiff * response;
        }
    } else {
        isSingleTouchEnabled = false;
    }

    // The fade is per frame, whatever the frame time: an xOffset of 1 is below 0.05 after 59
    // frames, which is where the idle turn may set in.
    xOffset *= 0.95f;
    yOffset *= 0.9f;

    eulerAngle = transform().localEulerAngles();
    const float pitch = std::clamp(eulerAngle.x - yOffset, yMinLimit, yMaxLimit);
    const float yaw = eulerAngle.y + xOffset;
    transform().setLocalEulerAngles({pitch, yaw, 0.f});

    const glm::vec3 p = transform().localPosition();
    if (p != targetPos) {
        const float f = std::clamp(f_PosLerpSpeed * hw::Time::deltaTime(), 0.f, 1.f);
        transform().setLocalPosition(p + (targetPos - p) * f);
    }
}

// --- CraneCameraControl ---

void CraneCameraControl::onStart() {
    obj = this;
    target = hw::findWithTag("CameraLc");
}

void CraneCameraControl::onDestroy() {
    if (obj == this) obj = nullptr;
}

void CraneCameraControl::onLateFrame() {
    hw::GameObject* t = target.get();
    if (!t) return;
    const glm::vec3 centre = t->transform().position();
    transform().rotateAround(centre, kUp, static_cast<float>(degrees) * hw::Time::deltaTime());
    transform().lookAt(centre, kUp);
}

// --- ParkedViewCameras ---

void ParkedViewCameras::engage(hw::GameObject& truck) {
    // Without a pivot orbiting_ stays false, so onFrame tries again on the next frame.
    CameraTouchMovementControl* p = pivot.get();
    if (!p) return;
    hw::Transform& pv = p->transform();
    const glm::vec3 centre = truck.transform().position();
    const glm::vec3 eye = transform().position();
    const glm::vec3 toTruck = centre - eye;
    const float flat = glm::length(glm::vec2(toTruck.x, toTruck.z));
    // The pivot faces the truck the way the camera does, tilted by the camera's height over it,
    // so that a turn of the pivot is a turn of the view about the truck.
    const float yaw = glm::degrees(std::atan2(toTruck.x, toTruck.z));
    // With the camera 5 m above the truck and 10 m away this is atan2(5, 10), about 26.6 degrees,
    // before the clamp.
    const float pitch = std::clamp(glm::degrees(std::atan2(-toTruck.y, std::max(flat, 0.01f))), p->yMinLimit, p->yMaxLimit);
    pv.setParent(nullptr, true);
    pv.setPosition(centre);
    pv.setEulerAngles({pitch, yaw, 0.f});
    // The control eases its pivot towards targetPos, so an old value would pull it away from the
    // truck.
    p->targetPos = pv.localPosition();
    p->xOffset = p->yOffset = 0.f;
    // Attached only after the pivot has been posed, and with its world pose kept, so the view does
    // not jump.
    transform().setParent(&pv, true);
    if (CameraFollow* f = follow.get()) f->setEnabled(false);
    p->setEnabled(true);
    orbiting_ = true;
}

void ParkedViewCameras::release() {
    // CameraFollow is left as it is, since the caller decides what drives the camera next.
    transform().setParent(nullptr, true);
    if (CameraTouchMovementControl* p = pivot.get()) p->setEnabled(false);
    orbiting_ = false;
}

void ParkedViewCameras::onFrame() {
    CraneCameraControl* c = crane.get();
    if (StaticVariables::sv_levelComplete) {
        // The crane's own enabled flag makes this handover happen once.
        if (c && !c->enabled()) {
            if (orbiting_) release();
            if (CameraFollow* f = follow.get()) f->setEnabled(false);
            c->setEnabled(true);
        }
        return;
    }
    if (!truck_) truck_ = hw::findWithTag("Vehicle");
    hw::GameObject* truck = truck_.get();
    if (CameraFollow::camviewvalue != 0 || !truck) {
        if (orbiting_) {
            release();
            if (CameraFollow* f = follow.get()) f->setEnabled(true);
        }
        return;
    }
    if (!orbiting_) engage(*truck);
    CameraTouchMovementControl* p = pivot.get();
    if (!p) return;
    // A pause holds the view: the pivot's rates are per frame and would go on turning it.
    const bool paused = hw::Time::timeScale() == 0.f;
    p->setEnabled(!paused);
    // The idle turn waits until the drag is over and its run-out has nearly faded, or the two
    // turns would add up.
    if (paused || p->isSingleTouchEnabled || std::abs(p->xOffset) > 0.05f) return;
    hw::Transform& pv = p->transform();
    const glm::vec3 e = pv.localEulerAngles();
    pv.setLocalEulerAngles({e.x, e.y + mf_idleTurn * hw::Time::deltaTime(), 0.f});
}
