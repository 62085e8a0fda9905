/*
 * Builds box, cylinder, cone, sphere, plane and road meshes from flat faces. Each maker creates a
 * named mesh, feeds corner points to a FlatBuilder, and ends with changed(), because the builder
 * only appends to the arrays and leaves bounds and version alone. Box, sphere, plane and road hand
 * over quads or triangles directly, while the bevelled box and the cylinder go through prism(),
 * which extrudes an outline. Corner order is free as long as it runs around the face, since the
 * builder settles the winding from a rough outward direction.
 */
#include "engine/render/mesh_shapes.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace hw {

namespace {

// Appends flat faces to a mesh. Each face gets its own vertices; the caller names the vertices
// in order around the face and says roughly which way is out, and the builder winds the face
// so that it faces that way.
class FlatBuilder {
public:
    // Keeps a reference, so the mesh must outlive the builder.
    FlatBuilder(Mesh& mesh, glm::vec4 color) : m_(mesh), color_(color) {}

    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward,
              glm::vec2 ua = {0, 1}, glm::vec2 ub = {1, 1}, glm::vec2 uc = {1, 0}, glm::vec2 ud = {0, 0}) {
        face({a, b, c, d}, {ua, ub, uc, ud}, outward);
    }
    void triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward,
                  glm::vec2 ua = {0, 1}, glm::vec2 ub = {1, 1}, glm::vec2 uc = {0.5f, 0}) {
        face({a, b, c}, {ua, ub, uc}, outward);
    }
    // A convex polygon, vertices in order around it.
    void face(std::vector<glm::vec3> p, std::vector<glm::vec2> uv, glm::vec3 outward) {
        // Newell's normal is exact for planar faces and a fair average for slightly bent ones.
        glm::vec3 n(0.f);
        // The sum points along the face normal and its length is twice the area, wherever the face
        // lies: a unit square gives length 2. The modulo closes the loop from the last corner to
        // the first.
        for (size_t i = 0; i < p.size(); ++i) n += glm::cross(p[i], p[(i + 1) % p.size()]);
        // Only the sign of the dot product counts, so `outward` need not be unit length or exact.
        // Corners and texture coordinates are reversed together so that each corner keeps its own
        // pair; the normal is negated to match the new winding.
        if (glm::dot(n, outward) < 0.f) {
            std::reverse(p.begin(), p.end());
            std::reverse(uv.begin(), uv.end());
            n = -n;
        }
        const float len = glm::length(n);
        // Returning before anything is pushed keeps the arrays equal in length, and lets callers
        // pass collapsed faces, such as the corner sides of a box with zero bevel.
        if (len < 1e-12f) return;  // a face with no area draws nothing
        n /= len;
        // Read before the pushes, so the indices below count from this face's first vertex.
        const uint32_t base = static_cast<uint32_t>(m_.positions.size());
        for (size_t i = 0; i < p.size(); ++i) {
            m_.positions.push_back(p[i]);
            m_.normals.push_back(n);
            m_.colors.push_back(color_);
            m_.uvs.push_back(uv[i]);
        }
        // A fan from the first corner: four corners give (0,1,2) and (0,2,3), and k corners give k
        // - 2 triangles. This covers the face correctly only if it is convex.
        for (uint32_t i = 1; i + 1 < p.size(); ++i) m_.indices.insert(m_.indices.end(), {base, base + i, base + i + 1});
    }
    // Affects faces added afterwards; those already in the mesh keep their colour.
    void setColor(glm::vec4 c) { color_ = c; }

private:
    Mesh& m_;
    glm::vec4 color_;
};

std::shared_ptr<Mesh> named(const char* name) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    return m;
}

// Maps x and z from -extent/2..extent/2 to 0..1, with +z at the top of the texture. With extent 4,
// the point x = 2, z = 2 gives (1, 0).
glm::vec2 planarUv(glm::vec3 p, float extent) { return {p.x / extent + 0.5f, 0.5f - p.z / extent}; }

// A prism along y from a convex outline in the xz plane (counter-clockwise or clockwise).
void prism(FlatBuilder& b, const std::vector<glm::vec2>& outline, float height) {
    const float h = height * 0.5f;
    float extent = 0.f;
    // Twice the largest coordinate on either axis, so the caps' texture coordinates stay within
    // 0..1 without stretching one axis against the other. The floor below keeps the division in
    // planarUv() finite for an outline shrunk to the origin.
    for (glm::vec2 p : outline) extent = std::max(extent, 2.f * std::max(std::abs(p.x), std::abs(p.y)));
    extent = std::max(extent, 1e-6f);
    std::vector<glm::vec3> top, bottom;
    std::vector<glm::vec2> topUv, bottomUv;
    const size_t n = outline.size();
    float perimeter = 0.f;
    // The sides share one texture wrap: u grows by each edge's share of the perimeter and reaches
    // about 1 where the outline closes.
    for (size_t i = 0; i < n; ++i) perimeter += glm::length(outline[(i + 1) % n] - outline[i]);
    float u = 0.f;
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 p0 = outline[i], p1 = outline[(i + 1) % n];
        const float u1 = u + glm::length(p1 - p0) / perimeter;
        // The edge's midpoint serves as its outward direction, which holds only while the outline
        // surrounds the origin.
        const glm::vec3 mid(0.5f * (p0.x + p1.x), 0.f, 0.5f * (p0.y + p1.y));
        b.quad({p0.x, -h, p0.y}, {p1.x, -h, p1.y}, {p1.x, h, p1.y}, {p0.x, h, p0.y}, mid, {u, 1}, {u1, 1}, {u1, 0},
               {u, 0});
        u = u1;
        // Only the edge's first point is added, so each cap visits every outline point once.
        top.push_back({p0.x, h, p0.y});
        bottom.push_back({p0.x, -h, p0.y});
        topUv.push_back(planarUv(top.back(), extent));
        bottomUv.push_back(planarUv(bottom.back(), extent));
    }
    b.face(top, topUv, {0, 1, 0});
    b.face(bottom, bottomUv, {0, -1, 0});
}

// Starts at +z and turns towards +x; radius 1 with 4 segments gives (0,1), (1,0), (0,-1), (-1,0).
// The start is not repeated at the end, so callers wrap round to close the ring.
std::vector<glm::vec2> circle(float radius, int segments) {
    std::vector<glm::vec2> out;
    for (int i = 0; i < segments; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
        out.push_back({radius * std::sin(a), radius * std::cos(a)});
    }
    return out;
}

} // namespace

std::shared_ptr<Mesh> makeBox(glm::vec3 size, glm::vec4 color) {
    auto m = named("Box");
    FlatBuilder b(*m, color);
    const glm::vec3 h = size * 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.f, -1.f}) {
            // Two axes spanning the face, and the face's centre.
            glm::vec3 n(0.f), u(0.f), v(0.f);
            // For axis 0 and sign 1 with size (2,4,6), the face centre is (1,0,0), du is (0,2,0)
            // and dv is (0,0,3), which gives the corners (1,±2,±3).
            n[axis] = sign;
            u[(axis + 1) % 3] = 1.f;
            v[(axis + 2) % 3] = 1.f;
            const glm::vec3 c = n * h;
            const glm::vec3 du = u * h, dv = v * h;
            b.quad(c - du - dv, c + du - dv, c + du + dv, c - du + dv, n);
        }
    }
    m->changed();
    return m;
}

std::shared_ptr<Mesh> makeBeveledBox(glm::vec3 size, float bevel, glm::vec4 color) {
    auto m = named("BeveledBox");
    FlatBuilder b(*m, color);
    const float hx = size.x * 0.5f, hz = size.z * 0.5f;
    // At the limit, a third of the shorter side stays flat between its two cuts: a 3 by 6
    // footprint with bevel 2 gets 1. At zero the outline's points coincide in pairs, and face()
    // drops the four empty corner sides.
    const float e = std::clamp(bevel, 0.f, std::min(size.x, size.z) / 3.f);
    prism(b, {{-hx + e, -hz}, {hx - e, -hz}, {hx, -hz + e}, {hx, hz - e}, {hx - e, hz}, {-hx + e, hz}, {-hx, hz - e},
              {-hx, -hz + e}},
          size.y);
    m->changed();
    return m;
}

std::shared_ptr<Mesh> makeCylinder(float radius, float height, int segments, glm::vec4 color) {
    auto m = named("Cylinder");
    FlatBuilder b(*m, color);
    // The outline's corners lie on the radius, so the middles of the flat sides fall slightly
    // inside it.
    prism(b, circle(radius, std::max(3, segments)), height);
    m->changed();
    return m;
}

std::shared_ptr<Mesh> makeCone(float radius, float height, int segments, glm::vec4 color) {
    auto m = named("Cone");
    FlatBuilder b(*m, color);
    const auto ring = circle(radius, std::max(3, segments));
    const float h = height * 0.5f;
    const glm::vec3 tip(0.f, h, 0.f);
    std::vector<glm::vec3> base;
    std::vector<glm::vec2> baseUv;
    for (size_t i = 0; i < ring.size(); ++i) {
        const glm::vec2 p0 = ring[i], p1 = ring[(i + 1) % ring.size()];
        const glm::vec3 a(p0.x, -h, p0.y), c(p1.x, -h, p1.y);
        // Away from the axis is always on the outer side of a side face.
        const glm::vec3 mid = (a + c) * 0.5f;
        // The direction is horizontal although the side leans; it is enough to pick the outer
        // side, and the true slanted normal comes from the corners.
        b.triangle(a, c, tip, glm::vec3(mid.x, 0.f, mid.z));
        base.push_back(a);
        baseUv.push_back(planarUv(a, 2.f * std::max(radius, 1e-6f)));
    }
    b.face(base, baseUv, {0, -1, 0});
    m->changed();
    return m;
}

std::shared_ptr<Mesh> makeSphere(float radius, int segments, int rings, glm::vec4 color) {
    auto m = named("Sphere");
    FlatBuilder b(*m, color);
    const int segs = std::max(3, segments), rs = std::max(2, rings);
    // Ring 0 is the pole at +y and ring `rs` the one at -y. Segment `segs` lands back on segment 0
    // but has u = 1 instead of 0, so the last column's texture does not run backwards across the
    // seam.
    auto point = [&](int ring, int seg) {
        const float theta = glm::pi<float>() * static_cast<float>(ring) / static_cast<float>(rs);
        const float phi = glm::two_pi<float>() * static_cast<float>(seg) / static_cast<float>(segs);
        return glm::vec3(radius * std::sin(theta) * std::sin(phi), radius * std::cos(theta),
                         radius * std::sin(theta) * std::cos(phi));
    };
    auto uv = [&](int ring, int seg) {
        return glm::vec2(static_cast<float>(seg) / static_cast<float>(segs), static_cast<float>(ring) / static_cast<float>(rs));
    };
    for (int r = 0; r < rs; ++r) {
        for (int s = 0; s < segs; ++s) {
            const glm::vec3 a = point(r, s), bb = point(r, s + 1), c = point(r + 1, s + 1), d = point(r + 1, s);
            // The sphere is centred on the origin, so the mean of the corners points outward.
            const glm::vec3 out = (a + bb + c + d) * 0.25f;
            // At the poles two corners of the cell meet, so the first and last rows use one
            // triangle per cell. The default 12 by 8 sphere has 12 + 6 * 24 + 12 = 168 triangles.
            if (r == 0)
                b.triangle(a, c, d, out, uv(r, s), uv(r + 1, s + 1), uv(r + 1, s));
            else if (r == rs - 1)
                b.triangle(a, bb, d, out, uv(r, s), uv(r, s + 1), uv(r + 1, s));
            else
                b.quad(a, bb, c, d, out, uv(r, s), uv(r, s + 1), uv(r + 1, s + 1), uv(r + 1, s));
        }
    }
    m->changed();
    return m;
}

std::shared_ptr<Mesh> makePlane(glm::vec2 size, glm::vec4 color, glm::ivec2 cells) {
    auto m = named("Plane");
    FlatBuilder b(*m, color);
    const int cx = std::max(1, cells.x), cz = std::max(1, cells.y);
    for (int i = 0; i < cx; ++i) {
        for (int j = 0; j < cz; ++j) {
            // Neighbouring cells compute their shared edge from the same fraction, so they meet
            // without gaps. With 2 cells over 10 metres, x runs -5..0 and then 0..5.
            const float u0 = static_cast<float>(i) / static_cast<float>(cx), u1 = static_cast<float>(i + 1) / static_cast<float>(cx);
            const float v0 = static_cast<float>(j) / static_cast<float>(cz), v1 = static_cast<float>(j + 1) / static_cast<float>(cz);
            const float x0 = (u0 - 0.5f) * size.x, x1 = (u1 - 0.5f) * size.x;
            const float z0 = (v0 - 0.5f) * size.y, z1 = (v1 - 0.5f) * size.y;
            b.quad({x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}, {0, 1, 0}, {u0, 1 - v0}, {u1, 1 - v0},
                   {u1, 1 - v1}, {u0, 1 - v1});
        }
    }
    m->changed();
    return m;
}

std::shared_ptr<Mesh> makeRoad(const std::vector<glm::vec3>& centreLine, const RoadStyle& style) {
    auto m = named("Road");
    std::vector<glm::vec3> pts;
    // Points within 0.1 mm of the last one kept are skipped, since a segment needs a length to
    // have a direction.
    for (const glm::vec3& p : centreLine)
        if (pts.empty() || glm::length(p - pts.back()) > 1e-4f) pts.push_back(p);
    if (pts.size() < 2) {
        m->changed();
        return m;
    }
    const size_t n = pts.size();

    // Right of each segment in the ground plane, then a mitred right at each point so that the
    // strip keeps its width through bends.
    std::vector<glm::vec3> segRight(n - 1);
    for (size_t j = 0; j + 1 < n; ++j) {
        glm::vec3 d = pts[j + 1] - pts[j];
        d.y = 0.f;
        const float len = glm::length(d);
        // Heading +z gives right = +x. A vertical segment has no heading in the ground plane, so
        // it borrows the previous segment's right, or +x if it is the first.
        segRight[j] = len > 1e-6f ? glm::vec3(d.z, 0.f, -d.x) / len : (j ? segRight[j - 1] : glm::vec3(1, 0, 0));
    }
    std::vector<glm::vec3> right(n);
    for (size_t i = 0; i < n; ++i) {
        // The segments before and after the point; at either end of the road both are its single
        // neighbour.
        const glm::vec3 a = segRight[i ? i - 1 : 0], b = segRight[std::min(i, n - 2)];
        glm::vec3 avg = a + b;
        // A full reversal makes the two rights cancel, and the later one is used alone.
        avg = glm::length(avg) > 1e-6f ? glm::normalize(avg) : b;
        // Dividing by the cosine of half the turn keeps the width: a 90 degree bend gives 1 /
        // 0.707 = 1.41. The floor of 0.5 stops the stretch at 2, reached at a 120 degree turn, so
        // sharper bends narrow instead of throwing out a long spike.
        right[i] = avg / std::max(0.5f, glm::dot(avg, b));
    }
    std::vector<float> along(n, 0.f);
    // Distance includes the climb, so dashes keep their length on slopes.
    for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + glm::length(pts[i] - pts[i - 1]);

    const float w = std::max(0.01f, style.width);
    // A point on segment `j`, at fraction `t` of its length and `offset` metres right of the
    // centre line. Both ends use the mitred rights, so adjoining segments meet on the same edge.
    auto at = [&](size_t j, float t, float offset) {
        const glm::vec3 p0 = pts[j] + right[j] * offset, p1 = pts[j + 1] + right[j + 1] * offset;
        return p0 + (p1 - p0) * t;
    };
    const glm::vec3 up(0.f, 1.f, 0.f);

    FlatBuilder b(*m, style.asphaltColor);
    for (size_t j = 0; j + 1 < n; ++j) {
        // Dividing by the width keeps the texture's proportions: on a 7 metre road, 14 metres
        // along is v = 2.
        const float v0 = along[j] / w, v1 = along[j + 1] / w;
        b.quad(at(j, 0, -w / 2), at(j, 0, w / 2), at(j, 1, w / 2), at(j, 1, -w / 2), up, {0, v0}, {1, v0}, {1, v1},
               {0, v1});
    }

    const glm::vec3 lift(0.f, 0.02f, 0.f);
    auto stripe = [&](float offset, bool dashed, glm::vec4 color) {
        b.setColor(color);
        const float hw = style.markingWidth * 0.5f;
        // The floor keeps the dash loop advancing even when both lengths are zero.
        const float period = std::max(0.01f, style.dashLength + style.gapLength);
        for (size_t j = 0; j + 1 < n; ++j) {
            const float s0 = along[j], s1 = along[j + 1], len = s1 - s0;
            if (len <= 0.f) continue;
            // Draws the stretch from `a` to `c`, given in metres along the whole road; both must
            // lie within this segment.
            auto piece = [&](float a, float c) {
                const float t0 = (a - s0) / len, t1 = (c - s0) / len;
                const float u0 = (offset - hw) / w + 0.5f, u1 = (offset + hw) / w + 0.5f;
                b.quad(at(j, t0, offset - hw) + lift, at(j, t0, offset + hw) + lift, at(j, t1, offset + hw) + lift,
                       at(j, t1, offset - hw) + lift, up, {u0, a / w}, {u1, a / w}, {u1, c / w}, {u0, c / w});
            };
            if (!dashed) {
                piece(s0, s1);
                continue;
            }
            // Painted from the start of each period for dashLength metres, measured along the road.
            for (float start = std::floor(s0 / period) * period; start < s1; start += period) {
                // Periods count from the road's start, so a dash carries on across a segment
                // joint. With 3 metre dashes and 4 metre gaps, a segment from 8 to 20 metres gets
                // 8..10 and 14..17.
                const float a = std::max(s0, start), c = std::min(s1, start + style.dashLength);
                // Fails when the segment begins inside a gap: from 11 metres, the dash that
                // started at 7 has already ended at 10.
                if (c > a) piece(a, c);
            }
        }
    };
    const int lanes = std::max(1, style.lanes);
    for (int k = 1; k < lanes; ++k) {
        // Four lanes on 8 metres put lines at -2, 0 and 2, and k = 2 is the centre. An odd count
        // has no line in the middle, so all its lines are dashed in the marking colour.
        const float offset = -w / 2 + w * static_cast<float>(k) / static_cast<float>(lanes);
        const bool centre = lanes % 2 == 0 && k == lanes / 2;
        stripe(offset, !(centre && style.solidCentre), centre ? style.centreColor : style.markingColor);
    }
    if (style.edgeLines) {
        const float edge = w / 2 - style.edgeInset - style.markingWidth / 2;
        // Leaves the edge lines out on a road so narrow that the gap between them would be no
        // wider than one line.
        if (edge > style.markingWidth) {
            stripe(-edge, false, style.markingColor);
            stripe(edge, false, style.markingColor);
        }
    }
    m->changed();
    return m;
}

} // namespace hw
