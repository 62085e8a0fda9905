#pragma once
// Small value types shared by the UI layer.
#include <glm/glm.hpp>

namespace hw {

// An axis-aligned rectangle, min and max corners.
struct UiRect {
    glm::vec2 min{0.f};
    glm::vec2 max{0.f};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    bool contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
};

// Where a UI element ends up: its rect in its own space and the map from that space to window
// pixels (origin bottom-left), a 2D affine matrix.
struct UiLayout {
    UiRect rect;
    glm::mat3 toScreen{1.f};

    glm::vec2 screenPoint(glm::vec2 local) const { return glm::vec2(toScreen * glm::vec3(local, 1.f)); }
    glm::vec2 screenCenter() const { return screenPoint(rect.center()); }
    // Window pixels per canvas unit along the element's own y axis (scale included).
    float pixelScale() const { return glm::length(glm::vec2(toScreen[1])); }
};

// How an element sits in its parent's rect (see RectTransform).
struct Placement {
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 position{0.f};
    glm::vec2 sizeDelta{100.f};

    // Anchored at one point of the parent (0..1 each way), pivot at the same point of the element.
    static Placement at(glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
        return {anchor, anchor, anchor, position, size};
    }
    // Centred at `position` from the parent's centre.
    static Placement centered(glm::vec2 position, glm::vec2 size) { return at({0.5f, 0.5f}, position, size); }
    // Fills the parent, inset on every side.
    static Placement fill(float inset = 0.f) {
        return {{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {-2.f * inset, -2.f * inset}};
    }
};

// Marks UI components that give an element its looks or layout but never handle the pointer
// (rect transforms, images, texts, canvases). A pointer event goes to the nearest element, from
// the one hit up through its parents, that has some other component (see ui_system.h).
class PointerPassive {
public:
    virtual ~PointerPassive() = default;
};

} // namespace hw
