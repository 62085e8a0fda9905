#pragma once
// Colliders: box, sphere, capsule and static triangle mesh.
//
// A collider belongs to the nearest Rigidbody on its object or a parent object and moves with
// it as part of that body's compound shape; without a body it is static (moving its object moves
// it). Shapes are scaled by the object's world scale, and a child's place within its body is
// read, when they join the world; refresh() re-reads them.
//
// Events (see engine/core/component.h for the hooks):
//  - Triggers: onTriggerEnter, onTriggerStay (every physics step) and onTriggerExit for each
//    pair of a trigger and another collider (solid or trigger) where at least one side belongs
//    to a body, kinematic included. Sent to the components of both colliders' objects, and of
//    the body's object when a collider sits on a child of its body; each receives the other
//    collider.
//  - Contacts: onContact when two solid colliders start touching and onContactExit when they
//    stop, to the same set of objects, with a Collision describing the other side.
//  - A collider that is disabled, deactivated or destroyed sends the exit of each pair it is in
//    at that moment, and then nothing more for that pair; one switched between trigger and solid
//    does the same at the next physics step.
#include "engine/core/component.h"
#include "engine/physics/world.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hw {

class Collider;
class Rigidbody;

// A collider's trigger switch: reads and assigns like a bool. An assignment that changes it is
// reported to the collider's world, so that the world looks for switched colliders only then.
class TriggerFlag {
public:
    TriggerFlag(bool on = false) : on_(on) {}  // NOLINT(google-explicit-constructor)
    TriggerFlag(const TriggerFlag& other) : on_(other.on_) {}
    TriggerFlag& operator=(const TriggerFlag& other) { return *this = other.on_; }
    TriggerFlag& operator=(bool on);
    operator bool() const { return on_; }  // NOLINT(google-explicit-constructor)

private:
    friend class Collider;
    bool on_;
    Collider* owner_ = nullptr;  // set by the collider that holds it
};

// Serialisers that find a to_json by argument (nlohmann's json) write the flag as a bool.
template <class Json>
void to_json(Json& json, const TriggerFlag& flag) {
    json = static_cast<bool>(flag);
}

class Collider : public Component {
public:
    // Trigger (no contact response, reports overlaps) or solid. May be switched at any time;
    // the switch takes effect at the next physics step.
    TriggerFlag isTrigger = false;
    PhysicsMaterial material;
    glm::vec3 center{0.f};  // shape centre in the object's local frame, metres

    Collider() { isTrigger.owner_ = this; }
    Collider(const Collider& other)
        : Component(other), isTrigger(other.isTrigger), material(other.material), center(other.center), state_(other.state_) {
        isTrigger.owner_ = this;
    }
    ~Collider() override;

    // The collider's own object name (what trigger volumes test).
    const std::string& objectName() const;
    // The body this collider is part of, or null when it is static (or not in the world).
    Rigidbody* attachedRigidbody() const;
    // World-space axis-aligned bounds of the shape as it is in the world (zero when not in it).
    void bounds(glm::vec3& min, glm::vec3& max) const;
    // Rebuilds the shape after a change of size, centre, radius, mesh or material.
    void refresh();

    void onEnable() override;
    void onDisable() override;

    struct State;
    State* state() const { return state_.get(); }

private:
    friend struct PhysicsWorld::Impl;
    friend class TriggerFlag;
    void triggerSwitched();
    detail::PhysicsState<State> state_;
};

class BoxCollider : public Collider {
public:
    glm::vec3 size{1.f};  // full edge lengths, metres
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.f;  // total, end caps included, metres
    int direction = 1;   // axis of the capsule: 0 x, 1 y, 2 z
};

// A static triangle mesh (never part of a dynamic body: on a body it is ignored with a log
// line). Triangles are index triples into vertices (object's local frame).
class MeshCollider : public Collider {
public:
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> indices;
};

} // namespace hw
