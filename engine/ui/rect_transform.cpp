/*
 * Reads and writes an element's placement and answers questions about its rect. The position lives
 * in the Transform, while size and screen queries go through layout(), which has a result only
 * under a canvas.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"
#include "engine/ui/ui_system.h"

namespace hw {

glm::vec2 RectTransform::anchoredPosition() const { return glm::vec2(transform().localPosition()); }

void RectTransform::setAnchoredPosition(glm::vec2 position) {
    // Only x and y are replaced; z keeps its value.
    const glm::vec3 p = transform().localPosition();
    transform().setLocalPosition({position, p.z});
}

void RectTransform::place(const Placement& placement) {
    anchorMin = placement.anchorMin;
    anchorMax = placement.anchorMax;
    pivot = placement.pivot;
    sizeDelta = placement.sizeDelta;
    setAnchoredPosition(placement.position);
}

void RectTransform::setAnchor(glm::vec2 anchor) { anchorMin = anchorMax = anchor; }

void RectTransform::stretch(float inset) { place(Placement::fill(inset)); }

glm::vec2 RectTransform::size() const {
    if (std::optional<UiLayout> l = layout()) return l->rect.size();
    return sizeDelta;
}

UiRect RectTransform::rect() const {
    const glm::vec2 s = size();
    // Pivot (0.5, 0.5) and size (100, 40) give (-50, -20) to (50, 20).
    return {-pivot * s, (1.f - pivot) * s};
}

std::optional<UiLayout> RectTransform::layout() const { return ui::layoutOf(gameObject()); }

std::optional<glm::vec2> RectTransform::screenToLocal(glm::vec2 windowPosition) const {
    std::optional<UiLayout> l = layout();
    if (!l) return std::nullopt;
    // toScreen maps element space to window pixels, so its inverse brings the point back; the
    // third component of 1 makes the translation count.
    return glm::vec2(glm::inverse(l->toScreen) * glm::vec3(windowPosition, 1.f));
}

bool RectTransform::containsScreenPoint(glm::vec2 windowPosition) const {
    std::optional<UiLayout> l = layout();
    if (!l) return false;
    return l->rect.contains(glm::vec2(glm::inverse(l->toScreen) * glm::vec3(windowPosition, 1.f)));
}

} // namespace hw
