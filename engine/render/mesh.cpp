#include "engine/render/mesh.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {
// Room for `more` elements, doubling the capacity when it runs out so appends stay amortised.
template <class T>
void makeRoom(std::vector<T>& v, size_t more) {
    const size_t need = v.size() + more;
    if (need > v.capacity()) v.reserve(std::max(need, v.capacity() * 2));
}

glm::vec3 place(const glm::mat4& transform, const glm::vec3& p) { return glm::vec3(transform * glm::vec4(p, 1.f)); }

// Grows [lo, hi] by the box [partLo, partHi] of vertices appended at `base`: the first vertices
// of a mesh start its box, as appending them one by one would.
void growBounds(glm::vec3& lo, glm::vec3& hi, size_t base, const glm::vec3& partLo, const glm::vec3& partHi) {
    if (base == 0) {
        lo = partLo;
        hi = partHi;
        return;
    }
    lo = glm::min(lo, partLo);
    hi = glm::max(hi, partHi);
}

// True when `transform` only moves points: each coordinate then moves on its own and in order,
// so a box moved whole ends where the box of its moved points would. A translation of -0 is
// left out, since adding it keeps the sign of a zero that other coordinates decide.
bool movesOnly(const glm::mat4& t) {
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r)
            if (t[c][r] != (c == r ? 1.f : 0.f)) return false;
        if (t[3][c] == 0.f && std::signbit(t[3][c])) return false;
    }
    return true;
}

// Appends the arrays of `src` (made) to those of `dst` and returns the box of the positions it
// added in [lo, hi] (untouched when src has none). Leaves dst's bounds and version alone.
void appendArrays(const Mesh& dst, const Mesh& src, const glm::mat4& transform, glm::vec4 tint, glm::vec3& lo,
                  glm::vec3& hi) {
    const size_t base = dst.positions.size();
    const size_t n = src.positions.size();
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.f;

    // Colours and texture coordinates are all or nothing per mesh, so fill the side that has none.
    const bool colours = !dst.colors.empty() || !src.colors.empty() || tint != glm::vec4(1.f);
    const bool uvs = !dst.uvs.empty() || !src.uvs.empty();
    if (colours) dst.colors.resize(base, glm::vec4(1.f));
    if (uvs) dst.uvs.resize(base, glm::vec2(0.f));

    makeRoom(dst.positions, n);
    makeRoom(dst.normals, n);
    if (colours) makeRoom(dst.colors, n);
    if (uvs) makeRoom(dst.uvs, n);
    if (n > 0) lo = hi = place(transform, src.positions[0]);
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3 p = place(transform, src.positions[i]);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
        dst.positions.push_back(p);
        const glm::vec3 normal = i < src.normals.size() ? normalMatrix * src.normals[i] : glm::vec3(0, 1, 0);
        const float len = glm::length(normal);
        dst.normals.push_back(len > 0.f ? normal / len : glm::vec3(0, 1, 0));
        if (colours) dst.colors.push_back((i < src.colors.size() ? src.colors[i] : glm::vec4(1.f)) * tint);
        if (uvs) dst.uvs.push_back(i < src.uvs.size() ? src.uvs[i] : glm::vec2(0.f));
    }
    makeRoom(dst.indices, src.indices.size());
    for (size_t t = 0; t + 2 < src.indices.size(); t += 3) {
        const uint32_t a = src.indices[t] + static_cast<uint32_t>(base);
        const uint32_t b = src.indices[t + 1] + static_cast<uint32_t>(base);
        const uint32_t c = src.indices[t + 2] + static_cast<uint32_t>(base);
        dst.indices.insert(dst.indices.end(), {a, mirrored ? c : b, mirrored ? b : c});
    }
}
} // namespace

void Mesh::changed() {
    ++version;
    exactBoundsVersion_ = version;
    if (vertexCount() == 0) {
        boundsMin = boundsMax = glm::vec3(0.f);
        return;
    }
    size_t seen = 0;
    for (const glm::vec3& p : positions) growBounds(boundsMin, boundsMax, seen++, p, p);
    for (const Part& part : parts_) {
        if (part.vertices == 0) continue;
        growBounds(boundsMin, boundsMax, seen, part.lo, part.hi);
        seen += part.vertices;
    }
}

const Mesh& Mesh::made() const {
    if (parts_.empty()) return *this;
    // Moved out first, so that a piece reached again through this mesh finds nothing pending.
    const std::vector<Part> parts = std::move(parts_);
    parts_.clear();
    pendingVertices_ = pendingTriangles_ = 0;
    size_t total = positions.size();
    for (const Part& part : parts) total += part.vertices;
    positions.reserve(total);
    normals.reserve(total);
    for (const Part& part : parts) {
        if (part.source->version != part.sourceVersion)
            logLine("mesh '" + name + "': '" + part.source->name +
                    "' was edited after it was merged; the merge shows it as it is now");
        glm::vec3 lo, hi;
        appendArrays(*this, part.source->made(), part.transform, part.tint, lo, hi);
    }
    return *this;
}

float Mesh::sphereRadius() const {
    if (radiusVersion_ == version) return radius_;
    const glm::vec3 centre = sphereCentre();
    float r2 = 0.f;
    for (const glm::vec3& p : made().positions) {
        const glm::vec3 d = p - centre;
        r2 = std::max(r2, glm::dot(d, d));
    }
    radius_ = std::sqrt(r2);
    radiusVersion_ = version;
    return radius_;
}

bool Mesh::valid(std::string* reason) const {
    if (pending()) return true;
    auto fail = [&](std::string why) {
        if (reason) *reason = "mesh '" + name + "': " + std::move(why);
        return false;
    };
    const size_t n = positions.size();
    if (normals.size() != n) return fail("normals do not match positions");
    if (!colors.empty() && colors.size() != n) return fail("colours do not match positions");
    if (!uvs.empty() && uvs.size() != n) return fail("texture coordinates do not match positions");
    if (indices.size() % 3 != 0) return fail("index count is not a multiple of 3");
    for (uint32_t i : indices)
        if (i >= n) return fail("index " + std::to_string(i) + " is past the last vertex");
    return true;
}

void appendMesh(Mesh& dst, const Mesh& src, const glm::mat4& transform, glm::vec4 tint) {
    const Mesh& from = src.made();
    dst.made();
    const size_t base = dst.positions.size();
    const bool exact = base == 0 || dst.exactBoundsVersion_ == dst.version;
    glm::vec3 lo, hi;
    appendArrays(dst, from, transform, tint, lo, hi);
    if (!from.positions.empty()) growBounds(dst.boundsMin, dst.boundsMax, base, lo, hi);
    ++dst.version;
    if (exact) dst.exactBoundsVersion_ = dst.version;
}

void appendMeshLater(Mesh& dst, MeshRef src, const glm::mat4& transform, glm::vec4 tint) {
    if (!src->valid() || (!dst.pending() && !dst.valid())) {
        appendMesh(dst, *src, transform, tint);
        return;
    }
    const size_t n = src->vertexCount();
    const bool exact = dst.vertexCount() == 0 || dst.exactBoundsVersion_ == dst.version;
    Mesh::Part part{src, transform, tint, src->version, n, glm::vec3(0.f), glm::vec3(0.f)};
    if (n > 0) {
        if (src->exactBoundsVersion_ == src->version && movesOnly(transform)) {
            // Bounds that are those of src's positions move whole: no pass, and src stays unmade.
            part.lo = place(transform, src->boundsMin);
            part.hi = place(transform, src->boundsMax);
        } else {
            const std::vector<glm::vec3>& p = src->made().positions;
            part.lo = part.hi = place(transform, p[0]);
            for (const glm::vec3& q : p) {
                const glm::vec3 moved = place(transform, q);
                part.lo = glm::min(part.lo, moved);
                part.hi = glm::max(part.hi, moved);
            }
        }
        growBounds(dst.boundsMin, dst.boundsMax, dst.vertexCount(), part.lo, part.hi);
    }
    dst.pendingVertices_ += n;
    dst.pendingTriangles_ += src->triangleCount();
    dst.parts_.push_back(std::move(part));
    ++dst.version;
    if (exact) dst.exactBoundsVersion_ = dst.version;
}

} // namespace hw
