#pragma once
// The root of a UI tree, drawn over the 3D view. Its rect is the whole window, measured in
// canvas units: the window is scaled from the reference resolution, matching its width (match 0),
// its height (match 1) or a blend of both on a log scale, or expanded (Fit::Expand): scaled by the
// smaller of the two ratios, so that the whole reference rect fits in any window and the extra
// room goes to the longer side. Expanded, the reference rect is a safe area: elements anchored to
// the corners and edges only move apart from what they are at the reference size. Canvases are drawn in increasing
// sorting order (ties in the order they were enabled); elements inside one in hierarchy order,
// parents first. A Canvas below another canvas lays out as a plain element of the outer one.
#include "engine/core/component.h"
#include "engine/core/tween_targets.h"
#include "engine/ui/ui_types.h"

#include <glm/glm.hpp>

namespace hw {

class Canvas : public Component, public PointerPassive {
public:
    enum class Fit { Blend, Expand };

    glm::vec2 referenceResolution{1280.f, 720.f};
    Fit fit = Fit::Blend;
    float matchWidthOrHeight = 0.5f;  // Blend: 0 width .. 1 height
    int sortingOrder = 0;

    // Window pixels per canvas unit for the current screen size (hw::Screen).
    float scaleFactor() const;
    // The window's size in canvas units.
    glm::vec2 size() const;

    void onEnable() override;
    void onDisable() override;
};

// Fades and blocks a whole subtree: its alpha multiplies every graphic below it. A fade tween on
// its object changes the alpha (the colour's rgb is ignored).
class CanvasGroup : public Component, public PointerPassive, public ColorTweenTarget {
public:
    float alpha = 1.f;
    // False: nothing in the subtree receives the pointer (it stays visible).
    bool blocksRaycasts = true;

    glm::vec4 tweenColor() const override { return {1.f, 1.f, 1.f, alpha}; }
    void setTweenColor(glm::vec4 rgba) override { alpha = rgba.a; }
};

// Clips the drawing and the pointer hits of its children to its own rect (its screen bounds).
// Put it on the viewport of a scrolling strip.
class RectMask : public Component, public PointerPassive {};

} // namespace hw
