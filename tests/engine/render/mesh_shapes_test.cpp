/*
 * Checks generated and merged meshes by their geometry: winding against normals, triangle counts,
 * bounds and bounding sphere. The shape tests send their meshes through one shared winding check
 * and then compare numbers worked out by hand. The merging tests build the same mesh twice, once
 * with appendMesh and once with appendMeshLater, which may leave its pieces pending until made()
 * or a radius needs the arrays. The order of reads matters there, because asking for the radius
 * ends the pending state that other checks rely on.
 */
#include "engine/render/mesh_shapes.h"

#include "engine/core/log.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace hw;

namespace {

// Every triangle: valid indices, one shared unit normal (flat shading), clockwise winding as
// seen from the side the normal points to.
void expectFlatAndWound(const Mesh& m, const std::string& what) {
    // The ASSERTs in this helper leave only the helper, so a calling test goes on after a failure
    // here. The validity check comes first because the loop below indexes the arrays without
    // looking at their sizes.
    std::string reason;
    ASSERT_TRUE(m.valid(&reason)) << what << ": " << reason;
    ASSERT_FALSE(m.indices.empty()) << what;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        const glm::vec3 n = m.normals[a];
        EXPECT_NEAR(glm::length(n), 1.f, 1e-4f) << what << " triangle " << t / 3;
        EXPECT_EQ(n, m.normals[b]) << what << " triangle " << t / 3 << " is not flat";
        EXPECT_EQ(n, m.normals[c]) << what << " triangle " << t / 3 << " is not flat";
        // The cross product follows the index order, so swapping two corners of a triangle flips
        // its sign. A zero-area triangle gives 0 and fails the strict comparison as well.
        const glm::vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        EXPECT_GT(glm::dot(face, n), 0.f) << what << " triangle " << t / 3 << " is wound against its normal";
    }
}

// One row of the solids table. The mesh is made by a function, so that it is built inside the
// loop, and the half extent is measured from the origin, where each solid is centred.
struct Solid {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> make;
    size_t triangles;
    glm::vec3 halfExtent;
};

TEST(MeshShapes, SolidsAreFlatClosedOutwardFacingAndSized) {
    // The counts are sides plus caps. A cap with n corners takes n - 2 triangles, so the 8-sided
    // cylinder has 8 * 2 + 2 * 6 = 28. The sphere has a single triangle per segment at each pole
    // and two in each of its two middle rings: 16 + 32 = 48. A cylinder asked for 1 side gets 3.
    // The 0.866 is sin 60 degrees: with a corner on the z axis, a hexagon or triangle of radius 1
    // reaches only that far along x.
    const Solid solids[] = {
        {"box", [] { return makeBox({2, 4, 6}); }, 12, {1, 2, 3}},
        {"beveled box", [] { return makeBeveledBox({2, 1, 4}, 0.3f); }, 8 * 2 + 2 * 6, {1, 0.5f, 2}},
        {"cylinder", [] { return makeCylinder(1.f, 2.f, 8); }, 8 * 2 + 2 * 6, {1, 1, 1}},
        {"cone", [] { return makeCone(1.f, 3.f, 6); }, 6 + 4, {0.866f, 1.5f, 1}},
        {"sphere", [] { return makeSphere(2.f, 8, 4); }, 8 * 2 + 8 * 2 * 2, {2, 2, 2}},
        {"degenerate counts", [] { return makeCylinder(1.f, 1.f, 1); }, 3 * 2 + 2, {0.866f, 0.5f, 1}},
    };
    for (const Solid& s : solids) {
        const auto m = s.make();
        expectFlatAndWound(*m, s.name);
        EXPECT_EQ(m->triangleCount(), s.triangles) << s.name;
        EXPECT_NEAR(m->boundsMax.x, s.halfExtent.x, 1e-3f) << s.name;
        EXPECT_NEAR(m->boundsMax.y, s.halfExtent.y, 1e-3f) << s.name;
        // Testing the lower bound as well as the upper one shows that the solid is centred in
        // height and not standing on its base.
        EXPECT_NEAR(-m->boundsMin.y, s.halfExtent.y, 1e-3f) << s.name;
        for (size_t t = 0; t < m->indices.size(); t += 3) {
            // This works because the solids are convex and contain the origin: an outward normal
            // then has a positive dot product with the centre of its own triangle. The winding
            // check alone would accept a solid turned wholly inside out.
            const glm::vec3 centroid = (m->positions[m->indices[t]] + m->positions[m->indices[t + 1]] +
                                        m->positions[m->indices[t + 2]]) / 3.f;
            EXPECT_GT(glm::dot(m->normals[m->indices[t]], centroid), 0.f) << s.name << " triangle " << t / 3 << " faces in";
        }
        // The sphere has to enclose each vertex, since a radius that is too small would leave part
        // of the mesh outside its own bounds.
        for (const glm::vec3& p : m->positions)
            EXPECT_LE(glm::length(p - m->sphereCentre()), m->sphereRadius() + 1e-4f) << s.name;
    }
}

TEST(MeshShapes, PlaneFacesUpAndCoversItsSize) {
    // The last argument is the number of cells along x and z: 5 x 2 cells of two triangles give
    // 20.
    const auto m = makePlane({10, 4}, glm::vec4(1), {5, 2});
    expectFlatAndWound(*m, "plane");
    EXPECT_EQ(m->triangleCount(), 5u * 2u * 2u);
    for (const glm::vec3& n : m->normals) EXPECT_EQ(n, glm::vec3(0, 1, 0));
    EXPECT_EQ(m->boundsMin, glm::vec3(-5, 0, -2));
    EXPECT_EQ(m->boundsMax, glm::vec3(5, 0, 2));
}

TEST(MeshShapes, StraightRoadHasDashedLanesAndSolidEdges) {
    RoadStyle style;
    style.width = 9.f;
    style.lanes = 3;  // two dashed lane lines, no centre line
    style.dashLength = 3.f;
    style.gapLength = 4.f;
    // Three lanes of 3 m put the dashed lines at x = -1.5 and 1.5. The period is 3 + 4 = 7, so the
    // last dash runs from 14 to 17 and fits whole into the 20 of road.
    const auto m = makeRoad({{0, 0, 0}, {0, 0, 20}}, style);
    expectFlatAndWound(*m, "road");
    // Asphalt 2, dashes starting at 0, 7 and 14 on each of two lines 2 x 3 x 2, two edge lines 2 x 2.
    EXPECT_EQ(m->triangleCount(), 2u + 12u + 4u);
    for (const glm::vec3& n : m->normals) EXPECT_NEAR(n.y, 1.f, 1e-6f);
    EXPECT_NEAR(m->boundsMin.x, -4.5f, 1e-4f);
    EXPECT_NEAR(m->boundsMax.x, 4.5f, 1e-4f);
    EXPECT_NEAR(m->boundsMax.y, 0.02f, 1e-4f);  // markings sit above the asphalt
    // Every marking vertex is painted, never over a gap: within a dash of its period.
    for (size_t i = 0; i < m->positions.size(); ++i) {
        const glm::vec3 p = m->positions[i];
        // Skips the asphalt, which lies below the markings, and the two edge lines near x = -4.5
        // and 4.5, which run without gaps.
        if (p.y < 0.01f || std::abs(p.x) > 4.f) continue;
        // The small nudge keeps a dash start that rounds to just under 7 from reading as the end
        // of a gap. A vertex at z = 14 gives 0.0001 and one at z = 17 gives 3.0001, which the
        // wider limit still admits.
        EXPECT_LE(std::fmod(p.z + 1e-4f, 7.f), 3.f + 2e-4f) << "z " << p.z;
    }
}

TEST(MeshShapes, RoadKeepsItsWidthThroughABendAndFollowsHeight) {
    RoadStyle style;
    style.width = 6.f;
    style.edgeLines = false;
    // One lane and no edge lines leave nothing to paint, so the count below is bare asphalt: two
    // segments of two triangles.
    style.lanes = 1;
    const std::vector<glm::vec3> line = {{0, 0, 0}, {0, 1, 10}, {10, 2, 10}};
    const auto m = makeRoad(line, style);
    expectFlatAndWound(*m, "bent road");
    ASSERT_EQ(m->triangleCount(), 4u);
    // The outer corner of a 90 degree bend lies sqrt(2) half-widths from the centre line's corner.
    int atCorner = 0;
    for (const glm::vec3& p : m->positions) {
        // Distance is taken in the ground plane, so the height of the road doesn't enter it. The
        // corners at the bend are (-3, 13) and (3, 7), both about 4.24 from (0, 10), while those
        // at the road's ends are over 10 away, so a limit of 6 separates them.
        const float d = glm::length(glm::vec2(p.x, p.z) - glm::vec2(0, 10));
        if (d > 6.f) continue;
        EXPECT_NEAR(d, 3.f * std::sqrt(2.f), 1e-3f);
        ++atCorner;
    }
    EXPECT_EQ(atCorner, 4);  // two vertices of each quad meet at the bend
    EXPECT_NEAR(m->boundsMax.y, 2.f, 1e-4f);
    // The road's right is the right of travel: heading +z, right is +x.
    EXPECT_NEAR(m->boundsMin.x, -3.f, 1e-4f);
    // Two equal points give no direction to lay a width across, and the result is a mesh without
    // vertices.
    EXPECT_TRUE(makeRoad({{1, 0, 1}, {1, 0, 1}})->positions.empty());
}

TEST(MeshShapes, AppendKeepsMirroredPartsFacingOut) {
    Mesh merged;
    const auto box = makeBox({1, 1, 1}, {1, 0, 0, 1});
    // The tint multiplies the piece's own colour: (1, 0, 0, 1) times (0.5, 1, 1, 1) is the (0.5,
    // 0, 0, 1) expected below.
    appendMesh(merged, *box, glm::translate(glm::mat4(1), {5, 0, 0}), {0.5f, 1, 1, 1});
    // A scale of -1 on one axis mirrors the box and so reverses its winding. The append has to
    // turn the index order round to match, and to bring the normals back to unit length after the
    // uneven scale.
    appendMesh(merged, *box, glm::scale(glm::translate(glm::mat4(1), {-5, 0, 0}), {-1, 2, 1}));
    expectFlatAndWound(merged, "merged");
    EXPECT_EQ(merged.triangleCount(), 24u);
    EXPECT_EQ(merged.colors.front(), glm::vec4(0.5f, 0, 0, 1));
    EXPECT_EQ(merged.boundsMin, glm::vec3(-5.5f, -1, -0.5f));
    EXPECT_EQ(merged.boundsMax, glm::vec3(5.5f, 1, 0.5f));
    const glm::vec3 mirroredCentre(-5, 0, 0);
    // Starts after the first box's 12 triangles, so only the mirrored one is tested. One corner
    // per triangle is enough, because all points of a flat face have the same dot product with its
    // normal.
    for (size_t t = 12 * 3; t < merged.indices.size(); t += 3) {
        const uint32_t a = merged.indices[t];
        EXPECT_GT(glm::dot(merged.normals[a], merged.positions[a] - mirroredCentre), 0.f);
    }
}

TEST(MeshShapes, AppendedBoundsMatchARecountAfterEachAppend) {
    // Each append grows the bounds from what it adds; reading the sphere between appends must
    // never leave a stale radius behind.
    const auto box = makeBox({1, 2, 1}, {1, 1, 1, 1});
    // The places include an overlap, far jumps in different directions and a return to the origin,
    // where the new box adds nothing to the bounds.
    const glm::vec3 places[] = {{0, 0, 0}, {0.2f, 0, 0}, {-30, 4, 2}, {10, -8, 50}, {0, 0, 0}, {-60, 0, -60}};
    Mesh merged;
    for (const glm::vec3& at : places) {
        const uint32_t before = merged.version;
        // This read is part of the test: it has the radius worked out before the append, which
        // then has to make that value out of date.
        const float radiusBefore = merged.sphereRadius();
        appendMesh(merged, *box, glm::rotate(glm::translate(glm::mat4(1), at), 0.5f, glm::vec3(0, 1, 0)));
        EXPECT_NE(merged.version, before);
        // The recount is made on a copy, so the merged mesh keeps the bounds it grew step by step
        // for the next round.
        Mesh recount = merged;
        recount.changed();
        EXPECT_EQ(merged.boundsMin, recount.boundsMin);
        EXPECT_EQ(merged.boundsMax, recount.boundsMax);
        EXPECT_FLOAT_EQ(merged.sphereRadius(), recount.sphereRadius());
        EXPECT_GE(merged.sphereRadius(), radiusBefore - 1e-4f);
        for (const glm::vec3& p : merged.positions)
            EXPECT_LE(glm::length(p - merged.sphereCentre()), merged.sphereRadius() + 1e-4f);
    }
}

// One way of appending: at once (appendMesh) or left for the first need (appendMeshLater).
using Append = std::function<void(Mesh& dst, MeshRef src, const glm::mat4& transform, glm::vec4 tint)>;

// One mesh described as a series of appends. The build function runs once for each way of
// appending, so it must create a new destination on each call and take nothing from the run
// before.
struct MergeCase {
    const char* name;
    std::function<std::shared_ptr<Mesh>(const Append&)> build;
    bool leftForLater;  // false: the lazy build appends at once too
};

// A triangle with positions, normals and indices only: no colours, no texture coordinates.
std::shared_ptr<Mesh> bareTriangle() {
    auto m = std::make_shared<Mesh>();
    // In this order the cross product of the edges is (0, 1, 0), which agrees with the normals
    // given.
    m->positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    m->normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    m->indices = {0, 1, 2};
    // Arrays filled by hand need changed() afterwards, since that is what recounts the bounds from
    // the positions.
    m->changed();
    return m;
}

// The rotation is applied to the vertices first and the translation after it, so a piece turns
// about its own origin and is then put in place.
glm::mat4 turned(glm::vec3 at, float radians) { return glm::rotate(glm::translate(glm::mat4(1), at), radians, {0, 1, 0}); }
glm::mat4 moved(glm::vec3 at) { return glm::translate(glm::mat4(1), at); }

std::vector<MergeCase> mergeCases() {
    // The pieces are shared between the cases. The lambdas capture the references by value, which
    // keeps the meshes alive after this function has returned.
    const MeshRef box = makeBox({1, 2, 1}, {0.2f, 0.4f, 0.6f, 1});
    const MeshRef cylinder = makeCylinder(0.5f, 3.f, 7, {1, 0.5f, 0, 1});
    const MeshRef bare = bareTriangle();
    return {
        {"turned, mirrored and tinted pieces",
         [=](const Append& add) {
             auto m = std::make_shared<Mesh>();
             add(*m, box, turned({3, 1, 0}, 0.5f), {0.5f, 1, 1, 1});
             add(*m, cylinder, glm::scale(moved({-4, 0, 2}), {-1, 2, 1}), glm::vec4(1.f));
             add(*m, box, turned({0, -2, -9}, 2.1f), {1, 1, 1, 0.5f});
             return m;
         },
         true},
        {"pieces only moved, their boxes moved whole",
         [=](const Append& add) {
             auto m = std::make_shared<Mesh>();
             add(*m, cylinder, moved({5, 0, -2}), glm::vec4(1.f));
             add(*m, box, moved({-1.25f, 3, 0}), glm::vec4(1.f));
             add(*m, box, glm::mat4(1.f), glm::vec4(1.f));
             return m;
         },
         true},
        {"bare pieces among coloured and textured ones",
         [=](const Append& add) {
             auto m = std::make_shared<Mesh>();
             // The bare triangle comes both before and after the box, so missing colours and
             // texture coordinates turn up while the destination has none yet and again when it
             // already has some.
             add(*m, bare, turned({1, 0, 1}, 1.f), glm::vec4(1.f));
             add(*m, box, moved({0, 1, 0}), glm::vec4(1.f));
             add(*m, bare, moved({2, 0, 0}), {0, 1, 0, 1});
             return m;
         },
         true},
        {"merged meshes merged again, moved and turned",
         [=](const Append& add) {
             auto inner = std::make_shared<Mesh>();
             add(*inner, box, turned({1, 0, 0}, 0.3f), {1, 0, 0, 1});
             add(*inner, cylinder, moved({-2, 0, 4}), glm::vec4(1.f));
             auto m = std::make_shared<Mesh>();
             // The same inner mesh is used twice, once only moved and once turned and tinted. In
             // the lazy build it is still pending when the first of these appends receives it.
             add(*m, inner, moved({10, 0, 0}), glm::vec4(1.f));
             add(*m, inner, turned({0, 0, -10}, 0.7f), {1, 1, 0.5f, 1});
             return m;
         },
         true},
        {"onto a mesh with arrays of its own",
         [=](const Append& add) {
             auto m = makeCylinder(2.f, 1.f, 5);
             add(*m, box, turned({0, 4, 0}, 0.2f), glm::vec4(1.f));
             // Calling changed() between two appends must not lose a box that is still waiting,
             // nor drop it from the bounds.
             m->changed();
             add(*m, bare, moved({0, -3, 0}), glm::vec4(1.f));
             return m;
         },
         true},
        {"a broken piece is appended at once",
         [=](const Append& add) {
             auto broken = makeBox({1, 1, 1});
             // Index 999 points past the box's 24 vertices. Both builds then end up equally
             // invalid, which the comparison of valid() relies on.
             broken->indices.insert(broken->indices.end(), {0, 1, 999});
             auto m = std::make_shared<Mesh>();
             add(*m, broken, moved({1, 0, 0}), glm::vec4(1.f));
             return m;
         },
         false},
    };
}

TEST(MeshShapes, AppendLaterMakesAtFirstNeedWhatAppendingAtOnceMakes) {
    const Append atOnce = [](Mesh& dst, MeshRef src, const glm::mat4& t, glm::vec4 tint) { appendMesh(dst, *src, t, tint); };
    const Append later = [](Mesh& dst, MeshRef src, const glm::mat4& t, glm::vec4 tint) {
        appendMeshLater(dst, std::move(src), t, tint);
    };
    for (const MergeCase& c : mergeCases()) {
        SCOPED_TRACE(c.name);
        const auto eager = c.build(atOnce);
        const auto lazy = c.build(later);
        ASSERT_EQ(lazy->pending(), c.leftForLater);
        // Known at once, without making the arrays.
        EXPECT_EQ(lazy->version, eager->version);
        EXPECT_EQ(lazy->boundsMin, eager->boundsMin);
        EXPECT_EQ(lazy->boundsMax, eager->boundsMax);
        EXPECT_EQ(lazy->sphereCentre(), eager->sphereCentre());
        EXPECT_EQ(lazy->vertexCount(), eager->positions.size());
        EXPECT_EQ(lazy->triangleCount(), eager->triangleCount());
        EXPECT_EQ(lazy->valid(), eager->valid());
        // Copies take the changed() calls, because the version of the lazy mesh itself is compared
        // again after its arrays are made.
        Mesh recount = *lazy, eagerRecount = *eager;
        recount.changed();
        eagerRecount.changed();
        EXPECT_EQ(recount.boundsMin, eagerRecount.boundsMin);
        EXPECT_EQ(recount.boundsMax, eagerRecount.boundsMax);
        EXPECT_EQ(lazy->pending(), c.leftForLater) << "nothing above may make the arrays";
        if (c.leftForLater) {
            // While pending, the mesh holds only arrays of its own: none in most cases, the
            // cylinder's in the case that starts from one.
            EXPECT_LT(lazy->positions.size(), eager->positions.size());
        }

        const Mesh& made = lazy->made();
        EXPECT_FALSE(lazy->pending());
        EXPECT_EQ(lazy->version, eager->version) << "making is no change";
        // The comparison is exact, not within a tolerance, so both ways have to do the same
        // arithmetic in the same order.
        EXPECT_EQ(made.positions, eager->positions);
        EXPECT_EQ(made.normals, eager->normals);
        EXPECT_EQ(made.colors, eager->colors);
        EXPECT_EQ(made.uvs, eager->uvs);
        EXPECT_EQ(made.indices, eager->indices);
        // The radius is left until now because reading it earlier would have made the arrays and
        // ended the pending state.
        EXPECT_EQ(made.sphereRadius(), eager->sphereRadius());
        // A second made() must not append the pieces again, which would double the arrays.
        EXPECT_EQ(lazy->made().positions.size(), eager->positions.size()) << "made once";
    }
}

TEST(MeshShapes, AMergedMeshMovedWholeStaysUnmadeAndARadiusMakesIt) {
    const MeshRef box = makeBox({1, 1, 1});
    auto inner = std::make_shared<Mesh>();
    // The turn makes the inner mesh a merge with a rotated piece, yet its box is known without its
    // arrays.
    appendMeshLater(*inner, box, turned({2, 0, 0}, 0.4f));
    Mesh outer;
    appendMeshLater(outer, inner, moved({0, 5, 0}));
    EXPECT_TRUE(inner->pending()) << "a merge that only moves it reads its box, not its arrays";
    EXPECT_NEAR(outer.sphereCentre().y, 5.f, 1e-5f);
    EXPECT_TRUE(outer.pending());
    // Making the outer mesh needs the vertices of the inner one, so this single read makes both.
    // The radius of a unit box is about 0.87, well above the limit.
    EXPECT_GT(outer.sphereRadius(), 0.5f);
    EXPECT_FALSE(outer.pending()) << "the radius needs the positions";
    EXPECT_FALSE(inner->pending());
}

TEST(MeshShapes, APieceEditedAfterItWasMergedIsLogged) {
    auto piece = makeBox({1, 1, 1});
    Mesh merged;
    merged.name = "Merged";
    appendMeshLater(merged, piece, glm::mat4(1.f));
    // The merge holds the piece by reference and reads it only when its arrays are made, so this
    // later edit does reach the merged mesh.
    piece->positions[0] = {9, 9, 9};
    piece->changed();
    // The capture has to exist before made() is called, because that call writes the message.
    LogCapture log;
    EXPECT_EQ(merged.made().positions[0], glm::vec3(9, 9, 9));
    EXPECT_TRUE(log.contains("'Box' was edited after it was merged")) << (log.lines.empty() ? "" : log.lines[0]);
}

TEST(MeshShapes, ValidityNamesWhatIsWrong) {
    auto m = makeBox({1, 1, 1});
    std::string why;
    // Three indices are added so that the list still divides into whole triangles and the range is
    // the only thing wrong.
    m->indices.push_back(999);
    m->indices.push_back(0);
    m->indices.push_back(1);
    EXPECT_FALSE(m->valid(&why));
    EXPECT_NE(why.find("index 999"), std::string::npos) << why;
    // A new box is needed, or the bad index would still be there and could be the fault that gets
    // named.
    m = makeBox({1, 1, 1});
    m->normals.pop_back();
    EXPECT_FALSE(m->valid(&why));
    EXPECT_NE(why.find("normals"), std::string::npos) << why;
}

} // namespace
