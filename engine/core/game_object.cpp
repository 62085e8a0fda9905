/*
 * Keeps an object's place in the hierarchy, its effective active state and its scene consistent
 * with each other. Effective state is worked out on demand by walking up the parents, so callers
 * compare it before and after a change. When it flips in a live scene, the engine is told once,
 * for the object at the top of the change.
 */
#include "engine/core/game_object.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"

#include <algorithm>

namespace hw {

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() {
    // Surviving children become roots, and their cached transforms must stop depending on this
    // parent.
    for (Transform* c : transform_.children_) {
        c->parent_ = nullptr;
        c->markDirty();
    }
    if (transform_.parent_) {
        // Searched from the back: a subtree is freed last child first, so that is where it sits.
        auto& siblings = transform_.parent_->children_;
        auto it = std::find(siblings.rbegin(), siblings.rend(), &transform_);
        // base() points one past the element a reverse iterator denotes, so stepping on first
        // makes it land on the found child.
        if (it != siblings.rend()) siblings.erase(std::next(it).base());
    }
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent_) {
        const GameObject& o = *t->owner_;
        if (!o.activeSelf_ || o.template_) return false;
    }
    return true;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    const bool was = activeInHierarchy();
    activeSelf_ = active;
    const bool now = activeInHierarchy();
    // Under an inactive parent both values are false, so only the flag changes and no hooks run.
    if (was != now && scene_ && scene_->live()) Engine::get().activationChanged(*this, now);
}

void GameObject::visit(const std::function<void(GameObject&)>& fn, bool includeInactive) {
    if (!includeInactive && !activeInHierarchy()) return;
    fn(*this);
    // Copy: fn may re-parent.
    const std::vector<Transform*> kids = transform_.children_;
    for (Transform* c : kids) c->owner_->visit(fn, includeInactive);
}

void GameObject::attach(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    componentsChanged();
    Engine::get().componentAdded(ref);
}

void GameObject::hierarchyChanged(bool wasActive) {
    // An object without a parent stays in its current scene.
    Scene* target = transform_.parent_ ? transform_.parent_->owner_->scene_ : scene_;
    if (target && target != scene_) {
        std::vector<GameObject*> moving;
        visit([&](GameObject& o) { moving.push_back(&o); });
        for (GameObject* o : moving) {
            auto& from = o->scene_->objects_;
            auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == o; });
            if (it != from.end()) {
                target->objects_.push_back(std::move(*it));
                // The moved-from entry is null by now, so erasing it frees no object.
                from.erase(it);
            }
            o->scene_ = target;
        }
    }
    const bool now = activeInHierarchy();
    if (wasActive != now && scene_ && scene_->live()) Engine::get().activationChanged(*this, now);
}

Transform& Component::transform() const { return gameObject_->transform(); }

void Component::setEnabled(bool enabled) { Engine::get().setComponentEnabled(*this, enabled); }

} // namespace hw
