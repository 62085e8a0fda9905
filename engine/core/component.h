#pragma once
// Components and behaviours, and the lifecycle the engine runs them through.
//
// Lifecycle of a component, enforced by the engine (see engine.h for the frame order):
//  - onCreate: once, when its object is first active in a live scene. Components made by a scene
//    builder or a prefab get it after the builder has set their fields.
//  - onEnable / onDisable: when the component becomes active-and-enabled and stops being so
//    (its enabled flag, its object's or an ancestor's active flag, destruction).
//  - onStart: once, before the first onPhysicsStep or onFrame, at the start of a frame.
//  - onPhysicsStep: every physics step (0.02 s of game time); onFrame then onLateFrame: every frame.
//    Only started components that are active and enabled receive them.
//  - Event hooks (triggers, contacts, pointer) go to active and enabled components of the object.
//  - onDestroy: when the component or its object is destroyed, if onCreate ran.
#include "engine/core/object.h"

#include <glm/glm.hpp>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <string_view>

namespace hw {

class GameObject;
class Transform;
class Object;

// Originals (by id, index and generation packed) to the copies instantiate() made of them.
struct CopyTarget {
    Object* copy;
    ObjectId id;
};
using CopyMap = std::unordered_map<uint64_t, CopyTarget>;
class Collider;
struct Collision;

struct PointerEvent {
    int pointerId = 0;
    glm::vec2 position{0.f};  // screen pixels, origin bottom-left
};

class Component : public Object {
public:
    Component() = default;
    // Copies configuration only; the copy belongs to no object and has not run any hook.
    Component(const Component& other)
        : Object(other), enabled_(other.enabled_), hooks_(other.hooks_), cloner_(other.cloner_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and created.
    bool isActiveAndEnabled() const { return enableCalled_; }

    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    virtual void onPhysicsStep() {}
    virtual void onFrame() {}
    virtual void onLateFrame() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onContact(Collision&) {}
    virtual void onContactExit(Collision&) {}
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onAppPause(bool) {}
    virtual void onDestroy() {}

    // Runs the operation registered under `name` (see HW_OPERATIONS); false when there is none.
    virtual bool callOperation(std::string_view name) {
        (void)name;
        return false;
    }

    // The per-frame hooks a class overrides, so that the engine calls only those; and the one
    // event sent at every step of an overlap.
    enum Hook : uint8_t { kPhysicsStepHook = 1, kFrameHook = 2, kLateFrameHook = 4, kTriggerStayHook = 8, kAllHooks = 15 };
    template <class T>
    static constexpr uint8_t hooksOf() {
        uint8_t m = 0;
        if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>) m |= kPhysicsStepHook;
        if constexpr (!std::is_same_v<decltype(&T::onFrame), void (Component::*)()>) m |= kFrameHook;
        if constexpr (!std::is_same_v<decltype(&T::onLateFrame), void (Component::*)()>) m |= kLateFrameHook;
        if constexpr (!std::is_same_v<decltype(&T::onTriggerStay), void (Component::*)(Collider&)>) m |= kTriggerStayHook;
        return m;
    }
    bool overrides(Hook hook) const { return (hooks_ & hook) != 0; }

private:
    friend class GameObject;
    friend class Engine;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    uint8_t hooks_ = kAllHooks;
    uint64_t order_ = 0;         // registration sequence: starts run in this order
    // Set on components made by instantiate(): what that copy made of what.
    std::shared_ptr<const CopyMap> copiedWith_;
    // Copies the concrete component; set by addComponent, empty for types that cannot be copied.
    std::unique_ptr<Component> (*cloner_)(const Component&) = nullptr;
    bool registered_ = false;   // handed to the engine's lifecycle
    bool created_ = false;      // onCreate ran
    bool enableCalled_ = false; // between onEnable and onDisable
    bool started_ = false;      // onStart ran
    bool destroying_ = false;
};

} // namespace hw
