/*
 * Casts simple boxes onto small hand-made grounds and checks where the shadow triangles land, how
 * much they cover and when there are none. Shadow meshes are appended to an empty Mesh, then
 * judged by vertex bounds or by coveredArea, which makes differently triangulated shadows
 * comparable. The last tests check the sun direction, the plane under a body and the vertex
 * colours of ambient shading, with no shadow mesh involved.
 */
#include "engine/render/mesh_shapes.h"
#include "engine/render/shadows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

using namespace hw;

namespace {

// A flat ground square of 2 x `half` metres at height y, as two triangles facing up.
ShadowGround flatGround(float half, float y = 0.f) {
    return ShadowGround({{-half, y, -half}, {-half, y, half}, {half, y, half}, {half, y, -half}}, {0, 1, 2, 0, 2, 3});
}

// The area a shadow mesh covers seen from above, counting overlaps once: sampled on a grid.
float coveredArea(const Mesh& shadow, float half, float step = 0.05f) {
    // The shadow itself becomes the ground here, so asking for the height below a point tells
    // whether a triangle lies under it. One answer a sample is what keeps overlapping triangles
    // from counting twice.
    const ShadowGround cover(shadow.positions, shadow.indices, 1.f);
    int hits = 0;
    // Samples sit at the centres of the cells. With half 6 and step 0.05 each hit stands for
    // 0.0025 square metres, so an area of 8 is about 3200 hits.
    for (float x = -half; x < half; x += step)
        for (float z = -half; z < half; z += step)
            if (cover.heightBelow({x + step * 0.5f, 10.f, z + step * 0.5f}, 0.f)) ++hits;
    return static_cast<float>(hits) * step * step;
}

TEST(ShadowsTest, ABoxCastsItsFootprintStretchedAlongTheSun) {
    // A 2 m cube on the ground under a sun 45 degrees up, shining towards +x: its shadow is the
    // footprint (2 x 2) swept 2 m along x.
    const glm::vec3 sun = glm::normalize(glm::vec3(1.f, -1.f, 0.f));
    Mesh shadow;
    appendCastShadow(shadow, *makeBox({2, 2, 2}), glm::translate(glm::mat4(1.f), {0, 1, 0}), sun, flatGround(20.f));
    ASSERT_FALSE(shadow.indices.empty());
    // The footprint gives 2 x 2 = 4 and the sweep another 2 x 2 = 4.
    EXPECT_NEAR(coveredArea(shadow, 6.f), 8.f, 0.4f);
    for (const glm::vec3& p : shadow.positions) {
        EXPECT_NEAR(p.y, 0.04f, 1e-4f) << "lies just above the ground";
        EXPECT_GE(p.x, -1.f - 1e-3f);
        // The top edge at x = 1 is 2 m up and so lands 2 m further on, at x = 3.
        EXPECT_LE(p.x, 3.f + 1e-3f);
    }
}

TEST(ShadowsTest, ABoxCastsOneOutlineCoveringWhatItsFacesCover) {
    const glm::vec3 sun = glm::normalize(glm::vec3(1.f, -1.f, 0.5f));
    const glm::mat4 at = glm::rotate(glm::translate(glm::mat4(1.f), {0, 2, 0}), 0.4f, glm::vec3(0, 1, 0));
    Mesh faces, outline;
    appendCastShadow(faces, *makeBox({3, 4, 2}), at, sun, flatGround(20.f));
    appendBoxShadow(outline, {3, 4, 2}, at, sun, flatGround(20.f));
    ASSERT_FALSE(outline.indices.empty());
    // A box seen from one direction has at most six outline corners, and a fan over six corners is
    // 4 triangles.
    EXPECT_LE(outline.indices.size() / 3, 4u) << "a hexagon at most";
    EXPECT_LT(outline.indices.size(), faces.indices.size());
    // The two meshes share no triangle layout, so they are compared by area.
    EXPECT_NEAR(coveredArea(outline, 10.f), coveredArea(faces, 10.f), 0.3f);

    Mesh low;
    appendBoxShadow(low, {3, 0.15f, 2}, glm::translate(glm::mat4(1.f), {0, 0.075f, 0}), sun, flatGround(20.f));
    EXPECT_TRUE(low.indices.empty()) << "a kerb casts nothing";
}

TEST(ShadowsTest, WhatLiesOnTheGroundOrOverNoGroundCastsNothing) {
    const glm::vec3 sun = glm::normalize(glm::vec3(1.f, -1.f, 0.f));
    struct Case {
        const char* what;
        glm::vec3 size, at;
        float groundHalf;
    } cases[] = {
        {"a kerb lower than the lowest caster", {4, 0.15f, 1}, {0, 0.075f, 0}, 20.f},
        {"a box beyond the edge of the ground", {2, 2, 2}, {50, 1, 0}, 20.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh shadow;
        appendCastShadow(shadow, *makeBox(c.size), glm::translate(glm::mat4(1.f), c.at), sun, flatGround(c.groundHalf));
        EXPECT_TRUE(shadow.indices.empty());
    }
}

TEST(ShadowsTest, ShadowsFollowTheGroundTheyFallOn) {
    // A post on a step: its shadow reaches over the step's edge onto the lower ground.
    const ShadowGround ground({{-10, 1, -10}, {-10, 1, 10}, {0, 1, 10}, {0, 1, -10},
                               {0, 0, -10}, {0, 0, 10}, {10, 0, 10}, {10, 0, -10}},
                              {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
    EXPECT_FLOAT_EQ(*ground.heightBelow({-5, 3, 0}), 1.f);
    EXPECT_FLOAT_EQ(*ground.heightBelow({5, 3, 0}), 0.f);
    EXPECT_FALSE(ground.heightBelow({5, -1, 0}).has_value()) << "nothing under a point below the ground";
    Mesh shadow;
    // The post stands on the upper level from y = 1 to y = 5. At 45 degrees its shadow meets the
    // edge after 1 m, and the top comes down at about x = 4 on the lower level.
    appendCastShadow(shadow, *makeBox({0.4f, 4, 0.4f}), glm::translate(glm::mat4(1.f), {-1, 3, 0}),
                     glm::normalize(glm::vec3(1.f, -1.f, 0.f)), ground);
    // The start values lie outside the expected heights, so an empty shadow fails the checks
    // below.
    float lowest = 10.f, highest = -10.f;
    for (const glm::vec3& p : shadow.positions) {
        lowest = std::min(lowest, p.y);
        highest = std::max(highest, p.y);
    }
    EXPECT_NEAR(lowest, 0.04f, 1e-3f);
    EXPECT_NEAR(highest, 1.04f, 1e-3f);
}

TEST(ShadowsTest, ALowSunIsSteepenedAndPlanesFollowWhatABodyStandsOn) {
    const glm::vec3 low = shadowDirection({1.f, -0.05f, 0.f});
    EXPECT_NEAR(glm::length(low), 1.f, 1e-5f);
    // The given direction is only about 3 degrees below level. It is raised to 20 degrees, which
    // limits a shadow to about 2.7 times the caster's height, and keeps its heading.
    EXPECT_NEAR(low.y, -std::sin(glm::radians(20.f)), 1e-4f);
    EXPECT_GT(low.x, 0.f);

    // Four wheels on a slope rising along +z: the plane through them tilts with it, and a
    // point above it moves along the sun onto it.
    const std::vector<glm::vec3> wheels = {{-1, 0, -2}, {1, 0, -2}, {1, 0.4f, 2}, {-1, 0.4f, 2}, {0, 2, 0}};
    const ShadowPlane plane = planeUnder(wheels, glm::mat4(1.f), 0.f);
    // The wheels rise 0.4 over 4 m, a slope of 0.1. The fifth point, 2 m up, must not tilt the
    // plane.
    EXPECT_NEAR(plane.normal.z, -0.1f, 0.01f);
    const glm::vec3 onIt = projectOntoPlane({0, 3, 0}, {0, -1, 0}, plane);
    // Halfway between the axles the plane is 0.2 high.
    EXPECT_NEAR(onIt.y, 0.2f, 1e-3f);
    EXPECT_EQ(projectOntoPlane({0, -1, 0}, {0, -1, 0}, plane), glm::vec3(0, -1, 0)) << "under the plane: stays";
    EXPECT_EQ(planeUnder({{0, 1, 0}}, glm::mat4(1.f), 0.1f).normal, glm::vec3(0, 1, 0)) << "too few points: level";
}

TEST(ShadowsTest, AmbientShadingDarkensTheFootOfWallsAndWhatFacesDown) {
    auto box = makeBox({2, 4, 2});
    box->changed();
    shadeAmbient(*box);
    // Each value starts where its check fails, so a group that matched no vertex cannot pass.
    float footWall = 1.f, topWall = 0.f, underside = 1.f, roof = 0.f;
    for (size_t v = 0; v < box->positions.size(); ++v) {
        const float c = box->colors[v].r;
        const glm::vec3 n = box->normals[v], p = box->positions[v];
        if (std::abs(n.y) < 0.5f && p.y < -1.9f) footWall = std::min(footWall, c);
        if (std::abs(n.y) < 0.5f && p.y > 1.9f) topWall = std::max(topWall, c);
        if (n.y < -0.5f) underside = std::min(underside, c);
        if (n.y > 0.5f) roof = std::max(roof, c);
    }
    EXPECT_LT(footWall, 0.75f);
    EXPECT_FLOAT_EQ(topWall, 1.f);
    EXPECT_LT(underside, 0.75f);
    EXPECT_FLOAT_EQ(roof, 1.f);
}

} // namespace
