#include "engine/render/mesh.h"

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
} // namespace

void Mesh::changed() {
    ++version;
    if (positions.empty()) {
        boundsMin = boundsMax = glm::vec3(0.f);
        return;
    }
    boundsMin = boundsMax = positions.front();
    for (const glm::vec3& p : positions) {
        boundsMin = glm::min(boundsMin, p);
        boundsMax = glm::max(boundsMax, p);
    }
}

float Mesh::sphereRadius() const {
    if (radiusVersion_ == version) return radius_;
    const glm::vec3 centre = sphereCentre();
    float r2 = 0.f;
    for (const glm::vec3& p : positions) {
        const glm::vec3 d = p - centre;
        r2 = std::max(r2, glm::dot(d, d));
    }
    radius_ = std::sqrt(r2);
    radiusVersion_ = version;
    return radius_;
}

bool Mesh::valid(std::string* reason) const {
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
    if (base == 0 && n > 0) dst.boundsMin = dst.boundsMax = glm::vec3(transform * glm::vec4(src.positions[0], 1.f));
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3 p = glm::vec3(transform * glm::vec4(src.positions[i], 1.f));
        dst.boundsMin = glm::min(dst.boundsMin, p);
        dst.boundsMax = glm::max(dst.boundsMax, p);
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
    ++dst.version;
}

} // namespace hw
