#pragma once
// Pieces the theme maps are made of: a builder that places static pieces and gathers their
// ground triangles into one collider, flat-shaded meshes for slabs, buildings, road paint and
// props, lane geometry helpers, and a terrain with roads cut into it.
//
// Sizes in metres, world axes (x east, y up, z north), yaw in degrees (0 faces +z, 90 faces +x).
// Every mesh here is made fresh and owned by the caller through its shared pointer.
#include "content/maps/map_info.h"
#include "engine/core/game_object.h"
#include "engine/render/mesh.h"

#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace hw {
class BoxCollider;
}

namespace mapkit {

// Draw layers: the level camera draws layers 0 and 4 to 200 m, 9 to 100 m and 8 to 50 m.
constexpr int kLayerWorld = 0;         // ground, roads, buildings, terrain
constexpr int kLayerStreetProps = 9;   // lamps, trees, poles, fences
constexpr int kLayerLandmarks = 4;     // pines, cacti: props that stand out far off, into the fog
constexpr int kLayerSmallProps = 8;    // benches, bins, rocks, small clutter
constexpr int kLayerBackdrop = 3;      // far scenery outside the drivable world, drawn to the far plane
// Props go under the map's "Props" root and are batched in the smaller prop cells.
constexpr bool isPropLayer(int layer) {
    return layer == kLayerStreetProps || layer == kLayerSmallProps || layer == kLayerLandmarks;
}

// Batching cells for the maps' static meshes, metres: few enough batches that a view costs a
// couple of dozen draw calls, small enough that culling still drops what is behind the camera
// or beyond a layer's draw distance. Props, drawn only nearby, get the smaller cells.
constexpr float kBatchCell = 100.f;
constexpr float kPropBatchCell = 50.f;

// The maps' sun: the Euler angles (degrees) of the level scenes' directional light, along which
// the maps' baked shadows fall.
constexpr glm::vec3 kSunAngles{40.f, -35.f, 0.f};
// Faces of static pieces lower than this above the ground (metres: roads, kerbs, paint) cast no
// baked shadow.
constexpr float kLowestCaster = 0.3f;

// Colour from 0..255 components, opaque.
glm::vec4 rgb(int r, int g, int b);

// Places the static pieces of one map under a root object and keeps the triangles of every
// drivable surface for one "ground"-tagged triangle-mesh collider. Pieces on the prop layers
// go under the root's child "Props", the rest under its child "World". Use during a scene build.
class MapBuilder {
public:
    explicit MapBuilder(const std::string& rootName);

    hw::GameObject* root() const { return root_; }
    // A new object under `parent` (when null: "Props" or "World" by layer) at `position`, turned
    // by `yaw`, drawing `mesh` on `layer`.
    hw::GameObject* piece(const std::string& name, hw::MeshRef mesh, glm::vec3 position, float yaw = 0.f,
                          int layer = kLayerWorld, hw::GameObject* parent = nullptr);
    // A solid static box on `object`, `size` full edges, `centre` in the object's frame.
    hw::BoxCollider* solidBox(hw::GameObject* object, glm::vec3 size, glm::vec3 centre = glm::vec3(0.f));
    // A drivable surface: drawn as a piece (unless `draw` is false) and its triangles added to
    // the ground collider, placed by `position` and `yaw`.
    void ground(const std::string& name, hw::MeshRef mesh, glm::vec3 position = glm::vec3(0.f), float yaw = 0.f,
                bool draw = true);
    // Bakes the shadows the pieces cast onto the ground under the maps' sun (objects "Shadows",
    // one per batching cell; buildings cast the shadows of their solid boxes), makes the ground collider object "Ground" (tag "ground")
    // from the gathered triangles and batches the meshes of "World" and "Props" in their cells.
    // Call once, last; returns the root.
    hw::GameObject* finish();

    // Triangles gathered so far for the ground collider.
    size_t groundTriangles() const { return groundIndices_.size() / 3; }

private:
    void bakeShadows();

    hw::GameObject* root_;
    hw::GameObject* world_;
    hw::GameObject* props_;
    std::vector<glm::vec3> groundVertices_;
    std::vector<uint32_t> groundIndices_;
};

// --- Mesh writing ---

// Appends flat faces to a mesh, each face with its own vertices and normal, after everything the
// mesh holds (merges left for later are made first).
class FaceWriter {
public:
    explicit FaceWriter(hw::Mesh& mesh) : m_(mesh) { mesh.made(); }
    // A convex planar polygon, vertices in order around it; wound so that it faces `outward`.
    void face(std::vector<glm::vec3> polygon, glm::vec4 color, glm::vec3 outward);
    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 color, glm::vec3 outward) {
        face({a, b, c, d}, color, outward);
    }
    // A box of `size` centred on `centre`, without its bottom face unless `bottom`.
    void box(glm::vec3 centre, glm::vec3 size, glm::vec4 color, bool bottom = false);
    // An upright prism over a convex outline (x, z pairs) from y0 to y1: sides in `side`, top in
    // `top`; no bottom.
    void prism(const std::vector<glm::vec2>& outline, float y0, float y1, glm::vec4 top, glm::vec4 side);

private:
    hw::Mesh& m_;
};

// A new empty mesh named `name`.
std::shared_ptr<hw::Mesh> newMesh(const char* name);
// Finishes a mesh made with FaceWriter (bounds) and hands it out as shared.
hw::MeshRef done(std::shared_ptr<hw::Mesh> mesh);

// A convex outline of the rectangle [x0, x1] x [z0, z1] whose corners are rounded by `radii`
// (south-west, south-east, north-east, north-west; 0 keeps a corner square; two rounded corners
// on one side must fit along it), counter-clockwise seen from above.
std::vector<glm::vec2> roundedRect(float x0, float z0, float x1, float z1, std::array<float, 4> radii,
                                   int segments = 4);

// --- Road paint (lies 3 cm above y = `height`) ---

// A straight painted line from a to b, `width` wide; dashed when dash > 0.
void paintLine(hw::Mesh& mesh, glm::vec3 a, glm::vec3 b, float width, glm::vec4 color, float dash = 0.f,
               float gap = 0.f);
// A painted line along a polyline.
void paintPolyline(hw::Mesh& mesh, const std::vector<glm::vec3>& points, float width, glm::vec4 color,
                   float dash = 0.f, float gap = 0.f);
// Zebra stripes across a road: the crossing runs from a to b (kerb to kerb), `depth` metres
// along the road.
void paintZebra(hw::Mesh& mesh, glm::vec3 a, glm::vec3 b, float depth, glm::vec4 color);

// --- Buildings and props (each stands on y = 0 at its origin, front facing +z) ---

struct BuildingStyle {
    glm::vec4 wall{0.9f, 0.75f, 0.6f, 1.f};
    glm::vec4 window{0.32f, 0.42f, 0.52f, 1.f};
    glm::vec4 roof{0.5f, 0.5f, 0.52f, 1.f};
    float floorHeight = 3.2f;
    bool shopFront = false;      // a glazed ground floor with an awning on the front
    glm::vec4 awning{0.8f, 0.2f, 0.2f, 1.f};
    bool roofBox = true;         // a plant room on the roof
};
// A flat-roofed block of width x depth x height with window bands on every floor.
hw::MeshRef makeBuilding(float width, float depth, float height, const BuildingStyle& style);
// A house with a pitched roof (ridge along x).
hw::MeshRef makeHouse(float width, float depth, float wallHeight, glm::vec4 wall, glm::vec4 roof);
// A warehouse: long box with a shallow roof, a loading dock along its front with `doors` doors
// spaced `doorSpacing` apart.
hw::MeshRef makeWarehouse(float width, float depth, float height, int doors, float doorSpacing, glm::vec4 wall);

hw::MeshRef makeStreetLamp();        // 7 m pole with an arm reaching +z
hw::MeshRef makeTree(float height, glm::vec4 leaves);
hw::MeshRef makePine(float height, bool snowy);
hw::MeshRef makeBench();
hw::MeshRef makeBin();
hw::MeshRef makeBusStop();           // 5 m shelter open to +z
hw::MeshRef makeSignalPole();        // traffic-light pole, arm over +z, lamps facing -x
hw::MeshRef makeFence(float length, float height, glm::vec4 color);  // along x, centred
hw::MeshRef makeRock(float size, glm::vec4 color, unsigned seed);
hw::MeshRef makeCactus(float height);
hw::MeshRef makeCrane(float height, float jib);
hw::MeshRef makeTank(float radius, float height, glm::vec4 color);
hw::MeshRef makePumpJack();
hw::MeshRef makeFountain();

// --- Lanes ---

// The polyline moved `offset` metres to the right of its direction of travel (ground plane).
std::vector<glm::vec3> offsetLine(const std::vector<glm::vec3>& points, float offset);
// A smooth path from `a` heading `da` to `b` heading `db` (unit ground directions): a
// quadratic curve through the crossing of the two headings, or a cubic one when they are
// parallel; `segments` pieces, both ends included.
std::vector<glm::vec3> turnPath(glm::vec3 a, glm::vec3 da, glm::vec3 b, glm::vec3 db, int segments = 8);
// A circular arc around `centre` of `radius` from angle a0 to a1 (degrees, 0 at +x, 90 at +z).
std::vector<glm::vec3> arc(glm::vec3 centre, float radius, float a0, float a1, int segments);

// --- Terrain with roads ---

// A road laid over a terrain: a centre line with heights, `width` kerb to kerb.
struct TerrainRoad {
    std::vector<glm::vec3> centre;
    float width = 9.f;
};

// A flat pad in the terrain (yards, village squares): the region min..max (x, z) at height y.
// A road that ends at a pad ends on its edge, 3 cm above y, so the two never share a plane.
struct TerrainPad {
    glm::vec2 min{0.f}, max{0.f};
    float y = 0.f;
};

struct TerrainStyle {
    glm::vec2 min{-300.f}, max{300.f};
    float cell = 12.f;              // grid spacing
    float shoulder = 14.f;          // flat strip beside each road edge, metres
    float blend = 30.f;             // from the shoulder to the natural terrain, metres
    float padBlend = 12.f;          // from a pad's edge to the terrain around it, metres
    float roadInset = 0.35f;        // terrain under a road sits this far below it
    std::function<float(float x, float z)> height;            // the natural terrain
    std::function<glm::vec4(float y, float slope)> color;     // by height and slope (0 flat .. 1 steep)
};

// Terrain height at (x, z) after the roads and pads are cut in.
float terrainHeight(const TerrainStyle& style, const std::vector<TerrainRoad>& roads,
                    const std::vector<TerrainPad>& pads, float x, float z);
// Builds the terrain in chunks (drawn and added to the ground collider) and every road (asphalt
// with markings, side walls down into the terrain, added to the ground collider).
void buildTerrain(MapBuilder& builder, const TerrainStyle& style, const std::vector<TerrainRoad>& roads,
                  const std::vector<TerrainPad>& pads);
// A smooth centre line through control points (Catmull-Rom), about `step` metres apart.
std::vector<glm::vec3> smoothLine(const std::vector<glm::vec3>& control, float step = 4.f);

// The lanes of a two-way road with a turning loop at each end, added to `info`.
struct LoopedRoad {
    int forward = -1;    // from the centre line's first point to its last
    int backward = -1;
    int endLoop = -1;    // forward's end round to backward's start
    int startLoop = -1;  // backward's end round to forward's start
};
// Lanes lie `offset` metres right of `centre` in each direction. Each loop turns left round a
// half circle of `radius` about its centre (on a pad, at the height of the road's end), joined
// to the lanes by S-bends; lanes and loops link into one circuit.
LoopedRoad addLoopedRoad(MapInfo& info, const std::string& name, const std::vector<glm::vec3>& centre, float offset,
                         float speed, glm::vec3 startLoopCentre, glm::vec3 endLoopCentre, float radius);
// The distance along `lane` near `s` (within +-window metres) where the lane runs straightest
// over the `behind` metres before it: where a rig can stand straight on it.
float straightestAt(const LanePath& lane, float s, float window, float behind = 20.f);
// A delivery spot reached by leaving `lane` at `s` metres along it: straight ahead along the
// lane's heading there (turn 0), or turning right (turn 1) or left (-1) on a quarter circle of
// `radius` first; the spot starts `lead` metres after that, at height y. Its approach follows.
DeliverySpot spotOffLane(const MapInfo& info, int lane, float s, int turn, float radius, float lead, glm::vec2 size,
                         float y, const std::string& name);
// A pad at height y covering `points` (x, z) with `margin` metres around them.
TerrainPad padAround(const std::vector<glm::vec3>& points, float margin, float y);
// The four corners of a spot's area, at its height.
std::vector<glm::vec3> spotCorners(const DeliverySpot& spot);

// Draws each pad's surface in `color` (just above it) and describes it as a yard named
// names[i] in `info`.
void addPads(MapBuilder& builder, MapInfo& info, const std::vector<TerrainPad>& pads,
             const std::vector<std::string>& names, glm::vec4 color);
// A start point where `lane` runs straightest near `fraction` of its length.
void addStartOnLane(MapInfo& info, const std::string& name, int lane, float fraction);
// Copies of `meshes` (taken in turn, each turned its own way) at `points`, merged per batching
// cell into pieces on `layer` named `name`; each copy gets a solid box of `box` standing on its
// point when box.x > 0.
void scatterPieces(MapBuilder& builder, const std::string& name, const std::vector<glm::vec3>& points,
                   const std::vector<hw::MeshRef>& meshes, int layer, glm::vec3 box);
// The add-ons of delivery spots: each into info.spots and as a Delivery point.
void addSpots(MapInfo& info, const std::vector<DeliverySpot>& spots);
// Whether something of about `radius` metres at p keeps clear of the spots' areas and of
// every lane.
bool clearOf(const MapInfo& info, const std::vector<DeliverySpot>& spots, glm::vec3 p, float radius);

// Trees, rocks and the like scattered over the terrain away from roads and pads: `count` tries
// on a repeatable pattern, each kept where `keep` (position on the terrain) says so.
std::vector<glm::vec3> scatter(const TerrainStyle& style, const std::vector<TerrainRoad>& roads,
                               const std::vector<TerrainPad>& pads, int count, unsigned seed, float clearance,
                               const std::function<bool(glm::vec3)>& keep = {});

} // namespace mapkit
