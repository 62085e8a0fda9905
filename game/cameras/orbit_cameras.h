#pragma once
// Cameras that turn about a point instead of chasing the truck: a pivot a finger turns (the
// garage showroom, the parked truck), the crane camera that circles the truck on the win, and
// the level's switch between them and the chase camera.
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

#include <glm/glm.hpp>

class CameraFollow;

// On a pivot with the camera hanging below it. A one-finger horizontal drag spins it about the
// vertical axis, a vertical drag tilts it (dragging up lowers the pitch), both gliding on after
// the finger lifts; the pitch stays within yMinLimit..yMaxLimit. Rates are degrees per frame,
// so the turning goes on at time scale 0; only the position easing stands still then.
class CameraTouchMovementControl : public hw::Behaviour {
public:
    // The last pivot created; cleared when it is destroyed.
    static CameraTouchMovementControl* Instance;

    float response = 0.1f;     // degrees of turn per pixel of finger travel in one frame
    float yMinLimit = 10.f;    // pitch limits, degrees
    float yMaxLimit = 80.f;
    // Touches count only between these screen x (pixels): a quarter of the width in from each
    // side, taken from the current width every frame (a resize or F11 moves them).
    float touchLeftLimit = 0.f;
    float touchRightLimit = 0.f;
    bool isSingleTouchEnabled = false;  // a one-finger drag that began inside the band
    glm::vec3 initialPos{0.f};          // pointer position of the drag's previous frame, pixels
    float xDiff = 0.f, yDiff = 0.f;     // pointer travel since the previous frame, pixels
    float xOffset = 0.f, yOffset = 0.f; // turn rate: yaw and pitch change per frame, degrees
    glm::vec3 eulerAngle{0.f};          // working copy of the pivot's angles
    glm::vec3 targetPos{0.f};           // local position the pivot eases towards
    float f_PosLerpSpeed = 2.f;         // rate of that easing, per second
    // At creation, gives the main camera (tagged "MainCamera") the showroom's draw distances:
    // layers 13, 19 and 28 to 50 units, the others to the far plane. A level's pivot leaves the
    // chase camera's distances alone.
    bool mb_setsDrawDistances = true;

    void onCreate() override;
    void onDestroy() override;
    // Takes the touch band and the pivot's angles.
    void onStart() override;
    void onFrame() override;

    // The band for a screen `width` pixels wide (whole-number quarters).
    void computeTouchBand(int width);
};

// On a camera: circles the truck's "CameraLc" point about the world vertical at `degrees` per
// second of game time, always facing it. The frame is skipped while the point is missing.
class CraneCameraControl : public hw::Behaviour {
public:
    // The last one started; cleared when it is destroyed.
    static CraneCameraControl* obj;

    hw::Ref<hw::GameObject> target;  // the object tagged "CameraLc", found before the first frame
    int degrees = 20;

    void onStart() override;
    void onDestroy() override;
    void onLateFrame() override;
};

// On the level's main camera, beside CameraFollow: the parked view (view 0) hands the camera to
// the touch pivot, which the player turns around the truck and which turns by itself at
// mf_idleTurn while no finger drags; on the win the crane camera circles the truck. Any other
// view gives the camera back to CameraFollow. A pause (time scale 0) holds both still.
class ParkedViewCameras : public hw::Behaviour {
public:
    hw::Ref<CameraTouchMovementControl> pivot;  // the orbit pivot (scene), disabled until parking
    hw::Ref<CraneCameraControl> crane;          // on this camera, disabled until the win
    hw::Ref<CameraFollow> follow;               // on this camera
    float mf_idleTurn = 30.f;                   // degrees per second

    // Runs before the pivot's frame (the camera is made before the pivot), so that a pause
    // holds the pivot from the frame it starts.
    void onFrame() override;

private:
    hw::Ref<hw::GameObject> truck_;  // the object tagged "Vehicle", looked up until there is one
    bool orbiting_ = false;
    void engage(hw::GameObject& truck);
    void release();
};
