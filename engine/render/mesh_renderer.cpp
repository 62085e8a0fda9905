/*
 * Places a mesh's bounding sphere in the world; 120 takes absolute scales, so an axis mirrored at
 * -2 counts as 2 and the radius stays positive.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>

namespace hw {

void MeshRenderer::worldBounds(glm::vec3& centre, float& radius) const {
    const Transform& t = transform();
    if (!mesh) {
        centre = t.position();
        radius = 0.f;
        return;
    }
    centre = t.transformPoint(mesh->sphereCentre());
    const glm::vec3 s = glm::abs(t.lossyScale());
    radius = mesh->sphereRadius() * std::max({s.x, s.y, s.z});
}

} // namespace hw
