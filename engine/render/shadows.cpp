/*
 * Turns geometry into flat shadows by sliding points along the sun's direction until they meet the
 * ground. For moving bodies, planeUnder fits one plane below the body and projectOntoPlane drops
 * points onto it. For baked shadows, ShadowGround answers height queries from a grid, land()
 * refines where a ray meets that ground, and the two append functions add the resulting triangles
 * to a shadow mesh. Directions passed in should come from shadowDirection, because projection
 * needs a clearly downward ray. Ambient shading is separate and only rescales vertex colours.
 */
#include "engine/render/shadows.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {

constexpr float kMinSunElevation = 0.342f;  // sin(20 degrees)
// Faces whose shadow covers less than this (square metres) are not worth a triangle.
constexpr float kSmallestShadow = 0.01f;

// Going through uint32_t keeps a negative z from sign-extending over the half that holds x: (-1,
// 2) gives 0xFFFFFFFF00000002.
uint64_t cellKey(int x, int z) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
}

} // namespace

glm::vec3 shadowDirection(glm::vec3 lightDirection) {
    glm::vec3 d = glm::length(lightDirection) > 1e-6f ? glm::normalize(lightDirection) : glm::vec3(0, -1, 0);
    // A sun that is too low, or even below the horizon, keeps its heading but gets the minimum
    // slope. For example (0.995, -0.1, 0) becomes about (0.94, -0.342, 0), so a shadow reaches at
    // most about 2.75 times the height of its caster.
    if (d.y > -kMinSunElevation) {
        glm::vec2 flat(d.x, d.z);
        const float len = glm::length(flat);
        flat = len > 1e-6f ? flat / len : glm::vec2(0.f);
        const float across = std::sqrt(1.f - kMinSunElevation * kMinSunElevation);
        d = glm::vec3(flat.x * across, -kMinSunElevation, flat.y * across);
    }
    return d;
}

glm::vec3 projectOntoPlane(glm::vec3 p, glm::vec3 direction, const ShadowPlane& plane) {
    const float above = glm::dot(plane.normal, p) - plane.offset;
    const float towards = glm::dot(plane.normal, direction);
    // A ray that runs along the plane or away from it would divide by almost zero or go backwards,
    // so the point stays put. Otherwise a point 2 above a level plane with direction y = -0.5
    // travels 4 along the ray.
    if (above <= 0.f || towards > -1e-4f) return p;
    return p + direction * (above / -towards);
}

ShadowPlane planeUnder(const std::vector<glm::vec3>& points, const glm::mat4& frame, float lift) {
    if (points.empty()) return levelPlane(lift);
    const glm::mat4 toLocal = glm::inverse(frame);
    glm::vec2 lo(1e30f), hi(-1e30f);
    std::vector<glm::vec2> local(points.size());
    // The footprint is measured in the axes of `frame`, so the quarters turn with the body, while
    // the lowest points below are chosen by world height.
    for (size_t i = 0; i < points.size(); ++i) {
        const glm::vec3 l = glm::vec3(toLocal * glm::vec4(points[i], 1.f));
        local[i] = {l.x, l.z};
        lo = glm::min(lo, local[i]);
        hi = glm::max(hi, local[i]);
    }
    const glm::vec2 mid = 0.5f * (lo + hi);
    // Quarters: 0 back left, 1 back right, 2 front right, 3 front left.
    int lowest[4] = {-1, -1, -1, -1};
    int bottom = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const bool right = local[i].x >= mid.x, front = local[i].y >= mid.y;
        const int q = front ? (right ? 2 : 3) : (right ? 1 : 0);
        if (lowest[q] < 0 || points[i].y < points[static_cast<size_t>(lowest[q])].y) lowest[q] = static_cast<int>(i);
        if (points[i].y < points[static_cast<size_t>(bottom)].y) bottom = static_cast<int>(i);
    }
    const ShadowPlane level = levelPlane(points[static_cast<size_t>(bottom)].y + lift);
    // An empty quarter still holds -1, so this test must come before the four lookups.
    if (std::any_of(std::begin(lowest), std::end(lowest), [](int i) { return i < 0; })) return level;
    const glm::vec3 a = points[static_cast<size_t>(lowest[0])], b = points[static_cast<size_t>(lowest[1])];
    const glm::vec3 c = points[static_cast<size_t>(lowest[2])], d = points[static_cast<size_t>(lowest[3])];
    // The edges crossed are the two diagonals of the footprint, so all four points shape the
    // normal even when they do not lie in one plane. Diagonals that are parallel or have no length
    // give no normal, hence the level fallback.
    glm::vec3 n = glm::cross(c - a, b - d);
    if (glm::length(n) < 1e-6f) return level;
    n = glm::normalize(n);
    if (n.y < 0.f) n = -n;
    if (n.y < 0.7f) return level;  // steeper than 45 degrees: not ground a body stands on
    // Through the lowest of the four, so that no wheel sinks through its shadow.
    float offset = 1e30f;
    for (const glm::vec3& p : {a, b, c, d}) offset = std::min(offset, glm::dot(n, p));
    return {n, offset + lift};
}

// Lists each triangle in every cell that its bounding rectangle touches, so a lookup has to read
// just one cell. With 8 m cells, a triangle from x = 6 to x = 17 is entered in columns 0 to 2. The
// body must read the members, as the parameters have been moved from. Indices must lie within the
// vertices; they are not checked.
ShadowGround::ShadowGround(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices, float cell)
    : vertices_(std::move(vertices)), indices_(std::move(indices)), cell_(std::max(0.5f, cell)) {
    for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
        glm::vec2 lo(1e30f), hi(-1e30f);
        for (int k = 0; k < 3; ++k) {
            const glm::vec3& v = vertices_[indices_[t + k]];
            lo = glm::min(lo, glm::vec2(v.x, v.z));
            hi = glm::max(hi, glm::vec2(v.x, v.z));
        }
        const int x0 = static_cast<int>(std::floor(lo.x / cell_)), x1 = static_cast<int>(std::floor(hi.x / cell_));
        const int z0 = static_cast<int>(std::floor(lo.y / cell_)), z1 = static_cast<int>(std::floor(hi.y / cell_));
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z) cells_[cellKey(x, z)].push_back(static_cast<uint32_t>(t / 3));
    }
}

std::optional<float> ShadowGround::heightBelow(glm::vec3 p, float reach) const {
    // The cell must be worked out with floor exactly as in the constructor; truncation would put x
    // = -1 in column 0 instead of -1.
    const auto it = cells_.find(cellKey(static_cast<int>(std::floor(p.x / cell_)), static_cast<int>(std::floor(p.z / cell_))));
    if (it == cells_.end()) return std::nullopt;
    std::optional<float> best;
    for (uint32_t t : it->second) {
        const glm::vec3 &a = vertices_[indices_[t * 3]], &b = vertices_[indices_[t * 3 + 1]], &c = vertices_[indices_[t * 3 + 2]];
        // Barycentric coordinates in the ground plane.
        const float det = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        // A triangle with no area seen from above, such as a vertical wall, has no height to give
        // and would divide by zero.
        if (std::abs(det) < 1e-9f) continue;
        const float u = ((b.z - c.z) * (p.x - c.x) + (c.x - b.x) * (p.z - c.z)) / det;
        const float v = ((c.z - a.z) * (p.x - c.x) + (a.x - c.x) * (p.z - c.z)) / det;
        const float w = 1.f - u - v;
        // The small tolerance lets a point on a shared edge match despite rounding, so no gaps
        // open between neighbouring triangles.
        constexpr float kEdge = -1e-4f;
        if (u < kEdge || v < kEdge || w < kEdge) continue;
        const float y = u * a.y + v * b.y + w * c.y;
        // Surfaces too far overhead are passed over: with p.y = 1 and reach 0.5, surfaces at 0,
        // 1.2 and 5 give 1.2.
        if (y > p.y + reach) continue;
        if (!best || y > *best) best = y;
    }
    return best;
}

namespace {

// Where a point's ray along `direction` meets the ground, lifted `lift`: the ground under the
// point first, then under the point found, which settles on slopes in a couple of rounds.
std::optional<glm::vec3> land(glm::vec3 p, glm::vec3 direction, const ShadowGround& ground, float lift) {
    const std::optional<float> under = ground.heightBelow(p);
    if (!under) return std::nullopt;
    glm::vec3 q = projectOntoPlane(p, direction, levelPlane(*under));
    for (int round = 0; round < 2; ++round) {
        // The search starts a little above the last hit so that it can follow rising ground, but
        // never above the caster's own point, which keeps higher decks from catching the shadow.
        // heightBelow adds its own reach on top.
        const std::optional<float> h = ground.heightBelow(glm::vec3(q.x, std::min(p.y, q.y + 0.5f), q.z));
        if (!h) return std::nullopt;
        q = projectOntoPlane(p, direction, levelPlane(*h));
    }
    const std::optional<float> h = ground.heightBelow(glm::vec3(q.x, std::min(p.y, q.y + 0.5f), q.z));
    if (!h) return std::nullopt;
    return glm::vec3(q.x, *h + lift, q.z);
}

// A black triangle facing up.
void addTriangle(Mesh& shadow, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    const uint32_t base = static_cast<uint32_t>(shadow.positions.size());
    // The winding is judged before the indices are written, and a triangle facing down has its
    // last two corners swapped.
    const bool up = glm::cross(b - a, c - a).y > 0.f;
    for (const glm::vec3& p : {a, b, c}) {
        shadow.positions.push_back(p);
        shadow.normals.push_back({0.f, 1.f, 0.f});
        shadow.colors.push_back({0.f, 0.f, 0.f, 1.f});
    }
    if (up)
        shadow.indices.insert(shadow.indices.end(), {base, base + 1, base + 2});
    else
        shadow.indices.insert(shadow.indices.end(), {base, base + 2, base + 1});
}

} // namespace

void appendBoxShadow(Mesh& shadow, glm::vec3 size, const glm::mat4& model, glm::vec3 direction,
                     const ShadowGround& ground, float minHeight, float lift) {
    shadow.made();
    std::vector<glm::vec3> points;
    bool raised = false;
    // The bits of k pick the sign on each axis: k = 5 is +x, -y, +z.
    for (int k = 0; k < 8; ++k) {
        const glm::vec3 local(((k & 1) ? 0.5f : -0.5f) * size.x, ((k & 2) ? 0.5f : -0.5f) * size.y,
                              ((k & 4) ? 0.5f : -0.5f) * size.z);
        const glm::vec3 p = glm::vec3(model * glm::vec4(local, 1.f));
        const std::optional<float> under = ground.heightBelow(p);
        if (!under) return;
        raised = raised || p.y - *under >= minHeight;
        const std::optional<glm::vec3> q = land(p, direction, ground, lift);
        if (!q) return;
        points.push_back(*q);
    }
    if (!raised) return;
    // The outline in the ground plane (monotone chain), then a fan over it.
    std::sort(points.begin(), points.end(), [](const glm::vec3& a, const glm::vec3& b) {
        return a.x < b.x || (a.x == b.x && a.z < b.z);
    });
    // Twice the signed area of o, a, b in the ground plane. The loops below drop a middle point
    // when this is zero or less, which also removes duplicates and points along a straight edge.
    auto turn = [](const glm::vec3& o, const glm::vec3& a, const glm::vec3& b) {
        return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
    };
    std::vector<glm::vec3> hull(2 * points.size());
    size_t n = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (n >= 2 && turn(hull[n - 2], hull[n - 1], points[i]) <= 0.f) --n;
        hull[n++] = points[i];
    }
    // The way back starts at the second to last point, and `lower` stops it from popping the
    // finished first chain.
    for (size_t i = points.size() - 1, lower = n + 1; i-- > 0;) {
        while (n >= lower && turn(hull[n - 2], hull[n - 1], points[i]) <= 0.f) --n;
        hull[n++] = points[i];
    }
    // The second chain ends on the starting point again, so that copy is dropped.
    hull.resize(n > 0 ? n - 1 : 0);
    for (size_t i = 1; i + 1 < hull.size(); ++i) addTriangle(shadow, hull[0], hull[i], hull[i + 1]);
}

void appendCastShadow(Mesh& shadow, const Mesh& caster, const glm::mat4& model, glm::vec3 direction,
                      const ShadowGround& ground, float minHeight, float lift) {
    const Mesh& m = caster.made();
    shadow.made();
    // The inverse transpose keeps normals perpendicular to their faces under uneven scaling. The
    // results are not normalised.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    // Each corner once: where it lands, and whether it stands at least minHeight above the ground.
    std::vector<std::optional<glm::vec3>> landed(m.positions.size());
    std::vector<bool> done(m.positions.size(), false), high(m.positions.size(), false);
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const uint32_t i[3] = {m.indices[t], m.indices[t + 1], m.indices[t + 2]};
        const glm::vec3 n = normalMatrix * m.normals[i[0]];
        if (glm::dot(n, direction) >= -1e-3f) continue;  // turned away from the sun, or edge on
        glm::vec3 q[3];
        bool ok = true, raised = false;
        for (int k = 0; k < 3 && ok; ++k) {
            if (!done[i[k]]) {
                const glm::vec3 p = glm::vec3(model * glm::vec4(m.positions[i[k]], 1.f));
                const std::optional<float> under = ground.heightBelow(p);
                high[i[k]] = under && p.y - *under >= minHeight;
                // Low corners are not landed yet, since a face with no high corner is skipped and
                // would waste the work. `done` therefore means only that the height was tested.
                if (high[i[k]]) landed[i[k]] = land(p, direction, ground, lift);
                done[i[k]] = true;
            }
            raised = raised || high[i[k]];
        }
        if (!raised) continue;
        for (int k = 0; k < 3 && ok; ++k) {
            // A low corner of a raised face (the foot of a wall) lands where it stands.
            if (!landed[i[k]]) {
                const glm::vec3 p = glm::vec3(model * glm::vec4(m.positions[i[k]], 1.f));
                landed[i[k]] = land(p, direction, ground, lift);
            }
            ok = landed[i[k]].has_value();
            if (ok) q[k] = *landed[i[k]];
        }
        if (!ok) continue;
        const glm::vec3 area = glm::cross(q[1] - q[0], q[2] - q[0]);
        // Half of area.y is the area seen from above. A right triangle with legs of 0.1 m covers
        // 0.005 and is dropped.
        if (0.5f * std::abs(area.y) < kSmallestShadow) continue;
        addTriangle(shadow, q[0], q[1], q[2]);
    }
}

// Multiplies the colours already there, so a second call darkens the mesh again.
void shadeAmbient(Mesh& mesh, float footHeight) {
    if (mesh.colors.size() != mesh.positions.size()) mesh.colors.assign(mesh.positions.size(), glm::vec4(1.f));
    const float foot = std::max(0.01f, footHeight);
    for (size_t v = 0; v < mesh.positions.size(); ++v) {
        const glm::vec3 n = mesh.normals[v];
        float k = 1.f;
        if (std::abs(n.y) < 0.5f) {
            const float t = std::clamp((mesh.positions[v].y - mesh.boundsMin.y) / foot, 0.f, 1.f);
            // Brightness rises quickly from the foot and levels off: 0.68 at t = 0, 0.92 at t =
            // 0.5 and 1 at t = 1.
            k = 0.68f + 0.32f * t * (2.f - t);
        } else if (n.y < -0.5f) {
            k = 0.7f;
        }
        mesh.colors[v] = glm::vec4(glm::vec3(mesh.colors[v]) * k, mesh.colors[v].a);
    }
    mesh.changed();
}

} // namespace hw
