/*
 * A trigger entry is matched by tag and a one-shot flag, then a shared routine stores this save
 * point in the handler field passed to it and shifts the point to the collider's height.
 */
#include "game/rules/save_points.h"

#include "engine/core/transform.h"
#include "engine/physics/collider.h"

void SavePointHandler::onCreate() { _instance = this; }

void SavePointHandler::onDestroy() {
    if (_instance == this) _instance = nullptr;
}

void SavePoint::onTriggerEnter(hw::Collider& other) {
    const std::string& tag = other.gameObject().tag;
    if (tag == "CameraLc" && hasEntered) {
        recordAt(other, &SavePointHandler::LastSavePointTransform);
        hasEntered = false;
    }
    if (tag == "TruckTrailer" && hasEnteredTruckTrailer) {
        recordAt(other, &SavePointHandler::LastSavePointTransformTrailer);
        hasEnteredTruckTrailer = false;
    }
}

void SavePoint::recordAt(hw::Collider& other, hw::Ref<hw::GameObject> SavePointHandler::*record) {
    // Without a handler nothing is recorded, yet the point still moves and the caller still clears
    // its flag.
    if (SavePointHandler* handler = SavePointHandler::_instance) handler->*record = &gameObject();
    glm::vec3 p = transform().position();
    p.y = other.transform().position().y;
    transform().setPosition(p);
    YDisplacementCompensation = p;
}
