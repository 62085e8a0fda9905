#pragma once
// Low-poly meshes made in code, flat shaded: every face has its own vertices with the face's
// normal, so lighting shows the facets. Sizes in metres; each shape is centred on the origin
// (the plane and the road lie in y = 0). Colours multiply with the renderer's colour.
#include "engine/render/mesh.h"

#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace hw {

// A box of `size` (x, y, z). 24 vertices, 12 triangles; uv 0..1 on each face.
std::shared_ptr<Mesh> makeBox(glm::vec3 size, glm::vec4 color = glm::vec4(1.f));
// A box whose vertical edges are cut off at 45 degrees by `bevel` metres (a softer low-poly
// look for cabs and buildings); bevel is clamped to a third of the smaller horizontal side.
std::shared_ptr<Mesh> makeBeveledBox(glm::vec3 size, float bevel, glm::vec4 color = glm::vec4(1.f));
// A cylinder along y: `segments` (at least 3) flat sides and two caps.
std::shared_ptr<Mesh> makeCylinder(float radius, float height, int segments = 12, glm::vec4 color = glm::vec4(1.f));
// A cone along y, base at -height/2 and tip at +height/2: `segments` (at least 3) sides and a base.
std::shared_ptr<Mesh> makeCone(float radius, float height, int segments = 12, glm::vec4 color = glm::vec4(1.f));
// A sphere of `segments` (at least 3) around y and `rings` (at least 2) from pole to pole.
std::shared_ptr<Mesh> makeSphere(float radius, int segments = 12, int rings = 8, glm::vec4 color = glm::vec4(1.f));
// A flat rectangle in y = 0 facing up, `size` along x and z, split into `cells` quads;
// uv runs 0..1 over the whole plane.
std::shared_ptr<Mesh> makePlane(glm::vec2 size, glm::vec4 color = glm::vec4(1.f), glm::ivec2 cells = {1, 1});

struct RoadStyle {
    float width = 7.f;     // metres, kerb to kerb
    int lanes = 2;         // lane lines between lanes; 1 gives none
    glm::vec4 asphaltColor{0.3f, 0.31f, 0.34f, 1.f};
    glm::vec4 markingColor{0.95f, 0.95f, 0.92f, 1.f};
    glm::vec4 centreColor{0.98f, 0.8f, 0.2f, 1.f};  // the middle line of an even lane count
    float markingWidth = 0.15f;
    float dashLength = 3.f;       // lane lines: painted length, then a gap of gapLength
    float gapLength = 4.f;
    bool solidCentre = true;      // the middle line of an even lane count is solid
    bool edgeLines = true;        // solid lines along both edges
    float edgeInset = 0.3f;       // edge lines this far in from the kerb
};

// A road along `centreLine` (at least 2 points, in order; its height follows the points) with
// lane and edge markings lifted 2 cm above the asphalt. The road's right is the right of the
// direction of travel from the first point to the last. uv: u 0..1 across, v = metres along / width.
// Fewer than 2 distinct points give an empty mesh.
std::shared_ptr<Mesh> makeRoad(const std::vector<glm::vec3>& centreLine, const RoadStyle& style = {});

} // namespace hw
