#pragma once
// Keeps a camera out of walls and out of the truck, whatever moves it (the chase views, the
// parked orbit, the crane). After the camera's movers have placed it for the frame, a sphere is
// cast from the truck's look-at point "PLAYER" to the camera: a wall, a building or a car in
// between brings the camera in front of it, along the same line, so the view keeps its
// direction; then the camera is moved out of any box of the rig (truck, trailers, loads) it
// still stands in. At the start of the next frame the camera goes back to where its movers put
// it, so that they go on from their own spot and the camera returns to it once the view is free.
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

#include <glm/glm.hpp>

namespace hw {
class Collider;
}

class CameraClearance : public hw::Behaviour {
public:
    // The truck (first object tagged "Vehicle") and its look-at point "PLAYER", looked up until
    // found; without a truck the camera is left as it is.
    hw::Ref<hw::GameObject> truck;
    hw::Ref<hw::GameObject> lookAt;
    float radius = 0.4f;  // metres the camera keeps from anything solid: clear of its near plane

    // Put it on the camera after every behaviour that moves the camera, so it runs after them.
    void onFrame() override;
    void onLateFrame() override;

    // Where a camera wanting `wanted` may stand, looking from `from`, past `rig`'s own colliders.
    static glm::vec3 clearSpot(glm::vec3 wanted, glm::vec3 from, hw::GameObject* rig, float radius);

private:
    bool moved_ = false;
    glm::vec3 wanted_{0.f};  // where the movers had put the camera
    glm::vec3 placed_{0.f};  // where this put it instead
};
