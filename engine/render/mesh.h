#pragma once
// Triangle meshes made in code: per-vertex positions, normals, colours and optional texture
// coordinates. Held by shared pointer; the renderer keeps a GPU copy of each mesh it draws and
// uploads it again when `version` changes.
//
// A mesh can also be merged from others on need (appendMeshLater): it keeps the pieces and makes
// its arrays at their first need (made(), which the renderer's upload calls), so a run that never
// draws never pays for them. Its name, version, bounds, sphere centre, vertex and triangle counts
// and validity are right at once, and equal to what appending at once gives.
//
// Winding: a triangle's vertices run clockwise as seen from its front, and its normal is
// normalize(cross(b - a, c - a)) in the game's axes (x right, y up, z forward).
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace hw {

struct Mesh;
using MeshRef = std::shared_ptr<const Mesh>;

struct Mesh {
    std::string name;
    // The arrays. Whoever makes a mesh writes them; everyone else reads them through made(),
    // since a mesh merged on need has only what it held before its first merge until then.
    mutable std::vector<glm::vec3> positions;
    mutable std::vector<glm::vec3> normals;   // unit length, one per position
    // One per position, or empty for white. Colours blend across a triangle (baked shading
    // fades from one vertex to the next); give the vertices of a face one colour for a flat one.
    mutable std::vector<glm::vec4> colors;
    mutable std::vector<glm::vec2> uvs;       // one per position, or empty; v = 0 at the top of a texture
    mutable std::vector<uint32_t> indices;    // three per triangle

    // Bumped by changed() and by every append (made() does not bump it); the renderer re-uploads
    // a mesh whose version moved.
    uint32_t version = 1;
    // Local-space box around the positions, kept by changed(), appendMesh() and appendMeshLater().
    glm::vec3 boundsMin{0.f};
    glm::vec3 boundsMax{0.f};

    // Call after editing the arrays, before the mesh is drawn, merged or measured: recomputes the
    // bounds and bumps the version. On a mesh with merges pending it works the bounds out from the
    // pieces without making the arrays.
    void changed();
    // This mesh with its arrays made: runs the pending merges once, in the order they were asked
    // for, and drops its hold on their pieces. Main thread only; cheap once made.
    const Mesh& made() const;
    // True while merges wait for made().
    bool pending() const { return !parts_.empty(); }
    // Vertex and triangle counts of the made arrays, known at once.
    size_t vertexCount() const { return positions.size() + pendingVertices_; }
    size_t triangleCount() const { return indices.size() / 3 + pendingTriangles_; }
    // The bounding sphere: centred on the box, through the farthest position. The radius is
    // worked out at the first call after a change (one pass over the made positions) and kept.
    glm::vec3 sphereCentre() const { return (boundsMin + boundsMax) * 0.5f; }
    float sphereRadius() const;
    // True when the arrays agree in length and every index names a vertex; otherwise false with
    // what is wrong in `reason` (if given). The renderer draws only valid meshes. A pending mesh
    // is valid without being made: only valid meshes are merged on need.
    bool valid(std::string* reason = nullptr) const;

private:
    friend void appendMesh(Mesh& dst, const Mesh& src, const glm::mat4& transform, glm::vec4 tint);
    friend void appendMeshLater(Mesh& dst, MeshRef src, const glm::mat4& transform, glm::vec4 tint);
    // A merge left for made(): the piece as it was appended, and the box it adds.
    struct Part {
        MeshRef source;
        glm::mat4 transform;
        glm::vec4 tint;
        uint32_t sourceVersion;
        size_t vertices;
        glm::vec3 lo, hi;
    };
    // The version at which the bounds are those of the positions (set by changed(), kept by
    // appends onto such bounds): a merge that only moves this mesh then moves its box whole.
    uint32_t exactBoundsVersion_ = 0;
    mutable std::vector<Part> parts_;
    mutable size_t pendingVertices_ = 0;
    mutable size_t pendingTriangles_ = 0;
    mutable uint32_t radiusVersion_ = 0;
    mutable float radius_ = 0.f;
};

// Appends `src` to `dst`, positions and normals transformed by `transform` (mirroring
// transforms keep triangles facing out), colours multiplied by `tint`. Texture coordinates are
// kept when either mesh has them (0 where one has none). Bumps dst's version and grows its
// bounds; the arrays grow geometrically, so a run of appends costs in proportion to its total.
// Makes both meshes' arrays first if they were pending.
void appendMesh(Mesh& dst, const Mesh& src, const glm::mat4& transform, glm::vec4 tint = glm::vec4(1.f));

// The same append left for dst's first made(): dst keeps `src` (shared) with the transform and
// tint, and its version, bounds and counts move at once as appendMesh would move them (bounds
// cost one pass over src's positions, none when the transform only moves src). `src` must not
// be edited afterwards: the made arrays would show the edit (the log says so when its version
// moved). An invalid src, or a dst that is not valid, is appended at once instead.
void appendMeshLater(Mesh& dst, MeshRef src, const glm::mat4& transform, glm::vec4 tint = glm::vec4(1.f));

} // namespace hw
