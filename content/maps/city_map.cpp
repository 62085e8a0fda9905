/*
 * Builds the town as scene objects and fills a MapInfo with its lanes, delivery spots, points,
 * areas and walkways. The ground plane is x east and z north, in metres, and traffic keeps right.
 * roads() lays the lanes first and records their indices in arms_, from which the junction
 * connectors, the delivery approaches and the starts are derived. Each block fills shared meshes
 * and box lists, which flushBlock turns into objects before the next block begins. Variation comes
 * from rnd(), so a rebuild gives the same town.
 */
#include "content/maps/city_map.h"

#include "content/maps/map_kit.h"
#include "engine/core/engine.h"
#include "engine/render/mesh_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

using namespace mapkit;

namespace {

// The street grid: avenues run north-south at x = kLine[i], streets east-west at z = kLine[j].
// Line 3 of each (x = 0 and z = 0) is four-lane; they cross at the roundabout.
constexpr int kLines = 7;
// The lines stand 80 m apart. Their order from low to high matters: arm N of junction (i, j) leads
// to (i, j + 1), and the block of index b lies between lines b - 1 and b.
constexpr float kLine[kLines] = {-240.f, -160.f, -80.f, 0.f, 80.f, 160.f, 240.f};
constexpr int kWide = 3;
constexpr float kEdge = 300.f;       // the town wall
constexpr float kKerbRadius = 12.f;  // junction corners
constexpr float kPavement = 4.f;
constexpr float kKerb = 0.15f;       // pavement height
constexpr float kRingOuter = 21.f, kRingLane = 15.f, kIsland = 9.f, kRingReach = 26.f;

constexpr float kStreetSpeed = 11.f, kAvenueSpeed = 14.f, kStraightSpeed = 9.f, kLeftSpeed = 6.f,
                kRightSpeed = 5.f, kRingSpeed = 6.f;

const glm::vec4 kAsphalt{0.3f, 0.31f, 0.34f, 1.f};  // the engine's road colour, so roads and base meet
const glm::vec4 kPaving = rgb(160, 160, 155), kKerbStone = rgb(222, 222, 214), kGrass = rgb(112, 178, 86);
constexpr float kKerbWidth = 0.35f;  // the kerb stones' band along a pavement's edge
const glm::vec4 kWhite = rgb(242, 242, 235), kYellow = rgb(250, 205, 50), kConcrete = rgb(140, 142, 144);
const glm::vec4 kDirt = rgb(170, 140, 100);

// The order matters: (arm + 2) % 4 is the opposite arm, and the three tables below are indexed by
// arm.
enum Arm { N, E, S, W };
const glm::vec3 kArmDir[4] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
const char* const kArmName[4] = {"N", "E", "S", "W"};
constexpr float kArmAngle[4] = {90.f, 0.f, 270.f, 180.f};  // angle in the ground plane, 0 along +x

// Right of a heading seen from above: north (0, 0, 1) gives east (1, 0, 0), and east gives south.
// Lanes, stop lines and signals take their side of the road from it.
glm::vec3 rightOf(glm::vec3 d) { return {d.z, 0.f, -d.x}; }
bool same(glm::vec3 a, glm::vec3 b) { return glm::dot(a, b) > 0.9f; }
glm::vec3 unitAt(float degrees) {
    const float r = glm::radians(degrees);
    return {std::cos(r), 0.f, std::sin(r)};
}
// Heading of counter-clockwise travel around a circle at `degrees` (right-hand traffic).
glm::vec3 ringTangent(float degrees) {
    const float r = glm::radians(degrees);
    return {-std::sin(r), 0.f, std::cos(r)};
}

float halfWidth(int line) { return line == kWide ? 8.f : 5.f; }
// Distances of the lane centres from the road's middle, inner lane first; arms_ keeps this order.
// The wide road's 8 m half holds two 4 m lanes, centred at 2 and 6, and a narrow road's 5 m half
// holds one at 2.5.
std::vector<float> laneOffsets(int line) {
    return line == kWide ? std::vector<float>{2.f, 6.f} : std::vector<float>{2.5f};
}
bool roundabout(int i, int j) { return i == kWide && j == kWide; }
// From a junction's centre to the stop line of an arm crossing road line `cross`.
float reach(int cross, bool ring) { return ring ? kRingReach : halfWidth(cross) + kKerbRadius + 4.5f; }
// From a junction's centre to where the straight kerbs of an arm begin.
float kerbStart(int cross, bool ring) { return ring ? kRingOuter : halfWidth(cross) + kKerbRadius; }

// Repeatable 0..1 values for placing things.
float rnd(int a, int b, int c) {
    // Unsigned arithmetic wraps, so overflow is well defined here. The result can be exactly 1,
    // which is why callers that pick from a table scale by slightly less than its size, such as
    // 9.99 for ten walls.
    unsigned h = static_cast<unsigned>(a) * 73856093u ^ static_cast<unsigned>(b) * 19349663u ^
                 static_cast<unsigned>(c) * 83492791u;
    h = (h ^ (h >> 15)) * 2246822519u;
    h = (h ^ (h >> 13)) * 3266489917u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.f;
}

glm::mat4 placed(glm::vec3 p, float yaw) {
    return glm::rotate(glm::translate(glm::mat4(1.f), p), glm::radians(yaw), glm::vec3(0, 1, 0));
}

// One piece of town between road lines, with bi and bj from 0 to 7 counted from the west and the
// south. Its bounds are kerb lines, or the town wall on an outer side. bare and the notch fields
// have to be set before sideProps runs, because it reads them.
struct Block {
    float x0, z0, x1, z1;
    int bi, bj;
    // Which sides face a road (not the town wall): south, east, north, west.
    bool road[4];
    // Sides without pavement furniture (the open side of a yard).
    bool bare[4] = {false, false, false, false};
    // A lay-by cut `notchDepth` deep into side `notchSide` between x = notch0 and notch1.
    int notchSide = -1;
    float notch0 = 0.f, notch1 = 0.f, notchDepth = 0.f;
};

class CityBuilder {
public:
    explicit CityBuilder(MapInfo& info) : b_("CityMap"), info_(info) {}

    hw::GameObject* build();

private:
    // Indices into info_.lanes of the lanes that touch one arm of a junction: those of in end
    // there, those of out start there. A lane is therefore listed at both junctions of its
    // segment, once as out and once as in.
    struct ArmLanes {
        std::vector<int> in, out;  // by lane offset, inner first
    };

    glm::vec3 junction(int i, int j) const { return {kLine[i], 0.f, kLine[j]}; }
    bool hasArm(int i, int j, int arm) const {
        return arm == N ? j < kLines - 1 : arm == S ? j > 0 : arm == E ? i < kLines - 1 : i > 0;
    }
    // The road line an arm runs along, and the one it crosses at the junction.
    static int armRoad(int i, int j, int arm) { return arm == N || arm == S ? i : j; }
    static int armCross(int i, int j, int arm) { return arm == N || arm == S ? j : i; }

    // The returned index is what arms_, the next links and the spots keep. It stays good while the
    // list grows, as lanes are only appended, whereas a reference to a lane may not outlive the
    // next addLane.
    int addLane(std::string name, std::vector<glm::vec3> pts, float speed, bool connector) {
        LanePath lane;
        lane.name = std::move(name);
        lane.points = std::move(pts);
        lane.speedHint = speed;
        lane.connector = connector;
        info_.lanes.push_back(std::move(lane));
        return static_cast<int>(info_.lanes.size()) - 1;
    }
    void link(int from, int to) { info_.lanes[from].next.push_back(to); }

    void roads();
    void junctionLanes(int i, int j);
    void roundaboutLanes();
    void paint();
    void markings(glm::vec3 a, glm::vec3 c, int road);
    void asphalt();
    void blocks();
    void slab(const Block& k, const std::vector<std::vector<glm::vec2>>& pieces);
    void buildingsIn(const Block& k, float x0, float z0, float x1, float z1, bool shops, int frontSide);
    void sideProps(const Block& k);
    void park(const Block& k);
    void plaza(float sx, float sz);
    void layBy(float x0, float z0, float x1, float z1);
    void layBySpot(const std::string& name, int laneIndex, glm::vec3 centre, glm::vec2 size);
    void depot(const Block& k);
    void construction(const Block& k);
    void wallAndBackdrop();
    void startsAndSignals();
    void addProp(hw::Mesh& mesh, std::vector<std::pair<glm::vec3, glm::vec3>>& boxes, const hw::MeshRef& src,
                 glm::vec3 at, float yaw, glm::vec3 box);
    void flushBlock(const std::string& name);
    // Finds a lane of an arm by its place from the road's middle, with k limited to the outermost
    // one there is: k = 1 on a one-lane road gives lane 0. An arm without lanes gives -1. Callers
    // use the result as an index directly, so they must name an arm that exists.
    int lane(int i, int j, int arm, bool out, int k) const {
        const ArmLanes& a = arms_[i][j][arm];
        const auto& v = out ? a.out : a.in;
        return v.empty() ? -1 : v[std::min<size_t>(k, v.size() - 1)];
    }
    void addSpot(const std::string& name, glm::vec3 centre, float yaw, glm::vec2 size, int laneIndex,
                 std::vector<glm::vec3> approach);

    MapBuilder b_;
    MapInfo& info_;
    ArmLanes arms_[kLines][kLines][4];
    std::shared_ptr<hw::Mesh> paint_ = newMesh("RoadPaint");

    // What the block being built collects: its meshes by layer and its solid boxes (centre, size).
    std::shared_ptr<hw::Mesh> buildings_, props_, small_;
    std::vector<std::pair<glm::vec3, glm::vec3>> buildingBoxes_, propBoxes_;
    // 1 where a junction has traffic lights. paint() reads it for the zebras and
    // startsAndSignals() for the poles, so build() fills it before either.
    int signalled_[kLines][kLines] = {};
};

// Works in two passes. The first gives each segment its lanes and enters them at both of its
// junctions. The second joins them and needs arms_ complete, because a junction's south and west
// arms are entered from the neighbour's side.
void CityBuilder::roads() {
    // Segment lanes between neighbouring junctions, both ways, for every lane offset.
    for (int i = 0; i < kLines; ++i)
        for (int j = 0; j < kLines; ++j)
            for (int arm : {N, E}) {
                if (!hasArm(i, j, arm)) continue;
                const int ni = arm == E ? i + 1 : i, nj = arm == N ? j + 1 : j;
                const int road = armRoad(i, j, arm);
                const glm::vec3 u = kArmDir[arm], a = junction(i, j), c = junction(ni, nj);
                // Lanes stop short of both junctions to leave room for the turns. Crossing a
                // narrow road takes 5 + 12 + 4.5 = 21.5 m, so two such junctions leave 80 - 43 =
                // 37 m of lane. A wide crossing takes 24.5 m and the roundabout 26 m.
                const float ra = reach(armCross(i, j, arm), roundabout(i, j));
                const float rc = reach(armCross(ni, nj, arm), roundabout(ni, nj));
                const bool wide = road == kWide;
                const std::string base = std::string(arm == N ? "Ave" : "St") + std::to_string(road) + "_" +
                                         std::to_string(arm == N ? j : i) + "_";
                for (float o : laneOffsets(road)) {
                    // Each direction measures its offset to its own right, so the two lanes land
                    // on opposite sides of the middle: for a northbound lane 2.5 m east of it, the
                    // way back lies 2.5 m west.
                    const glm::vec3 fwd = rightOf(u) * o, back = rightOf(-u) * o;
                    const int out = addLane(base + (arm == N ? "N" : "E"), {a + u * ra + fwd, c - u * rc + fwd},
                                            wide ? kAvenueSpeed : kStreetSpeed, false);
                    const int ret = addLane(base + (arm == N ? "S" : "W"), {c - u * rc + back, a + u * ra + back},
                                            wide ? kAvenueSpeed : kStreetSpeed, false);
                    arms_[i][j][arm].out.push_back(out);
                    arms_[i][j][arm].in.push_back(ret);
                    // The lane that leaves this junction arrives at the neighbour through the
                    // facing arm, so in and out swap there.
                    const int opposite = (arm + 2) % 4;
                    arms_[ni][nj][opposite].out.push_back(ret);
                    arms_[ni][nj][opposite].in.push_back(out);
                }
            }
    for (int i = 0; i < kLines; ++i)
        for (int j = 0; j < kLines; ++j)
            if (roundabout(i, j)) roundaboutLanes();
            else junctionLanes(i, j);
}

// Adds connector lanes from the incoming lanes to the arms they may take and links them at both
// ends, so that a route can run segment, connector, segment. An arm is not paired with itself, so
// there are no U-turns.
void CityBuilder::junctionLanes(int i, int j) {
    const glm::vec3 centre = junction(i, j);
    const std::string name = "J" + std::to_string(i) + std::to_string(j);
    for (int a = 0; a < 4; ++a) {
        if (!hasArm(i, j, a)) continue;
        const glm::vec3 uA = kArmDir[a], dIn = -uA;
        const float hwA = halfWidth(armRoad(i, j, a));
        const auto offA = laneOffsets(armRoad(i, j, a));
        const ArmLanes& inArm = arms_[i][j][a];
        for (int bArm = 0; bArm < 4; ++bArm) {
            if (bArm == a || !hasArm(i, j, bArm)) continue;
            const glm::vec3 uB = kArmDir[bArm];
            const float hwB = halfWidth(armRoad(i, j, bArm));
            const auto offB = laneOffsets(armRoad(i, j, bArm));
            const ArmLanes& outArm = arms_[i][j][bArm];
            const bool straight = same(uB, dIn), right = same(uB, rightOf(dIn));
            const int nIn = static_cast<int>(inArm.in.size()), nOut = static_cast<int>(outArm.out.size());
            for (int k = 0; k < nIn; ++k) {
                // Chooses the lane to end in. Straight on keeps the lane; only the outermost lane
                // turns right and only the innermost turns left, into the matching lane of the new
                // road. A one-lane street's k = 0 is both, so it gets each direction that has an
                // arm. On the wide road lane 0 goes straight or left and lane 1 straight or right.
                int target;
                if (straight) target = std::min(k, nOut - 1);
                else if (right) target = k == nIn - 1 ? nOut - 1 : -1;
                else target = k == 0 ? 0 : -1;
                if (target < 0) continue;
                const int from = inArm.in[k], to = outArm.out[target];
                const glm::vec3 p0 = info_.lanes[from].points.back(), p1 = info_.lanes[to].points.front();
                std::vector<glm::vec3> pts;
                float speed = kStraightSpeed;
                if (straight) {
                    pts = {p0, p1};
                } else if (right) {
                    // Round the kerb corner between the two arms, keeping the lane's distance to it.
                    const glm::vec3 t1 = centre + uA * (hwB + kKerbRadius) + uB * offA[k];
                    // The curve begins and ends where the straight kerbs do. Between two narrow
                    // roads both points lie 17 m out and 14.5 m from where the lanes' lines cross:
                    // the kerb's 12 m radius plus the 2.5 m between lane and kerb. The 4.5 m from
                    // p0 to t1 stay straight.
                    const glm::vec3 t2 = centre + uB * (hwA + kKerbRadius) + uA * offB[target];
                    pts = {p0};
                    for (const glm::vec3& p : turnPath(t1, dIn, t2, uB, 8)) pts.push_back(p);
                    pts.push_back(p1);
                    speed = kRightSpeed;
                } else {
                    pts = turnPath(p0, dIn, p1, uB, 12);
                    speed = kLeftSpeed;
                }
                // The name reads junction, arm in, arm out, lane: J14_SN0 crosses junction (1, 4)
                // from its south arm to its north arm on lane 0.
                const int c = addLane(name + "_" + kArmName[a] + kArmName[bArm] + std::to_string(k), std::move(pts), speed, true);
                link(from, c);
                link(c, to);
            }
        }
    }
}

// The ring is a closed one-way loop of eight lanes: for each arm 60 degrees past it and 30 degrees
// on towards the next, (60 + 30) x 4 = 360. Entries join where a pass lane ends and exits leave
// where an onward lane ends. Traffic therefore merges 30 degrees beyond its own arm and can first
// leave at the next one.
void CityBuilder::roundaboutLanes() {
    const int i = kWide, j = kWide;
    const glm::vec3 centre = junction(i, j);
    // Per arm: the ring lane past the arm (from where exits leave to where entries join) and the
    // ring lane on to the next arm counter-clockwise.
    int pass[4], onward[4];
    for (int a = 0; a < 4; ++a) {
        const float phi = kArmAngle[a];
        auto p = arc(centre, kRingLane, phi - 30.f, phi + 30.f, 6);
        pass[a] = addLane(std::string("Ring_") + kArmName[a], std::move(p), kRingSpeed, true);
        auto q = arc(centre, kRingLane, phi + 30.f, phi + 60.f, 3);
        onward[a] = addLane(std::string("Ring_") + kArmName[a] + "+", std::move(q), kRingSpeed, true);
        link(pass[a], onward[a]);
    }
    // This needs a second loop, because an arm links to the pass lane of the next one, which has
    // to exist by then.
    for (int a = 0; a < 4; ++a) {
        const float phi = kArmAngle[a];
        const glm::vec3 merge = centre + unitAt(phi + 30.f) * kRingLane;
        for (size_t k = 0; k < arms_[i][j][a].in.size(); ++k) {
            const int from = arms_[i][j][a].in[k];
            auto pts = turnPath(info_.lanes[from].points.back(), -kArmDir[a], merge, ringTangent(phi + 30.f), 8);
            const int c = addLane(std::string("RingIn_") + kArmName[a] + std::to_string(k), std::move(pts), kRingSpeed, true);
            link(from, c);
            link(c, onward[a]);
        }
        // The arm reached from onward[a] is the next one counter-clockwise, 90 degrees on.
        int next = 0;
        // Adding 360 before fmod keeps the difference positive across the wrap: from the south arm
        // at 270 to the east arm at 0 it gives 0 - 270 + 360 = 90.
        for (int n = 0; n < 4; ++n)
            if (std::abs(std::fmod(kArmAngle[n] - phi + 360.f, 360.f) - 90.f) < 1.f) next = n;
        link(onward[a], pass[next]);
        const float nphi = kArmAngle[next];
        const glm::vec3 diverge = centre + unitAt(nphi - 30.f) * kRingLane;
        for (size_t k = 0; k < arms_[i][j][next].out.size(); ++k) {
            const int to = arms_[i][j][next].out[k];
            auto pts = turnPath(diverge, ringTangent(nphi - 30.f), info_.lanes[to].points.front(), kArmDir[next], 8);
            const int c = addLane(std::string("RingOut_") + kArmName[next] + std::to_string(k), std::move(pts), kRingSpeed, true);
            link(onward[a], c);
            link(c, to);
        }
    }
}

// Paints one stretch of road from kerb start to kerb start. The yellow lines, 0.14 m wide and
// centred 0.13 m either side of the middle, leave a 0.12 m gap. The dashes at 4 m run halfway
// between the wide road's lane centres at 2 and 6.
void CityBuilder::markings(glm::vec3 a, glm::vec3 c, int road) {
    const glm::vec3 u = glm::normalize(c - a), r = rightOf(u);
    const float hw = halfWidth(road);
    // Lines wide enough to read down the street: a double centre line, solid edges, long dashes.
    for (float side : {-1.f, 1.f}) {
        paintLine(*paint_, a + r * (side * 0.13f), c + r * (side * 0.13f), 0.14f, kYellow);
        paintLine(*paint_, a + r * (side * (hw - 0.3f)), c + r * (side * (hw - 0.3f)), 0.22f, kWhite);
        if (road == kWide) paintLine(*paint_, a + r * (side * 4.f), c + r * (side * 4.f), 0.2f, kWhite, 4.f, 4.f);
    }
}

void CityBuilder::asphalt() {
    // Only where it shows: a strip along every road line, cut into cells, and the corners that
    // the rounded kerbs leave at each junction; the blocks' pavements cover the rest.
    auto m = newMesh("Asphalt");
    FaceWriter w(*m);
    const glm::vec3 up(0.f, 1.f, 0.f);
    auto quad = [&](float x0, float z0, float x1, float z1) {
        w.quad({x0, 0.f, z0}, {x1, 0.f, z0}, {x1, 0.f, z1}, {x0, 0.f, z1}, kAsphalt, up);
    };
    for (int l = 0; l < kLines; ++l) {
        const float hw = halfWidth(l);
        // The strips run the full length of the town, so asphalt continues from the outermost
        // lines at 240 m to the wall at 300 m, where no lanes lead.
        for (float t = -kEdge; t < kEdge; t += kBatchCell) {
            quad(kLine[l] - hw, t, kLine[l] + hw, t + kBatchCell);
            quad(t, kLine[l] - hw, t + kBatchCell, kLine[l] + hw);
        }
    }
    for (int i = 0; i < kLines; ++i)
        for (int j = 0; j < kLines; ++j) {
            if (roundabout(i, j)) continue;
            const float ha = halfWidth(i), hs = halfWidth(j), R = kKerbRadius;
            for (float sx : {-1.f, 1.f})
                for (float sz : {-1.f, 1.f}) {
                    const glm::vec3 k{kLine[i] + sx * ha, 0.f, kLine[j] + sz * hs};
                    const glm::vec3 c = k + glm::vec3(sx * R, 0.f, sz * R);
                    // Start angle of the quarter circle that faces the junction, seen from its
                    // centre inside the block: for the north-east block the arc runs from 180 to
                    // 270 degrees. The triangles then fan out from the road corner k, since the
                    // shape between corner and arc is hollow and not one convex face.
                    const float a0 = sx > 0 ? (sz > 0 ? 180.f : 90.f) : (sz > 0 ? 270.f : 0.f);
                    const auto rim = arc(c, R, a0, a0 + 90.f, 4);
                    for (size_t p = 1; p < rim.size(); ++p) w.face({k, rim[p - 1], rim[p]}, kAsphalt, up);
                }
        }
    std::vector<glm::vec3> disc;
    for (int k = 0; k < 24; ++k) disc.push_back(junction(kWide, kWide) + unitAt(15.f * k) * kRingOuter);
    w.face(disc, kAsphalt, up);
    b_.piece("Asphalt", done(m), glm::vec3(0.f));
}

// Needs signalled_ filled but reads no lanes. It takes its distances from reach() and kerbStart(),
// and roads() uses reach() as well, so a changed distance moves stop lines and lane ends together.
void CityBuilder::paint() {
    for (int i = 0; i < kLines; ++i)
        for (int j = 0; j < kLines; ++j) {
            const glm::vec3 centre = junction(i, j);
            const bool ring = roundabout(i, j);
            for (int arm = 0; arm < 4; ++arm) {
                if (!hasArm(i, j, arm)) continue;
                const int road = armRoad(i, j, arm), cross = armCross(i, j, arm);
                const glm::vec3 u = kArmDir[arm], side = rightOf(-u);
                const float hw = halfWidth(road);
                if (arm == N || arm == E) {
                    const int ni = arm == E ? i + 1 : i, nj = arm == N ? j + 1 : j;
                    const glm::vec3 a = centre + u * kerbStart(cross, ring);
                    const glm::vec3 c = junction(ni, nj) - u * kerbStart(armCross(ni, nj, arm), roundabout(ni, nj));
                    markings(a, c, road);
                }
                // The stop line (a dashed give-way line at the roundabout) across the lanes coming in.
                const float r = reach(cross, ring) - 0.3f;
                // Only the incoming half is crossed: side points to the right of arriving traffic,
                // and the line runs from 0.3 m off the middle to 0.4 m short of the kerb.
                paintLine(*paint_, centre + u * r + side * 0.3f, centre + u * r + side * (hw - 0.4f), 0.45f, kWhite,
                          ring ? 0.6f : 0.f, ring ? 0.5f : 0.f);
                if (ring || signalled_[i][j]) {
                    const float s = kerbStart(cross, ring) + 2.f;
                    paintZebra(*paint_, centre + u * s - side * hw, centre + u * s + side * hw, 3.f, kWhite);
                }
            }
        }
    // Around the roundabout: the island with its kerb and an edge line between the arms.
    const glm::vec3 centre = junction(kWide, kWide);
    std::vector<glm::vec2> island;
    for (int k = 0; k < 16; ++k) {
        const float a = glm::radians(22.5f * k);
        island.push_back({centre.x + kIsland * std::cos(a), centre.z + kIsland * std::sin(a)});
    }
    auto isl = newMesh("Island");
    FaceWriter(*isl).prism(island, 0.f, 0.22f, kGrass, kKerbStone);
    b_.ground("Island", done(isl));
    hw::GameObject* fountain = b_.piece("Fountain", makeFountain(), centre + glm::vec3(0, 0.22f, 0));
    b_.solidBox(fountain, {8.f, 1.f, 8.f}, {0.f, 0.5f, 0.f});
    // Half the angle that an arm's opening takes out of the edge line, using 9 m for the wide
    // road's 8 m half and a metre to spare. asin(9 / 20.6) is about 25.9 degrees, which leaves an
    // arc of about 38 degrees between two arms.
    const float gap = glm::degrees(std::asin(9.f / (kRingOuter - 0.4f)));
    for (float phi : kArmAngle)
        paintPolyline(*paint_, arc(centre, kRingOuter - 0.4f, phi + gap, phi + 90.f - gap, 8), 0.2f, kWhite);
    paintPolyline(*paint_, arc(centre, kIsland + 0.5f, 0.f, 360.f, 24), 0.2f, kWhite);
    b_.piece("RoadPaint", done(paint_), glm::vec3(0.f));
}

// Adds a prop's mesh to a shared mesh and, when the box has a width, a solid for it to the given
// list. `at` is the foot of the prop, so the box is raised by half its height.
void CityBuilder::addProp(hw::Mesh& mesh, std::vector<std::pair<glm::vec3, glm::vec3>>& boxes,
                          const hw::MeshRef& src, glm::vec3 at, float yaw, glm::vec3 box) {
    hw::appendMeshLater(mesh, src, placed(at, yaw));
    if (box.x > 0.f) {
        // Boxes stay axis-aligned: props turn by right angles, so swap the sides when turned.
        const bool turned = std::abs(std::fmod(std::abs(yaw), 180.f) - 90.f) < 1.f;
        // Yaws of 90, -90 and 270 all count as turned: a bus stop 5 m wide and 1.8 m deep then
        // gets a box of 1.8 by 5.
        const glm::vec3 size = turned ? glm::vec3(box.z, box.y, box.x) : box;
        boxes.push_back({at + glm::vec3(0.f, box.y * 0.5f, 0.f), size});
    }
}

// Turns what the block collected into up to three objects, then starts empty meshes and lists. A
// mesh without vertices makes no object, and its boxes are dropped with it. Small props get no
// solids of their own: the boxes of benches and bins are in propBoxes_ and go with the street
// props.
void CityBuilder::flushBlock(const std::string& name) {
    auto solidObject = [&](const std::string& n, std::shared_ptr<hw::Mesh>& mesh, int layer,
                           std::vector<std::pair<glm::vec3, glm::vec3>>& boxes) {
        if (mesh && mesh->vertexCount() > 0) {
            hw::GameObject* o = b_.piece(n, done(mesh), glm::vec3(0.f), 0.f, layer);
            for (const auto& [c, s] : boxes) b_.solidBox(o, s, c);
        }
        mesh = newMesh(n.c_str());
        boxes.clear();
    };
    std::vector<std::pair<glm::vec3, glm::vec3>> none;
    solidObject(name + "_Buildings", buildings_, kLayerWorld, buildingBoxes_);
    solidObject(name + "_StreetProps", props_, kLayerStreetProps, propBoxes_);
    solidObject(name + "_SmallProps", small_, kLayerSmallProps, none);
}

// A convex outline moved `by` metres inwards on every side.
std::vector<glm::vec2> insetConvex(const std::vector<glm::vec2>& outline, float by) {
    // The average of the corners lies inside a convex outline and tells below which way is
    // inwards. Outlines may therefore run either way round, as the mirrored ones by the roundabout
    // do.
    glm::vec2 centre(0.f);
    for (const glm::vec2& p : outline) centre += p / static_cast<float>(outline.size());
    const size_t n = outline.size();
    // Each side's line moved inwards: a point on it and its direction.
    std::vector<glm::vec2> points(n), dirs(n);
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 a = outline[i], b = outline[(i + 1) % n];
        // A side without length has no direction to normalise; using +x keeps NaN out of the
        // corners.
        const glm::vec2 d = glm::length(b - a) > 1e-5f ? glm::normalize(b - a) : glm::vec2(1, 0);
        glm::vec2 in(-d.y, d.x);
        if (glm::dot(in, centre - 0.5f * (a + b)) < 0.f) in = -in;
        points[i] = a + in * by;
        dirs[i] = d;
    }
    std::vector<glm::vec2> out(n);
    for (size_t i = 0; i < n; ++i) {
        // Corner i lies where side i - 1 meets side i.
        const size_t j = (i + n - 1) % n;
        const float cross = dirs[j].x * dirs[i].y - dirs[j].y * dirs[i].x;
        // Parallel neighbours have no single crossing point, so the corner is moved straight
        // inwards.
        if (std::abs(cross) < 1e-4f) {
            out[i] = points[i];
            continue;
        }
        const glm::vec2 w = points[i] - points[j];
        // How far along side j the two lines meet, found by crossing both with dirs[i]. Moving the
        // sides of a 10 by 6 m rectangle in by 0.35 m gives 9.3 by 5.3 m.
        const float t = (w.x * dirs[i].y - w.y * dirs[i].x) / cross;
        out[i] = points[j] + dirs[j] * t;
    }
    return out;
}

// Each piece has to be convex, because insetConvex works out its inner edge; blocks with a hollow
// or cut outline pass several pieces. The paving lies 1 cm above the kerb top so that the two
// faces do not share a plane.
void CityBuilder::slab(const Block& k, const std::vector<std::vector<glm::vec2>>& pieces) {
    auto m = newMesh("Pavement");
    FaceWriter w(*m);
    // Pale kerb stones round the edge, the paving a little above them inside.
    for (const auto& outline : pieces) {
        w.prism(outline, 0.f, kKerb, kKerbStone, kKerbStone);
        std::vector<glm::vec3> paving;
        for (const glm::vec2& p : insetConvex(outline, kKerbWidth)) paving.push_back({p.x, kKerb + 0.01f, p.y});
        w.face(paving, kPaving, {0, 1, 0});
    }
    b_.ground("Pavement_" + std::to_string(k.bi) + std::to_string(k.bj), done(m));
}

// Divides the given rectangle into plots with at most one building each. frontSide 0 turns them
// all south and a higher side all north, while -1 lets two rows face outwards, each to its own
// street. Random values are keyed by the plot's seed, so a plot keeps its building from build to
// build.
void CityBuilder::buildingsIn(const Block& k, float x0, float z0, float x1, float z1, bool shops, int frontSide) {
    static const glm::vec4 walls[] = {rgb(214, 120, 92), rgb(228, 198, 150), rgb(240, 228, 202), rgb(242, 172, 124),
                                      rgb(184, 92, 76),  rgb(222, 168, 86),  rgb(236, 146, 126), rgb(150, 186, 212),
                                      rgb(166, 206, 182), rgb(236, 234, 226)};
    static const glm::vec4 awnings[] = {rgb(200, 50, 45), rgb(40, 120, 190), rgb(60, 150, 80), rgb(230, 160, 30)};
    // A side is split when it is over 44 m: an inner block of 70 m less 5 m at both ends leaves 60
    // m, and so two plots of 30 m.
    const int cols = x1 - x0 > 44.f ? 2 : 1, rows = z1 - z0 > 44.f ? 2 : 1;
    const float pw = (x1 - x0) / cols, pd = (z1 - z0) / rows;
    const glm::vec2 mid{0.5f * (k.x0 + k.x1), 0.5f * (k.z0 + k.z1)};
    const float centreDist = glm::length(mid);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int seed = k.bi * 64 + k.bj * 8 + r * 2 + c;
            const float px0 = x0 + c * pw + 1.f, px1 = x0 + (c + 1) * pw - 1.f;
            const float pz0 = z0 + r * pd + 1.f, pz1 = z0 + (r + 1) * pd - 1.f;
            // The roundabout plaza keeps its inner corner free.
            if (glm::length(glm::vec2(std::abs(px0) < std::abs(px1) ? px0 : px1, std::abs(pz0) < std::abs(pz1) ? pz0 : pz1)) < 34.f)
                continue;
            // Fronts face the street the building stands on (the lay-by's for shops).
            const bool southFront = frontSide >= 0 ? frontSide == 0 : rows == 2 ? r == 0 : k.road[0];
            const float yaw = southFront ? 180.f : 0.f;
            const float w = (px1 - px0) * (0.8f + 0.2f * rnd(seed, 2, 7));
            const float d = (pz1 - pz0) * (0.75f + 0.25f * rnd(seed, 1, 7));
            const float cx = 0.5f * (px0 + px1);
            // The building stands at the street end of its plot; depth it does not use stays
            // behind it.
            const float cz = southFront ? pz0 + 0.5f * d : pz1 - 0.5f * d;
            const float tall = std::clamp(1.f - centreDist / 330.f, 0.f, 1.f);
            // Buildings grow towards the town centre. A block by the roundabout, about 59 m out,
            // has tall = 0.82 and a base of 32 m, varied to between 19 and 45 m. Beyond 330 m the
            // base is 9 m and heights run from 5.4 to 12.6 m.
            const float h = (9.f + 34.f * tall * tall) * (0.6f + 0.8f * rnd(seed, 3, 7));
            BuildingStyle style;
            style.wall = walls[static_cast<int>(rnd(seed, 4, 7) * 9.99f)];
            style.shopFront = shops || rnd(seed, 5, 7) < 0.35f;
            style.awning = awnings[static_cast<int>(rnd(seed, 6, 7) * 3.99f)];
            if (h > 30.f && rnd(seed, 8, 7) < 0.5f) {
                style.wall = rgb(150, 172, 196);
                style.window = rgb(96, 130, 165);
                style.floorHeight = 3.6f;
            }
            hw::appendMeshLater(*buildings_, makeBuilding(w, d, h, style), placed({cx, kKerb, cz}, yaw));
            buildingBoxes_.push_back({{cx, kKerb + 0.5f * h, cz}, {w, h, d}});
        }
}

// Dresses the pavements along the block's road sides with footpath areas, lamps, trees, and a bus
// stop or a bench with a bin. t runs along the side and `in` measures inwards from the kerb, which
// lets one loop serve all four sides.
void CityBuilder::sideProps(const Block& k) {
    static const hw::MeshRef lamp = makeStreetLamp(), bench = makeBench(), bin = makeBin(), stop = makeBusStop();
    static const hw::MeshRef trees[3] = {makeTree(7.f, rgb(90, 160, 70)), makeTree(8.5f, rgb(70, 140, 62)),
                                         makeTree(6.f, rgb(120, 170, 70))};
    // Sides: south, east, north, west; each with its kerb line, outward direction and road line.
    const glm::vec3 outs[4] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
    for (int s = 0; s < 4; ++s) {
        if (!k.road[s] || k.bare[s]) continue;
        const bool alongX = s == 0 || s == 2;
        const float kerb = s == 0 ? k.z0 : s == 1 ? k.x1 : s == 2 ? k.z1 : k.x0;
        const float lo = (alongX ? k.x0 : k.z0) + kKerbRadius + 2.f, hi = (alongX ? k.x1 : k.z1) - kKerbRadius - 2.f;
        const glm::vec3 out = outs[s];
        const float yaw = yawOf(out);
        const bool notched = k.notchSide == s;
        // Along a lay-by the kerb steps back by its depth.
        auto at = [&](float t, float in) {
            // The set-back starts 1 m before the lay-by and ends 1 m after it. Both shops' lay-bys
            // begin exactly at lo, so the first lamp moves back with them.
            if (notched && t > k.notch0 - 1.f && t < k.notch1 + 1.f) in += k.notchDepth;
            return alongX ? glm::vec3(t, kKerb, kerb) - out * in : glm::vec3(kerb, kKerb, t) - out * in;
        };
        // Footpath strips for the rules: the straight pavement, in pieces around a lay-by.
        std::vector<std::pair<float, float>> strips;
        if (notched) strips = {{lo, k.notch0}, {k.notch0, k.notch1}, {k.notch1, hi}};
        else strips = {{lo, hi}};
        for (size_t p = 0; p < strips.size(); ++p) {
            const auto [t0, t1] = strips[p];
            // A strip this short is dropped, but the number in the name still counts it.
            // Shop_Market's lay-by begins at lo, so strip 0 is empty and the areas on that side
            // are Footpath_24S1 and Footpath_24S2.
            if (t1 - t0 < 1.f) continue;
            MapArea area;
            area.name = "Footpath_" + std::to_string(k.bi) + std::to_string(k.bj) + kArmName[(s + 2) % 4] +
                        (strips.size() > 1 ? std::to_string(p) : std::string());
            area.kind = MapAreaKind::Footpath;
            area.centre = at(0.5f * (t0 + t1), kPavement * 0.5f);
            area.size = {kPavement, t1 - t0};
            area.yaw = alongX ? 90.f : 0.f;
            info_.areas.push_back(area);
        }
        // n stretches with a lamp at every end and a tree in the middle of each. A 70 m side less
        // 14 m at both corners is 42 m, and 42 / 32 gives 1; max keeps shorter sides at 1, so the
        // divisions by n hold.
        const int n = std::max(1, static_cast<int>((hi - lo) / 32.f));
        // The road line this side looks onto: block b has line b - 1 to its south or west and line
        // b to its north or east. A side on the wide line gets a bus stop unless a lay-by takes
        // it.
        const int facing = s == 0 ? k.bj - 1 : s == 2 ? k.bj : s == 3 ? k.bi - 1 : k.bi;
        const bool wideRoad = facing == kWide;
        for (int p = 0; p <= n; ++p) {
            const float t = lo + (hi - lo) * p / n;
            addProp(*props_, propBoxes_, lamp, at(t, 0.7f), yaw, {0.4f, 7.f, 0.4f});
            if (p < n) {
                const float tt = t + 0.5f * (hi - lo) / n;
                const int kind = static_cast<int>(rnd(k.bi, k.bj, s * 16 + p) * 2.99f);
                addProp(*props_, propBoxes_, trees[kind], at(tt, 2.2f), 0.f, {0.6f, 3.f, 0.6f});
            }
        }
        const float middle = 0.5f * (lo + hi) + 6.f;
        if (wideRoad && !notched) {
            addProp(*props_, propBoxes_, stop, at(middle, 2.5f), yaw, {5.f, 2.7f, 1.8f});
            MapPoint mp;
            mp.name = "BusStop_" + std::to_string(k.bi) + std::to_string(k.bj) + kArmName[(s + 2) % 4];
            mp.position = at(middle, 2.5f);
            mp.yaw = yaw;
            info_.points.push_back(mp);
        } else {
            addProp(*small_, propBoxes_, bench, at(middle, 3.3f), yaw, {1.8f, 0.9f, 0.5f});
            addProp(*small_, propBoxes_, bin, at(middle + 2.f, 3.3f), 0.f, {0.6f, 1.f, 0.6f});
        }
    }
}

void CityBuilder::park(const Block& k) {
    static const hw::MeshRef tree = makeTree(8.f, rgb(80, 156, 66)), bigTree = makeTree(11.f, rgb(66, 140, 60));
    static const hw::MeshRef bench = makeBench();
    const float x0 = k.x0 + kPavement, z0 = k.z0 + kPavement, x1 = k.x1 - kPavement, z1 = k.z1 - kPavement;
    auto g = newMesh("Park");
    FaceWriter w(*g);
    w.prism(roundedRect(x0, z0, x1, z1, {8.f, 8.f, 8.f, 8.f}), kKerb, kKerb + 0.12f, kGrass, rgb(120, 150, 90));
    const float mx = 0.5f * (k.x0 + k.x1), mz = 0.5f * (k.z0 + k.z1);
    w.prism(roundedRect(mx - 1.6f, z0, mx + 1.6f, z1, {0, 0, 0, 0}), kKerb, kKerb + 0.14f, kPaving, kPaving);
    w.prism(roundedRect(x0, mz - 1.6f, x1, mz + 1.6f, {0, 0, 0, 0}), kKerb, kKerb + 0.14f, kPaving, kPaving);
    b_.ground("Park", done(g));
    hw::appendMeshLater(*props_, makeFountain(), placed({mx, kKerb + 0.14f, mz}, 0.f));
    propBoxes_.push_back({{mx, kKerb + 0.5f, mz}, {8.f, 1.f, 8.f}});
    for (int t = 0; t < 22; ++t) {
        // x and z draw on different keys, so the trees do not fall on one line. Those within 4 m
        // of a path's middle are left out, so fewer than 22 may stand.
        const float x = x0 + 4.f + (x1 - x0 - 8.f) * rnd(k.bi, t, 11), z = z0 + 4.f + (z1 - z0 - 8.f) * rnd(k.bj, t, 13);
        if (std::abs(x - mx) < 4.f || std::abs(z - mz) < 4.f) continue;
        addProp(*props_, propBoxes_, t % 3 ? tree : bigTree, {x, kKerb + 0.12f, z}, 0.f, {0.6f, 3.f, 0.6f});
    }
    for (float d : {-12.f, 12.f}) {
        addProp(*small_, propBoxes_, bench, {mx + 2.6f, kKerb + 0.14f, mz + d}, 270.f, {1.8f, 0.9f, 0.5f});
        addProp(*small_, propBoxes_, bench, {mx + d, kKerb + 0.14f, mz - 2.6f}, 0.f, {1.8f, 0.9f, 0.5f});
    }
    MapArea area{"Park_" + std::to_string(k.bi) + std::to_string(k.bj), MapAreaKind::Park,
                 {mx, kKerb, mz}, {x1 - x0, z1 - z0}, 0.f};
    info_.areas.push_back(area);
}

// The corner of a block by the roundabout, mirrored by (sx, sz) from the north-east one: trees,
// benches facing the ring and a statue on a plinth.
void CityBuilder::plaza(float sx, float sz) {
    static const hw::MeshRef tree = makeTree(8.f, rgb(86, 160, 70)), bench = makeBench();
    auto m = [&](float x, float z) { return glm::vec3(sx * x, kKerb, sz * z); };
    for (auto [x, z] : {std::pair{27.f, 14.f}, {14.f, 27.f}, {33.f, 22.f}, {22.f, 33.f}, {38.f, 14.f}, {14.f, 38.f}})
        addProp(*props_, propBoxes_, tree, m(x, z), 0.f, {0.6f, 3.f, 0.6f});
    // Towards the roundabout, which is a diagonal. Solid boxes stay square to the axes, and these
    // benches are appended directly, without one, instead of through addProp.
    const float toRing = yawOf(glm::vec3(-sx, 0.f, -sz));
    for (auto [x, z] : {std::pair{24.f, 19.f}, {19.f, 24.f}}) hw::appendMeshLater(*small_, bench, placed(m(x, z), toRing));
    const glm::vec3 plinth = m(31.f, 31.f);
    hw::appendMeshLater(*buildings_, hw::makeBox({3.f, 1.6f, 3.f}, rgb(210, 205, 195)), placed(plinth + glm::vec3(0, 0.8f, 0), 0.f));
    hw::appendMeshLater(*buildings_, hw::makeCylinder(0.45f, 2.2f, 8, rgb(90, 140, 130)), placed(plinth + glm::vec3(0, 2.7f, 0), 0.f));
    hw::appendMeshLater(*buildings_, hw::makeSphere(0.45f, 8, 5, rgb(90, 140, 130)), placed(plinth + glm::vec3(0, 4.1f, 0), 0.f));
    buildingBoxes_.push_back({plinth + glm::vec3(0, 2.2f, 0), {3.f, 4.4f, 3.f}});
}

// The asphalt of a lay-by.
void CityBuilder::layBy(float x0, float z0, float x1, float z1) {
    auto m = newMesh("LayBy");
    FaceWriter(*m).quad({x0, 0.f, z0}, {x1, 0.f, z0}, {x1, 0.f, z1}, {x0, 0.f, z1}, kAsphalt, {0, 1, 0});
    b_.piece("LayBy", done(m), glm::vec3(0.f));
}

// A spot in a lay-by beside `laneIndex`, which runs straight past it: from the lane's start an
// S-bend over 14 m into the lay-by, then on until the rig stands centred in it.
void CityBuilder::layBySpot(const std::string& name, int laneIndex, glm::vec3 centre, glm::vec2 size) {
    const LanePath& l = info_.lanes[laneIndex];
    const glm::vec3 d = l.directionAt(0.f), entry = l.pointAt(0.5f);
    glm::vec3 bay = entry + d * 16.5f;
    // bay lies 16.5 m along the lane; this moves it only sideways, onto the lay-by's middle line,
    // by projecting on the lane's right. For Shop_Market that is 5.5 m, from the lane at z = 6 to
    // 11.5. The bend starts 2.5 m after entry, hence its 14 m.
    bay += rightOf(d) * glm::dot(centre - bay, rightOf(d));
    std::vector<glm::vec3> pts = {entry};
    for (const glm::vec3& p : turnPath(entry + d * 2.5f, d, bay, d, 8)) pts.push_back(p);
    pts.push_back(centre + d * 6.f);
    addSpot(name, centre, yawOf(d), size, laneIndex, pts);
}

// A yard block: at road level, a pavement ring on three sides and its south side open to the
// street. At the corners the ring follows the rounded kerb as a narrow band, leaving the yard's
// corners free for rigs turning in.
std::vector<std::vector<glm::vec2>> yardRing(const Block& k) {
    // Returns convex pieces, as slab() needs: three straight strips and four quads for each
    // corner's band, 19 in all. The two southern corners have their bands too; only the straight
    // south side is open.
    const float r = kKerbRadius, p = kPavement, band = 2.f;
    std::vector<std::vector<glm::vec2>> pieces = {roundedRect(k.x0, k.z0 + r, k.x0 + p, k.z1 - r, {0, 0, 0, 0}),
                                                  roundedRect(k.x1 - p, k.z0 + r, k.x1, k.z1 - r, {0, 0, 0, 0}),
                                                  roundedRect(k.x0 + r, k.z1 - p, k.x1 - r, k.z1, {0, 0, 0, 0})};
    const glm::vec2 centres[4] = {{k.x0 + r, k.z0 + r}, {k.x1 - r, k.z0 + r}, {k.x1 - r, k.z1 - r}, {k.x0 + r, k.z1 - r}};
    const float from[4] = {180.f, 270.f, 0.f, 90.f};
    const int segments = 4;
    for (int c = 0; c < 4; ++c)
        for (int s = 0; s < segments; ++s) {
            const float a0 = glm::radians(from[c] + 90.f * s / segments), a1 = glm::radians(from[c] + 90.f * (s + 1) / segments);
            const glm::vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
            pieces.push_back({centres[c] + d0 * (r - band), centres[c] + d0 * r, centres[c] + d1 * r, centres[c] + d1 * (r - band)});
        }
    return pieces;
}

// The floor of a yard block inside its pavement ring, in `color`, just above the base.
void yardFloor(const Block& k, hw::Mesh& mesh, glm::vec4 color) {
    FaceWriter w(mesh);
    const float r = kKerbRadius, p = kPavement, y = 0.02f;
    w.quad({k.x0 + p, y, k.z0}, {k.x1 - p, y, k.z0}, {k.x1 - p, y, k.z1 - p}, {k.x0 + p, y, k.z1 - p}, color, {0, 1, 0});
    // The corners inside the kerb bands reach further out than the strips.
    const glm::vec3 centres[4] = {{k.x0 + r, y, k.z0 + r}, {k.x1 - r, y, k.z0 + r}, {k.x1 - r, y, k.z1 - r}, {k.x0 + r, y, k.z1 - r}};
    const float from[4] = {180.f, 270.f, 0.f, 90.f};
    for (int c = 0; c < 4; ++c) {
        std::vector<glm::vec3> pie = {centres[c]};
        // A quarter disc of 10 m, which is where the 2 m band of yardRing begins; the two have to
        // change together.
        for (const glm::vec3& q : arc(centres[c], r - 2.f, from[c], from[c] + 90.f, 4)) pie.push_back(q);
        w.face(pie, color, {0, 1, 0});
    }
}

void CityBuilder::addSpot(const std::string& name, glm::vec3 centre, float yaw, glm::vec2 size, int laneIndex,
                          std::vector<glm::vec3> approach) {
    // Entered twice, as a spot with its approach and as a Delivery point of the same name and
    // pose, so the name is found in either list.
    DeliverySpot spot;
    spot.name = name;
    spot.centre = centre;
    spot.yaw = yaw;
    spot.size = size;
    spot.approachLane = laneIndex;
    spot.approach = std::move(approach);
    info_.spots.push_back(spot);
    info_.points.push_back({name, MapPointKind::Delivery, centre, yaw});
}

// A right turn off a westbound lane at z = laneZ into a northbound bay at x = bayX: straight
// on the lane, a quarter circle of radius 14, then straight north to the parking place.
std::vector<glm::vec3> rightTurnNorth(float bayX, float laneZ, float endZ) {
    // The path starts 8 m before the curve, so the lane has to reach bayX + 22, and endZ has to
    // lie beyond laneZ + 14, where the curve ends heading north. The arc runs from 270 down to 180
    // degrees about a centre 14 m north of the lane, which is clockwise and so a right turn.
    const float r = 14.f;
    std::vector<glm::vec3> pts = {{bayX + r + 8.f, 0.f, laneZ}};
    for (const glm::vec3& p : arc({bayX + r, 0.f, laneZ + r}, r, 270.f, 180.f, 8)) pts.push_back(p);
    pts.push_back({bayX, 0.f, endZ});
    return pts;
}

void CityBuilder::depot(const Block& k) {
    slab(k, yardRing(k));
    auto yard = newMesh("DepotYard");
    yardFloor(k, *yard, kConcrete);
    // Bays 8 m apart in the west of the yard, so that a rig turning in from the street's
    // westbound lane has room to straighten; the warehouse's dock closes them to the north.
    const float bays[4] = {k.x0 + 7.f, k.x0 + 15.f, k.x0 + 23.f, k.x0 + 31.f};
    const float wx = k.x0 + 19.f, wz = k.z1 - 13.f;
    // With k.z1 at -165 the warehouse's middle is at z = -178, the dock's face at -188.4, the
    // bays' centres at -202 and their open ends at -215. A spot is 26 m long, so it covers -215 to
    // -189 and stops just short of the dock.
    const float dockZ = wz - 10.4f, bayEnd = wz - 37.f, bayZ = wz - 24.f;
    for (float bx : bays)
        for (float sx : {-3.f, 3.f}) paintLine(*yard, {bx + sx, 0.02f, bayEnd}, {bx + sx, 0.02f, dockZ}, 0.2f, kYellow);
    for (float bx : bays) paintLine(*yard, {bx - 3.f, 0.02f, bayEnd}, {bx + 3.f, 0.02f, bayEnd}, 0.3f, kWhite);
    b_.piece("DepotYard", done(yard), glm::vec3(0.f));

    hw::appendMeshLater(*buildings_, makeWarehouse(36.f, 16.f, 10.f, 4, 8.f, rgb(226, 222, 212)), placed({wx, 0.f, wz}, 180.f));
    buildingBoxes_.push_back({{wx, 5.f, wz}, {36.f, 10.f, 16.f}});
    buildingBoxes_.push_back({{wx, 0.6f, wz - 9.2f}, {36.f, 1.2f, 2.4f}});
    // Containers and a gatehouse in the east of the yard, clear of the bays' approach.
    const glm::vec4 boxes[3] = {rgb(200, 70, 50), rgb(50, 110, 170), rgb(60, 140, 90)};
    for (int c = 0; c < 3; ++c) {
        const glm::vec3 pos{k.x0 + 51.f + 5.f * c, 0.f, k.z1 - 15.f};
        hw::appendMeshLater(*buildings_, hw::makeBox({2.5f, 2.6f, 12.f}, boxes[c]), placed(pos + glm::vec3(0, 1.3f, 0), 0.f));
        buildingBoxes_.push_back({pos + glm::vec3(0, 1.3f, 0), {2.5f, 2.6f, 12.f}});
    }
    hw::appendMeshLater(*buildings_, makeBuilding(5.f, 4.f, 3.2f, {rgb(240, 240, 235), rgb(90, 120, 150), rgb(60, 110, 170)}),
                   placed({k.x0 + 61.f, 0.f, bayZ + 6.f}, 180.f));
    buildingBoxes_.push_back({{k.x0 + 61.f, 1.6f, bayZ + 6.f}, {5.f, 3.2f, 4.f}});
    hw::appendMeshLater(*props_, makeFence(k.z1 - k.z0 - 2.f * kKerbRadius, 2.f, rgb(150, 160, 165)),
                   placed({k.x1 - 2.f, kKerb, 0.5f * (k.z0 + k.z1)}, 90.f));
    // The westbound lane out of junction (6, 0), so roads() must have run. It starts at x = 218.5,
    // and the path to the fourth bay at x = 196 begins at 196 + 22 = 218. Bays further east would
    // begin their approach before the lane does.
    const int laneIndex = lane(6, 0, W, true, 0);
    const float laneZ = info_.lanes[laneIndex].points.front().z;
    for (int b = 0; b < 4; ++b)
        addSpot("Depot_Bay" + std::to_string(b + 1), {bays[b], 0.f, bayZ}, 0.f, {6.f, 26.f}, laneIndex,
                rightTurnNorth(bays[b], laneZ, bayZ + 6.f));
    info_.areas.push_back({"Depot_Yard", MapAreaKind::Yard, {0.5f * (k.x0 + k.x1), 0.f, 0.5f * (k.z0 + k.z1)},
                           {k.x1 - k.x0 - 2.f * kPavement, k.z1 - k.z0 - kPavement}, 0.f});
    info_.points.push_back({"Depot_Gate", MapPointKind::Marker, {0.5f * (k.x0 + k.x1), 0.f, k.z0}, 0.f});
}

void CityBuilder::construction(const Block& k) {
    slab(k, yardRing(k));
    auto yard = newMesh("SiteYard");
    yardFloor(k, *yard, kDirt);
    b_.piece("SiteYard", done(yard), glm::vec3(0.f));
    const glm::vec4 concrete = rgb(190, 188, 180);
    // An unfinished frame: floor slabs on columns.
    const float fx = k.x1 - 17.f, fz = k.z0 + 50.f, fw = 22.f, fd = 30.f;
    for (int f = 0; f < 3; ++f) {
        // Floors at 0.3, 3.9 and 7.5 m, with twelve columns on each of the lower two; the loop
        // ends before the top one gets any.
        const float y = 0.3f + f * 3.6f;
        hw::appendMeshLater(*buildings_, hw::makeBox({fw, 0.3f, fd}, concrete), placed({fx, y, fz}, 0.f));
        if (f == 2) break;
        for (float cx : {-fw * 0.45f, 0.f, fw * 0.45f})
            for (float cz : {-fd * 0.45f, -fd * 0.15f, fd * 0.15f, fd * 0.45f})
                hw::appendMeshLater(*buildings_, hw::makeBox({0.4f, 3.6f, 0.4f}, concrete), placed({fx + cx, y + 1.8f, fz + cz}, 0.f));
    }
    buildingBoxes_.push_back({{fx, 4.f, fz}, {fw, 8.f, fd}});
    const glm::vec3 crane{k.x1 - 11.f, 0.f, k.z0 + 23.f}, office{k.x0 + 10.f, 0.f, k.z0 + 55.f};
    hw::appendMeshLater(*buildings_, makeCrane(28.f, 36.f), placed(crane, 200.f));
    buildingBoxes_.push_back({crane + glm::vec3(0.f, 14.f, 0.f), {4.f, 28.f, 4.f}});
    hw::appendMeshLater(*buildings_, makeBuilding(7.f, 3.f, 3.f, {rgb(245, 245, 240), rgb(90, 120, 150), rgb(60, 110, 170)}),
                   placed(office, 90.f));
    // The office is turned by 90 degrees, so its 7 m width lies along z and the box has its sides
    // swapped by hand.
    buildingBoxes_.push_back({office + glm::vec3(0.f, 1.5f, 0.f), {3.f, 3.f, 7.f}});
    for (int p = 0; p < 3; ++p) {
        const glm::vec3 pos{k.x0 + 11.f, 0.f, k.z0 + 19.f + 6.f * p};
        hw::appendMeshLater(*buildings_, makeRock(4.f, rgb(200, 175, 120), 40u + p), placed(pos, 0.f));
        buildingBoxes_.push_back({pos + glm::vec3(0, 0.8f, 0), {3.f, 1.6f, 3.f}});
    }
    hw::appendMeshLater(*props_, makeFence(k.x1 - k.x0 - 2.f * kKerbRadius, 2.f, rgb(230, 120, 40)),
                   placed({0.5f * (k.x0 + k.x1), kKerb, k.z1 - 2.f}, 0.f));
    // The westbound lane out of junction (1, 4) begins at x = -181.5, and the approach to the spot
    // at x = -205 joins it at -183. The spot covers x from -208.5 to -201.5, clear of the frame's
    // west side at -193.
    const int laneIndex = lane(1, 4, W, true, 0);
    const float laneZ = info_.lanes[laneIndex].points.front().z;
    // The unloading place lies west of the frame, where a right turn off the street ends straight.
    const glm::vec3 spot{k.x0 + 30.f, 0.f, k.z0 + 28.f};
    addSpot("Construction_Site", spot, 0.f, {7.f, 26.f}, laneIndex, rightTurnNorth(spot.x, laneZ, spot.z + 6.f));
    info_.areas.push_back({"Construction_Yard", MapAreaKind::Yard, {0.5f * (k.x0 + k.x1), 0.f, 0.5f * (k.z0 + k.z1)},
                           {k.x1 - k.x0 - 2.f * kPavement, k.z1 - k.z0 - kPavement}, 0.f});
}

// Goes through all 64 blocks, laying pavement, contents, street furniture and a walkway for each.
// Some are picked out by index, the four at the roundabout are cut to the ring, and the rest get
// plain buildings. roads() has to come first, since the yards and lay-bys look up lanes.
void CityBuilder::blocks() {
    float lo[8], hi[8];
    for (int k = 0; k < 8; ++k) {
        // Seven lines leave eight gaps. Block 4 runs from 0 + 8 = 8 to 80 - 5 = 75, and the first
        // and last end at the town wall.
        lo[k] = k == 0 ? -kEdge : kLine[k - 1] + halfWidth(k - 1);
        hi[k] = k == 7 ? kEdge : kLine[k] - halfWidth(k);
    }
    for (int bi = 0; bi < 8; ++bi)
        for (int bj = 0; bj < 8; ++bj) {
            Block k{lo[bi], lo[bj], hi[bi], hi[bj], bi, bj, {bj > 0, bi < 7, bj < 7, bi > 0}};
            buildings_ = newMesh("Buildings");
            props_ = newMesh("StreetProps");
            small_ = newMesh("SmallProps");
            const float R = kKerbRadius;
            // South-west, south-east, north-east, north-west. A corner is rounded only where roads
            // pass on both its sides; at the town wall it stays square.
            const std::array<float, 4> corners = {k.road[0] && k.road[3] ? R : 0.f, k.road[0] && k.road[1] ? R : 0.f,
                                                  k.road[2] && k.road[1] ? R : 0.f, k.road[2] && k.road[3] ? R : 0.f};
            const float in = 5.f;
            const float lx0 = k.x0 + (k.road[3] ? in : 2.f), lx1 = k.x1 - (k.road[1] ? in : 2.f);
            const float lz0 = k.z0 + (k.road[0] ? in : 2.f), lz1 = k.z1 - (k.road[2] ? in : 2.f);
            const bool nearRing = (bi == 3 || bi == 4) && (bj == 3 || bj == 4);
            if (bi == 6 && bj == 1) {
                k.bare[0] = true;
                depot(k);
            } else if (bi == 1 && bj == 5) {
                k.bare[0] = true;
                construction(k);
            } else if ((bi == 2 && bj == 2) || (bi == 5 && bj == 5)) {
                slab(k, {roundedRect(k.x0, k.z0, k.x1, k.z1, corners)});
                park(k);
            } else if (nearRing) {
                // The corner toward the roundabout follows the ring in thin strips up to mid-block;
                // the north-east block, mirrored, gives the other three.
                const float sx = bi == 4 ? 1.f : -1.f, sz = bj == 4 ? 1.f : -1.f;
                const float a = 8.f, far = 75.f, mid = 30.f;
                auto mirror = [&](std::vector<glm::vec2> o) {
                    for (glm::vec2& p : o) p = {p.x * sx, p.y * sz};
                    return o;
                };
                std::vector<std::vector<glm::vec2>> pieces;
                // The angle at which the ring's edge meets the wide road's kerb line, 8 m from its
                // middle: asin(8 / 21) is about 22.4 degrees, so the arc runs from there to 67.6.
                const float start = glm::degrees(std::asin(a / kRingOuter)), end = 90.f - start;
                const int segs = 6;
                for (int s = 0; s < segs; ++s) {
                    const float t0 = glm::radians(start + (end - start) * s / segs), t1 = glm::radians(start + (end - start) * (s + 1) / segs);
                    const glm::vec2 p0{kRingOuter * std::cos(t0), kRingOuter * std::sin(t0)};
                    const glm::vec2 p1{kRingOuter * std::cos(t1), kRingOuter * std::sin(t1)};
                    // A strip from the arc up to z = 30, its sloping end standing for a piece of
                    // the curve. The whole corner is hollow and could not go through insetConvex
                    // in one piece.
                    pieces.push_back(mirror({p1, p0, {p0.x, mid}, {p1.x, mid}}));
                }
                const glm::vec2 firstArc{kRingOuter * std::cos(glm::radians(start)), a};
                pieces.push_back(mirror(roundedRect(firstArc.x, a, far, mid, {0, R, 0, 0})));
                pieces.push_back(mirror(roundedRect(a, mid, far, far, {0, 0, R, R})));
                slab(k, pieces);
                // The plot nearest the roundabout stays empty: its inner corner at (14, 14) is
                // 19.8 m from the centre, under the 34 m limit in buildingsIn. plaza() fills the
                // place.
                buildingsIn(k, lx0, lz0, lx1, lz1, false, -1);
                plaza(sx, sz);
            } else if (bi == 2 && bj == 4) {
                // Shop_Market: a lay-by cut into the south side, on the boulevard.
                const float n0 = k.x0 + 14.f, n1 = k.x1 - 16.f, depth = 7.f;
                // Set before sideProps, which steps the pavement back here. The 14 and 16 m left
                // at the ends are wider than the 12 m corners those pieces carry.
                k.notchSide = 0, k.notch0 = n0, k.notch1 = n1, k.notchDepth = depth;
                slab(k, {roundedRect(k.x0, k.z0, n0, k.z1, {R, 0, 0, R}), roundedRect(n0, k.z0 + depth, n1, k.z1, {0, 0, 0, 0}),
                         roundedRect(n1, k.z0, k.x1, k.z1, {0, R, R, 0})});
                buildingsIn(k, lx0, lz0 + depth, lx1, lz1, true, 0);
                layBy(n0, k.z0, n1, k.z0 + depth);
                layBySpot("Shop_Market", lane(2, 3, W, true, 1), {0.5f * (n0 + n1), 0.f, k.z0 + 0.5f * depth}, {depth, n1 - n0});
            } else if (bi == 1 && bj == 2) {
                // Shop_Hardware: a lay-by cut into the north side.
                const float n0 = k.x0 + 14.f, n1 = k.x1 - 16.f, depth = 7.f;
                k.notchSide = 2, k.notch0 = n0, k.notch1 = n1, k.notchDepth = depth;
                slab(k, {roundedRect(k.x0, k.z0, n0, k.z1, {R, 0, 0, R}), roundedRect(n0, k.z0, n1, k.z1 - depth, {0, 0, 0, 0}),
                         roundedRect(n1, k.z0, k.x1, k.z1, {0, R, R, 0})});
                buildingsIn(k, lx0, lz0, lx1, lz1 - depth, true, 2);
                layBy(n0, k.z1 - depth, n1, k.z1);
                // The lay-by is on the block's north side, so the lane beside it is the eastbound
                // one, which keeps to the south of its street.
                layBySpot("Shop_Hardware", lane(0, 2, E, true, 0), {0.5f * (n0 + n1), 0.f, k.z1 - 0.5f * depth}, {depth, n1 - n0});
            } else {
                slab(k, {roundedRect(k.x0, k.z0, k.x1, k.z1, corners)});
                buildingsIn(k, lx0, lz0, lx1, lz1, false, -1);
            }
            sideProps(k);
            flushBlock("Block" + std::to_string(bi) + std::to_string(bj));

            // A walkway round the block, 2 m in from the kerb.
            std::vector<glm::vec3> walk;
            // Taking 2 m off the radius keeps the walkway's curve about the same centre as the
            // kerb's, 10 m inside 12; max keeps square corners at 0.
            const std::array<float, 4> inner = {std::max(corners[0] - 2.f, 0.f), std::max(corners[1] - 2.f, 0.f),
                                                std::max(corners[2] - 2.f, 0.f), std::max(corners[3] - 2.f, 0.f)};
            for (glm::vec2 p : roundedRect(k.x0 + 2.f, k.z0 + 2.f, k.x1 - 2.f, k.z1 - 2.f, inner, 2))
                walk.push_back({p.x, kKerb, p.y});
            info_.walkways.push_back(std::move(walk));
        }
}

// The walls' inner faces lie exactly on kEdge, and their length of 602 m makes them meet at the
// corners.
void CityBuilder::wallAndBackdrop() {
    const glm::vec4 wall = rgb(206, 190, 168);
    for (int s = 0; s < 4; ++s) {
        const bool alongX = s % 2 == 0;
        const float sign = s < 2 ? 1.f : -1.f;
        const glm::vec3 pos = alongX ? glm::vec3(0.f, 0.f, sign * (kEdge + 0.5f)) : glm::vec3(sign * (kEdge + 0.5f), 0.f, 0.f);
        const glm::vec3 size = alongX ? glm::vec3(2.f * kEdge + 2.f, 2.4f, 1.f) : glm::vec3(1.f, 2.4f, 2.f * kEdge + 2.f);
        hw::GameObject* o = b_.piece("TownWall", hw::makeBox(size, wall), pos + glm::vec3(0, 1.2f, 0));
        b_.solidBox(o, size);
    }
    auto outer = newMesh("Outskirts");
    FaceWriter w(*outer);
    const float far = 900.f;
    for (int s = 0; s < 4; ++s) {
        const float a = kEdge + 1.f;
        // Two strips across the full width to the north and south, and two between them, so none
        // overlap. They begin at the wall's outer face, 301 m out, and lie 5 cm below the town.
        const glm::vec3 c[4][4] = {{{-far, 0, a}, {far, 0, a}, {far, 0, far}, {-far, 0, far}},
                                  {{-far, 0, -far}, {far, 0, -far}, {far, 0, -a}, {-far, 0, -a}},
                                  {{a, 0, -a}, {far, 0, -a}, {far, 0, a}, {a, 0, a}},
                                  {{-far, 0, -a}, {-a, 0, -a}, {-a, 0, a}, {-far, 0, a}}};
        w.quad(c[s][0] - glm::vec3(0, 0.05f, 0), c[s][1] - glm::vec3(0, 0.05f, 0), c[s][2] - glm::vec3(0, 0.05f, 0),
               c[s][3] - glm::vec3(0, 0.05f, 0), rgb(132, 170, 98), {0, 1, 0});
    }
    // A hazy skyline beyond the wall.
    for (int t = 0; t < 48; ++t) {
        const float ang = glm::radians(7.5f * t + 10.f * rnd(t, 1, 3)), rad = 360.f + 120.f * rnd(t, 2, 3);
        const float h = 18.f + 60.f * rnd(t, 3, 3), wdt = 18.f + 20.f * rnd(t, 4, 3);
        const glm::vec4 col = glm::mix(rgb(150, 165, 185), rgb(190, 198, 210), rnd(t, 5, 3));
        w.box({rad * std::cos(ang), h * 0.5f, rad * std::sin(ang)}, {wdt, h, wdt}, col);
    }
    b_.piece("Outskirts", done(outer), glm::vec3(0.f), 0.f, kLayerBackdrop);
}

// Needs the lanes from roads(), and propBoxes_ left empty by the last flushBlock, as it reuses
// that list for the signal poles.
void CityBuilder::startsAndSignals() {
    struct Start {
        const char* name;
        int i, j, arm, k;
    };
    const Start starts[] = {{"Start_North", 3, 6, S, 1},     {"Start_South", 3, 0, N, 1},
                            {"Start_East", 6, 3, W, 1},      {"Start_West", 0, 3, E, 1},
                            {"Start_Depot", 5, 1, E, 0},     {"Start_NorthWest", 0, 4, N, 0},
                            {"Start_SouthEast", 6, 2, S, 0}, {"Start_NorthEast", 5, 6, W, 0}};
    for (const Start& s : starts) {
        const LanePath& l = info_.lanes[lane(s.i, s.j, s.arm, true, s.k)];
        // Past the middle of the lane: the segments chosen above are 37 m long, so a start lies
        // 25.5 m along, with 11.5 m left to the lane's end.
        const float at = 0.5f * l.length() + 7.f;
        info_.points.push_back({s.name, MapPointKind::Start, l.pointAt(at), yawOf(l.directionAt(at))});
    }
    static const hw::MeshRef pole = makeSignalPole();
    for (int i = 0; i < kLines; ++i)
        for (int j = 0; j < kLines; ++j) {
            if (!signalled_[i][j]) continue;
            props_ = newMesh("Signals");
            for (int a = 0; a < 4; ++a) {
                if (!hasArm(i, j, a)) continue;
                const glm::vec3 u = kArmDir[a], dIn = -u, r = rightOf(dIn);
                const float hw = halfWidth(armRoad(i, j, a)), rch = reach(armCross(i, j, a), false);
                // On the pavement beside arriving traffic, 0.9 m beyond the kerb and half a metre
                // further out than the lanes' end. Where two narrow roads cross, that is 22 m from
                // the junction's centre and 5.9 m from the road's middle.
                const glm::vec3 poleAt = junction(i, j) + u * (rch + 0.5f) + r * (hw + 0.9f) + glm::vec3(0, kKerb, 0);
                addProp(*props_, propBoxes_, pole, poleAt, yawOf(-r), {0.4f, 6.f, 0.4f});
                const std::string arm = "J" + std::to_string(i) + std::to_string(j) + "_" + kArmName[a];
                // The point where traffic stops, not where the pole stands: at the lanes' end, in
                // the middle of the incoming half, facing the junction.
                info_.points.push_back({"Signal_" + arm, MapPointKind::Signal, junction(i, j) + u * rch + r * (0.5f * hw), yawOf(dIn)});
                // Where the pole stands, turned as its mesh is: the traffic lights hang their lamps on it.
                info_.points.push_back({"SignalPole_" + arm, MapPointKind::Marker, poleAt, yawOf(-r)});
            }
            hw::GameObject* o = b_.piece("Signals_J" + std::to_string(i) + std::to_string(j), done(props_), glm::vec3(0.f),
                                         0.f, kLayerStreetProps);
            for (const auto& [c, sz] : propBoxes_) b_.solidBox(o, sz, c);
            // Each junction has its own object, so its boxes must not carry over to the next.
            propBoxes_.clear();
        }
}

// The order of calls matters: signalled_ before paint(), which draws zebras from it; roads()
// before blocks() and startsAndSignals(), which look lanes up; and blocks() before
// startsAndSignals(), which expects an empty propBoxes_. Anything the caller left in the MapInfo
// is wiped first, so lane indices start at 0.
hw::GameObject* CityBuilder::build() {
    info_ = MapInfo{};
    info_.theme = "City";
    info_.boundsMin = {-kEdge, -kEdge};
    info_.boundsMax = {kEdge, kEdge};
    for (auto [i, j] : {std::pair{3, 2}, {3, 4}, {2, 3}, {4, 3}, {5, 1}, {1, 4}, {3, 0}}) signalled_[i][j] = 1;

    // The base everything stands on: one flat box to drive on, drawn only where no pavement
    // covers it.
    hw::GameObject* base = hw::createObject("Base", b_.root());
    base->tag = "ground";
    // The box is 2 m thick with its middle at -1, so its top lies at height 0, level with the
    // asphalt.
    b_.solidBox(base, {2.f * kEdge, 2.f, 2.f * kEdge}, {0.f, -1.f, 0.f});
    asphalt();

    roads();
    paint();
    blocks();
    wallAndBackdrop();
    startsAndSignals();
    return b_.finish();
}

} // namespace

// The builder lives for this call only, so nothing may keep a pointer to it; what lasts is the
// object finish() returns and the filled info.
hw::GameObject* buildCityMap(MapInfo& info) { return CityBuilder(info).build(); }
