#pragma once
// Shadows a software rasteriser can afford, as data: what static geometry casts onto the ground
// is baked into meshes when a scene is built; moving bodies are flattened onto the ground along
// the sun each frame by the renderer (MeshRenderer::castsShadow); ambient shading is baked into
// vertex colours. RenderSettings::shadowDetail says which of them a scene draws.
#include "engine/render/mesh.h"

#include <glm/glm.hpp>
#include <optional>
#include <unordered_map>
#include <vector>

namespace hw {

// The direction shadows are cast along for a light travelling along `lightDirection` (world
// space): the light's own, steepened to at least 20 degrees above the horizon so that a low sun
// never stretches them across the map. Unit length, y < 0.
glm::vec3 shadowDirection(glm::vec3 lightDirection);

// A plane that shadows lie on: the points x with dot(normal, x) = offset; normal unit, up.
struct ShadowPlane {
    glm::vec3 normal{0.f, 1.f, 0.f};
    float offset = 0.f;
};

// The horizontal plane at height y.
inline ShadowPlane levelPlane(float y) { return {{0.f, 1.f, 0.f}, y}; }

// Where a point moved along unit `direction` (y < 0) meets `plane`; points under the plane stay
// where they are.
glm::vec3 projectOntoPlane(glm::vec3 p, glm::vec3 direction, const ShadowPlane& plane);

// The plane a body stands on, from the world positions of its vertices: through the lowest of
// them in each quarter of its footprint (split along the x and z axes of `frame`, the body's
// local-to-world matrix; its wheels, as a rule), lifted `lift` metres. Level through the lowest
// point when the four do not make a plane that faces up.
ShadowPlane planeUnder(const std::vector<glm::vec3>& points, const glm::mat4& frame, float lift);

// The ground that baked shadows fall on: world-space triangles, looked up from above through a
// grid of `cell` metres.
class ShadowGround {
public:
    ShadowGround(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices, float cell = 8.f);
    // Height of the highest ground under (p.x, p.z) that lies no higher than p.y + `reach`;
    // nothing where no triangle lies under the point.
    std::optional<float> heightBelow(glm::vec3 p, float reach = 0.5f) const;

private:
    std::vector<glm::vec3> vertices_;
    std::vector<uint32_t> indices_;
    float cell_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;  // triangle numbers per cell
};

// Appends to `shadow` the shadow that `caster`, placed by `model`, casts onto `ground` along unit
// `direction`: each of its faces turned towards the sun, moved along the sun's rays onto the
// ground and lifted `lift` metres. A face left without ground under one of its corners is left
// out, and so is a face whose corners all lie less than `minHeight` metres above the ground
// under them (the ground itself, roads, kerbs, paint). The shadow mesh is black; overlapping
// faces are meant to darken once (the renderer draws shadows through a stencil).
void appendCastShadow(Mesh& shadow, const Mesh& caster, const glm::mat4& model, glm::vec3 direction,
                      const ShadowGround& ground, float minHeight = 0.3f, float lift = 0.04f);

// The same for a box of `size` (full edges) placed by `model` (centred on its origin): one
// polygon, the outline of its corners landed on the ground, so that no pixel is drawn twice.
// Nothing when a corner lands on no ground or the box stands lower than `minHeight`.
void appendBoxShadow(Mesh& shadow, glm::vec3 size, const glm::mat4& model, glm::vec3 direction,
                     const ShadowGround& ground, float minHeight = 0.3f, float lift = 0.04f);

// Bakes ambient shading into the vertex colours of a mesh that stands on y = boundsMin.y (call
// changed() first): walls darken towards their foot over the lowest `footHeight` metres, and
// faces turned down (eaves, awnings, canopies) darken as light from the sky never reaches them.
void shadeAmbient(Mesh& mesh, float footHeight = 2.5f);

} // namespace hw
