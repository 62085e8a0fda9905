#pragma once
// The level's chase camera with its numbered views, and its small companions: a plain smooth
// follow camera, a camera-object cycler, a trigger volume that switches to the lift view, and
// per-layer draw distances.
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

#include <glm/glm.hpp>
#include <vector>

namespace hw {
class Collider;
}

// On the level's main camera. Views: 0 orbit around the parked truck, 1 to 4 the views the
// change-view button cycles (2 over the cab, looking down the road), 6 the view on lifts and
// collapsing paths; any other value holds camera and anchor still. CameraClearance, beside it,
// keeps every view clear of walls and of the rig.
class CameraFollow : public hw::Behaviour {
public:
    // Current view for the whole program; any code may write it, the camera follows from its
    // next frame. Survives scene loads until the next camera's onCreate sets 2.
    static int camviewvalue;

    // The truck (first object tagged "Vehicle"), found at creation.
    hw::Ref<hw::GameObject> Player1;
    // The anchor "Campos": detached from its parent before the first frame, then moved only here.
    hw::Ref<hw::GameObject> Campos;
    // "CubeCamera": what the anchor chases in views 1, 3, 4 and 6.
    hw::Ref<hw::GameObject> CubeCamara;
    // "FrontCam": what the anchor chases in view 2.
    hw::Ref<hw::GameObject> FrontCam;
    // "PLAYER": the look-at point of views 1, 3, 4 and 6.
    hw::Ref<hw::GameObject> CamCentre;

    // Finds the truck and the four named points; sets camviewvalue to 2 (front view).
    void onCreate() override;
    // Detaches "Campos" (keeping its world pose) and starts FirstLook after 3 s.
    void onStart() override;
    // After everything else has moved this frame: moves anchor and camera for the current view,
    // then faces the view's look-at point. Frame time follows the time scale.
    void onLateFrame() override;

    // Change-view button: 1 -> 2 -> 3 -> 4 -> 1; from 0, 6 or anything above 4 it gives 1.
    void CameraSwitch();

    HW_OPERATIONS(CameraFollow, CameraSwitch)

private:
    // Waits `delay` seconds of game time, then sets view 1 whatever was set meanwhile.
    hw::Routine FirstLook(float delay);
};

// A simpler follow camera: stays `distance` behind and `height` above the truck, easing its
// heading and height.
class newsmoothfollow : public hw::Behaviour {
public:
    // The first object tagged "Vehicle", found before the first frame; the frame is skipped
    // while it is empty.
    hw::Ref<hw::GameObject> target;
    float distance = 15.f;        // metres behind the target, horizontally
    float height = 5.f;           // metres above the target
    float heightDamping = 3.f;    // height easing rate, per second
    float rotationDamping = 3.f;  // heading easing rate, per second

    void onStart() override;
    // After everything else has moved this frame.
    void onLateFrame() override;
};

// Cycles a list of camera objects so that exactly one is active.
class SimpleActivatorMenu : public hw::Behaviour {
public:
    // The registered cycler (the first one enabled), or nullptr.
    static SimpleActivatorMenu* mscript_cameraChange;

    std::vector<hw::Ref<hw::GameObject>> objects;  // the camera objects, in cycling order
    int currentActiveObject = 0;                   // index made active last; 0 when enabled

    // Registers when the slot is empty and sets currentActiveObject to 0 (toggles nothing).
    void onEnable() override;
    void onDisable() override;

    // Activates the next object (wrapping to 0) and deactivates the others, in array order.
    // An empty list only sets the index to 0.
    void ChangeCamera();

    HW_OPERATIONS(SimpleActivatorMenu, ChangeCamera)
};

// A trigger volume: a body tagged "Vehicle" entering sets view 6 (and logs "wat" and the tag);
// once the last of that body's colliders has left, view 1. Other bodies are ignored.
class TrigCamChange : public hw::Behaviour {
public:
    void onTriggerEnter(hw::Collider& other) override;
    void onTriggerExit(hw::Collider& other) override;

private:
    // Colliders of "Vehicle" bodies inside: a truck is many colliders, and the first one out
    // must not end the view while the rest of the truck is still inside. Matched by identity on
    // the way out, since a collider being destroyed no longer tells its body.
    std::vector<hw::Ref<hw::Collider>> inside_;
};

// Gives the camera on its own object the game's per-layer draw distances before the first frame.
class CameraLayerMasking : public hw::Behaviour {
public:
    void onStart() override;
};
