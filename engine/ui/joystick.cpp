/*
 * Turns pointer positions into a stick value. A press captures one pointer, follow() converts its
 * window position to an offset from the base's centre, and apply() stores the value, moves the
 * knob and writes both axes. Release and disabling send zero through apply() too.
 */
#include "engine/ui/joystick.h"

#include "engine/core/game_object.h"
#include "engine/input/input.h"

#include <algorithm>

namespace hw {

float Joystick::effectiveRadius() const {
    if (radius > 0.f) return radius;
    std::optional<UiLayout> l = ui::layoutOf(gameObject());
    if (!l) return 0.f;
    const glm::vec2 s = l->rect.size();
    return 0.5f * std::min(s.x, s.y);
}

void Joystick::setValue(glm::vec2 v) {
    if (held()) return;
    const float len = glm::length(v);
    apply(len > 1.f ? v / len : v);
}

void Joystick::onDisable() {
    pointer_ = -1;
    apply(glm::vec2(0.f));
}

void Joystick::onPointerDown(const PointerEvent& event) {
    // The first pointer keeps the stick; others are ignored until it lifts.
    if (pointer_ >= 0) return;
    pointer_ = event.pointerId;
    follow(event.position);
}

void Joystick::onPointerUp(const PointerEvent& event) {
    if (event.pointerId != pointer_) return;
    pointer_ = -1;
    apply(glm::vec2(0.f));
}

void Joystick::onPointerDrag(const PointerEvent& event) {
    if (event.pointerId == pointer_) follow(event.position);
}

void Joystick::follow(glm::vec2 windowPosition) {
    std::optional<UiLayout> l = ui::layoutOf(gameObject());
    const float r = effectiveRadius();
    if (!l || r <= 0.f) return;
    const glm::vec2 local = glm::vec2(glm::inverse(l->toScreen) * glm::vec3(windowPosition, 1.f));
    // With r = 50, an offset of (30, 40) gives (0.6, 0.8); (100, 0) gives (2, 0), shortened to (1,
    // 0).
    glm::vec2 v = (local - l->rect.center()) / r;
    const float len = glm::length(v);
    if (len > 1.f) v /= len;
    apply(v);
}

void Joystick::apply(glm::vec2 v) {
    value_ = v;
    if (RectTransform* k = knob.get()) k->setAnchoredPosition(v * effectiveRadius());
    Input::setAxis(horizontalAxis, v.x);
    Input::setAxis(verticalAxis, v.y);
}

} // namespace hw
