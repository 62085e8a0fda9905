/*
 * Lays out a drivable mountain map: one two-way road climbs from a flat yard in the valley to a
 * village on the plateau, with a turning loop at each end and a sawmill off a bend. Each step
 * feeds the next: lanes come from the road's centre line, delivery spots from the lanes, pads from
 * loops and spots, and the terrain is cut round road and pads. Props come after that, because they
 * are tested against the finished heights, spots and lanes. The map description collects in `info`
 * while the scene objects collect in the builder, whose root is returned.
 */
#include "content/maps/snow_map.h"

#include "content/maps/map_kit.h"
#include "engine/render/mesh_shapes.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

using namespace mapkit;

namespace {

// The lane offset is a quarter of the road width, which centres each lane in its 4.5 m half.
// Terrain runs to kEdge, 20 m beyond the 300 m bounds set below.
constexpr float kRoadWidth = 9.f, kLaneOffset = 2.25f, kLoopRadius = 16.f, kEdge = 320.f;

// The rotation applies first, so a mesh turns about its own origin before it is moved to p.
glm::mat4 placed(glm::vec3 p, float yaw) {
    return glm::rotate(glm::translate(glm::mat4(1.f), p), glm::radians(yaw), glm::vec3(0, 1, 0));
}

// The mountain: rising from the valley in the south-west to the plateau in the north-east,
// with rolling ridges, and steep walls round the edge of the map.
float mountain(float x, float z) {
    // Climbs faster along z than along x: -6 m at (-300, -300) and about 59 m at (300, 300),
    // before ridges and wall.
    const float slope = 0.075f * ((x + 300.f) * 0.45f + (z + 300.f)) - 6.f;
    const float ridges = 7.f * std::sin(x * 0.021f + 1.3f) * std::cos(z * 0.017f) + 3.f * std::sin((x + z) * 0.045f);
    const float rim = std::max(std::abs(x), std::abs(z));
    // Zero up to 255 m from the middle. Squaring it below lets the wall start level and then
    // steepen: 300 m out gives 54 and adds 32.4 m, 320 m out gives 78 and adds 67.6 m.
    const float wall = 90.f * std::clamp((rim - 255.f) / 75.f, 0.f, 1.f);
    return slope + ridges + wall * wall / 90.f;
}

// The blends meet at slope 0.3, where both give pure `shade`, so no seam shows there. A slope of
// 0.36 is half shade, half rock. Ground below 5 m is tinted slightly darker, and the clamp keeps
// that extra 0.1 from overshooting near 0.3.
glm::vec4 snowColour(float y, float slope) {
    const glm::vec4 snow = rgb(208, 214, 226), shade = rgb(178, 190, 210), rock = rgb(138, 136, 146);
    if (slope > 0.42f) return rock;
    if (slope > 0.3f) return glm::mix(shade, rock, (slope - 0.3f) / 0.12f);
    return glm::mix(snow, shade, std::clamp(slope / 0.3f + (y < 5.f ? 0.1f : 0.f), 0.f, 1.f));
}

// Snow banks along both edges of a road: a low ridge just outside the asphalt.
hw::MeshRef snowBanks(const std::vector<glm::vec3>& centre, float width) {
    auto m = newMesh("SnowBanks");
    FaceWriter w(*m);
    const glm::vec4 white = rgb(218, 224, 234), side = rgb(190, 200, 218);
    // For the 9 m road the profile runs from the asphalt edge at 4.5 m, up to a crest at 5.6 m,
    // then down to a foot at 7.1 m from the centre line.
    for (float sign : {-1.f, 1.f}) {
        const auto edge = offsetLine(centre, sign * 0.5f * width);
        const auto crest = offsetLine(centre, sign * (0.5f * width + 1.1f));
        const auto foot = offsetLine(centre, sign * (0.5f * width + 2.6f));
        for (size_t i = 1; i < centre.size(); ++i) {
            // Gaps every so often, as a plough leaves them.
            if (i % 23 == 0) continue;
            // The foot drops 0.45 m below road level, deeper than the default 0.35 m road inset of
            // the terrain, so the bank ends in the ground rather than hovering over it.
            const glm::vec3 up(0.f, 0.7f, 0.f), down(0.f, -0.45f, 0.f);
            // Points away from the road on both sides, so the same two facing hints serve either
            // sign: the inner face looks up and back at the road, the outer one up and away.
            const glm::vec3 out = (crest[i] - edge[i]);
            w.quad(edge[i - 1], edge[i], crest[i] + up, crest[i - 1] + up, white, glm::vec3(0, 1, 0) - out);
            w.quad(crest[i - 1] + up, crest[i] + up, foot[i] + down, foot[i - 1] + down, side, glm::vec3(0, 1, 0) + out);
        }
    }
    return done(m);
}

// The tower reaches from z = 7.5 to 11.5, overlapping the front of the 16 m deep house by half a
// metre so no gap shows. The dark panel sits just proud of the tower's face, so the two don't
// share a plane.
hw::MeshRef makeChurch() {
    auto m = newMesh("Church");
    const glm::vec4 wall = rgb(236, 226, 206), roof = rgb(150, 60, 50), snow = rgb(244, 246, 250);
    hw::appendMesh(*m, *makeHouse(9.f, 16.f, 6.f, wall, snow), glm::mat4(1.f));
    hw::appendMesh(*m, *hw::makeBox({4.f, 14.f, 4.f}, wall), glm::translate(glm::mat4(1.f), {0, 7.f, 9.5f}));
    hw::appendMesh(*m, *hw::makeCone(3.2f, 6.f, 4, roof), glm::translate(glm::mat4(1.f), {0, 17.f, 9.5f}));
    hw::appendMesh(*m, *hw::makeBox({1.2f, 1.6f, 0.1f}, rgb(60, 70, 90)), glm::translate(glm::mat4(1.f), {0, 10.f, 11.55f}));
    return done(m);
}

hw::MeshRef logPile() {
    auto m = newMesh("Logs");
    const glm::vec4 bark = rgb(120, 84, 58);
    // Rows of 4, 3 and 2 logs. Each row shifts by half the 0.8 m spacing to rest in the hollows
    // below, and rises 0.7 m, close to the 0.69 m at which logs 0.8 m apart would touch.
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 4 - row; ++i) {
            glm::mat4 t = glm::translate(glm::mat4(1.f), {-1.2f + 0.8f * i + 0.4f * row, 0.4f + 0.7f * row, 0.f});
            t = glm::rotate(t, glm::radians(90.f), glm::vec3(1, 0, 0));
            hw::appendMesh(*m, *hw::makeCylinder(0.38f, 7.f, 7, bark), t);
        }
    return done(m);
}

} // namespace

hw::GameObject* buildSnowMap(MapInfo& info) {
    // Clears whatever the caller passed in, since the steps below add lanes, spots and yards to
    // it.
    info = MapInfo{};
    info.theme = "Snow";
    info.boundsMin = {-300.f, -300.f};
    info.boundsMax = {300.f, 300.f};
    MapBuilder b("SnowMap");

    // The road: flat where it meets the yard and the village, about 4 % elsewhere.
    const std::vector<glm::vec3> control = {
        {-167.f, 0.03f, -208.f}, {-143.f, 0.03f, -208.f}, {-94.f, 2.5f, -202.f}, {-34.f, 6.5f, -180.f},
        {3.f, 10.f, -136.f},     {0.f, 13.5f, -88.f},     {-39.f, 17.f, -53.f},  {-87.f, 21.f, -27.f},
        {-107.f, 24.5f, 12.f},   {-95.f, 28.f, 54.f},     {-51.f, 32.f, 85.f},   {8.f, 36.f, 100.f},
        {71.f, 40.f, 119.f},     {110.f, 43.5f, 141.f},   {129.f, 44.03f, 154.f}, {151.f, 44.03f, 167.f}};
    // The control heights end at 0.03 and 44.03, which is 3 cm above the yard pad at 0 and the
    // village pad at 44.
    const auto centre = smoothLine(control, 4.f);
    // The first two control points share z = -208, so the road sets off due east and the loop lies
    // straight behind it.
    const glm::vec3 startLoop = centre.front() + glm::vec3(-40.f, 0.f, 0.f);
    const glm::vec3 endDir = glm::normalize(centre.back() - centre[centre.size() - 2]);
    // Only the ground part of the last segment's direction is used, so the loop centre keeps the
    // height of the road's end.
    const glm::vec3 endLoop = centre.back() + glm::vec3(endDir.x, 0.f, endDir.z) * 40.f;
    const LoopedRoad road = addLoopedRoad(info, "MountainRoad", centre, kLaneOffset, 11.f, startLoop, endLoop, kLoopRadius);

    // Spots: two off the yard's loop, two off the village's, one on the sawmill's pad by a bend.
    const float yardY = 0.f, villageY = 44.f;
    // These references point into info.lanes, so take them after every lane is added; adding lanes
    // while they are in use could invalidate them.
    const LanePath& yardLoop = info.lanes[road.startLoop];
    const LanePath& villageLoop = info.lanes[road.endLoop];
    auto loopAt = [](const LanePath& loop, float fraction) { return loop.length() * fraction; };
    // Off each loop: one spot straight on where its half circle begins, one from its apex
    // (half way round the symmetric loop).
    const float yardStraight = yardLoop.project(startLoop + glm::vec3(0, 0, kLoopRadius));
    // The point to the right of the arriving direction, one radius from the centre. The yard uses
    // the same rule: traffic arrives heading -x, whose right is +z.
    const float villageStraight = villageLoop.project(endLoop + glm::vec3(endDir.z, 0.f, -endDir.x) * kLoopRadius);
    std::vector<DeliverySpot> spots = {
        spotOffLane(info, road.startLoop, yardStraight, 0, 0.f, 10.f, {7.f, 26.f}, yardY, "Yard_Bay1"),
        spotOffLane(info, road.startLoop, loopAt(yardLoop, 0.5f), 0, 0.f, 10.f, {7.f, 26.f}, yardY, "Yard_Bay2"),
        spotOffLane(info, road.endLoop, villageStraight, 0, 0.f, 10.f, {7.f, 26.f}, villageY, "Village_Square"),
        spotOffLane(info, road.endLoop, loopAt(villageLoop, 0.5f), 0, 0.f, 10.f, {7.f, 26.f}, villageY, "Village_Church")};
    const LanePath& down = info.lanes[road.backward];
    const float sawAt = down.project({-107.f, 0.f, 12.f});
    // The lane rides 3 cm above its pad, so the pad height is taken from the lane instead of being
    // fixed by hand.
    const float sawY = down.pointAt(sawAt).y - 0.03f;
    spots.push_back(spotOffLane(info, road.backward, sawAt, 1, 18.f, 12.f, {7.f, 26.f}, sawY, "Sawmill"));

    // Pads: each covers its loop or turn-off and its spots with room to spare.
    std::vector<glm::vec3> yardPts = yardLoop.points, villagePts = villageLoop.points, sawPts;
    // Relies on the order of `spots`: 0 and 1 belong to the yard, 2 and 3 to the village, 4 to the
    // sawmill.
    for (int i = 0; i < 2; ++i) {
        for (const glm::vec3& c : spotCorners(spots[i])) yardPts.push_back(c);
        for (const glm::vec3& c : spotCorners(spots[i + 2])) villagePts.push_back(c);
    }
    for (const glm::vec3& c : spotCorners(spots[4])) sawPts.push_back(c);
    // This order must match the names given to addPads and the later uses of pads[0] and pads[1].
    const std::vector<TerrainPad> pads = {padAround(yardPts, 12.f, yardY), padAround(villagePts, 12.f, villageY),
                                          padAround(sawPts, 12.f, sawY)};
    addSpots(info, spots);

    TerrainStyle style;
    style.min = glm::vec2(-kEdge);
    style.max = glm::vec2(kEdge);
    style.cell = 10.f;
    style.shoulder = 12.f;
    style.height = mountain;
    style.color = snowColour;
    const std::vector<TerrainRoad> roads = {{centre, kRoadWidth}};
    buildTerrain(b, style, roads, pads);
    // Added as ground, so the banks can be driven over. The mesh is already in world coordinates
    // and needs no placement.
    b.ground("SnowBanks", snowBanks(centre, kRoadWidth));
    addPads(b, info, pads, {"LumberYard", "VillageSquare", "SawmillYard"}, rgb(150, 152, 160));

    // Pines on the gentler slopes; rocks on the steeper ones.
    auto slopeAt = [&](glm::vec3 p) {
        // Rise over run from two samples 2 m away; p must lie on the terrain, as scatter's
        // candidates do. Rises of 0.6 m and 0.8 m give 0.5, which is too steep for a pine but fine
        // for a rock. Between 0.25 and 0.45 both may appear.
        const float dx = terrainHeight(style, roads, pads, p.x + 2.f, p.z) - p.y;
        const float dz = terrainHeight(style, roads, pads, p.x, p.z + 2.f) - p.y;
        return std::sqrt(dx * dx + dz * dz) / 2.f;
    };
    std::vector<glm::vec3> pineAt;
    // Sunk 0.4 m so that the base stays buried on the downhill side of a slope.
    for (const glm::vec3& p : scatter(style, roads, pads, 900, 5u, 7.f, [&](glm::vec3 q) { return slopeAt(q) < 0.45f; }))
        pineAt.push_back(p - glm::vec3(0.f, 0.4f, 0.f));
    scatterPieces(b, "Pines", pineAt, {makePine(9.f, true), makePine(12.f, true), makePine(7.f, false)}, kLayerLandmarks,
                  {0.7f, 4.f, 0.7f});
    std::vector<glm::vec3> rockAt;
    for (const glm::vec3& p : scatter(style, roads, pads, 260, 9u, 9.f, [&](glm::vec3 q) { return slopeAt(q) > 0.25f; }))
        rockAt.push_back(p - glm::vec3(0.f, 0.6f, 0.f));
    std::vector<hw::MeshRef> rockMeshes;
    for (unsigned i = 0; i < 4; ++i) rockMeshes.push_back(makeRock(2.5f + 1.f * i, rgb(130, 130, 140), 70u + i));
    scatterPieces(b, "Rocks", rockAt, rockMeshes, kLayerWorld, {2.f, 1.5f, 2.f});

    // The lumber yard: a shed and log piles clear of the bays.
    const TerrainPad& yard = pads[0];
    auto yardMesh = newMesh("LumberYard");
    std::vector<std::pair<glm::vec3, glm::vec3>> yardBoxes;
    // Pad corners are (x, z) pairs, so min.y here is a z coordinate. The offsets leave 3 m between
    // the 22 x 12 m shed and the pad's edges.
    const glm::vec3 shed{yard.min.x + 14.f, yardY, yard.min.y + 9.f};
    if (clearOf(info, spots, shed, 11.f)) {
        hw::appendMesh(*yardMesh, *makeWarehouse(22.f, 12.f, 7.f, 2, 9.f, rgb(150, 90, 60)), placed(shed, 0.f));
        // Boxes are stored in world coordinates, which works because the merged piece is placed at
        // the origin unturned.
        yardBoxes.push_back({shed + glm::vec3(0, 3.5f, 0), {22.f, 7.f, 12.f}});
    }
    const hw::MeshRef logs = logPile();
    for (int i = 0; i < 4; ++i) {
        // Piles are 7 m long and 9 m apart, leaving 2 m between them. One that would block a spot
        // or lane is dropped, not moved.
        const glm::vec3 at{yard.max.x - 8.f, yardY, yard.min.y + 8.f + 9.f * i};
        if (!clearOf(info, spots, at, 4.f)) continue;
        hw::appendMesh(*yardMesh, *logs, placed(at, 0.f));
        yardBoxes.push_back({at + glm::vec3(0, 1.f, 0), {3.2f, 2.f, 7.f}});
    }
    hw::GameObject* yardObj = b.piece("LumberYard", done(yardMesh), glm::vec3(0.f));
    for (const auto& [c, sz] : yardBoxes) b.solidBox(yardObj, sz, c);

    // The sawmill on its pad, beside the spot with its open front toward it.
    const DeliverySpot& sawSpot = spots[4];
    // Set to the right of the spot and turned to face back at it. The collider reaches 7.4 m in
    // front of the mill's origin, so 13.5 - 7.4 - 3.5 leaves 2.6 m beside the 7 m wide spot.
    const glm::vec3 millAt = sawSpot.centre + directionOf(sawSpot.yaw + 90.f) * 13.5f;
    hw::GameObject* mill = b.piece("Sawmill", makeWarehouse(18.f, 10.f, 6.f, 1, 0.f, rgb(140, 96, 64)), millAt, sawSpot.yaw - 90.f);
    b.solidBox(mill, {18.f, 6.f, 12.4f}, {0.f, 3.f, 1.2f});

    // The village: houses along the square's far edges and a church in its corner.
    const TerrainPad& square = pads[1];
    static const glm::vec4 walls[] = {rgb(214, 120, 92), rgb(232, 206, 160), rgb(150, 100, 70), rgb(236, 232, 220),
                                      rgb(120, 150, 170)};
    auto village = newMesh("Village");
    std::vector<std::pair<glm::vec3, glm::vec3>> houseBoxes;
    const glm::vec3 church{square.max.x - 12.f, villageY, square.max.y - 12.f};
    hw::appendMesh(*village, *makeChurch(), placed(church, 225.f));
    // The church is turned 225 degrees to face into the square, but its box stays aligned with the
    // axes, so a square footprint stands in for it.
    houseBoxes.push_back({church + glm::vec3(0, 4.f, 0), {14.f, 8.f, 14.f}});
    int h = 0;
    // A rejected house leaves h alone, so wall colours keep cycling without skips. The box can't
    // turn with the merged mesh, so its width and depth are swapped for the 270 degree row.
    auto house = [&](glm::vec3 at, float yaw) {
        if (glm::distance(at, church) < 16.f || !clearOf(info, spots, at, 5.f)) return;
        hw::appendMesh(*village, *makeHouse(8.f, 7.f, 4.f, walls[h % 5], rgb(244, 246, 250)), placed(at, yaw));
        houseBoxes.push_back({at + glm::vec3(0, 2.5f, 0), yaw == 270.f ? glm::vec3(7.f, 5.f, 8.f) : glm::vec3(8.f, 5.f, 7.f)});
        ++h;
    };
    // Both rows run toward the church's corner, where the 16 m distance test leaves houses out.
    // Yaw 180 and 270 turn the fronts inward from the two far edges.
    for (float x = square.min.x + 6.f; x < square.max.x - 6.f; x += 12.f) house({x, villageY, square.max.y - 5.f}, 180.f);
    for (float z = square.min.y + 6.f; z < square.max.y - 6.f; z += 12.f) house({square.max.x - 5.f, villageY, z}, 270.f);
    hw::GameObject* villageObj = b.piece("Village", done(village), glm::vec3(0.f));
    for (const auto& [c, sz] : houseBoxes) b.solidBox(villageObj, sz, c);

    // Far mountains all round.
    auto far = newMesh("Mountains");
    for (int i = 0; i < 28; ++i) {
        // Peaks stand about 12.9 degrees apart and shift by at most 5, so neighbours never swap
        // places. The sines make the ring look irregular yet identical on every build.
        const float a = glm::radians(360.f * i / 28.f + 5.f * std::sin(i * 1.7f));
        const float r = 520.f + 90.f * std::sin(i * 2.3f), height = 150.f + 70.f * std::cos(i * 1.3f);
        const float base = 120.f + 40.f * std::sin(i * 0.9f);
        const glm::vec3 at{r * std::cos(a), 0.f, r * std::sin(a)};
        hw::appendMesh(*far, *hw::makeCone(base, height, 6, rgb(150, 158, 176)), placed(at + glm::vec3(0, height * 0.5f, 0), 15.f * i));
        hw::appendMesh(*far, *hw::makeCone(base * 0.38f, height * 0.38f, 6, rgb(240, 244, 250)),
                       placed(at + glm::vec3(0, height * 0.81f, 0), 15.f * i));
    }
    b.piece("Mountains", done(far), glm::vec3(0.f), 0.f, kLayerBackdrop);

    // Start points where the road runs straight for a rig's length behind.
    addStartOnLane(info, "Start_Valley", road.forward, 0.08f);
    addStartOnLane(info, "Start_Bend", road.forward, 0.3f);
    addStartOnLane(info, "Start_Forest", road.forward, 0.62f);
    // Fractions on the backward lane count from the village end, so 0.45 lies a little above the
    // middle of the climb and 0.07 close to the village.
    addStartOnLane(info, "Start_Hill", road.backward, 0.45f);
    addStartOnLane(info, "Start_Village", road.backward, 0.07f);
    // Must stay last: shadows, the ground collider and batching are made from what has been placed
    // by then.
    return b.finish();
}
