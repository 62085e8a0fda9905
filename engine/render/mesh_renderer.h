#pragma once
// Draws a mesh at its object's world pose: flat lit, fogged, optionally textured. A colour with
// alpha below 1 is drawn see-through after the solid objects.
#include "engine/core/component.h"
#include "engine/core/tween_targets.h"
#include "engine/render/mesh.h"
#include "engine/render/sprite.h"

#include <glm/glm.hpp>

namespace hw {

class MeshRenderer : public Component, public ColorTweenTarget {
public:
    MeshRef mesh;                // nothing is drawn while empty
    glm::vec4 color{1.f};        // multiplies the mesh's vertex colours
    SpriteRef texture;           // optional; sampled with the mesh's uv, repeating
    // A shadow on the ground (vehicles, crates), drawn each frame with RenderSettings::shadowDetail
    // 1 and up within 70 m of the eye: the meshes of this object, its children and the small parts beside it that carry
    // no shadow of their own (a chassis with its cab and wheels), flattened along the sun onto
    // the plane under their lowest points (their wheels, as a rule).
    bool castsShadow = false;
    // This mesh is a shadow (shadows.h): drawn after the solid objects as a darkening of what lies
    // under it, once per pixel however many shadows overlap there, with shadowDetail 1 and up.
    bool isShadow = false;

    glm::vec4 tweenColor() const override { return color; }
    void setTweenColor(glm::vec4 rgba) override { color = rgba; }

    // The mesh's bounding sphere in world space (scaled by the largest axis of the object's
    // scale); a zero sphere at the object's position without a mesh.
    void worldBounds(glm::vec3& centre, float& radius) const;
};

} // namespace hw
