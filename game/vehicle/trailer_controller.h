#pragma once
// The trailer's brakes: while the tractor's controller brakes, every trailer wheel brakes with
// an equal share of trailerBrakeTorque; otherwise the wheels roll free with a token drive.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "game/vehicle/car_controller.h"

#include <vector>

namespace hw {
class Joint;
}

class TrailerController : public hw::Behaviour {
public:
    std::vector<AxleInfo> trailerAxleInfos;  // only leftWheel and rightWheel are used
    float trailerBrakeTorque = 100000.f;     // N m over all trailer wheels
    float axleNo = 0.f;                      // number of trailer wheels, set at start
    hw::Ref<hw::Joint> joint;                // the coupling on this object
    hw::Ref<hw::GameObject> tractor;         // object of the body the coupling holds on to

    // Re-points wheel references into this rig when it is a copy.
    void onCreate() override;
    // Finds the coupling and the tractor and counts the wheels.
    void onStart() override;
    // Moves the wheel models and sets the wheels' brake and drive from the tractor's brake.
    void onPhysicsStep() override;
};
