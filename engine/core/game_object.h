#pragma once
// Scene objects: name, tag, layer, active flag, a transform and components.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace hw {

class Scene;

namespace detail {
// One address per type: the key under which an object remembers its lookup of that type.
template <class T>
inline char componentTypeKey = 0;
} // namespace detail

class GameObject : public Object {
public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    // Runs onDisable/onEnable (and a first onCreate) of the affected components at once.
    void setActive(bool active);
    bool compareTag(std::string_view t) const { return tag == t; }
    // Marked for destruction at the end of this frame.
    bool destroying() const { return destroying_; }

    // Adds a component. On a live object its onCreate runs at the next creation flush (the start
    // of the next frame, or the end of the instantiate or scene build that made it), so the
    // caller can set its fields first.
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        raw->hooks_ = Component::hooksOf<T>();
        if constexpr (std::is_copy_constructible_v<T>)
            raw->cloner_ = [](const Component& src) -> std::unique_ptr<Component> {
                return std::make_unique<T>(static_cast<const T&>(src));
            };
        attach(std::move(c));
        return raw;
    }

    // The first component that is a T and not being destroyed, or null. Remembered per type
    // until a component is added to the object or one of its components starts being destroyed.
    template <class T>
    T* getComponent() const {
        const void* key = &detail::componentTypeKey<T>;
        for (const Lookup& l : lookups_)
            if (l.key == key) return static_cast<T*>(l.found);
        T* found = nullptr;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) {
                found = t;
                break;
            }
        lookups_.push_back({key, found});
        return found;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
        return out;
    }
    // Depth first from this object; inactive objects only when includeInactive.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) {
        T* found = nullptr;
        visit([&](GameObject& o) {
            if (!found && (includeInactive || o.activeInHierarchy())) found = o.getComponent<T>();
        }, includeInactive);
        return found;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        visit([&](GameObject& o) {
            if (includeInactive || o.activeInHierarchy())
                for (T* t : o.getComponents<T>()) out.push_back(t);
        }, includeInactive);
        return out;
    }
    template <class T>
    T* getComponentInParent() {
        for (Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->gameObject().getComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls fn on this object and every descendant, parents first.
    void visit(const std::function<void(GameObject&)>& fn, bool includeInactive = true);

private:
    friend class Engine;
    friend class Scene;
    friend class Transform;
    explicit GameObject(std::string name);
    void attach(std::unique_ptr<Component> c);
    // Forgets the remembered lookups: the components or their destroying flags changed.
    void componentsChanged() { lookups_.clear(); }
    // After a re-parenting: runs the hooks of an activation change and follows the parent's scene.
    void hierarchyChanged(bool wasActiveInHierarchy);

    Transform transform_{*this};
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool template_ = false;
    bool destroying_ = false;
    std::vector<std::unique_ptr<Component>> components_;
    struct Lookup {
        const void* key;
        void* found;  // the T* found (possibly null)
    };
    mutable std::vector<Lookup> lookups_;
};

} // namespace hw
