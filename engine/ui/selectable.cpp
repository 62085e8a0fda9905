/*
 * Tracks the one pointer pressing a control and tints its graphic to match. The tint is reapplied
 * every late frame, so direct changes to interactable or the colours show without a setter.
 */
#include "engine/ui/selectable.h"

#include "engine/core/game_object.h"

namespace hw {

void Selectable::onCreate() {
    if (!targetGraphic) targetGraphic = gameObject().getComponent<Graphic>();
    applyTint();
}

void Selectable::onDisable() {
    pressedPointer_ = -1;
    applyTint();
}

void Selectable::onLateFrame() { applyTint(); }

void Selectable::onPointerDown(const PointerEvent& event) {
    if (!interactable || pressedPointer_ >= 0) return;
    pressedPointer_ = event.pointerId;
    applyTint();
}

void Selectable::onPointerUp(const PointerEvent& event) {
    if (event.pointerId != pressedPointer_) return;
    pressedPointer_ = -1;
    applyTint();
}

void Selectable::applyTint() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    // Disabled takes precedence over pressed, even while a pointer is still held.
    g->stateTint = !interactable ? disabledColor : pressed() ? pressedColor : normalColor;
}

} // namespace hw
