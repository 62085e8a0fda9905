#pragma once
// Triangle meshes made in code: per-vertex positions, normals, colours and optional texture
// coordinates. Held by shared pointer; the renderer keeps a GPU copy of each mesh it draws and
// uploads it again when `version` changes.
//
// Winding: a triangle's vertices run clockwise as seen from its front, and its normal is
// normalize(cross(b - a, c - a)) in the game's axes (x right, y up, z forward).
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace hw {

struct Mesh {
    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;   // unit length, one per position
    // One per position, or empty for white. Shading is flat: a triangle takes the colour of its
    // last vertex, so give the vertices of a face one colour.
    std::vector<glm::vec4> colors;
    std::vector<glm::vec2> uvs;       // one per position, or empty; v = 0 at the top of a texture
    std::vector<uint32_t> indices;    // three per triangle

    // Bumped by changed(); the renderer re-uploads a mesh whose version moved.
    uint32_t version = 1;
    // Local-space box around the positions, kept by changed() and appendMesh().
    glm::vec3 boundsMin{0.f};
    glm::vec3 boundsMax{0.f};

    // Call after editing the arrays: recomputes the bounds and bumps the version.
    void changed();
    // The bounding sphere: centred on the box, through the farthest position. The radius is
    // worked out at the first call after a change (one pass over the positions) and kept.
    glm::vec3 sphereCentre() const { return (boundsMin + boundsMax) * 0.5f; }
    float sphereRadius() const;
    size_t triangleCount() const { return indices.size() / 3; }
    // True when the arrays agree in length and every index names a vertex; otherwise false with
    // what is wrong in `reason` (if given). The renderer draws only valid meshes.
    bool valid(std::string* reason = nullptr) const;

private:
    mutable uint32_t radiusVersion_ = 0;
    mutable float radius_ = 0.f;
};

using MeshRef = std::shared_ptr<const Mesh>;

// Appends `src` to `dst`, positions and normals transformed by `transform` (mirroring
// transforms keep triangles facing out), colours multiplied by `tint`. Texture coordinates are
// kept when either mesh has them (0 where one has none). Bumps dst's version and grows its
// bounds; the arrays grow geometrically, so a run of appends costs in proportion to its total.
void appendMesh(Mesh& dst, const Mesh& src, const glm::mat4& transform, glm::vec4 tint = glm::vec4(1.f));

} // namespace hw
