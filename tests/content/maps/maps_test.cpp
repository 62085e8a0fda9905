#include "content/maps/city_map.h"
#include "content/maps/desert_map.h"
#include "content/maps/map_info.h"
#include "content/maps/map_kit.h"
#include "content/maps/snow_map.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace {

struct MapCase {
    const char* theme;
    std::function<hw::GameObject*(MapInfo&)> build;
    int maxObjects;
    int maxBatches;
    size_t minStarts, minSpots;
};

std::vector<MapCase> mapCases() {
    // Budgets a little above what the maps take now: a map that grows past them should be
    // looked at (objects cost build time, batches cost draw calls).
    return {{"City", buildCityMap, 600, 200, 6, 6}, {"Snow", buildSnowMap, 480, 220, 5, 5},
            {"Desert", buildDesertMap, 480, 220, 5, 6}};
}

void PrintTo(const MapCase& c, std::ostream* os) { *os << c.theme; }

std::string caseName(const testing::TestParamInfo<MapCase>& tp) { return tp.param.theme; }

// A built map in a fresh engine, with its colliders in the physics world.
class MapTest : public testing::TestWithParam<MapCase> {
protected:
    void SetUp() override {
        hw::Engine::get().reset();
        root = GetParam().build(info);
        hw::Engine::get().frame(0.02f);
    }
    void TearDown() override { hw::Engine::get().reset(); }

    // What lies straight under (x, z): the first solid collider hit coming down from 60 m up.
    bool groundAt(glm::vec3 p, hw::RaycastHit& hit) const {
        return hw::Physics::raycast({p.x, p.y + 60.f, p.z}, {0.f, -1.f, 0.f}, 200.f, hit);
    }
    // True when the first thing under (x, z) is the "ground" at height y (within `tolerance`).
    ::testing::AssertionResult onGround(glm::vec3 p, float tolerance = 0.05f) const {
        hw::RaycastHit hit;
        if (!groundAt(p, hit)) return ::testing::AssertionFailure() << "nothing under " << p.x << ", " << p.z;
        const std::string tag = hit.gameObject() ? hit.gameObject()->tag : "";
        if (tag != "ground")
            return ::testing::AssertionFailure() << "first hit under " << p.x << ", " << p.z << " is "
                                                 << (hit.gameObject() ? hit.gameObject()->name : "?") << " (" << tag << ")";
        if (std::abs(hit.point.y - p.y) > tolerance)
            return ::testing::AssertionFailure() << "ground under " << p.x << ", " << p.z << " at " << hit.point.y
                                                 << ", expected " << p.y;
        if (hit.normal.y < 0.98f)
            return ::testing::AssertionFailure() << "ground under " << p.x << ", " << p.z << " not flat";
        return ::testing::AssertionSuccess();
    }

    MapInfo info;
    hw::GameObject* root = nullptr;
};

TEST_P(MapTest, BuildsInFewObjectsAndBatches) {
    int objects = 0, batches = 0, shadows = 0, loose = 0;
    root->visit([&](hw::GameObject& o) {
        if (o.name != "Shadows") ++objects;
        for (hw::MeshRenderer* r : o.getComponents<hw::MeshRenderer>()) {
            if (!r->enabled()) continue;
            if (o.name == "StaticBatch") ++batches;
            else if (r->isShadow) ++shadows;
            else ++loose;
        }
    });
    EXPECT_LE(objects, GetParam().maxObjects);
    EXPECT_LE(batches, GetParam().maxBatches);
    EXPECT_GT(batches, 0);
    // The baked shadows cost a draw call per cell, fewer than the batches they fall from.
    EXPECT_GT(shadows, 0);
    EXPECT_LT(shadows, batches);
    EXPECT_EQ(loose, 0) << "every static mesh should be folded into a batch";
    EXPECT_GE(hw::findObjectsWithTag("ground").size(), 1u);
    EXPECT_GE(info.pointNames(MapPointKind::Start).size(), GetParam().minStarts);
    EXPECT_GE(info.spots.size(), GetParam().minSpots);
}

TEST_P(MapTest, StartsStandOnFlatGroundWithRoadBehind) {
    for (const std::string& name : info.pointNames(MapPointKind::Start)) {
        SCOPED_TRACE(name);
        const MapPoint* p = info.point(name);
        ASSERT_NE(p, nullptr);
        const int laneIndex = info.laneAt(p->position, p->yaw);
        ASSERT_GE(laneIndex, 0) << "not on a lane";
        const LanePath& lane = info.lanes[laneIndex];
        const float s = lane.project(p->position);
        // The whole rig, standing straight about 18 m back from the tractor's origin, is on the
        // road at the lane's height there.
        const glm::vec3 back = -directionOf(p->yaw);
        for (float d = -3.f; d <= 18.f; d += 3.f) {
            glm::vec3 q = p->position + back * d;
            q.y = lane.pointAt(s - d).y;
            EXPECT_TRUE(onGround(q, 0.15f)) << d << " m back";
        }
    }
}

TEST_P(MapTest, DeliverySpotsAreClearFlatAndBigEnoughForTheRig) {
    for (const DeliverySpot& s : info.spots) {
        SCOPED_TRACE(s.name);
        EXPECT_GE(s.size.x, 6.f);
        EXPECT_GE(s.size.y, 24.f);
        const glm::vec3 along = directionOf(s.yaw), across = directionOf(s.yaw + 90.f);
        for (float u = -0.5f; u <= 0.5f; u += 0.25f)
            for (float v = -0.5f; v <= 0.5f; v += 0.125f)
                EXPECT_TRUE(onGround(s.centre + across * (u * (s.size.x - 0.4f)) + along * (v * (s.size.y - 0.4f))))
                    << "at " << u << ", " << v;
        ASSERT_FALSE(s.approach.empty());
        // The approach ends with the rig inside the spot: the tractor forward of the centre.
        const glm::vec3 end = s.approach.back() - s.centre;
        EXPECT_GT(glm::dot(end, along), 2.f);
        EXPECT_LT(glm::dot(end, along), 0.5f * s.size.y - 2.f);
        EXPECT_LT(std::abs(glm::dot(end, across)), 1.f);
    }
}

TEST_P(MapTest, EveryStartHasARouteToEverySpot) {
    const float spacing = 8.f;
    for (const std::string& start : info.pointNames(MapPointKind::Start))
        for (const DeliverySpot& s : info.spots) {
            SCOPED_TRACE(start + " -> " + s.name);
            const auto route = info.route(start, s.name, spacing);
            ASSERT_GE(route.size(), 2u);
            EXPECT_LT(glm::distance(route.front().position, info.point(start)->position), 0.5f);
            EXPECT_LT(glm::distance(route.back().position, s.approach.back()), 0.01f);
            EXPECT_EQ(route.back().speed, 0.f);
            for (size_t i = 1; i < route.size(); ++i) {
                ASSERT_LE(glm::distance(route[i].position, route[i - 1].position), spacing + 0.01f) << "gap at " << i;
                // A route never turns back on itself.
                if (i + 1 < route.size()) {
                    const glm::vec3 a = route[i].position - route[i - 1].position, b = route[i + 1].position - route[i].position;
                    ASSERT_GT(glm::dot(a, b), 0.f) << "reverses at " << i;
                }
            }
        }
}

TEST_P(MapTest, LanesStayOnTheRoadWithRoomForTheRig) {
    ASSERT_FALSE(info.lanes.empty());
    for (const LanePath& lane : info.lanes) {
        SCOPED_TRACE(lane.name);
        ASSERT_GE(lane.points.size(), 2u);
        EXPECT_FALSE(lane.next.empty()) << "dead end";
        const float len = lane.length();
        for (float s = 0.f; s <= len; s += 2.f) {
            const glm::vec3 p = lane.pointAt(s), side = directionOf(yawOf(lane.directionAt(s)) + 90.f);
            for (float off : {-1.2f, 0.f, 1.2f}) ASSERT_TRUE(onGround(p + side * off, 0.1f)) << s << " m along, " << off;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, MapTest, testing::ValuesIn(mapCases()), caseName);

// A small hand-made road: a loop of four lanes A -> B -> C -> D -> A round a square (A north
// along x = 0, B east along z = 100, C south, D west), and a spot off lane B. Routes must go round the loop when the spot lies behind the start.
class RouteTest : public testing::Test {
protected:
    void SetUp() override {
        const glm::vec3 p[4] = {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}};
        for (int i = 0; i < 4; ++i) {
            LanePath lane;
            lane.name = std::string(1, static_cast<char>('A' + i));
            lane.points = {p[i], p[(i + 1) % 4]};
            lane.speedHint = 10.f;
            lane.next = {(i + 1) % 4};
            map.lanes.push_back(lane);
        }
        DeliverySpot spot;
        spot.name = "Spot";
        spot.centre = {60, 0, 90};
        spot.yaw = 90.f;
        spot.approachLane = 1;  // B runs from (0,0,100) east to (100,0,100)
        spot.approach = {{40, 0, 100}, {55, 0, 92}, {66, 0, 92}};
        map.spots.push_back(spot);
    }
    MapInfo map;
};

TEST_F(RouteTest, FollowsTheLanesToTheSpot) {
    struct Case {
        const char* what;
        glm::vec3 from;
        float yaw;
        std::vector<char> lanesVisited;  // by the lanes' corner points passed on the way
    };
    const Case cases[] = {
        {"on the spot's lane, before it", {0, 0, 100}, 90.f, {}},
        {"on the lane before", {0, 0, 50}, 0.f, {}},
        {"on the spot's lane, past it: once round", {70, 0, 100}, 90.f, {'C', 'D', 'A'}},
        {"on the far lane", {50, 0, 0}, 270.f, {'A'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto route = map.route(c.from, c.yaw, map.spots[0], 5.f);
        ASSERT_FALSE(route.empty());
        EXPECT_LT(glm::distance(route.front().position, c.from), 0.01f);
        EXPECT_LT(glm::distance(route.back().position, glm::vec3(66, 0, 92)), 0.01f);
        EXPECT_EQ(route.back().speed, 0.f);
        float length = 0.f;
        for (size_t i = 1; i < route.size(); ++i) length += glm::distance(route[i].position, route[i - 1].position);
        // The corners it passes tell which lanes it took: C starts at (100,0,100), D at (100,0,0), A at (0,0,0).
        const glm::vec3 corner[3] = {{100, 0, 100}, {100, 0, 0}, {0, 0, 0}};
        int passed = 0;
        for (const glm::vec3& k : corner)
            for (const RoutePoint& r : route)
                if (glm::distance(r.position, k) < 0.01f) {
                    ++passed;
                    break;
                }
        EXPECT_EQ(passed, static_cast<int>(c.lanesVisited.size()));
        EXPECT_LT(length, 420.f);
    }
}

TEST_F(RouteTest, UnknownOrUnreachableGivesNoRoute) {
    EXPECT_TRUE(map.route("Nowhere", "Spot").empty());
    // Facing against every lane: no lane to start on.
    EXPECT_TRUE(map.route({0, 0, 50}, 180.f, map.spots[0]).empty());
    // Off the road.
    EXPECT_TRUE(map.route({50, 0, 50}, 0.f, map.spots[0]).empty());
    // A lane that leads nowhere cannot reach the spot.
    map.lanes[0].next.clear();
    EXPECT_TRUE(map.route({0, 0, 10}, 0.f, map.spots[0]).empty());
    EXPECT_TRUE(map.route({50, 0, 0}, 270.f, map.spots[0]).empty());
}

} // namespace
