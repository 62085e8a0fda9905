/*
 * Keeps a 0..1 value in step with a handle and scrolled content. Pointer events become track
 * fractions in trackPosition(), are converted to a value that allows for the handle's length, and
 * pass through setValue(), which constrains, redraws and notifies. updateVisuals() derives the
 * handle anchors and content position from the value and also runs every late frame, picking up
 * changed sizes or directions.
 */
#include "engine/ui/scrollbar.h"

#include "engine/core/game_object.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace hw {
namespace {

bool horizontal(SlideDirection d) { return d == SlideDirection::LeftToRight || d == SlideDirection::RightToLeft; }
bool reversed(SlideDirection d) { return d == SlideDirection::RightToLeft || d == SlideDirection::TopToBottom; }

} // namespace

float Scrollbar::constrain(float v) const {
    v = std::clamp(v, 0.f, 1.f);
    // With 5 steps the multiplier is 4, so 0.6 becomes 2.4, rounds to 2 and gives 0.5. A count of
    // 1 would divide by zero.
    if (numberOfSteps > 1) {
        const float steps = static_cast<float>(numberOfSteps - 1);
        v = std::round(v * steps) / steps;
    }
    return v;
}

void Scrollbar::setValue(float v) {
    const float old = value_;
    setValueWithoutNotify(v);
    if (value_ == old) return;
    // A copy, so a listener can add to the list during the loop.
    const auto listeners = onValueChanged;
    for (const auto& l : listeners)
        if (l) l(value_);
}

void Scrollbar::setValueWithoutNotify(float v) {
    value_ = constrain(v);
    updateVisuals();
}

void Scrollbar::onCreate() {
    Selectable::onCreate();
    value_ = constrain(value_);
    updateVisuals();
}

void Scrollbar::onLateFrame() {
    Selectable::onLateFrame();
    updateVisuals();
}

std::optional<float> Scrollbar::trackPosition(glm::vec2 windowPosition) const {
    const GameObject* track = &gameObject();
    if (RectTransform* h = handleRect.get(); h && h->transform().parent())
        track = &h->transform().parent()->gameObject();
    std::optional<UiLayout> l = ui::layoutOf(*track);
    if (!l) return std::nullopt;
    const glm::vec2 local = glm::vec2(glm::inverse(l->toScreen) * glm::vec3(windowPosition, 1.f));
    const int axis = horizontal(direction) ? 0 : 1;
    const float length = l->rect.size()[axis];
    if (length <= 0.f) return std::nullopt;
    // Local coordinates start at the pivot, so the rect's minimum is subtracted. The result is not
    // clamped and can leave 0..1 when the pointer is off the track.
    const float t = (local[axis] - l->rect.min[axis]) / length;
    return reversed(direction) ? 1.f - t : t;
}

void Scrollbar::onPointerDown(const PointerEvent& event) {
    Selectable::onPointerDown(event);
    if (!pressed() || event.pointerId != pressedPointer_) return;
    std::optional<float> t = trackPosition(event.position);
    const float s = std::clamp(size, 0.f, 1.f);
    // A handle as long as the track has no room to move, and 1 - s would be a zero divisor below.
    if (!t || s >= 1.f) return;
    // The handle starts at value * (1 - s): value 0.5 and s = 0.2 cover 0.4 to 0.6, centre 0.5.
    const float centre = value_ * (1.f - s) + s * 0.5f;
    if (std::abs(*t - centre) <= s * 0.5f) {
        // Remembering where the handle was gripped stops it from jumping to centre on the pointer
        // at the first drag.
        grabOffset_ = *t - centre;
        return;
    }
    // A press on the track beside the handle jumps the handle there.
    grabOffset_ = 0.f;
    // Inverts the centre formula: t = 0.7 with s = 0.2 gives 0.6 / 0.8 = 0.75.
    setValue((*t - s * 0.5f) / (1.f - s));
}

void Scrollbar::onPointerDrag(const PointerEvent& event) {
    if (!interactable || !pressed() || event.pointerId != pressedPointer_) return;
    std::optional<float> t = trackPosition(event.position);
    const float s = std::clamp(size, 0.f, 1.f);
    if (!t || s >= 1.f) return;
    setValue((*t - grabOffset_ - s * 0.5f) / (1.f - s));
}

void Scrollbar::updateVisuals() {
    const float s = std::clamp(size, 0.f, 1.f);
    const int axis = horizontal(direction) ? 0 : 1;
    if (RectTransform* h = handleRect.get()) {
        float lo = value_ * (1.f - s), hi = lo + s;
        // Mirrors the span: 0.2 to 0.4 becomes 0.6 to 0.8.
        if (reversed(direction)) std::tie(lo, hi) = std::pair(1.f - hi, 1.f - lo);
        h->anchorMin[1 - axis] = 0.f;
        h->anchorMax[1 - axis] = 1.f;
        h->anchorMin[axis] = lo;
        h->anchorMax[axis] = hi;
    }
    RectTransform* c = content.get();
    if (!c || !c->transform().parent()) return;
    std::optional<UiLayout> view = ui::layoutOf(c->transform().parent()->gameObject());
    std::optional<UiLayout> own = c->layout();
    if (!view || !own) return;
    const float overflow = std::max(0.f, own->rect.size()[axis] - view->rect.size()[axis]);
    glm::vec2 p = c->anchoredPosition();
    // With an overflow of 200, value 0.25 gives x = -50 horizontally or y = 150 vertically.
    p[axis] = axis == 0 ? -value_ * overflow : (1.f - value_) * overflow;
    c->setAnchoredPosition(p);
}

} // namespace hw
