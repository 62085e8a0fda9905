/*
 * Drives a trailer's wheels from the state of the vehicle that pulls it. Creation re-points the
 * wheel references, start follows the joint to the tractor and counts the wheels, and the physics
 * step then reads the tractor's brake flag and writes torques to the wheel colliders. Start has to
 * run before the first step, because the brake share divides by the count set there.
 */
#include "game/vehicle/trailer_controller.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

void TrailerController::onCreate() {
    for (AxleInfo& a : trailerAxleInfos) {
        for (WheelInfo* w : {&a.leftWheel, &a.rightWheel}) {
            hw::followCopy(w->collider);
            hw::followCopy(w->visual);
        }
    }
}

void TrailerController::onStart() {
    joint = gameObject().getComponent<hw::Joint>();
    hw::Rigidbody* towing = joint ? joint->connectedBody.get() : nullptr;
    tractor = towing ? &towing->gameObject() : nullptr;
    axleNo = 2.f * static_cast<float>(trailerAxleInfos.size());
}

void TrailerController::onPhysicsStep() {
    hw::GameObject* towing = tractor.get();
    const CarController* car = towing ? towing->getComponent<CarController>() : nullptr;
    for (AxleInfo& a : trailerAxleInfos) {
        for (WheelInfo* w : {&a.leftWheel, &a.rightWheel}) {
            hw::WheelCollider* c = w->collider.get();
            if (!c) continue;
            if (hw::GameObject* model = w->visual.get()) {
                glm::vec3 pos;
                glm::quat rot;
                c->getWorldPose(pos, rot);
                model->transform().setPosition(pos);
                model->transform().setRotation(rot);
            }
            // Without a tractor the models still follow their colliders, but the torques keep
            // their last values.
            if (!car) continue;
            if (car->brake) {
                // Two axles give axleNo 4, so the default 100000 becomes 25000 per wheel.
                c->brakeTorque = trailerBrakeTorque / axleNo;
            } else {
                c->brakeTorque = 0.f;
                c->motorTorque = 5.f;
            }
        }
    }
}
