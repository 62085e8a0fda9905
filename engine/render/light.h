#pragma once
// Directional lights. The renderer lights the world with the first enabled light it finds on an
// active object, plus the scene's ambient light (RenderSettings).
#include "engine/core/component.h"
#include "engine/core/tween_targets.h"

#include <glm/glm.hpp>

namespace hw {

class Light : public Component, public ColorTweenTarget {
public:
    glm::vec3 color{1.f, 0.96f, 0.9f};  // linear 0..1
    float intensity = 1.f;              // multiplies the colour; behaviours change it at run time

    // The direction the light travels in, world space: its object's forward (+z).
    glm::vec3 direction() const;

    // Colour tweens act on the colour; alpha reads 1 and is ignored when set.
    glm::vec4 tweenColor() const override { return {color, 1.f}; }
    void setTweenColor(glm::vec4 rgba) override { color = glm::vec3(rgba); }
};

} // namespace hw
