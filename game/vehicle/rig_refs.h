#pragma once
// A truck copied from a template (Engine::instantiate of a built rig) keeps its components'
// references into the template: the copy would drive the template's wheels. The controllers
// re-point such references to the same-named objects of their own copy when they are created.
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

#include <string>

// The object of `self`'s tree that stands where `target` stands in the tree `self` was copied
// from (same path of names under a same-named ancestor); `target` itself when it already lies
// in `self`'s tree; null when there is no such object or target is null.
inline hw::GameObject* rigCounterpart(hw::GameObject& self, hw::GameObject* target) {
    if (!target) return nullptr;
    hw::Transform& ownRoot = *self.transform().root();
    if (target->transform().isChildOf(ownRoot)) return target;
    for (hw::Transform* mine = &self.transform(); mine; mine = mine->parent()) {
        std::string path;
        for (hw::Transform* t = &target->transform(); t; t = t->parent()) {
            if (t->gameObject().name == mine->gameObject().name) {
                if (path.empty()) return &mine->gameObject();
                if (hw::Transform* found = mine->find(path)) return &found->gameObject();
            }
            path = path.empty() ? t->gameObject().name : t->gameObject().name + "/" + path;
        }
    }
    return nullptr;
}

// Re-points a reference to an object; logs and clears it when the copy has no counterpart.
inline void repointIntoRig(hw::GameObject& self, hw::Ref<hw::GameObject>& ref) {
    hw::GameObject* target = ref.get();
    if (!target) return;
    hw::GameObject* mine = rigCounterpart(self, target);
    if (!mine) hw::logLine(self.name + ": no counterpart of " + target->name + " in this copy");
    ref = mine;
}

// Re-points a reference to a component: the component of the same type and position among
// its object's components of that type.
template <class T>
void repointIntoRig(hw::GameObject& self, hw::Ref<T>& ref) {
    T* target = ref.get();
    if (!target) return;
    hw::GameObject& owner = target->gameObject();
    hw::GameObject* mine = rigCounterpart(self, &owner);
    if (mine == &owner) return;
    T* found = nullptr;
    if (mine) {
        const auto theirs = owner.getComponents<T>();
        const auto ours = mine->getComponents<T>();
        for (size_t i = 0; i < theirs.size() && i < ours.size(); ++i)
            if (theirs[i] == target) found = ours[i];
    }
    if (!found) hw::logLine(self.name + ": no counterpart of a component of " + owner.name + " in this copy");
    ref = found;
}
