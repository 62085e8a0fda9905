#pragma once
// Says that elements are laid over each other on purpose, for the layout checks over the scene
// dump, which let such elements, and what lies below each, overlap:
// - SitsOn: one element on another (a badge on a button, a help ring around a wheel); the dump
//   names the base by its path ("sits_on"). An element also sits on what its base sits on.
// - Backing: an element behind its siblings (a board's panel, a band behind a row of buttons).
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/ui_types.h"

namespace hw {

class SitsOn : public Component, public PointerPassive {
public:
    Ref<GameObject> base;
};

class Backing : public Component, public PointerPassive {};

// Marks `element` as sitting on `base`.
inline void sitOn(GameObject* element, GameObject* base) { element->addComponent<SitsOn>()->base = base; }
// Marks `element` as the backing of its siblings.
inline void markBacking(GameObject* element) { element->addComponent<Backing>(); }

} // namespace hw
