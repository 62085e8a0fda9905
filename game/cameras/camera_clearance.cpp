#include "game/cameras/camera_clearance.h"

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/world.h"

#include <algorithm>
#include <vector>
#include <glm/gtc/quaternion.hpp>

namespace {

bool onRig(const hw::Collider& c, const hw::GameObject* rig) {
    for (const hw::Transform* t = &c.transform(); t; t = t->parent())
        if (&t->gameObject() == rig) return true;
    return false;
}

} // namespace

glm::vec3 CameraClearance::clearSpot(glm::vec3 wanted, glm::vec3 from, hw::GameObject* rig, float radius) {
    const glm::vec3 along = wanted - from;
    const float length = glm::length(along);
    if (length > 1e-3f) {
        // What the look-at point itself is in (a crate landing on the trailer) hides nothing.
        std::vector<const hw::Collider*> around;
        const auto counts = [rig, &around](const hw::Collider& c) {
            return !onRig(c, rig) && std::find(around.begin(), around.end(), &c) == around.end();
        };
        hw::RaycastHit hit;
        for (int tries = 0; tries < 4 && hw::Physics::sphereCast(from, radius, along, length, hit, counts); ++tries) {
            if (hit.distance > 1e-3f) {
                wanted = from + along / length * hit.distance;
                break;
            }
            around.push_back(hit.collider);
        }
    }
    // Out of any box it still stands in (the rig's, or a crate's at the look-at point) the
    // shortest way, never down into the road: a stack of crates at most.
    bool clear = false;  // in nothing: the rig's boxes need no second look
    for (int tries = 0; tries < 8; ++tries) {
        hw::Collider* in = hw::Physics::overlapSphere(wanted, radius);
        if (!in) {
            clear = true;
            break;
        }
        auto* box = dynamic_cast<hw::BoxCollider*>(in);
        if (!box) {
            // A round or meshed solid: up and over it.
            wanted.y += radius + 0.25f;
            continue;
        }
        const hw::Transform& t = box->transform();
        const glm::vec3 half = box->size * t.lossyScale() * 0.5f + glm::vec3(radius);
        const glm::quat turn = t.rotation();
        const glm::vec3 local = glm::inverse(turn) * (wanted - t.transformPoint(box->center));
        const glm::vec3 room = half - glm::abs(local);
        // Boxes side by side would pass the camera back and forth: after a few, only up.
        int axis = 1;
        if (tries < 4)
            for (int i = 0; i < 3; ++i)
                if (room[i] < room[axis]) axis = i;
        glm::vec3 push(0.f);
        push[axis] = (axis != 1 && local[axis] < 0.f ? -1.f : 1.f) * (std::max(room[axis], 0.f) + 0.01f);
        wanted += turn * push;
    }
    // Still among the rig's boxes: over the top of the rig.
    if (rig && !clear && hw::Physics::overlapSphere(wanted, radius)) {
        float top = wanted.y;
        for (hw::BoxCollider* box : rig->getComponentsInChildren<hw::BoxCollider>()) {
            const hw::Transform& t = box->transform();
            const glm::vec3 half = box->size * t.lossyScale() * 0.5f;
            const glm::mat3 r = glm::mat3_cast(t.rotation());
            const float reach = half.x * std::abs(r[0].y) + half.y * std::abs(r[1].y) + half.z * std::abs(r[2].y);
            top = std::max(top, t.transformPoint(box->center).y + reach);
        }
        wanted.y = top + radius + 0.1f;
    }
    return wanted;
}

void CameraClearance::onFrame() {
    // Back where the movers left it, unless something else has moved it since.
    if (moved_ && transform().position() == placed_) transform().setPosition(wanted_);
    moved_ = false;
}

void CameraClearance::onLateFrame() {
    if (!truck) truck = hw::findWithTag("Vehicle");
    if (!lookAt) lookAt = hw::findObject("PLAYER");
    hw::GameObject* rig = truck.get();
    if (!rig) return;
    const glm::vec3 from = lookAt ? lookAt->transform().position() : rig->transform().position() + glm::vec3(0.f, 2.f, 0.f);
    const glm::vec3 wanted = transform().position();
    const glm::vec3 placed = clearSpot(wanted, from, rig, radius);
    if (placed == wanted) return;
    // The camera keeps facing the same way: only where it stands changes.
    transform().setPosition(placed);
    wanted_ = wanted;
    placed_ = placed;
    moved_ = true;
}
