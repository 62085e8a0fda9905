/*
 * Maps a value between two limits to a fraction of the slide area and back. A pointer position
 * becomes a fraction in setFromPointer(), then a value through setNormalizedValue() and
 * setValue(), which constrains it, redraws and notifies only on a change. updateVisuals() places
 * the fill and handle by anchors and also runs every late frame, so edits to the public limits or
 * direction show up.
 */
#include "engine/ui/slider.h"

#include "engine/core/game_object.h"

#include <algorithm>
#include <cmath>

namespace hw {
namespace {

bool horizontal(SlideDirection d) { return d == SlideDirection::LeftToRight || d == SlideDirection::RightToLeft; }
bool reversed(SlideDirection d) { return d == SlideDirection::RightToLeft || d == SlideDirection::TopToBottom; }

} // namespace

float Slider::constrain(float v) const {
    // Ordered first because std::clamp requires lo <= hi, while minValue may be the larger limit.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::setValue(float v) {
    const float old = value_;
    setValueWithoutNotify(v);
    if (value_ == old) return;
    // Listeners run from a copy, so one that adds another does not disturb the loop.
    const auto listeners = onValueChanged;
    for (const auto& l : listeners)
        if (l) l(value_);
}

void Slider::setValueWithoutNotify(float v) {
    value_ = constrain(v);
    updateVisuals();
}

float Slider::normalizedValue() const {
    // Equal limits would divide by zero.
    if (maxValue == minValue) return 0.f;
    // Swapped limits work too: from 10 to 0, value 7.5 gives -2.5 / -10 = 0.25.
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::setNormalizedValue(float n) { setValue(minValue + (maxValue - minValue) * std::clamp(n, 0.f, 1.f)); }

void Slider::onCreate() {
    Selectable::onCreate();
    value_ = constrain(value_);
    updateVisuals();
}

void Slider::onLateFrame() {
    Selectable::onLateFrame();
    updateVisuals();
}

void Slider::onPointerDown(const PointerEvent& event) {
    Selectable::onPointerDown(event);
    // The base call ignores a second pointer, so the id check keeps that pointer from moving the
    // slider.
    if (pressed() && event.pointerId == pressedPointer_) setFromPointer(event.position);
}

void Slider::onPointerDrag(const PointerEvent& event) {
    if (interactable && pressed() && event.pointerId == pressedPointer_) setFromPointer(event.position);
}

void Slider::setFromPointer(glm::vec2 windowPosition) {
    // The handle moves over its parent (the slide area); without a handle, over the slider.
    const GameObject* area = &gameObject();
    if (RectTransform* h = handleRect.get(); h && h->transform().parent())
        area = &h->transform().parent()->gameObject();
    std::optional<UiLayout> l = ui::layoutOf(*area);
    if (!l) return;
    const glm::vec2 local = glm::vec2(glm::inverse(l->toScreen) * glm::vec3(windowPosition, 1.f));
    const int axis = horizontal(direction) ? 0 : 1;
    const float length = l->rect.size()[axis];
    if (length <= 0.f) return;
    // Local coordinates start at the pivot: in a rect from -100 to 100, local 50 gives 150 / 200 =
    // 0.75, or 0.25 when reversed.
    float t = std::clamp((local[axis] - l->rect.min[axis]) / length, 0.f, 1.f);
    if (reversed(direction)) t = 1.f - t;
    setNormalizedValue(t);
}

void Slider::updateVisuals() {
    const float n = normalizedValue();
    const int axis = horizontal(direction) ? 0 : 1;
    // The fill grows from the end where the value is lowest: n = 0.3 covers 0 to 0.3, or 0.7 to 1
    // when reversed.
    const float lo = reversed(direction) ? 1.f - n : 0.f;
    const float hi = reversed(direction) ? 1.f : n;
    if (RectTransform* f = fillRect.get()) {
        f->anchorMin = glm::vec2(0.f);
        f->anchorMax = glm::vec2(1.f);
        f->anchorMin[axis] = lo;
        f->anchorMax[axis] = hi;
    }
    if (RectTransform* h = handleRect.get()) {
        const float at = reversed(direction) ? 1.f - n : n;
        h->anchorMin[1 - axis] = 0.f;
        h->anchorMax[1 - axis] = 1.f;
        // Equal anchors pin the handle to a point on this axis, leaving its length to sizeDelta.
        h->anchorMin[axis] = h->anchorMax[axis] = at;
    }
}

} // namespace hw
