/*
 * Supplies the parts a map is assembled from: a builder that collects scene pieces, writers for
 * flat-shaded faces, ready-made props, and geometry for lanes and terrain. Pieces go under a world
 * or a props branch as they are made, while drivable triangles pile up in one shared list.
 * MapBuilder::finish then bakes shadows from both, turns the list into a single collider and
 * batches the branches, so it has to be the last call. Lane helpers append to MapInfo and hand
 * back indices, and the terrain is shaped by the same road lines and pads that carry the lanes and
 * delivery spots.
 */
#include "content/maps/map_kit.h"

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/mesh_shapes.h"
#include "engine/render/shadows.h"
#include "engine/render/static_batch.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <map>
#include <tuple>

namespace mapkit {

namespace {

constexpr glm::vec3 kUp{0.f, 1.f, 0.f};

// The rotation is applied to the shape first and the move second, so a piece turns about its own
// origin. A yaw of 90 swings +z onto +x, which agrees with the heading convention in MapInfo.
glm::mat4 placeAt(glm::vec3 position, float yaw) {
    return glm::rotate(glm::translate(glm::mat4(1.f), position), glm::radians(yaw), kUp);
}

glm::mat4 at(glm::vec3 p) { return glm::translate(glm::mat4(1.f), p); }

// Rotation that turns the y axis of a shape onto `axis` (0 x, 2 z).
glm::mat4 along(glm::vec3 p, int axis) {
    const glm::mat4 t = at(p);
    // This turn takes +y to -x, while the one for axis 2 takes +y to +z. The sign makes no
    // difference to a shape that is the same at both ends.
    if (axis == 0) return glm::rotate(t, glm::radians(90.f), glm::vec3(0, 0, 1));
    if (axis == 2) return glm::rotate(t, glm::radians(90.f), glm::vec3(1, 0, 0));
    return t;
}

// Eases from 0 at e0 to 1 at e1 with no slope at either end, so blended ground meets flat ground
// without a crease. e0 and e1 must differ, because their difference is the divisor.
float smooth01(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

// A repeatable pseudo-random value in 0..1 for a grid point and a seed.
float hash01(int x, int z, unsigned seed) {
    // The arithmetic is unsigned so that overflow wraps in a defined way and negative grid numbers
    // are accepted. The low 16 bits are divided by 65535, so both 0 and 1 can come out.
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(z) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.f;
}

// Distance in the ground plane from p to the polyline, with the polyline's height there.
float nearestOnLine(const std::vector<glm::vec3>& line, glm::vec2 p, float& heightOut) {
    // With fewer than two points the loop does not run: the result is the largest float and
    // `heightOut` is left as the caller set it. terrainHeight then sees the road as endlessly far
    // away and leaves the ground alone.
    float best = std::numeric_limits<float>::max();
    for (size_t i = 1; i < line.size(); ++i) {
        const glm::vec2 a{line[i - 1].x, line[i - 1].z}, b{line[i].x, line[i].z};
        const glm::vec2 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        // Guards against repeated points, which would divide by zero. For a segment from (0, 0) to
        // (10, 0) and p at (4, 3), t is 0.4 and the distance 3; heights of 1 and 2 at its ends
        // give 1.4.
        const float t = len2 > 0.f ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
        const float d = glm::length(p - (a + ab * t));
        if (d < best) {
            best = d;
            heightOut = line[i - 1].y + (line[i].y - line[i - 1].y) * t;
        }
    }
    return best;
}

} // namespace

glm::vec4 rgb(int r, int g, int b) { return {r / 255.f, g / 255.f, b / 255.f, 1.f}; }

// --- MapBuilder ---

MapBuilder::MapBuilder(const std::string& rootName)
    : root_(hw::createObject(rootName)), world_(hw::createObject("World", root_)), props_(hw::createObject("Props", root_)) {}

// An explicit parent wins; otherwise the layer decides between the two branches. That choice
// matters in finish, which batches them with different cell sizes, and in bakeShadows, which
// treats solid boxes specially under the world branch.
hw::GameObject* MapBuilder::piece(const std::string& name, hw::MeshRef mesh, glm::vec3 position, float yaw, int layer,
                                  hw::GameObject* parent) {
    const bool prop = isPropLayer(layer);
    hw::GameObject* o = hw::createObject(name, parent ? parent : prop ? props_ : world_);
    o->layer = layer;
    o->transform().setPosition(position);
    o->transform().setEulerAngles({0.f, yaw, 0.f});
    o->addComponent<hw::MeshRenderer>()->mesh = std::move(mesh);
    return o;
}

// Adds another collider at each call, so one object can carry many boxes. `centre` is in the
// object's own space, which equals world space for pieces placed at the origin.
hw::BoxCollider* MapBuilder::solidBox(hw::GameObject* object, glm::vec3 size, glm::vec3 centre) {
    auto* c = object->addComponent<hw::BoxCollider>();
    c->size = size;
    c->center = centre;
    return c;
}

void MapBuilder::ground(const std::string& name, hw::MeshRef mesh, glm::vec3 position, float yaw, bool draw) {
    const glm::mat4 m = placeAt(position, yaw);
    // The base is taken before the vertices are added, since the mesh's indices count from its own
    // first vertex. If 100 vertices are already held, the mesh's index 2 becomes 102.
    const uint32_t base = static_cast<uint32_t>(groundVertices_.size());
    const hw::Mesh& surface = mesh->made();
    for (const glm::vec3& p : surface.positions) groundVertices_.push_back(glm::vec3(m * glm::vec4(p, 1.f)));
    for (uint32_t i : surface.indices) groundIndices_.push_back(base + i);
    // The mesh is moved away here, so its triangles have to be copied out beforehand. With `draw`
    // false the surface can be driven on but is not shown.
    if (draw) piece(name, std::move(mesh), position, yaw);
}

void MapBuilder::bakeShadows() {
    // Shadows are cast onto the collected ground triangles, so this has to run after the last call
    // to ground() and before finish moves the lists into the collider.
    const hw::ShadowGround ground(groundVertices_, groundIndices_);
    const glm::vec3 sun = hw::shadowDirection(hw::quatFromEuler(kSunAngles) * glm::vec3(0.f, 0.f, 1.f));
    struct Key {
        int x, z;
        bool operator<(const Key& o) const { return std::tie(x, z) < std::tie(o.x, o.z); }
    };
    std::map<Key, std::shared_ptr<hw::Mesh>> cells;
    // One shadow mesh per batching cell: each costs a draw call, and they go no further than
    // the street props' draw distance (beyond it the fog has them).
    auto cellOf = [&](glm::vec3 centre) -> hw::Mesh& {
        // Rounding down rather than towards zero keeps cells equal in size across the origin: with
        // plain truncation, points just left and just right of 0 would share one double-width
        // cell.
        std::shared_ptr<hw::Mesh>& shadow =
            cells[{static_cast<int>(std::floor(centre.x / kBatchCell)), static_cast<int>(std::floor(centre.z / kBatchCell))}];
        if (!shadow) shadow = newMesh("Shadow");
        return *shadow;
    };
    for (hw::GameObject* part : {world_, props_}) {
        part->visit([&](hw::GameObject& o) {
            // Leaves only this object's turn of the visit.
            if (!o.activeInHierarchy()) return;
            const glm::mat4 model = o.transform().localToWorld();
            // Buildings cast the shadows of their solid boxes: a few faces each, where their
            // windows and doors would add hundreds that fall inside the same shadow.
            const auto boxes = o.getComponents<hw::BoxCollider>();
            // A world object with any box collider does not reach the mesh branch below: its boxes
            // stand in for its whole shape. An object whose boxes are all triggers therefore casts
            // no shadow.
            if (part == world_ && !boxes.empty()) {
                for (const hw::BoxCollider* b : boxes) {
                    if (b->isTrigger) continue;
                    // Moves the object's matrix to the box centre. Its fourth column is then that
                    // centre in world space, which picks the shadow cell.
                    const glm::mat4 at = glm::translate(model, b->center);
                    hw::appendBoxShadow(cellOf(glm::vec3(at[3])), b->size, at, sun, ground, kLowestCaster);
                }
                return;
            }
            for (const hw::MeshRenderer* r : o.getComponents<hw::MeshRenderer>()) {
                // Hidden, empty and see-through renderers cast nothing. For the rest the centre of
                // the bounding sphere picks the cell, so a piece's shadow goes whole into one mesh
                // even when it crosses a cell border.
                if (!r->enabled() || !r->mesh || r->color.a < 1.f) continue;
                hw::appendCastShadow(cellOf(glm::vec3(model * glm::vec4(r->mesh->sphereCentre(), 1.f))), *r->mesh, model, sun,
                                     ground, kLowestCaster);
            }
        });
    }
    for (auto& [cell, mesh] : cells) {
        if (mesh->indices.empty()) continue;
        // Shadow objects hang from the root, not from the world or props branch, so they are not
        // among the objects that finish passes on for batching.
        hw::GameObject* o = hw::createObject("Shadows", root_);
        o->layer = kLayerStreetProps;
        auto* r = o->addComponent<hw::MeshRenderer>();
        r->mesh = done(mesh);
        r->isShadow = true;
    }
}

// The order is fixed: shadows need the separate pieces with their boxes and the ground lists still
// in place, and the later steps merge the first and move out the second. The lists are spent
// afterwards, so call this once, after the last piece.
hw::GameObject* MapBuilder::finish() {
    bakeShadows();
    if (!groundIndices_.empty()) {
        hw::GameObject* g = hw::createObject("Ground", root_);
        g->tag = "ground";
        auto* c = g->addComponent<hw::MeshCollider>();
        c->vertices = std::move(groundVertices_);
        c->indices = std::move(groundIndices_);
    }
    hw::batchStaticMeshes(*world_, kBatchCell);
    hw::batchStaticMeshes(*props_, kPropBatchCell);
    return root_;
}

// --- FaceWriter ---

void FaceWriter::face(std::vector<glm::vec3> p, glm::vec4 color, glm::vec3 outward) {
    // The sum of cross products round the outline gives a normal whose length is twice the area,
    // and it does not depend on which corner comes first. The outline should be flat and convex,
    // because it is filled as a fan from its first corner.
    glm::vec3 n(0.f);
    for (size_t i = 0; i < p.size(); ++i) n += glm::cross(p[i], p[(i + 1) % p.size()]);
    // Newell's normal: the triangles (base, i, i + 1) then have cross(b - a, c - a) along it,
    // the engine's front-face rule.
    if (glm::dot(n, outward) < 0.f) {
        // Reversing the corners flips the winding, so callers may list them either way round as
        // long as `outward` points roughly to the visible side. `p` is taken by value, which
        // leaves the caller's list untouched.
        std::reverse(p.begin(), p.end());
        n = -n;
    }
    const float len = glm::length(n);
    // Outlines without area, including those with fewer than three points, are dropped before
    // anything is written, which also avoids dividing by a zero length.
    if (len < 1e-9f) return;
    n /= len;
    // Each face gets its own corners, even where faces touch. Shared corners could hold just one
    // normal and colour, and the flat facets would be lost.
    const uint32_t base = static_cast<uint32_t>(m_.positions.size());
    for (const glm::vec3& v : p) {
        m_.positions.push_back(v);
        m_.normals.push_back(n);
        m_.colors.push_back(color);
    }
    // A five-cornered face gives three triangles: 0 1 2, 0 2 3 and 0 3 4.
    for (uint32_t i = 1; i + 1 < p.size(); ++i) m_.indices.insert(m_.indices.end(), {base, base + i, base + i + 1});
}

// The underside is left out unless asked for, as most boxes here stand on something that hides it.
// Without it a box costs 5 quads, or 20 vertices.
void FaceWriter::box(glm::vec3 c, glm::vec3 s, glm::vec4 color, bool bottom) {
    const glm::vec3 h = s * 0.5f;
    const glm::vec3 lo = c - h, hi = c + h;
    quad({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, color, kUp);
    if (bottom) quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, color, -kUp);
    quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, color, {0, 0, 1});
    quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, color, {0, 0, -1});
    quad({hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, color, {1, 0, 0});
    quad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, color, {-1, 0, 0});
}

void FaceWriter::prism(const std::vector<glm::vec2>& outline, float y0, float y1, glm::vec4 top, glm::vec4 side) {
    // The outline holds x and z. Each side's outward direction runs from the average of the
    // corners to the middle of that side, which is reliable for convex outlines; on a deeply
    // notched one a side could end up facing inwards. No bottom face is made.
    glm::vec2 mid(0.f);
    for (glm::vec2 p : outline) mid += p;
    mid /= static_cast<float>(outline.size());
    std::vector<glm::vec3> cap;
    for (size_t i = 0; i < outline.size(); ++i) {
        const glm::vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
        const glm::vec2 out = 0.5f * (a + b) - mid;
        quad({a.x, y0, a.y}, {b.x, y0, b.y}, {b.x, y1, b.y}, {a.x, y1, a.y}, side, {out.x, 0.f, out.y});
        cap.push_back({a.x, y1, a.y});
    }
    face(cap, top, kUp);
}

std::shared_ptr<hw::Mesh> newMesh(const char* name) {
    auto m = std::make_shared<hw::Mesh>();
    m->name = name;
    return m;
}

hw::MeshRef done(std::shared_ptr<hw::Mesh> mesh) {
    mesh->changed();
    return mesh;
}

namespace {

// Finishes the mesh of something standing on the ground, with its ambient shading baked in.
hw::MeshRef standing(std::shared_ptr<hw::Mesh> mesh) {
    mesh->changed();
    hw::shadeAmbient(*mesh);
    return mesh;
}

} // namespace

std::vector<glm::vec2> roundedRect(float x0, float z0, float x1, float z1, std::array<float, 4> radii, int segments) {
    // The corners run from (x0, z0) along +x first, and each arc begins where the previous side
    // arrives. For 0..10 by 0..6 with radius 2 and two segments, the first corner gives (0, 2),
    // about (0.59, 0.59) and (2, 0).
    const glm::vec2 corners[4] = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
    // Inward directions from each corner along x and z.
    const glm::vec2 inward[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    const float startAngle[4] = {180.f, 270.f, 0.f, 90.f};
    std::vector<glm::vec2> out;
    for (int c = 0; c < 4; ++c) {
        // The limit is per corner, so two neighbouring radii must still fit together along their
        // shared side. `segments` must be at least 1, since it divides the sweep below.
        const float r = std::min({radii[c], x1 - x0, z1 - z0});
        if (r <= 0.f) {
            out.push_back(corners[c]);
            continue;
        }
        const glm::vec2 centre = corners[c] + inward[c] * r;
        for (int i = 0; i <= segments; ++i) {
            const float a = glm::radians(startAngle[c] + 90.f * i / segments);
            out.push_back(centre + r * glm::vec2(std::cos(a), std::sin(a)));
        }
    }
    return out;
}

// --- Road paint ---

void paintLine(hw::Mesh& mesh, glm::vec3 a, glm::vec3 b, float width, glm::vec4 color, float dash, float gap) {
    // Lengths are measured in the ground plane, but the pieces below are interpolated along the
    // full a to b, height included, so paint follows a sloping road.
    glm::vec3 d = b - a;
    d.y = 0.f;
    const float len = glm::length(d);
    if (len < 1e-4f) return;
    d /= len;
    const glm::vec3 side = glm::vec3(d.z, 0.f, -d.x) * (0.5f * width);
    // Raises the paint 3 cm so that it does not flicker against the surface beneath.
    const glm::vec3 lift(0.f, 0.03f, 0.f);
    FaceWriter w(mesh);
    auto piece = [&](float s0, float s1) {
        const glm::vec3 p0 = a + (b - a) * (s0 / len) + lift, p1 = a + (b - a) * (s1 / len) + lift;
        w.quad(p0 - side, p0 + side, p1 + side, p1 - side, color, kUp);
    };
    if (dash <= 0.f) {
        piece(0.f, len);
        return;
    }
    // The last dash is cut at the end of the line. With dash 3 and gap 4, a 9 m line gets 0 to 3
    // and 7 to 9.
    for (float s = 0.f; s < len; s += dash + gap) piece(s, std::min(s + dash, len));
}

void paintPolyline(hw::Mesh& mesh, const std::vector<glm::vec3>& points, float width, glm::vec4 color, float dash,
                   float gap) {
    // The dash pattern begins afresh at each point, so the spacing of the points also shapes the
    // pattern.
    for (size_t i = 1; i < points.size(); ++i) paintLine(mesh, points[i - 1], points[i], width, color, dash, gap);
}

// `a` to `b` runs across the road, while the stripes run along it for `depth` metres.
void paintZebra(hw::Mesh& mesh, glm::vec3 a, glm::vec3 b, float depth, glm::vec4 color) {
    glm::vec3 across = b - a;
    across.y = 0.f;
    const float len = glm::length(across);
    if (len < 1e-3f) return;
    across /= len;
    const glm::vec3 alongRoad(-across.z, 0.f, across.x);
    const float stripe = 0.6f;
    // Stripes and gaps are both 0.6 m, starting 0.4 m in from a. An 8 m crossing gets six, the
    // last from 6.4 to 7.0 m; one at 7.6 would overrun and is left out.
    for (float s = 0.4f; s + stripe < len; s += 2.f * stripe) {
        const glm::vec3 c = a + across * (s + 0.5f * stripe);
        paintLine(mesh, c - alongRoad * (0.5f * depth), c + alongRoad * (0.5f * depth), stripe, color);
    }
}

// --- Buildings ---

hw::MeshRef makeBuilding(float width, float depth, float height, const BuildingStyle& style) {
    // The origin is the middle of the base and the front faces +z, where the door or the shop
    // window goes. Callers turn the whole building by yaw to face a street.
    auto m = newMesh("Building");
    FaceWriter w(*m);
    w.box({0.f, height * 0.5f, 0.f}, {width, height, depth}, style.wall);
    w.box({0.f, height + 0.12f, 0.f}, {width - 0.7f, 0.24f, depth - 0.7f}, style.roof);
    // The roof box needs more than 8 m both ways. Scaling a colour dims its alpha too, so the
    // added 0.1 brings an opaque roof back to alpha 1.
    if (style.roofBox && width > 8.f && depth > 8.f)
        w.box({width * 0.12f, height + 1.2f, -depth * 0.1f}, {width * 0.3f, 2.4f, depth * 0.3f}, style.roof * 0.9f + glm::vec4(0, 0, 0, 0.1f));

    // Rounds down but keeps at least one floor: a height of 10 with floors of 3 gives three.
    const int floors = std::max(1, static_cast<int>(height / style.floorHeight));
    const float inset = 0.7f, out = 0.04f;
    const float hw_ = width * 0.5f, hd = depth * 0.5f;
    // Each side as a frame: u runs along the wall, the wall's face lies `out` in front of it.
    struct Side {
        glm::vec3 origin, along, normal;
        float length;
    };
    // The order counts: front and back must stay at 0 and 1, because the loop below tells the
    // sides apart by comparing addresses with these entries. For the same reason it has to iterate
    // by reference.
    const Side sides[4] = {{{-hw_, 0.f, hd}, {1, 0, 0}, {0, 0, 1}, width},
                           {{hw_, 0.f, -hd}, {-1, 0, 0}, {0, 0, -1}, width},
                           {{hw_, 0.f, hd}, {0, 0, -1}, {1, 0, 0}, depth},
                           {{-hw_, 0.f, -hd}, {0, 0, 1}, {-1, 0, 0}, depth}};
    const glm::vec4 sill = glm::mix(style.wall, glm::vec4(1.f), 0.45f);
    // The glass sits a little back behind a pale sill (front and back); on the front, piers of
    // wall stand between the panes. Every quad here is drawn on every floor of every building, so they are few.
    for (int f = style.shopFront ? 1 : 0; f < floors; ++f) {
        // The glass stops 0.4 m below the wall top. When that leaves no height, as in a 1.2 m
        // building where 0.8 is under 0.9, the loop ends, because higher floors would have even
        // less room.
        const float y0 = f * style.floorHeight + 0.9f, y1 = std::min(y0 + 1.4f, height - 0.4f);
        if (y1 <= y0) break;
        for (const Side& s : sides) {
            const float u0 = inset, u1 = s.length - inset;
            auto at = [&](float u, float y, float o) { return s.origin + s.along * u + glm::vec3(0, y, 0) + s.normal * o; };
            w.quad(at(u0, y0, out), at(u1, y0, out), at(u1, y1, out), at(u0, y1, out), style.window, s.normal);
            if (&s != &sides[0] && &s != &sides[1]) continue;
            w.quad(at(u0 - 0.1f, y0 - 0.12f, out + 0.06f), at(u1 + 0.1f, y0 - 0.12f, out + 0.06f), at(u1 + 0.1f, y0, out + 0.06f),
                   at(u0 - 0.1f, y0, out + 0.06f), sill, s.normal);
            if (&s != &sides[0] || s.length < 12.f) continue;
            // A 14 m front leaves 12.6 m of glass, and 12.6 / 3.5 rounds down to three panes, so
            // two piers are drawn. The limits keep long fronts to five panes.
            const int panes = std::min(5, std::max(2, static_cast<int>((u1 - u0) / 3.5f)));
            for (int p = 1; p < panes; ++p) {
                const float u = u0 + (u1 - u0) * static_cast<float>(p) / static_cast<float>(panes);
                w.quad(at(u - 0.18f, y0, out + 0.03f), at(u + 0.18f, y0, out + 0.03f), at(u + 0.18f, y1, out + 0.03f),
                       at(u - 0.18f, y1, out + 0.03f), style.wall, s.normal);
            }
        }
    }
    if (!style.shopFront) {
        // A door in the middle of the front, set back in a dark frame under a small canopy.
        w.quad({-0.8f, 0.f, hd + out}, {0.8f, 0.f, hd + out}, {0.8f, 2.5f, hd + out}, {-0.8f, 2.5f, hd + out},
               style.window * 0.4f, {0, 0, 1});
        w.quad({-0.6f, 0.f, hd + out + 0.01f}, {0.6f, 0.f, hd + out + 0.01f}, {0.6f, 2.3f, hd + out + 0.01f},
               {-0.6f, 2.3f, hd + out + 0.01f}, style.window * 1.2f, {0, 0, 1});
        w.box({0.f, 2.7f, hd + 0.5f}, {2.2f, 0.12f, 1.f}, style.roof);
    }
    if (style.shopFront) {
        const glm::vec4 glass = style.window * 1.25f + glm::vec4(0.05f, 0.05f, 0.05f, 0.f);
        w.quad({-hw_ + 0.5f, 0.3f, hd + out}, {hw_ - 0.5f, 0.3f, hd + out}, {hw_ - 0.5f, 2.6f, hd + out},
               {-hw_ + 0.5f, 2.6f, hd + out}, {glass.r, glass.g, glass.b, 1.f}, {0, 0, 1});
        w.box({0.f, 2.95f, hd + 0.8f}, {width - 0.6f, 0.25f, 1.6f}, style.awning);
    }
    return standing(m);
}

// The ridge runs along x and stands 0.35 * depth above the walls, so 8 m deep with 3 m walls peaks
// at 5.8 m. The roof reaches 0.4 m past the gable ends and 0.5 m past the front and back.
hw::MeshRef makeHouse(float width, float depth, float wallHeight, glm::vec4 wall, glm::vec4 roof) {
    auto m = newMesh("House");
    FaceWriter w(*m);
    w.box({0.f, wallHeight * 0.5f, 0.f}, {width, wallHeight, depth}, wall);
    const float hw_ = width * 0.5f + 0.4f, hd = depth * 0.5f + 0.5f, top = wallHeight + depth * 0.35f;
    const float y0 = wallHeight - 0.1f;
    w.quad({-hw_, y0, -hd}, {hw_, y0, -hd}, {hw_, top, 0.f}, {-hw_, top, 0.f}, roof, {0, 1, -1});
    w.quad({-hw_, y0, hd}, {hw_, y0, hd}, {hw_, top, 0.f}, {-hw_, top, 0.f}, roof, {0, 1, 1});
    // The gable's tip stops 0.1 m below the ridge, which keeps the wall from poking through the
    // roof.
    w.face({{width * 0.5f, wallHeight, -depth * 0.5f}, {width * 0.5f, wallHeight, depth * 0.5f},
            {width * 0.5f, top - 0.1f, 0.f}}, wall, {1, 0, 0});
    w.face({{-width * 0.5f, wallHeight, -depth * 0.5f}, {-width * 0.5f, wallHeight, depth * 0.5f},
            {-width * 0.5f, top - 0.1f, 0.f}}, wall, {-1, 0, 0});
    const glm::vec4 window = rgb(70, 90, 110), door = rgb(110, 70, 45);
    w.box({0.f, 1.1f, depth * 0.5f + 0.03f}, {1.1f, 2.2f, 0.06f}, door);
    for (float x : {-width * 0.3f, width * 0.3f}) {
        w.box({x, 1.6f, depth * 0.5f + 0.03f}, {1.2f, 1.0f, 0.06f}, window);
        w.box({x, 1.6f, -depth * 0.5f - 0.03f}, {1.2f, 1.0f, 0.06f}, window);
    }
    w.box({width * 0.25f, top - 0.2f, depth * 0.12f}, {0.6f, 1.6f, 0.6f}, rgb(150, 80, 60));
    return standing(m);
}

hw::MeshRef makeWarehouse(float width, float depth, float height, int doors, float doorSpacing, glm::vec4 wall) {
    auto m = newMesh("Warehouse");
    FaceWriter w(*m);
    w.box({0.f, height * 0.5f, 0.f}, {width, height, depth}, wall);
    const glm::vec4 roof = rgb(120, 125, 130), stripe = rgb(40, 90, 160), dark = rgb(55, 58, 64);
    w.quad({-width * 0.5f, height, -depth * 0.5f}, {width * 0.5f, height, -depth * 0.5f},
           {width * 0.5f, height + 1.5f, 0.f}, {-width * 0.5f, height + 1.5f, 0.f}, roof, {0, 1, -1});
    w.quad({-width * 0.5f, height, depth * 0.5f}, {width * 0.5f, height, depth * 0.5f},
           {width * 0.5f, height + 1.5f, 0.f}, {-width * 0.5f, height + 1.5f, 0.f}, roof, {0, 1, 1});
    for (float sx : {-1.f, 1.f})
        w.face({{sx * width * 0.5f, height, -depth * 0.5f}, {sx * width * 0.5f, height, depth * 0.5f},
                {sx * width * 0.5f, height + 1.5f, 0.f}}, wall, {sx, 0, 0});
    w.box({0.f, height - 1.2f, depth * 0.5f + 0.03f}, {width - 0.2f, 0.8f, 0.06f}, stripe);
    // The loading dock: a raised platform with a yellow edge, doors above it.
    w.box({0.f, 0.6f, depth * 0.5f + 1.2f}, {width, 1.2f, 2.4f}, rgb(170, 170, 165));
    w.box({0.f, 1.22f, depth * 0.5f + 2.3f}, {width, 0.06f, 0.2f}, rgb(240, 200, 40));
    // Centres the row of doors: four doors 6 m apart stand at -9, -3, 3 and 9. A delivery bay
    // meant to line up with a door has to use the same spacing.
    const float first = -0.5f * doorSpacing * (doors - 1);
    for (int i = 0; i < doors; ++i) {
        const float x = first + i * doorSpacing;
        // The door spans 1.2 to 5.2 m, so its sill sits exactly on top of the 1.2 m dock.
        w.box({x, 3.2f, depth * 0.5f + 0.04f}, {3.6f, 4.0f, 0.08f}, dark);
        w.box({x, 5.5f, depth * 0.5f + 0.3f}, {4.4f, 0.2f, 0.6f}, stripe);
        for (float sx : {-2.1f, 2.1f}) w.box({x + sx, 1.8f, depth * 0.5f + 2.45f}, {0.3f, 1.2f, 0.3f}, rgb(30, 30, 30));
    }
    return standing(m);
}

// --- Props ---

hw::MeshRef makeStreetLamp() {
    auto m = newMesh("StreetLamp");
    const glm::vec4 pole = rgb(70, 76, 84);
    hw::appendMesh(*m, *hw::makeBox({0.18f, 7.f, 0.18f}, pole), at({0, 3.5f, 0}));
    // The arm reaches out along +z, so the lamp's yaw should point towards the road.
    hw::appendMesh(*m, *hw::makeBox({0.12f, 0.12f, 1.6f}, pole), at({0, 6.9f, 0.75f}));
    hw::appendMesh(*m, *hw::makeBox({0.35f, 0.18f, 0.7f}, rgb(250, 240, 200)), at({0, 6.8f, 1.5f}));
    return standing(m);
}

hw::MeshRef makeTree(float height, glm::vec4 leaves) {
    auto m = newMesh("Tree");
    // For a 10 m tree the trunk ends at 4 m while the crown fills 2.8 to 10 m, so the trunk's top
    // is buried in the leaves and the crown touches the full height.
    const float trunk = height * 0.4f, crown = height * 0.36f;
    hw::appendMesh(*m, *hw::makeBox({0.3f, trunk, 0.3f}, rgb(115, 80, 55)), at({0, trunk * 0.5f, 0}));
    hw::appendMesh(*m, *hw::makeSphere(crown, 6, 4, leaves), at({0, height - crown, 0}));
    hw::appendMesh(*m, *hw::makeSphere(crown * 0.7f, 5, 3, leaves * 0.88f + glm::vec4(0, 0, 0, 0.12f)),
                   at({crown * 0.5f, height - crown * 1.3f, crown * 0.3f}));
    return standing(m);
}

hw::MeshRef makePine(float height, bool snowy) {
    auto m = newMesh("Pine");
    const glm::vec4 green = rgb(40, 95, 60), white = rgb(235, 240, 245);
    hw::appendMesh(*m, *hw::makeCylinder(0.2f, height * 0.25f, 5, rgb(100, 70, 50)), at({0, height * 0.125f, 0}));
    // Each row holds a cone's radius, height and base level as shares of the tree's height. At 10
    // m the cones fill 2 to 5.8, 4.5 to 7.8 and 6.8 to 9.8 m, overlapping so that no trunk shows
    // between them.
    const float levels[3][3] = {{0.42f, 0.38f, 0.2f}, {0.33f, 0.33f, 0.45f}, {0.24f, 0.3f, 0.68f}};
    for (int i = 0; i < 3; ++i) {
        const float r = height * levels[i][0], h = height * levels[i][1], y = height * levels[i][2] + h * 0.5f;
        hw::appendMesh(*m, *hw::makeCone(r, h, 7, green), at({0, y, 0}));
        // The snow cone is slightly wider than the green one at the level where it starts, and its
        // tip is a little higher, so it covers the green instead of being swallowed by it.
        if (snowy) hw::appendMesh(*m, *hw::makeCone(r * 0.55f, h * 0.5f, 7, white), at({0, y + h * 0.27f, 0}));
    }
    return standing(m);
}

hw::MeshRef makeBench() {
    auto m = newMesh("Bench");
    const glm::vec4 wood = rgb(160, 110, 70), metal = rgb(60, 62, 66);
    hw::appendMesh(*m, *hw::makeBox({1.8f, 0.08f, 0.45f}, wood), at({0, 0.45f, 0}));
    // The backrest is on the -z side, so a sitter faces +z.
    hw::appendMesh(*m, *hw::makeBox({1.8f, 0.4f, 0.06f}, wood), at({0, 0.75f, -0.22f}));
    for (float x : {-0.75f, 0.75f}) hw::appendMesh(*m, *hw::makeBox({0.08f, 0.45f, 0.45f}, metal), at({x, 0.22f, 0}));
    return standing(m);
}

hw::MeshRef makeBin() {
    auto m = newMesh("Bin");
    hw::appendMesh(*m, *hw::makeCylinder(0.3f, 0.9f, 6, rgb(40, 110, 70)), at({0, 0.45f, 0}));
    return standing(m);
}

hw::MeshRef makeBusStop() {
    auto m = newMesh("BusStop");
    const glm::vec4 frame = rgb(70, 80, 95), glass = rgb(150, 190, 210), roof = rgb(230, 90, 60);
    hw::appendMesh(*m, *hw::makeBox({5.f, 0.15f, 1.8f}, roof), at({0, 2.6f, 0}));
    hw::appendMesh(*m, *hw::makeBox({4.8f, 2.f, 0.06f}, glass), at({0, 1.3f, -0.8f}));
    for (float x : {-2.4f, 2.4f}) hw::appendMesh(*m, *hw::makeBox({0.1f, 2.6f, 0.1f}, frame), at({x, 1.3f, -0.8f}));
    hw::appendMesh(*m, *hw::makeBox({3.f, 0.08f, 0.4f}, rgb(160, 110, 70)), at({0, 0.5f, -0.5f}));
    hw::appendMesh(*m, *hw::makeBox({0.08f, 3.f, 0.08f}, frame), at({3.f, 1.5f, 0.6f}));
    hw::appendMesh(*m, *hw::makeBox({0.6f, 0.6f, 0.06f}, rgb(40, 120, 200)), at({3.f, 2.9f, 0.6f}));
    return standing(m);
}

hw::MeshRef makeSignalPole() {
    auto m = newMesh("SignalPole");
    const glm::vec4 pole = rgb(55, 58, 62), head = rgb(30, 32, 34);
    const glm::vec4 lamps[3] = {rgb(120, 30, 25), rgb(120, 90, 20), rgb(25, 100, 45)};
    hw::appendMesh(*m, *hw::makeCylinder(0.13f, 6.f, 6, pole), at({0, 3.f, 0}));
    hw::appendMesh(*m, *hw::makeBox({0.14f, 0.14f, 3.5f}, pole), at({0, 5.8f, 1.7f}));
    // One head is on the pole at 3.2 m and one at the end of the arm at 5 m. The lamps are on the
    // -x face, so traffic heading along +x sees them; each lamp stands slightly proud of its
    // housing.
    for (float z : {0.f, 3.3f}) {
        const float y = z > 0.f ? 5.f : 3.2f;
        hw::appendMesh(*m, *hw::makeBox({0.35f, 1.3f, 0.45f}, head), at({0, y, z}));
        for (int i = 0; i < 3; ++i)
            hw::appendMesh(*m, *hw::makeBox({0.04f, 0.26f, 0.26f}, lamps[i]), at({-0.19f, y + 0.4f - 0.4f * i, z}));
    }
    return standing(m);
}

hw::MeshRef makeFence(float length, float height, glm::vec4 color) {
    auto m = newMesh("Fence");
    // At least two posts, which also keeps posts - 1 from being zero below. A 10 m fence gets five
    // posts, 2.5 m apart, with one at each end.
    const int posts = std::max(2, static_cast<int>(length / 2.5f) + 1);
    for (int i = 0; i < posts; ++i) {
        const float x = -0.5f * length + length * i / (posts - 1);
        hw::appendMesh(*m, *hw::makeBox({0.1f, height, 0.1f}, color * 0.8f + glm::vec4(0, 0, 0, 0.2f)), at({x, height * 0.5f, 0}));
    }
    for (float y : {height * 0.35f, height * 0.85f})
        hw::appendMesh(*m, *hw::makeBox({length, 0.08f, 0.05f}, color), at({0, y, 0}));
    return standing(m);
}

hw::MeshRef makeRock(float size, glm::vec4 color, unsigned seed) {
    auto src = hw::makeSphere(size * 0.5f, 6, 4, color);
    auto m = newMesh("Rock");
    // Jitter every corner by a value that depends only on where it is, so neighbouring faces
    // keep meeting, then flatten the bottom into the ground.
    std::vector<glm::vec3> p = src->made().positions;
    for (glm::vec3& v : p) {
        // Positions are rounded to whole centimetres before hashing, so tiny float differences
        // between copies of a corner do not give them different scales.
        const int kx = static_cast<int>(std::lround(v.x * 100.f)), kz = static_cast<int>(std::lround(v.z * 100.f));
        const int ky = static_cast<int>(std::lround(v.y * 100.f));
        // The scale runs from 0.75 to 1.25, so a corner 1 m from the middle ends up 0.75 to 1.25 m
        // away before the vertical squash.
        const float s = 0.75f + 0.5f * hash01(kx + ky * 7, kz - ky * 3, seed);
        v = glm::vec3(v.x * s, std::max(v.y * s * 0.8f, -size * 0.15f) + size * 0.25f, v.z * s);
    }
    FaceWriter w(*m);
    for (size_t i = 0; i + 2 < src->indices.size(); i += 3) {
        const glm::vec3 a = p[src->indices[i]], b = p[src->indices[i + 1]], c = p[src->indices[i + 2]];
        const float shade = 0.9f + 0.2f * hash01(static_cast<int>(i), 3, seed);
        // The outward direction runs from a point inside the rock, 0.2 * size up, to the middle of
        // the facet. Using the object's origin instead would misjudge facets near the flat bottom.
        w.face({a, b, c}, glm::vec4(glm::vec3(color) * shade, 1.f), (a + b + c) / 3.f - glm::vec3(0, size * 0.2f, 0));
    }
    return standing(m);
}

hw::MeshRef makeCactus(float height) {
    auto m = newMesh("Cactus");
    const glm::vec4 green = rgb(80, 140, 70);
    hw::appendMesh(*m, *hw::makeCylinder(0.3f, height, 7, green), at({0, height * 0.5f, 0}));
    hw::appendMesh(*m, *hw::makeSphere(0.3f, 7, 3, green), at({0, height, 0}));
    // Each row is the arm's sideways reach, then its level and its length as shares of the height.
    // On a 5 m cactus the first arm leaves at 2.25 m and climbs 1.75 m to 4 m. The reach is signed
    // to pick a side, hence the abs for the cylinder's length.
    const float arms[2][3] = {{0.75f, 0.45f, 0.35f}, {-0.7f, 0.6f, 0.28f}};
    for (const auto& a : arms) {
        const float x = a[0], y = height * a[1], len = height * a[2];
        hw::appendMesh(*m, *hw::makeCylinder(0.2f, std::abs(x), 6, green), along({x * 0.5f, y, 0}, 0));
        hw::appendMesh(*m, *hw::makeCylinder(0.22f, len, 6, green), at({x, y + len * 0.5f, 0}));
    }
    return standing(m);
}

hw::MeshRef makeCrane(float height, float jib) {
    auto m = newMesh("Crane");
    const glm::vec4 yellow = rgb(240, 190, 30), dark = rgb(60, 60, 60);
    hw::appendMesh(*m, *hw::makeBox({1.6f, height, 1.6f}, yellow), at({0, height * 0.5f, 0}));
    // The jib's centre is offset by 0.35 of its length, so a 30 m jib reaches 25.5 m forwards and
    // 4.5 m back, where the dark counterweight hangs.
    hw::appendMesh(*m, *hw::makeBox({1.f, 1.f, jib}, yellow), at({0, height + 0.5f, jib * 0.35f}));
    hw::appendMesh(*m, *hw::makeBox({1.2f, 1.6f, 1.6f}, rgb(230, 230, 230)), at({0.9f, height - 0.6f, 0.9f}));
    hw::appendMesh(*m, *hw::makeBox({1.6f, 1.6f, 3.f}, dark), at({0, height + 0.3f, -jib * 0.12f}));
    hw::appendMesh(*m, *hw::makeBox({0.4f, 3.f, 0.4f}, yellow), at({0, height + 2.5f, 0}));
    hw::appendMesh(*m, *hw::makeBox({0.05f, height * 0.5f, 0.05f}, dark), at({0, height * 0.75f, jib * 0.6f}));
    hw::appendMesh(*m, *hw::makeBox({4.f, 1.f, 4.f}, rgb(150, 150, 150)), at({0, 0.5f, 0}));
    return standing(m);
}

hw::MeshRef makeTank(float radius, float height, glm::vec4 color) {
    auto m = newMesh("Tank");
    hw::appendMesh(*m, *hw::makeCylinder(radius, height, 12, color), at({0, height * 0.5f, 0}));
    // The roof cone is 0.35 * radius high and a touch wider than the wall, so a tank of radius 4
    // and height 7 tops out at 8.4 m.
    hw::appendMesh(*m, *hw::makeCone(radius * 1.02f, radius * 0.35f, 12, color * 0.9f + glm::vec4(0, 0, 0, 0.1f)),
                   at({0, height + radius * 0.175f, 0}));
    hw::appendMesh(*m, *hw::makeBox({0.1f, height, 0.6f}, rgb(80, 80, 80)), at({radius + 0.05f, height * 0.5f, 0}));
    return standing(m);
}

hw::MeshRef makePumpJack() {
    auto m = newMesh("PumpJack");
    const glm::vec4 steel = rgb(90, 95, 100), orange = rgb(220, 120, 40), dark = rgb(45, 45, 48);
    hw::appendMesh(*m, *hw::makeBox({2.4f, 0.4f, 7.f}, rgb(150, 150, 145)), at({0, 0.2f, 0}));
    for (float x : {-0.7f, 0.7f}) hw::appendMesh(*m, *hw::makeBox({0.25f, 4.f, 0.3f}, steel), at({x, 2.2f, 0.5f}));
    hw::appendMesh(*m, *hw::makeBox({0.5f, 0.6f, 7.f}, orange), at({0, 4.3f, 0.5f}));
    hw::appendMesh(*m, *hw::makeBox({0.7f, 2.2f, 0.9f}, orange), at({0, 3.6f, 4.1f}));
    hw::appendMesh(*m, *hw::makeBox({1.4f, 1.8f, 1.4f}, dark), at({0, 1.3f, -2.5f}));
    hw::appendMesh(*m, *hw::makeCylinder(0.12f, 2.6f, 6, dark), at({0, 1.5f, 4.3f}));
    return standing(m);
}

hw::MeshRef makeFountain() {
    auto m = newMesh("Fountain");
    const glm::vec4 stone = rgb(205, 200, 190);
    hw::appendMesh(*m, *hw::makeCylinder(4.f, 0.6f, 12, stone), at({0, 0.3f, 0}));
    // The basin is a solid disc with its top at 0.6 m; the water's top is at 0.605 m, just enough
    // to show above it.
    hw::appendMesh(*m, *hw::makeCylinder(3.6f, 0.05f, 12, rgb(90, 160, 210)), at({0, 0.58f, 0}));
    hw::appendMesh(*m, *hw::makeCylinder(0.5f, 2.2f, 8, stone), at({0, 1.1f, 0}));
    hw::appendMesh(*m, *hw::makeCylinder(1.4f, 0.25f, 10, stone), at({0, 2.2f, 0}));
    hw::appendMesh(*m, *hw::makeCone(0.8f, 1.2f, 8, rgb(150, 200, 235)), at({0, 2.9f, 0}));
    return standing(m);
}

// --- Lanes ---

std::vector<glm::vec3> offsetLine(const std::vector<glm::vec3>& pts, float offset) {
    const size_t n = pts.size();
    std::vector<glm::vec3> out;
    // A line of fewer than two points has no direction and comes back unchanged. Otherwise the
    // result has exactly one point per input point, which buildTerrain needs to pair the edges
    // with the centre.
    if (n < 2) return pts;
    // The right of a heading is (d.z, 0, -d.x): heading north (+z) gives east (+x). A positive
    // offset is therefore the driver's right and a negative one the left.
    auto rightOf = [&](size_t j) {
        glm::vec3 d = pts[j + 1] - pts[j];
        d.y = 0.f;
        const float len = glm::length(d);
        return len > 1e-6f ? glm::vec3(d.z, 0.f, -d.x) / len : glm::vec3(1, 0, 0);
    };
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3 a = rightOf(i ? i - 1 : 0), b = rightOf(std::min(i, n - 2));
        glm::vec3 r = a + b;
        // Where the line doubles straight back the two rights cancel out, and the outgoing
        // segment's right is used instead.
        r = glm::length(r) > 1e-6f ? glm::normalize(r) : b;
        // Corner points are pushed further out so that the offset segments keep their distance: at
        // a right angle the dot product is 0.707 and an offset of 2.5 becomes 3.54. The floor of
        // 0.5 limits this to twice the offset at hairpins.
        out.push_back(pts[i] + r * (offset / std::max(0.5f, glm::dot(r, b))));
    }
    return out;
}

// Joins a to b so that the path leaves along da and arrives along db, both expected as unit
// headings. Both ends are included, giving segments + 1 points.
std::vector<glm::vec3> turnPath(glm::vec3 a, glm::vec3 da, glm::vec3 b, glm::vec3 db, int segments) {
    segments = std::max(segments, 1);
    std::vector<glm::vec3> out;
    const float cross = da.x * db.z - da.z * db.x;
    // Parallel headings never cross, and the division further down would have a zero divisor. A
    // cubic curve with handles a third of the distance long covers this case, such as a sideways
    // shift between two parallel lines.
    if (std::abs(cross) < 1e-3f) {
        const float reach = glm::length(b - a) / 3.f;
        const glm::vec3 c1 = a + da * reach, c2 = b - db * reach;
        for (int i = 0; i <= segments; ++i) {
            const float t = static_cast<float>(i) / segments, u = 1.f - t;
            out.push_back(u * u * u * a + 3.f * u * u * t * c1 + 3.f * u * t * t * c2 + t * t * t * b);
        }
        return out;
    }
    // Where the two headings cross: a + da * s = b - db * r, solved in the ground plane.
    const glm::vec2 p{a.x, a.z}, q{b.x, b.z}, u{da.x, da.z}, v{-db.x, -db.z};
    const float den = u.x * v.y - u.y * v.x;
    // From (0, 0) heading north to (10, 10) heading east, s is 10 and the control point is (0,
    // 10), so the middle of the curve passes through (2.5, 7.5).
    const float s = ((q.x - p.x) * v.y - (q.y - p.y) * v.x) / den;
    glm::vec3 c = a + da * s;
    // With the mean height at the control point, the curve's height runs evenly from a to b.
    c.y = 0.5f * (a.y + b.y);
    for (int i = 0; i <= segments; ++i) {
        const float t = static_cast<float>(i) / segments, w = 1.f - t;
        out.push_back(w * w * a + 2.f * w * t * c + t * t * b);
    }
    return out;
}

// Angles count from +x towards +z, unlike yaw, which counts from +z towards +x. Rising angles
// therefore mean a left-hand bend.
std::vector<glm::vec3> arc(glm::vec3 centre, float radius, float a0, float a1, int segments) {
    std::vector<glm::vec3> out;
    segments = std::max(segments, 1);
    for (int i = 0; i <= segments; ++i) {
        const float a = glm::radians(a0 + (a1 - a0) * i / segments);
        out.push_back(centre + glm::vec3(std::cos(a), 0.f, std::sin(a)) * radius);
    }
    return out;
}

// --- Terrain ---

std::vector<glm::vec3> smoothLine(const std::vector<glm::vec3>& c, float step) {
    if (c.size() < 3) return c;
    std::vector<glm::vec3> out;
    for (size_t i = 0; i + 1 < c.size(); ++i) {
        // Each span is a Catmull-Rom curve, which passes through its control points and takes its
        // direction from their neighbours. At the two ends the missing neighbour is replaced by
        // the end point itself.
        const glm::vec3 p0 = c[i ? i - 1 : 0], p1 = c[i], p2 = c[i + 1], p3 = c[std::min(i + 2, c.size() - 1)];
        const int n = std::max(1, static_cast<int>(std::ceil(glm::length(p2 - p1) / step)));
        // The span's end is left out because the next span emits it as its own first point; the
        // final control point is added after the loop. A 24 m span with a step of 4 yields six
        // points.
        for (int k = 0; k < n; ++k) {
            const float t = static_cast<float>(k) / n, t2 = t * t, t3 = t2 * t;
            out.push_back(0.5f * ((2.f * p1) + (-p0 + p2) * t + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * t2 +
                                  (-p0 + 3.f * p1 - 3.f * p2 + p3) * t3));
        }
    }
    out.push_back(c.back());
    return out;
}

// Roads and pads are applied in turn, each pulling the height left by the ones before it, so where
// they overlap the later one wins and pads override roads. Placement code must call this with the
// same arguments as buildTerrain, or objects will float or sink.
float terrainHeight(const TerrainStyle& style, const std::vector<TerrainRoad>& roads,
                    const std::vector<TerrainPad>& pads, float x, float z) {
    float h = style.height ? style.height(x, z) : 0.f;
    // Roads first: the ground falls away to just under each road and its shoulders...
    for (const TerrainRoad& road : roads) {
        float roadY = 0.f;
        const float d = nearestOnLine(road.centre, {x, z}, roadY);
        // With a 10 m road and a 10 m shoulder the ground keeps to the road's level for 15 m
        // either side of the centre line, then eases back to its natural height over `blend`
        // metres.
        const float flatTo = 0.5f * road.width + style.shoulder;
        const float t = smooth01(flatTo, flatTo + style.blend, d);
        // Keeping the ground a little under the road stops the coarse terrain triangles from
        // showing through its surface.
        const float target = roadY - style.roadInset;
        h = target + (h - target) * t;
    }
    // ...then the pads, exactly flat, blending out over a short rim.
    for (const TerrainPad& pad : pads) {
        // The nearest point of the pad's rectangle, where min.y and max.y hold z. Inside the pad
        // it is the point itself, so the distance is 0 and the height is exactly pad.y.
        const glm::vec2 q{std::clamp(x, pad.min.x, pad.max.x), std::clamp(z, pad.min.y, pad.max.y)};
        const float t = smooth01(0.f, style.padBlend, glm::length(glm::vec2(x, z) - q));
        h = pad.y + (h - pad.y) * t;
    }
    return h;
}

void buildTerrain(MapBuilder& builder, const TerrainStyle& style, const std::vector<TerrainRoad>& roads,
                  const std::vector<TerrainPad>& pads) {
    // The cell count is rounded and the cell size then recomputed, so the grid meets the style's
    // bounds exactly: 640 m at 10 m gives 64 cells.
    const int nx = std::max(1, static_cast<int>(std::round((style.max.x - style.min.x) / style.cell)));
    const int nz = std::max(1, static_cast<int>(std::round((style.max.y - style.min.y) / style.cell)));
    const float cx = (style.max.x - style.min.x) / nx, cz = (style.max.y - style.min.y) / nz;
    // Heights are worked out once per grid corner, as each one walks all road segments. Sharing
    // them also makes neighbouring cells and chunks meet without gaps.
    std::vector<float> heights((nx + 1) * (nz + 1));
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i)
            heights[j * (nx + 1) + i] = terrainHeight(style, roads, pads, style.min.x + i * cx, style.min.y + j * cz);
    auto vertex = [&](int i, int j) {
        return glm::vec3(style.min.x + i * cx, heights[j * (nx + 1) + i], style.min.y + j * cz);
    };

    // One mesh per chunk of about one batching cell, so the batches keep to their cells.
    const int chunk = std::max(1, static_cast<int>(kBatchCell / std::max(cx, cz)));
    for (int j0 = 0; j0 < nz; j0 += chunk)
        for (int i0 = 0; i0 < nx; i0 += chunk) {
            auto m = newMesh("Terrain");
            FaceWriter w(*m);
            for (int j = j0; j < std::min(j0 + chunk, nz); ++j)
                for (int i = i0; i < std::min(i0 + chunk, nx); ++i) {
                    const glm::vec3 a = vertex(i, j), b = vertex(i + 1, j), c = vertex(i + 1, j + 1), d = vertex(i, j + 1);
                    // Alternate the diagonal so the facets do not all lean one way.
                    const bool flip = ((i + j) & 1) != 0;
                    // Unflipped, the cell splits into a b c and a c d; flipped, into a b d and b c
                    // d. Both cover the same square.
                    const glm::vec3 tris[2][3] = {{a, b, flip ? d : c}, {flip ? b : a, c, d}};
                    for (const auto& t : tris) {
                        const glm::vec3 n = glm::normalize(glm::cross(t[2] - t[0], t[1] - t[0]));
                        const float slope = 1.f - std::abs(n.y);
                        const float y = (t[0].y + t[1].y + t[2].y) / 3.f;
                        // Varies the brightness by up to 4 percent either way. The triangle's
                        // place in the cell is part of the key, so the two halves of a cell draw
                        // separate values.
                        const float shade = 0.96f + 0.08f * hash01(i * 2 + (&t == &tris[1]), j, 17u);
                        glm::vec4 col = style.color ? style.color(y, slope) : glm::vec4(1.f);
                        col = glm::vec4(glm::vec3(col) * shade, 1.f);
                        w.face({t[0], t[1], t[2]}, col, kUp);
                    }
                }
            builder.ground("Terrain", done(m));
        }

    hw::RoadStyle roadStyle;
    for (const TerrainRoad& road : roads) {
        roadStyle.width = road.width;
        builder.piece("Road", hw::makeRoad(road.centre, roadStyle), glm::vec3(0.f));
        // The drivable strip for the collider, and walls down from its edges into the terrain.
        auto strip = newMesh("RoadBed");
        auto walls = newMesh("RoadSide");
        FaceWriter ws(*strip), ww(*walls);
        const auto left = offsetLine(road.centre, -0.5f * road.width), right = offsetLine(road.centre, 0.5f * road.width);
        // The side walls drop 1.6 m from the road's edges to close the gap down to the inset
        // terrain.
        const glm::vec3 down(0.f, 1.6f, 0.f);
        const glm::vec4 side = rgb(95, 90, 85);
        for (size_t i = 1; i < road.centre.size(); ++i) {
            ws.quad(left[i - 1], right[i - 1], right[i], left[i], side, kUp);
            const glm::vec3 outR = right[i] - road.centre[i], outL = left[i] - road.centre[i];
            ww.quad(right[i - 1], right[i], right[i] - down, right[i - 1] - down, side, outR);
            ww.quad(left[i - 1], left[i], left[i] - down, left[i - 1] - down, side, outL);
        }
        // The strip is for the collider alone, as the visible surface comes from makeRoad. The
        // side walls below are the reverse: drawn, but not part of the collider.
        builder.ground("RoadBed", done(strip), glm::vec3(0.f), 0.f, false);
        builder.piece("RoadSide", done(walls), glm::vec3(0.f));
    }
}


namespace {

int pushLane(MapInfo& info, std::string name, std::vector<glm::vec3> points, float speed, bool connector) {
    LanePath lane;
    lane.name = std::move(name);
    lane.points = std::move(points);
    lane.speedHint = speed;
    lane.connector = connector;
    info.lanes.push_back(std::move(lane));
    // The index stays valid while lanes are only added at the end, whereas a pointer or reference
    // to a lane could be left dangling by the next push.
    return static_cast<int>(info.lanes.size()) - 1;
}

// From the end of one lane (a, heading d) round a left half circle about c back to the start of
// the other (b, heading -d); every point at the height of a.
std::vector<glm::vec3> turningLoop(glm::vec3 a, glm::vec3 d, glm::vec3 b, glm::vec3 c, float radius) {
    // The path has three parts: a sideways swing out to the right of the circle, a left half
    // circle, and a swing back to b. Leading out first lets the circle be wider than the gap
    // between the two lanes.
    const glm::vec3 right(d.z, 0.f, -d.x);
    c.y = a.y;
    const glm::vec3 t = c + right * radius, bottom = c - right * radius;
    std::vector<glm::vec3> pts = turnPath(a, d, t, d, 8);
    const float start = glm::degrees(std::atan2(t.z - c.z, t.x - c.x));
    const auto half = arc(c, radius, start, start + 180.f, 14);
    // The first point of each later part repeats the last one before it and is skipped, so no
    // segment has zero length. That leaves 9 + 14 + 8 = 31 points.
    pts.insert(pts.end(), half.begin() + 1, half.end());
    const auto back = turnPath(bottom, -d, b, -d, 8);
    pts.insert(pts.end(), back.begin() + 1, back.end());
    for (glm::vec3& p : pts) p.y = a.y;
    return pts;
}

// The first or last two points must differ in the ground plane, since a zero vector cannot be
// normalised.
glm::vec3 headingAt(const std::vector<glm::vec3>& pts, bool atEnd) {
    glm::vec3 d = atEnd ? pts.back() - pts[pts.size() - 2] : pts[1] - pts[0];
    d.y = 0.f;
    return glm::normalize(d);
}

} // namespace

// Makes a closed circuit: out, round the end, back, round the start. The way back is the reversed
// centre line with the same positive offset, which puts it on the driver's right again, across the
// road from the way out.
LoopedRoad addLoopedRoad(MapInfo& info, const std::string& name, const std::vector<glm::vec3>& centre, float offset,
                         float speed, glm::vec3 startLoopCentre, glm::vec3 endLoopCentre, float radius) {
    LoopedRoad r;
    auto fwd = offsetLine(centre, offset);
    std::vector<glm::vec3> reversed(centre.rbegin(), centre.rend());
    auto bwd = offsetLine(reversed, offset);
    const glm::vec3 dEnd = headingAt(fwd, true), dStart = headingAt(bwd, true);
    // Both loops are built before the pushes below, which move `fwd` and `bwd` away and leave them
    // empty.
    auto endLoop = turningLoop(fwd.back(), dEnd, bwd.front(), endLoopCentre, radius);
    auto startLoop = turningLoop(bwd.back(), dStart, fwd.front(), startLoopCentre, radius);
    r.forward = pushLane(info, name + "_Forward", std::move(fwd), speed, false);
    r.backward = pushLane(info, name + "_Backward", std::move(bwd), speed, false);
    r.endLoop = pushLane(info, name + "_EndLoop", std::move(endLoop), 5.f, true);
    r.startLoop = pushLane(info, name + "_StartLoop", std::move(startLoop), 5.f, true);
    // The links are indices, so they can only be set once all four lanes exist.
    info.lanes[r.forward].next = {r.endLoop};
    info.lanes[r.endLoop].next = {r.backward};
    info.lanes[r.backward].next = {r.startLoop};
    info.lanes[r.startLoop].next = {r.forward};
    return r;
}

// Tries `count` pseudo-random places and returns those that survive, so the result is usually
// shorter than `count`. The same seed and terrain give the same points. Each point carries the
// final ground height, after roads and pads have shaped it.
std::vector<glm::vec3> scatter(const TerrainStyle& style, const std::vector<TerrainRoad>& roads,
                               const std::vector<TerrainPad>& pads, int count, unsigned seed, float clearance,
                               const std::function<bool(glm::vec3)>& keep) {
    std::vector<glm::vec3> out;
    const glm::vec2 size = style.max - style.min;
    for (int i = 0; i < count; ++i) {
        const float x = style.min.x + size.x * hash01(i, 1, seed), z = style.min.y + size.y * hash01(i, 2, seed);
        bool clear = true;
        for (const TerrainRoad& road : roads) {
            float y = 0.f;
            // Clearance is measured to the point itself, so it has to allow for the half width of
            // whatever will stand there.
            if (nearestOnLine(road.centre, {x, z}, y) < 0.5f * road.width + clearance) clear = false;
        }
        for (const TerrainPad& pad : pads)
            if (x > pad.min.x - clearance && x < pad.max.x + clearance && z > pad.min.y - clearance &&
                z < pad.max.y + clearance)
                clear = false;
        if (!clear) continue;
        const glm::vec3 p{x, terrainHeight(style, roads, pads, x, z), z};
        // An empty `keep` accepts every point; otherwise it sees the finished position, height
        // included, and can judge the slope there.
        if (!keep || keep(p)) out.push_back(p);
    }
    return out;
}


// Looks within `window` metres of s, in 2 m steps, for the place whose heading best matches the
// heading `behind` metres earlier, so that a trailer standing there lines up with its truck. The
// start value of -2 lies below any dot product of unit vectors. If the range is empty, s comes
// back unchanged.
float straightestAt(const LanePath& lane, float s, float window, float behind) {
    float best = s, bestAlignment = -2.f;
    for (float t = std::max(s - window, behind); t <= std::min(s + window, lane.length()); t += 2.f) {
        const float alignment = glm::dot(lane.directionAt(t), lane.directionAt(t - behind));
        if (alignment > bestAlignment) bestAlignment = alignment, best = t;
    }
    return best;
}

// `turn` is 1 for right, -1 for left and 0 for straight on. Take a lane heading north at (0, 0), a
// right turn with radius 18, lead 12 and a 26 m long spot: the bend ends at (18, 18), the centre
// is 12 + 13 m further east at (43, 18), and the approach ends 6 m beyond that.
DeliverySpot spotOffLane(const MapInfo& info, int lane, float s, int turn, float radius, float lead, glm::vec2 size,
                         float y, const std::string& name) {
    const LanePath& l = info.lanes[lane];
    const glm::vec3 entry = l.pointAt(s), d = l.directionAt(s), right(d.z, 0.f, -d.x);
    DeliverySpot spot;
    spot.name = name;
    spot.approachLane = lane;
    spot.approach = {entry};
    glm::vec3 from = entry, heading = d;
    if (turn != 0) {
        heading = right * static_cast<float>(turn);
        from = entry + d * radius + heading * radius;
        const auto bend = turnPath(entry, d, from, heading, 8);
        spot.approach.insert(spot.approach.end(), bend.begin() + 1, bend.end());
    }
    from.y = y;
    spot.centre = from + heading * (lead + 0.5f * size.y);
    spot.yaw = yawOf(heading);
    spot.size = size;
    spot.approach.push_back(from + heading * lead);
    spot.approach.push_back(spot.centre + heading * 6.f);
    // Starts at 1 so that the entry keeps the lane's height, while the rest of the approach lies
    // at the height of the pad.
    for (size_t i = 1; i < spot.approach.size(); ++i) spot.approach[i].y = y;
    return spot;
}

// Needs at least one point; an empty list would leave the starting values, a box turned inside
// out. The pad's y components hold z.
TerrainPad padAround(const std::vector<glm::vec3>& points, float margin, float y) {
    TerrainPad pad;
    pad.min = glm::vec2(1e9f);
    pad.max = glm::vec2(-1e9f);
    for (const glm::vec3& p : points) {
        pad.min = glm::min(pad.min, glm::vec2(p.x, p.z));
        pad.max = glm::max(pad.max, glm::vec2(p.x, p.z));
    }
    pad.min -= glm::vec2(margin);
    pad.max += glm::vec2(margin);
    pad.y = y;
    return pad;
}

// Goes round the rectangle in order, starting at the rear left as seen by a truck parked there.
// size.y is the length along the yaw and size.x the width.
std::vector<glm::vec3> spotCorners(const DeliverySpot& spot) {
    const glm::vec3 along = directionOf(spot.yaw) * (0.5f * spot.size.y);
    const glm::vec3 across = directionOf(spot.yaw + 90.f) * (0.5f * spot.size.x);
    return {spot.centre - along - across, spot.centre - along + across, spot.centre + along + across,
            spot.centre + along - across};
}


void addPads(MapBuilder& builder, MapInfo& info, const std::vector<TerrainPad>& pads,
             const std::vector<std::string>& names, glm::vec4 color) {
    for (size_t i = 0; i < pads.size(); ++i) {
        const TerrainPad& p = pads[i];
        const glm::vec3 centre{0.5f * (p.min.x + p.max.x), p.y, 0.5f * (p.min.y + p.max.y)};
        const glm::vec2 size = p.max - p.min;
        auto surface = newMesh("Pad");
        // The coloured sheet is 2 cm thick and ends 1 m inside the pad on each side, while the
        // Yard area below covers the full pad. It is drawn only; wheels rest on the terrain
        // beneath, which is exactly flat there.
        FaceWriter(*surface).box(centre + glm::vec3(0.f, 0.01f, 0.f), {size.x - 2.f, 0.02f, size.y - 2.f}, color);
        builder.piece(i < names.size() ? names[i] : "Pad", done(surface), glm::vec3(0.f));
        info.areas.push_back({i < names.size() ? names[i] : "Pad", MapAreaKind::Yard, centre, size, 0.f});
    }
}

// The fraction is a wish, not an exact place: the start moves up to 30 m along the lane to
// wherever the road behind it is straightest.
void addStartOnLane(MapInfo& info, const std::string& name, int lane, float fraction) {
    const LanePath& l = info.lanes[lane];
    const float at = straightestAt(l, l.length() * fraction, 30.f);
    info.points.push_back({name, MapPointKind::Start, l.pointAt(at), yawOf(l.directionAt(at))});
}

void scatterPieces(MapBuilder& builder, const std::string& name, const std::vector<glm::vec3>& points,
                   const std::vector<hw::MeshRef>& meshes, int layer, glm::vec3 box) {
    // Groups the pieces by batching cell, with one mesh and one object per cell instead of one per
    // piece. The points are kept as well, because the colliders are added once the cell's object
    // exists.
    std::map<std::pair<int, int>, std::pair<std::shared_ptr<hw::Mesh>, std::vector<glm::vec3>>> cells;
    for (size_t i = 0; i < points.size(); ++i) {
        const glm::vec3 p = points[i];
        const bool prop = isPropLayer(layer);
        const float cell = prop ? kPropBatchCell : kBatchCell;
        auto& [mesh, at] = cells[{static_cast<int>(std::floor(p.x / cell)), static_cast<int>(std::floor(p.z / cell))}];
        if (!mesh) mesh = newMesh(name.c_str());
        // Cycles through the meshes and turns each piece 37 degrees further than the last, so
        // repeats are hard to spot. `meshes` must not be empty, as its size is the divisor.
        hw::appendMeshLater(*mesh, meshes[i % meshes.size()], placeAt(p, 37.f * static_cast<float>(i)));
        at.push_back(p);
    }
    for (auto& [cell, content] : cells) {
        hw::GameObject* o = builder.piece(name, done(content.first), glm::vec3(0.f), 0.f, layer);
        // The boxes stand on the points and are not turned with the pieces, so they suit shapes
        // that are about as wide as they are deep.
        if (box.x > 0.f)
            for (const glm::vec3& p : content.second) builder.solidBox(o, box, p + glm::vec3(0.f, 0.5f * box.y, 0.f));
    }
}

// Each spot is entered twice: whole for routes and parking, and as a named point so that lookups
// by point name find it too.
void addSpots(MapInfo& info, const std::vector<DeliverySpot>& spots) {
    for (const DeliverySpot& s : spots) {
        info.spots.push_back(s);
        info.points.push_back({s.name, MapPointKind::Delivery, s.centre, s.yaw});
    }
}

// The spots come in separately because a map may test places before or after addSpots, but the
// lanes are read from `info` and must already be there.
bool clearOf(const MapInfo& info, const std::vector<DeliverySpot>& spots, glm::vec3 p, float radius) {
    for (const DeliverySpot& s : spots) {
        const glm::vec3 d = p - s.centre;
        const float along = std::abs(glm::dot(d, directionOf(s.yaw))) - 0.5f * s.size.y;
        const float across = std::abs(glm::dot(d, directionOf(s.yaw + 90.f))) - 0.5f * s.size.x;
        // Compares in the spot's own directions, as if its rectangle were grown by the radius.
        // With a 7 x 26 m bay and radius 9, a place is refused when it is under 22 m from the
        // centre lengthwise and under 12.5 m sideways.
        if (along < radius && across < radius) return false;
    }
    for (const LanePath& l : info.lanes) {
        const glm::vec3 q = l.pointAt(l.project(p));
        // The extra 5 m is measured from the lane's centre line, leaving room for the vehicle's
        // width as well as for the object's radius.
        if (glm::length(glm::vec2(q.x - p.x, q.z - p.z)) < radius + 5.f) return false;
    }
    return true;
}

} // namespace mapkit
