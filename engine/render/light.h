#pragma once
// Lights. The renderer lights the world with the first enabled directional light it finds on an
// active object (the sun), plus the scene's ambient light (RenderSettings). Point lights (lamps,
// brake lights) light nothing: they show as a soft glow of their colour, sized by intensity.
#include "engine/core/component.h"
#include "engine/core/tween_targets.h"

#include <glm/glm.hpp>

namespace hw {

enum class LightType { Directional, Point };

class Light : public Component, public ColorTweenTarget {
public:
    LightType type = LightType::Directional;
    glm::vec3 color{1.f, 0.96f, 0.9f};  // 0..1
    float intensity = 1.f;              // multiplies the colour; behaviours change it at run time
    float range = 10.f;                 // point lights: metres within which the glow shows

    // The direction a directional light travels in, world space: its object's forward (+z).
    glm::vec3 direction() const;

    // Colour tweens act on the colour; alpha reads 1 and is ignored when set.
    glm::vec4 tweenColor() const override { return {color, 1.f}; }
    void setTweenColor(glm::vec4 rgba) override { color = glm::vec3(rgba); }
};

} // namespace hw
