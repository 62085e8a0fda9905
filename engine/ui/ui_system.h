#pragma once
// The UI system: pointer dispatch, hit testing and the draw list.
//
// Pointer dispatch runs in the engine's beforeFrame, right after the input system has applied
// the fed events (Input::pointerEvents(), in the order they happened):
//  - Down goes to the receivers under the pointer. The topmost active, enabled graphic with
//    raycastTarget is hit (canvases by sorting order, then hierarchy order, later drawn is on
//    top), through canvas scaling, anchors, pivots, scale, rotation and rect masks. From its
//    object up through its parents, every object with a component that is not PointerPassive
//    receives, up to and including the first one with a control (a Selectable or a
//    PointerDragHandler). So a label on a button gives the button its press, and a button on a
//    button card presses only itself. Every active, enabled component of a receiver gets
//    onPointerDown.
//  - Moves of a pressed pointer go to the PointerDragHandler components of the receivers of its
//    down.
//  - Up goes to the receivers of the down, wherever the pointer is then, so a held control
//    always hears its release; a press that began on nothing sends no up. A button clicks only
//    when the pointer is released over itself.
// The system registers itself on first use of anything here or of a canvas; Engine::reset drops
// every pointer press.
#include "engine/core/component.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/ui_types.h"

#include <glm/glm.hpp>
#include <optional>
#include <vector>

namespace hw {

class GameObject;
class Canvas;

// Components that follow a pointer while it is held after going down on their element.
class PointerDragHandler {
public:
    virtual ~PointerDragHandler() = default;
    // Every move of the pressing pointer, in window pixels.
    virtual void onPointerDrag(const PointerEvent& event) = 0;
};

namespace ui {

// Registers the UI system (after the input system) and the painted UI sprites; idempotent.
void install();

// Every active root canvas drawn back to front, in window pixels. Built at each call from the
// current state; call it after onLateFrame (the renderer's render phase). The reference stays
// valid until the next call.
const UiDrawList& currentDrawList();

// What a pointer going down at a window point meets, worked out as a real press is.
struct PointerHit {
    GameObject* graphic = nullptr;       // the object of the topmost graphic hit; null for none
    std::vector<GameObject*> receivers;  // who would hear the press, from the hit one upwards
    GameObject* primary = nullptr;       // what hitTest names
};
// Valid until objects are destroyed (the end of the frame).
PointerHit pointerHit(glm::vec2 windowPosition);

// The element a pointer going down at this window point would press: the receiver with a
// control if there is one, else the first receiver, else the hit graphic's object; null when
// nothing is hit.
GameObject* hitTest(glm::vec2 windowPosition);

// True when a pointer at this window point would reach the element (it is among the receivers).
bool reaches(glm::vec2 windowPosition, const GameObject& element);

// The centre of the element's rect in window pixels; nothing for a null object or one under no
// active canvas. Used with hitTest to press an element "like a finger" from scripts and tests.
std::optional<glm::vec2> screenPointOf(GameObject* element);

// The element's layout on screen; nothing when it is under no canvas.
std::optional<UiLayout> layoutOf(const GameObject& element);

// The root canvas an object is laid out in, or null.
Canvas* rootCanvasOf(const GameObject& element);

} // namespace ui
} // namespace hw
