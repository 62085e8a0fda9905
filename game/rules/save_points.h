#pragma once
// Save points along a level's route and the one handler per level scene that remembers the last
// one the rig passed, for resuming after the pre-fail pop-up.
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

#include <glm/glm.hpp>

namespace hw {
class Collider;
}

// One per level scene. Reached through SavePointHandler::_instance (nullptr while no handler
// exists); both records are empty at scene start and read empty once their save point is gone.
class SavePointHandler : public hw::Behaviour {
public:
    // The handler created last; cleared when that handler is destroyed.
    static SavePointHandler* _instance;

    // Save point the truck's "CameraLc" collider passed last (use its transform()); empty if none.
    hw::Ref<hw::GameObject> LastSavePointTransform;
    // Save point the trailer's "TruckTrailer" collider passed last; empty if none.
    hw::Ref<hw::GameObject> LastSavePointTransformTrailer;

    // Registers this handler in _instance, replacing any earlier one.
    void onCreate() override;
    void onDestroy() override;
};

// A trigger volume along the route. The first time the truck's "CameraLc" collider enters, it
// becomes the handler's LastSavePointTransform; the first time the trailer's "TruckTrailer"
// collider enters, LastSavePointTransformTrailer. Each time the save point also moves up or
// down to the entering collider's height (x and z kept).
class SavePoint : public hw::Behaviour {
public:
    bool hasEntered = true;              // the truck has not passed yet
    bool hasEnteredTruckTrailer = true;  // the trailer has not passed yet
    glm::vec3 YDisplacementCompensation{0.f};  // world position after the last height change

    void onTriggerEnter(hw::Collider& other) override;

private:
    void recordAt(hw::Collider& other, hw::Ref<hw::GameObject> SavePointHandler::*record);
};
