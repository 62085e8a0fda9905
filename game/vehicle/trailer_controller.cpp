#include "game/vehicle/trailer_controller.h"

#include "engine/core/game_object.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "game/vehicle/rig_refs.h"

void TrailerController::onCreate() {
    hw::GameObject& self = gameObject();
    for (AxleInfo& a : trailerAxleInfos) {
        for (WheelInfo* w : {&a.leftWheel, &a.rightWheel}) {
            repointIntoRig(self, w->collider);
            repointIntoRig(self, w->visual);
        }
    }
    hw::Joint* coupling = self.getComponent<hw::Joint>();
    if (!coupling) return;
    const hw::Rigidbody* before = coupling->connectedBody.get();
    repointIntoRig(self, coupling->connectedBody);
    if (coupling->connectedBody.get() != before && coupling->enabled()) {
        // The joint may already be waiting to join with the template's body: remake it.
        coupling->setEnabled(false);
        coupling->setEnabled(true);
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
            if (!car) continue;
            if (car->brake) {
                c->brakeTorque = trailerBrakeTorque / axleNo;
            } else {
                c->brakeTorque = 0.f;
                c->motorTorque = 5.f;
            }
        }
    }
}
