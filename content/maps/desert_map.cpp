/*
 * Lays out the desert scene in an order where each stage feeds the next. The highway's lanes come
 * first, the delivery spots are measured along those lanes, and flat pads are wrapped round the
 * turning loops and spots. The terrain is then bent to meet road and pads, and only after that are
 * cacti, rocks and buildings set at the resulting heights. `info` and the MapBuilder are the
 * shared state: lanes are referred to by index, and pads and spots by their position in their
 * lists.
 */
#include "content/maps/desert_map.h"

#include "content/maps/map_kit.h"
#include "engine/render/mesh_shapes.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

using namespace mapkit;

namespace {

constexpr float kRoadWidth = 10.f, kLaneOffset = 2.5f, kLoopRadius = 16.f, kEdge = 320.f;

glm::mat4 placed(glm::vec3 p, float yaw) {
    return glm::rotate(glm::translate(glm::mat4(1.f), p), glm::radians(yaw), glm::vec3(0, 1, 0));
}

// Low dunes in long waves, rising to rocky hills round the edge of the map.
float dunes(float x, float z) {
    // The waves alone run from 2 - 3.7 = -1.7 m up to 5.7 m. The rim term below is added on top
    // and never lowers them.
    const float waves = 2.f + 2.5f * std::sin(x * 0.031f + 0.4f) * std::sin(z * 0.023f + 0.7f) +
                        1.2f * std::sin((x - z) * 0.05f);
    // The larger of the two distances gives a square rim rather than a round one. The hill factor
    // is 0 up to 250 m and 1 at 320 m, which is kEdge. Raising it to the power 1.5 starts the rise
    // gently: at 285 m the factor is 0.5 and adds about 15.9 m.
    const float rim = std::max(std::abs(x), std::abs(z));
    const float hill = std::clamp((rim - 250.f) / 70.f, 0.f, 1.f);
    return waves + 45.f * hill * std::sqrt(hill);
}

// `slope` is 1 - |normal.y| as buildTerrain passes it, so 0 is level and 1 is vertical. Height and
// steepness add up in the rock share: level ground begins to redden at 26.5 m (-1.25 + 1.25 = 0)
// and is full rock at 36.5 m.
glm::vec4 sandColour(float y, float slope) {
    const glm::vec4 sand = rgb(208, 174, 120), dune = rgb(190, 150, 100), rock = rgb(170, 98, 68);
    if (slope > 0.35f || y > 14.f) return glm::mix(dune, rock, std::clamp((slope - 0.25f) * 5.f + (y - 14.f) * 0.1f, 0.f, 1.f));
    return glm::mix(sand, dune, std::clamp(slope * 3.f, 0.f, 1.f));
}

hw::MeshRef fuelCanopy() {
    auto m = newMesh("FuelCanopy");
    FaceWriter w(*m);
    // The roof slabs ask for their undersides because they are seen from below. The upper slab
    // spans 4.9 to 5.5 m, which is where the 5.5 m height of the canopy's solid box comes from.
    w.box({0.f, 5.2f, 0.f}, {14.f, 0.6f, 9.f}, rgb(230, 60, 45), true);
    w.box({0.f, 4.85f, 0.f}, {13.6f, 0.1f, 8.6f}, rgb(240, 240, 235), true);
    for (float x : {-5.5f, 5.5f})
        for (float z : {-3.2f, 3.2f}) w.box({x, 2.45f, z}, {0.35f, 4.9f, 0.35f}, rgb(220, 220, 215));
    for (float x : {-3.f, 3.f}) {
        w.box({x, 0.15f, 0.f}, {1.6f, 0.3f, 4.f}, rgb(190, 190, 185));
        w.box({x, 0.95f, 0.f}, {0.8f, 1.6f, 0.6f}, rgb(240, 240, 235));
        w.box({x, 1.4f, 0.31f}, {0.5f, 0.4f, 0.04f}, rgb(60, 70, 90));
    }
    return done(m);
}

hw::MeshRef mesa(float radius, float height, unsigned seed) {
    auto m = newMesh("Mesa");
    const glm::vec4 band[3] = {rgb(176, 96, 66), rgb(198, 120, 80), rgb(160, 84, 60)};
    float y = 0.f;
    for (int i = 0; i < 3; ++i) {
        // The tiers take 50, 30 and 20 percent of the height, each 8 percent of the base radius
        // narrower than the one below. With radius 50 and height 100 they are 50, 30 and 20 m tall
        // with radii 50, 46 and 42.
        const float h = height * (i == 0 ? 0.5f : i == 1 ? 0.3f : 0.2f), r = radius * (1.f - 0.08f * i);
        hw::appendMesh(*m, *hw::makeCylinder(r, h, 7 + static_cast<int>(seed % 3), band[i]),
                       glm::translate(glm::mat4(1.f), {0.f, y + 0.5f * h, 0.f}));
        y += h;
    }
    return done(m);
}

hw::MeshRef markerPost() {
    auto m = newMesh("MarkerPost");
    hw::appendMesh(*m, *hw::makeBox({0.14f, 1.f, 0.14f}, rgb(245, 245, 240)), glm::translate(glm::mat4(1.f), {0, 0.5f, 0}));
    // The red band is 1 cm wider than the post, so its faces stand proud instead of sharing a
    // plane with the post's.
    hw::appendMesh(*m, *hw::makeBox({0.15f, 0.16f, 0.15f}, rgb(220, 50, 40)), glm::translate(glm::mat4(1.f), {0, 0.85f, 0}));
    return done(m);
}

} // namespace

hw::GameObject* buildDesertMap(MapInfo& info) {
    info = MapInfo{};
    info.theme = "Desert";
    info.boundsMin = {-300.f, -300.f};
    info.boundsMax = {300.f, 300.f};
    MapBuilder b("DesertMap");

    // The first two and last two heights are 0.03 above southY and northY, so the turning loops,
    // which take the height of the road's ends, lie just over their pads. The first two points
    // share x = 0, which makes the road leave the south loop heading due north.
    const std::vector<glm::vec3> control = {
        {0.f, 1.03f, -190.f}, {0.f, 1.03f, -166.f}, {15.f, 1.5f, -120.f}, {45.f, 2.5f, -60.f}, {40.f, 3.f, 0.f},
        {5.f, 3.5f, 50.f},    {-35.f, 3.f, 110.f},  {-40.f, 2.5f, 150.f}, {-22.f, 2.03f, 178.f}, {-10.f, 2.03f, 194.f}};
    const auto centre = smoothLine(control, 4.f);
    const glm::vec3 startLoop = centre.front() + glm::vec3(0.f, 0.f, -40.f);
    const glm::vec3 endDir = glm::normalize(glm::vec3(centre.back().x - centre[centre.size() - 2].x, 0.f,
                                                      centre.back().z - centre[centre.size() - 2].z));
    const glm::vec3 endLoop = centre.back() + endDir * 40.f;
    const LoopedRoad road = addLoopedRoad(info, "Highway", centre, kLaneOffset, 15.f, startLoop, endLoop, kLoopRadius);

    // Off each turn-round loop: a spot straight on where its half circle begins and one from its
    // apex; the oil field's two bays are reached by right turns off the northbound lane.
    const float southY = 1.f, northY = 2.f;
    // These are references into info.lanes, so no lane may be added while they are in use: growing
    // the vector could move its elements.
    const LanePath& southLoop = info.lanes[road.startLoop];
    const LanePath& northLoop = info.lanes[road.endLoop];
    // The half circle begins on the right-hand side of the arriving lane. That lane heads south
    // here, so its right is -x; at the north end the right of endDir is (endDir.z, 0, -endDir.x).
    const float southStraight = southLoop.project(startLoop + glm::vec3(-kLoopRadius, 0.f, 0.f));
    const float northStraight = northLoop.project(endLoop + glm::vec3(endDir.z, 0.f, -endDir.x) * kLoopRadius);
    const glm::vec2 bay{7.f, 26.f};
    std::vector<DeliverySpot> spots = {
        spotOffLane(info, road.startLoop, southStraight, 0, 0.f, 10.f, bay, southY, "TruckStop"),
        spotOffLane(info, road.startLoop, 0.5f * southLoop.length(), 0, 0.f, 10.f, bay, southY, "Desert_Depot"),
        spotOffLane(info, road.endLoop, northStraight, 0, 0.f, 10.f, bay, northY, "Quarry"),
        spotOffLane(info, road.endLoop, 0.5f * northLoop.length(), 0, 0.f, 10.f, bay, northY, "Checkpoint")};
    const LanePath& north = info.lanes[road.forward];
    const float oil1 = north.project({45.f, 0.f, -84.f}), oil2 = north.project({45.f, 0.f, -44.f});
    // Both oil bays share one level pad, so it takes the lower of the two lane heights, less 3 cm,
    // and does not rise above the road at either entry.
    const float oilY = std::min(north.pointAt(oil1).y, north.pointAt(oil2).y) - 0.03f;
    spots.push_back(spotOffLane(info, road.forward, oil1, 1, 18.f, 12.f, bay, oilY, "OilField_Bay1"));
    spots.push_back(spotOffLane(info, road.forward, oil2, 1, 18.f, 12.f, bay, oilY, "OilField_Bay2"));

    std::vector<glm::vec3> southPts = southLoop.points, northPts = northLoop.points, oilPts;
    // This relies on the order of `spots`: 0 and 1 belong to the south loop, 2 and 3 to the north
    // loop, 4 and 5 to the oil field.
    for (int i = 0; i < 2; ++i) {
        for (const glm::vec3& c : spotCorners(spots[i])) southPts.push_back(c);
        for (const glm::vec3& c : spotCorners(spots[i + 2])) northPts.push_back(c);
        for (const glm::vec3& c : spotCorners(spots[i + 4])) oilPts.push_back(c);
    }
    // The oil field reaches back from its bays to make room for the pumps.
    for (const glm::vec3& c : spotCorners(spots[4])) oilPts.push_back(c + glm::vec3(30.f, 0.f, 0.f));
    // The order of the pads is fixed by later code, which names them and puts buildings on them by
    // index: south, north, oil field.
    const std::vector<TerrainPad> pads = {padAround(southPts, 12.f, southY), padAround(northPts, 12.f, northY),
                                          padAround(oilPts, 12.f, oilY)};
    addSpots(info, spots);

    TerrainStyle style;
    style.min = glm::vec2(-kEdge);
    style.max = glm::vec2(kEdge);
    style.cell = 10.f;
    style.shoulder = 10.f;
    style.height = dunes;
    style.color = sandColour;
    const std::vector<TerrainRoad> roads = {{centre, kRoadWidth}};
    buildTerrain(b, style, roads, pads);
    addPads(b, info, pads, {"TruckStopYard", "CheckpointYard", "OilField"}, rgb(176, 150, 112));

    // Estimates the steepness as metres of rise per metre, from height differences 2 m to the east
    // and north. `p.y` must already be the terrain height at p, as it is for scatter's points. A
    // rise of 0.5 m to the east alone gives 0.25, which passes the cactus limit of 0.3.
    auto slopeAt = [&](glm::vec3 p) {
        const float dx = terrainHeight(style, roads, pads, p.x + 2.f, p.z) - p.y;
        const float dz = terrainHeight(style, roads, pads, p.x, p.z + 2.f) - p.y;
        return std::sqrt(dx * dx + dz * dz) / 2.f;
    };
    std::vector<glm::vec3> cactusAt, rockAt;
    // 420 is the number of tries, not of cacti. Those that survive are sunk 0.2 m so that their
    // flat bases do not show above sloping ground.
    for (const glm::vec3& p : scatter(style, roads, pads, 420, 21u, 6.f, [&](glm::vec3 q) { return slopeAt(q) < 0.3f; }))
        cactusAt.push_back(p - glm::vec3(0.f, 0.2f, 0.f));
    scatterPieces(b, "Cacti", cactusAt, {makeCactus(3.5f), makeCactus(5.f), makeCactus(2.6f)}, kLayerLandmarks,
                  {0.7f, 3.f, 0.7f});
    for (const glm::vec3& p : scatter(style, roads, pads, 200, 23u, 8.f)) rockAt.push_back(p - glm::vec3(0.f, 0.5f, 0.f));
    std::vector<hw::MeshRef> rockMeshes;
    for (unsigned i = 0; i < 4; ++i) rockMeshes.push_back(makeRock(2.f + 1.2f * i, rgb(176, 110, 80), 90u + i));
    scatterPieces(b, "Rocks", rockAt, rockMeshes, kLayerWorld, {2.f, 1.5f, 2.f});

    // Marker posts along both edges of the highway.
    std::vector<glm::vec3> posts;
    const auto leftEdge = offsetLine(centre, -0.5f * kRoadWidth - 0.8f), rightEdge = offsetLine(centre, 0.5f * kRoadWidth + 0.8f);
    // offsetLine returns one point for each centre point, so the same index reaches both edges.
    for (size_t i = 0; i < centre.size(); i += 10) {
        posts.push_back(leftEdge[i] - glm::vec3(0.f, 0.1f, 0.f));
        posts.push_back(rightEdge[i] - glm::vec3(0.f, 0.1f, 0.f));
    }
    // A zero box size means no colliders, so the truck can run over the posts.
    scatterPieces(b, "MarkerPosts", posts, {markerPost()}, kLayerSmallProps, glm::vec3(0.f));

    // Buildings on the pads wherever they keep clear of bays and lanes.
    auto site = newMesh("Sites");
    std::vector<std::pair<glm::vec3, glm::vec3>> boxes;
    // Walks a grid of 2 * radius steps over the pad and fills the first free cells. `wanted` is an
    // upper limit: with too little room fewer are placed, without notice. `boxes` is shared by all
    // calls, so later buildings also keep away from earlier ones.
    auto place = [&](const TerrainPad& pad, const hw::MeshRef& mesh, glm::vec3 size, float radius, int wanted) {
        int placedCount = 0;
        for (float z = pad.min.y + radius; z <= pad.max.y - radius && placedCount < wanted; z += 2.f * radius)
            for (float x = pad.min.x + radius; x <= pad.max.x - radius && placedCount < wanted; x += 2.f * radius) {
                const glm::vec3 at{x, pad.y, z};
                bool apart = true;
                for (const auto& [c, s] : boxes)
                    if (glm::length(glm::vec2(c.x - x, c.z - z)) < radius + 0.5f * std::max(s.x, s.z)) apart = false;
                if (!apart || !clearOf(info, spots, at, radius)) continue;
                hw::appendMesh(*site, *mesh, placed(at, 0.f));
                boxes.push_back({at + glm::vec3(0.f, 0.5f * size.y, 0.f), size});
                ++placedCount;
            }
    };
    BuildingStyle diner;
    diner.wall = rgb(240, 226, 196);
    diner.shopFront = true;
    diner.awning = rgb(220, 60, 45);
    diner.roofBox = false;
    // The radius must cover the footprint's half diagonal, since the tests treat the building as a
    // circle: 14 x 10 m gives 8.6, hence 9.
    place(pads[0], makeBuilding(14.f, 10.f, 4.5f, diner), {14.f, 4.5f, 10.f}, 9.f, 1);
    place(pads[0], fuelCanopy(), {14.f, 5.5f, 9.f}, 9.f, 1);
    place(pads[1], makeBuilding(5.f, 4.f, 3.2f, {rgb(236, 236, 230), rgb(80, 110, 140), rgb(60, 100, 160)}),
          {5.f, 3.2f, 4.f}, 5.f, 2);
    place(pads[2], makePumpJack(), {2.4f, 5.f, 8.f}, 6.f, 5);
    place(pads[2], makeTank(4.f, 7.f, rgb(225, 225, 220)), {8.f, 8.f, 8.f}, 6.f, 3);
    hw::GameObject* sites = b.piece("Sites", done(site), glm::vec3(0.f));
    // The buildings share one object at the origin, so their world positions serve directly as
    // collider centres.
    for (const auto& [c, s] : boxes) b.solidBox(sites, s, c);

    // Mesas far off all round.
    auto far = newMesh("Mesas");
    for (int i = 0; i < 22; ++i) {
        // The sine terms break up the even 16.4 degree spacing, and r swings between 350 and 610
        // m, past the terrain's 320 m edge, without any random numbers.
        const float a = glm::radians(360.f * i / 22.f + 6.f * std::sin(i * 2.1f));
        const float r = 480.f + 130.f * std::sin(i * 1.9f + 0.5f);
        hw::appendMesh(*far, *mesa(50.f + 30.f * std::cos(i * 1.1f), 50.f + 35.f * std::sin(i * 0.7f + 1.f), i),
                       placed({r * std::cos(a), -2.f, r * std::sin(a)}, 20.f * i));
    }
    b.piece("Mesas", done(far), glm::vec3(0.f), 0.f, kLayerBackdrop);

    // The fractions count from the start of the lane named. The backward lane starts in the north,
    // so 0.06 there is a northern point, while 0.1 on the forward lane is a southern one.
    addStartOnLane(info, "Start_South", road.forward, 0.1f);
    addStartOnLane(info, "Start_Dunes", road.forward, 0.36f);
    addStartOnLane(info, "Start_Mesa", road.forward, 0.66f);
    addStartOnLane(info, "Start_Canyon", road.backward, 0.3f);
    addStartOnLane(info, "Start_North", road.backward, 0.06f);
    return b.finish();
}
