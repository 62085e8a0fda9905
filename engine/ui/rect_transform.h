#pragma once
// Layout of a UI element inside its parent's rect.
//
// An element's rect is placed by its anchors (fractions of the parent's rect), its pivot (a
// fraction of its own rect), its size delta and its anchored position. The anchored position
// IS the Transform's localPosition x/y, so move tweens and plain transform code move UI; the
// Transform's localScale (x, y) and localRotation (z; x and y tilt it flat) scale and rotate the
// element about its pivot. All lengths are canvas units (reference pixels of the root canvas).
// An object under a canvas without a RectTransform fills its parent's rect.
#include "engine/core/component.h"
#include "engine/ui/ui_types.h"

#include <glm/glm.hpp>
#include <optional>

namespace hw {

class RectTransform : public Component, public PointerPassive {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    // Size minus the part given by the anchors: with point anchors, the size itself.
    glm::vec2 sizeDelta{100.f};

    // The Transform's localPosition x/y.
    glm::vec2 anchoredPosition() const;
    void setAnchoredPosition(glm::vec2 position);

    // Sets anchors, pivot, anchored position and size delta in one call.
    void place(const Placement& placement);
    // Anchors at one point of the parent (0..1), with this size and position from that point.
    void setAnchor(glm::vec2 anchor);
    // Fills the parent's rect, inset by `inset` canvas units on every side.
    void stretch(float inset = 0.f);

    // Size in canvas units (sizeDelta plus the anchored share of the parent's rect); needs the
    // element to be under a canvas for stretched anchors, else the size delta alone.
    glm::vec2 size() const;
    // The rect in the element's own space: the pivot is at the origin.
    UiRect rect() const;

    // Where the element is on screen, or nothing when it is under no canvas.
    std::optional<UiLayout> layout() const;
    // Window pixels to the element's own space (see rect()); nothing when under no canvas.
    std::optional<glm::vec2> screenToLocal(glm::vec2 windowPosition) const;
    // True when the window point lies inside the rect (rotation and scale included).
    bool containsScreenPoint(glm::vec2 windowPosition) const;
};

} // namespace hw
