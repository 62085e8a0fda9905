/*
 * Turns a press and release of one pointer into a click: onPointerUp() lets Selectable end the
 * press, then calls click() if the release landed on the button.
 */
#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/ui/ui_system.h"

namespace hw {

void Button::addOnClick(Component* target, std::string operation) {
    Ref<Component> ref(target);
    onClick.push_back([ref, operation = std::move(operation)] {
        if (Component* c = ref.get()) c->callOperation(operation);
    });
}

void Button::click() {
    if (!interactable) return;
    // A listener may add listeners or destroy this button: run a copy.
    const std::vector<std::function<void()>> listeners = onClick;
    for (const auto& listener : listeners)
        if (listener) listener();
}

void Button::onPointerUp(const PointerEvent& event) {
    // Worked out before the base call, which resets pressedPointer_ to -1 and would make this
    // false.
    const bool mine = pressed() && event.pointerId == pressedPointer_;
    Selectable::onPointerUp(event);
    if (!mine || !ui::reaches(event.position, gameObject())) return;
    if (interactable && pointerClickFeedback) pointerClickFeedback();
    click();
}

} // namespace hw
