#pragma once
// What images and texts share: a colour, whether the pointer can hit them, and the tint that
// controls (buttons, sliders) put on them for their pressed and disabled looks.
// A graphic is drawn and hit only while it is active and enabled; a graphic whose final alpha
// is 0 (colour, tint and canvas groups multiplied) is not hit, so a faded-out overlay never
// swallows touches meant for the controls below it.
#include "engine/core/component.h"
#include "engine/core/tween_targets.h"
#include "engine/ui/ui_types.h"

#include <glm/glm.hpp>

namespace hw {

class Graphic : public Component, public PointerPassive, public ColorTweenTarget {
public:
    glm::vec4 color{1.f};
    bool raycastTarget = true;
    // Set by controls; multiplied with `color` when drawn. Not touched by tweens.
    glm::vec4 stateTint{1.f};

    void setAlpha(float a) { color.a = a; }
    glm::vec4 tweenColor() const override { return color; }
    void setTweenColor(glm::vec4 rgba) override { color = rgba; }
};

} // namespace hw
