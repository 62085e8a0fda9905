// The column index of a ground mesh: the tyre probe takes its triangles from it instead of the
// mesh's tree, so a triangle near a box must come out of it, once.
#include "engine/physics/bullet_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using hw::MeshColumns;

struct Soup {
    std::vector<btVector3> vertices;
    std::vector<int> indices;
    void triangle(btVector3 a, btVector3 b, btVector3 c) {
        const int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), {a, b, c});
        indices.insert(indices.end(), {base, base + 1, base + 2});
    }
};

std::vector<int> near(const MeshColumns& columns, btVector3 lo, btVector3 hi) {
    std::vector<int> found;
    columns.forEachTriangleNear(lo, hi, [&](int t) { found.push_back(t); });
    std::sort(found.begin(), found.end());
    return found;
}

TEST(MeshColumnsTest, GivesEachTriangleNearABoxOnceAndNoneFarAway) {
    Soup soup;
    soup.triangle({0, 0, 0}, {100, 0, 0}, {0, 0, 100});  // 0: spans many columns
    soup.triangle({10, 0, 10}, {11, 0, 10}, {10, 0, 11});  // 1: small, near the first query
    soup.triangle({80, 5, 80}, {81, 5, 80}, {80, 6, 81});  // 2: small, high, far corner
    soup.triangle({40, 0, 60}, {41, 0, 60}, {40, 0, 61});  // 3: small, middle
    MeshColumns columns;
    columns.build(soup.vertices, soup.indices);

    // `expected`: the triangles whose bounds meet the box. The columns may add ones they hold
    // that pass under or over the box (`allowed`), never ones from other columns.
    struct Case {
        btVector3 lo, hi;
        std::vector<int> expected, allowed;
    };
    const Case cases[] = {
        {{9, -1, 9}, {12, 1, 12}, {0, 1}, {}},             // over the small one on the big one
        {{39, -1, 59}, {42, 1, 62}, {0, 3}, {}},           // across a column edge: still once each
        {{79, 4, 79}, {82, 7, 82}, {2}, {0}},              // above the big one
        {{79, -1, 79}, {82, 7, 82}, {0, 2}, {}},           // the big one's bounds reach this corner
        {{200, -1, 200}, {210, 1, 210}, {}, {}},           // off the mesh
        {{-50, -1, -50}, {150, 10, 150}, {0, 1, 2, 3}, {}},  // the whole mesh and beyond
    };
    for (const Case& c : cases) {
        const std::vector<int> found = near(columns, c.lo, c.hi);
        EXPECT_EQ(std::adjacent_find(found.begin(), found.end()), found.end()) << "each once";
        for (int t : c.expected) EXPECT_TRUE(std::count(found.begin(), found.end(), t)) << "triangle " << t;
        for (int t : found)
            EXPECT_TRUE(std::count(c.expected.begin(), c.expected.end(), t) || std::count(c.allowed.begin(), c.allowed.end(), t))
                << "triangle " << t << " near " << c.lo.x() << ", " << c.lo.z();
        if (c.expected.empty()) {
            EXPECT_FALSE(columns.mayMeet(c.lo, c.hi));
        }
    }
    // Asked again, the same answers: each walk marks its own visits.
    EXPECT_EQ(near(columns, {9, -1, 9}, {12, 1, 12}), (std::vector<int>{0, 1}));
}

} // namespace
