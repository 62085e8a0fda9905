// The animated props' prefabs for level layouts. Each stands where its entry puts it, facing
// along the route; "side" (metres right of the route, negative: left) and "ahead" move the prop
// itself from there, while its trigger volume, if it has one, stays across the road.
#include "content/levels/prefabs.h"
#include "content/maps/map_kit.h"
#include "content/setpieces/prop_prefabs.h"
#include "content/setpieces/setpiece_kit.h"
#include "engine/core/engine.h"
#include "engine/paths/path_mover.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_shapes.h"
#include "game/setpieces/props.h"

#include <glm/gtc/matrix_transform.hpp>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace setkit;
using mapkit::rgb;

namespace {

glm::vec3 propAt(const PlacedObject& o, float ahead, float side) {
    return {o.settings.value("side", side), 0.f, o.settings.value("ahead", ahead)};
}

std::string sideFault(const PlacedObject& o) {
    for (const char* key : {"ahead", "side"}) {
        const auto it = o.settings.find(key);
        if (it != o.settings.end() && (!it->is_number() || std::abs(it->get<double>()) > 80.0))
            return std::string(key) + ": expected a number from -80 to 80 (metres)";
    }
    const auto speed = o.settings.find("speed");
    if (speed != o.settings.end() && (!speed->is_number() || std::abs(speed->get<double>()) > 720.0))
        return "speed: expected -720 to 720 degrees a second";
    return "";
}

hw::GameObject* rootAt(const char* name, const PlacedObject& o, hw::GameObject* level) {
    return node(name, level, o.position, o.yaw);
}

hw::MeshRef airplaneMesh() {
    auto m = std::make_shared<hw::Mesh>();
    const glm::vec4 white = rgb(236, 238, 242), red = rgb(210, 50, 45), glass = rgb(60, 80, 110);
    hw::appendMesh(*m, *hw::makeCylinder(0.9f, 11.f, 10, white),
                   glm::rotate(glm::mat4(1.f), glm::radians(90.f), glm::vec3(1, 0, 0)));
    hw::appendMesh(*m, *hw::makeBox({14.f, 0.25f, 2.4f}, white), glm::translate(glm::mat4(1.f), {0.f, 0.f, 0.6f}));
    hw::appendMesh(*m, *hw::makeBox({5.f, 0.2f, 1.4f}, white), glm::translate(glm::mat4(1.f), {0.f, 0.3f, -4.8f}));
    hw::appendMesh(*m, *hw::makeBox({0.2f, 2.f, 1.6f}, red), glm::translate(glm::mat4(1.f), {0.f, 1.2f, -4.8f}));
    hw::appendMesh(*m, *hw::makeBox({1.2f, 0.5f, 1.4f}, glass), glm::translate(glm::mat4(1.f), {0.f, 0.7f, 3.6f}));
    hw::appendMesh(*m, *hw::makeBox({14.2f, 0.27f, 0.5f}, red), glm::translate(glm::mat4(1.f), {0.f, 0.f, 1.6f}));
    return m;
}

// --- Swings ---

void buildSeeSaw(const PlacedObject& o, hw::GameObject* level) {
    hw::GameObject* root = rootAt("SeeSaw", o, level);
    const glm::vec3 at = propAt(o, 0.f, 9.f);
    piece("SeeSawStand", root, at + glm::vec3(0.f, 1.5f, 0.f), hw::makeBox({0.8f, 3.f, 0.8f}, rgb(90, 90, 96)));
    hw::GameObject* pivot = node("PoleSea_Saw", root, at + glm::vec3(0.f, 3.1f, 0.f));
    // The pole lies along the pivot's z; the loop's poses stand it up and rock it.
    piece("Pole", pivot, glm::vec3(0.f), hw::makeBox({0.35f, 0.35f, 9.f}, rgb(230, 180, 40)));
    piece("PoleWeight", pivot, {0.f, 0.f, 4.3f}, hw::makeBox({1.f, 1.f, 1.f}, rgb(200, 60, 45)));
    pivot->addComponent<PoleSea_Saw>();
}

void buildCraneHook(const PlacedObject& o, hw::GameObject* level) {
    hw::GameObject* root = rootAt("CraneHook", o, level);
    const glm::vec3 at = propAt(o, 0.f, 12.f);
    piece("Crane", root, at, mapkit::makeCrane(22.f, 16.f));
    hw::GameObject* hook = node("CraneHang_Rot", root, at + glm::vec3(0.f, 21.f, 10.f));
    // Hanging from the jib along the hook's -z: the poses keep it pointing down and swing it.
    piece("Cable", hook, {0.f, 0.f, -4.f}, hw::makeBox({0.08f, 0.08f, 8.f}, rgb(40, 40, 44)));
    piece("Load", hook, {0.f, 0.f, -8.8f}, hw::makeBox({2.4f, 2.4f, 1.6f}, rgb(40, 110, 170)));
    hook->addComponent<CraneHang_Rot>();
}

// --- Rotors and spinners ---

void buildHelicopter(const PlacedObject& o, hw::GameObject* level) {
    hw::GameObject* root = rootAt("Helicopter", o, level);
    hw::GameObject* heli = node("HeliCopter", root, propAt(o, 0.f, 12.f), 70.f);
    piece("Pad", heli, {0.f, 0.05f, 0.f}, hw::makeCylinder(6.f, 0.1f, 16, rgb(70, 74, 80)));
    piece("Cabin", heli, {0.f, 1.6f, 0.f}, hw::makeSphere(1.6f, 12, 8, rgb(220, 60, 40)));
    piece("Tail", heli, {0.f, 1.9f, -4.f}, hw::makeBox({0.4f, 0.4f, 5.f}, rgb(220, 60, 40)));
    for (float x : {-0.9f, 0.9f}) piece("Skid", heli, {x, 0.2f, 0.f}, hw::makeBox({0.12f, 0.12f, 3.6f}, rgb(50, 50, 54)));
    auto* fans = heli->addComponent<HeliCopFans>();
    fans->Up_Fan = node("Up_Fan", heli, {0.f, 3.4f, 0.f});
    piece("Blade", fans->Up_Fan.get(), glm::vec3(0.f), hw::makeBox({11.f, 0.08f, 0.4f}, rgb(40, 40, 44)));
    piece("Blade", fans->Up_Fan.get(), glm::vec3(0.f), hw::makeBox({0.4f, 0.08f, 11.f}, rgb(40, 40, 44)));
    fans->Back_Fan = node("Back_Fan", heli, {0.3f, 2.1f, -6.3f});
    piece("TailBlade", fans->Back_Fan.get(), glm::vec3(0.f), hw::makeBox({0.06f, 2.f, 0.25f}, rgb(40, 40, 44)));
}

// A tyre dealer's sign: a display tyre rolling, a star spinning, the board slowly turning.
void buildTyreSign(const PlacedObject& o, hw::GameObject* level) {
    hw::GameObject* root = rootAt("TyreSign", o, level);
    const glm::vec3 at = propAt(o, 0.f, 8.f);
    piece("SignPost", root, at + glm::vec3(0.f, 2.5f, 0.f), hw::makeBox({0.3f, 5.f, 0.3f}, rgb(90, 90, 96)));
    hw::GameObject* board = node("RotateObject", root, at + glm::vec3(0.f, 5.6f, 0.f));
    board->transform().setLocalEulerAngles({-90.f, 0.f, 0.f});  // its z axis up: it turns like a sign on a post
    piece("Board", board, glm::vec3(0.f), hw::makeBox({3.6f, 0.2f, 1.6f}, rgb(250, 200, 40)));
    board->addComponent<RotateObject>();
    hw::GameObject* star = node("RotObjects", root, at + glm::vec3(0.f, 7.4f, 0.f));
    piece("Star", star, glm::vec3(0.f), hw::makeBox({1.8f, 0.4f, 0.2f}, rgb(220, 50, 45)));
    piece("Star", star, glm::vec3(0.f), hw::makeBox({0.4f, 1.8f, 0.2f}, rgb(220, 50, 45)));
    star->addComponent<RotObjects>();
    hw::GameObject* tyre = node("rotatetyre", root, at + glm::vec3(-2.6f, 1.1f, 0.f));
    hw::GameObject* look = piece("Tyre", tyre, glm::vec3(0.f), hw::makeCylinder(1.f, 0.6f, 14, rgb(30, 30, 32)));
    look->transform().setLocalEulerAngles({0.f, 0.f, 90.f});
    piece("Hub", tyre, {0.32f, 0.f, 0.f}, hw::makeBox({0.05f, 0.8f, 0.3f}, rgb(200, 200, 205)));
    tyre->addComponent<rotatetyre>();
}

void buildWindmill(const PlacedObject& o, hw::GameObject* level) {
    hw::GameObject* root = rootAt("Windmill", o, level);
    const glm::vec3 at = propAt(o, 0.f, -14.f);
    piece("Tower", root, at + glm::vec3(0.f, 5.f, 0.f), hw::makeCylinder(0.5f, 10.f, 8, rgb(220, 220, 215)));
    hw::GameObject* rotor = node("ObjectRotateTo", root, at + glm::vec3(0.f, 10.f, 0.7f), -90.f);
    for (int i = 0; i < 3; ++i) {
        hw::GameObject* blade = piece("Blade", rotor, glm::vec3(0.f), hw::makeBox({0.4f, 4.5f, 0.1f}, rgb(240, 240, 236)));
        blade->transform().setLocalEulerAngles({0.f, 0.f, 120.f * i});
        blade->transform().setLocalPosition(blade->transform().localRotation() * glm::vec3(0.f, 2.3f, 0.f));
    }
    rotor->addComponent<ObjectRotateTo>()->zSpeed = o.settings.value("speed", 90.f);
}

// --- The airplane: a low pass over the road ahead, and the blast that knocks a stack loose.

void buildAirplane(const PlacedObject& o, glm::vec3 size, hw::GameObject* level) {
    hw::GameObject* root = rootAt("AirplaneFlyOver", o, level);
    // It comes in low from the left, crosses the road `ahead` metres on about a second after the
    // truck sets it off, and climbs away to the right.
    const float ahead = o.settings.value("ahead", 70.f);
    hw::GameObject* plane = piece("Airplane", root, {-50.f, 14.f, ahead}, airplaneMesh());
    auto* path = plane->addComponent<hw::PathMover>();
    path->speed = 50.f;
    path->points = {glm::vec3(root->transform().transformPoint({0.f, 11.f, ahead})),
                    glm::vec3(root->transform().transformPoint({250.f, 40.f, ahead}))};
    auto* pass = volume("TrigAirPlaneMove", root, glm::vec3(0.f), size)->addComponent<TrigAirPlaneMove>();
    pass->_Airplane = plane;
    pass->Waypoint_Script = path;

    // Where the plane crosses: crates on a pallet by the road, blown over as the truck comes.
    auto* action = volume("AirplaneAction", root, {0.f, 0.f, ahead - 8.f}, size)->addComponent<AirplaneAction>();
    hw::GameObject* high = piece("HighAirplane", root, {-200.f, 90.f, -60.f}, airplaneMesh());
    high->transform().setLocalEulerAngles({0.f, 80.f, 0.f});
    action->Airoplane = high;
    for (int i = 0; i < 6; ++i) {
        hw::GameObject* crate = piece("Crate", root, {7.f + 1.1f * (i % 3), 0.55f + 1.1f * (i / 3), ahead - 4.f},
                                      hw::makeBox(glm::vec3(1.f), rgb(170, 120, 70)));
        heldBody(crate, 30.f, "FallObjects");
        box(crate, glm::vec3(1.f));
        action->Objects.emplace_back(crate);
    }
}

// --- A pipe on a rack by the road, dropped as the cab comes under it.

void buildPipeDrop(const PlacedObject& o, glm::vec3 size, hw::GameObject* level) {
    hw::GameObject* root = rootAt("PipeDrop", o, level);
    const glm::vec3 at = propAt(o, 12.f, 7.5f);
    for (float z : {-3.f, 3.f}) piece("RackLeg", root, at + glm::vec3(1.2f, 2.f, z), hw::makeBox({0.3f, 4.f, 0.3f}, rgb(90, 90, 96)));
    hw::GameObject* pipe = node("Pipe", root, at + glm::vec3(0.f, 4.3f, 0.f));
    piece("PipeMesh", pipe, glm::vec3(0.f), hw::makeCylinder(0.5f, 9.f, 12, rgb(150, 150, 156)))
        ->transform()
        .setLocalEulerAngles({90.f, 0.f, 0.f});
    heldBody(pipe, 300.f, "FallObjects");
    box(pipe, {1.f, 1.f, 9.f});
    volume("PipeTrig", root, glm::vec3(0.f), size)->addComponent<PipeTrig>()->pipe = pipe;
}

// --- Warehouses ---

// The snow yard: enabled with its level, the old warehouse is gone and its two fences stand.
void buildSnowWareHouse(const PlacedObject& o, hw::GameObject* level) {
    hw::GameObject* root = rootAt("SnowYard", o, level);
    const glm::vec3 at = propAt(o, 0.f, 16.f);
    auto* yard = root->addComponent<SnowWareHouse>();
    yard->mg_wareHouse = piece("WareHouse", root, at, mapkit::makeWarehouse(16.f, 10.f, 6.f, 1, 0.f, rgb(130, 90, 70)));
    yard->mg_fence1 = piece("Fence1", root, at + glm::vec3(0.f, 0.f, -5.f), mapkit::makeFence(16.f, 1.4f, rgb(120, 84, 58)));
    yard->mg_fence2 = piece("Fence2", root, at + glm::vec3(0.f, 0.f, 5.f), mapkit::makeFence(16.f, 1.4f, rgb(120, 84, 58)));
    yard->mg_fence1->setActive(false);
    yard->mg_fence2->setActive(false);
}

// Storage sheds stocked for the level: hidden when built, shown before its first frame.
void buildWareHouses(const PlacedObject& o, hw::GameObject* level) {
    hw::GameObject* root = rootAt("WareHouses", o, level);
    const glm::vec3 at = propAt(o, 0.f, 16.f);
    auto* load = root->addComponent<WareHouseLoad>();
    for (int i = 0; i < 2; ++i) {
        hw::GameObject* shed = piece("WareHouse", root, at + glm::vec3(0.f, 0.f, 14.f * i),
                                     mapkit::makeWarehouse(10.f, 8.f, 5.f, 1, 0.f, rgb(200, 190, 170)));
        shed->setActive(false);
        load->mg_arrayWarehouse.emplace_back(shed);
    }
}

// Roadside stores that a race against the clock clears away: the countdown of a level with a
// time limit hides them before its first frame (its wareHousedFalse); otherwise they stand.
void buildCountdownWareHouses(const PlacedObject& o, hw::GameObject* level) {
    hw::GameObject* root = rootAt("CountdownWareHouses", o, level);
    const glm::vec3 at = propAt(o, 0.f, 16.f);
    for (int i = 0; i < 2; ++i)
        piece(kCountdownWareHouse, root, at + glm::vec3(0.f, 0.f, 12.f * i),
              mapkit::makeWarehouse(9.f, 7.f, 4.5f, 1, 0.f, rgb(190, 150, 110)));
}

// --- The rope bridge: a footbridge of planks hung between two posts over a gully by the road.

void buildRopeBridge(const PlacedObject& o, hw::GameObject* level) {
    hw::GameObject* root = rootAt("RopeBridge", o, level);
    const glm::vec3 at = propAt(o, 0.f, 14.f);
    const int total = o.settings.value("bricks", 10);
    hw::GameObject* span = node("BridgeSpan", root, at);
    hw::GameObject* creator = node("bridgeCreator", span, {0.f, 2.f, 0.f});
    creator->addComponent<hw::Rigidbody>()->isKinematic = true;
    piece("BridgePost", span, {-0.8f, 1.2f, 0.f}, hw::makeBox({0.4f, 2.4f, 0.4f}, rgb(110, 80, 55)));
    hw::GameObject* plank = piece("Plank", span, glm::vec3(0.f), hw::makeBox({0.9f, 0.12f, 2.2f}, rgb(150, 110, 70)));
    box(plank, {0.9f, 0.12f, 2.2f});
    plank->setActive(false);
    hw::GameObject* end = node("BridgeEnd", span, {static_cast<float>(total), 2.f, 0.f});
    end->addComponent<hw::Rigidbody>()->isKinematic = true;
    end->addComponent<hw::HingeJoint>()->axis = {0.f, 0.f, 1.f};
    piece("BridgePost", span, {static_cast<float>(total) - 0.2f, 1.2f, 0.f}, hw::makeBox({0.4f, 2.4f, 0.4f}, rgb(110, 80, 55)));
    auto* b = creator->addComponent<bridgeCreator>();
    b->refObject = plank;
    b->total = total;
    b->bridgeEnd = end;
}

// --- A rope bridge the road crosses: ramps up to a deck of planks hung between posts over a
// frozen creek. bridgeCreator lays its planks along the world's x, so the entry stands where the
// route runs along x; the deck is `width` across and its planks one metre apart.

constexpr float kRoadBridgeRise = 1.2f;   // metres from the road to the deck
constexpr float kRoadBridgeRamp = 12.f;   // metres of ramp at each end
constexpr float kRoadBridgeWidth = 4.4f;  // metres across the deck when the entry gives none
constexpr float kPlankThick = 0.12f;

float roadBridgeWidth(const PlacedObject& o) { return o.settings.value("width", kRoadBridgeWidth); }

// The road's height at `x` along the route near `near` (the nearest route point's).
float roadHeightAt(const std::vector<RoutePoint>& route, glm::vec3 near, float x) {
    const glm::vec3 at(x, near.y, near.z);
    float best = 1e30f, y = near.y;
    for (const RoutePoint& p : route)
        if (const float d = glm::distance(glm::vec2(p.position.x, p.position.z), glm::vec2(at.x, at.z)); d < best) {
            best = d;
            y = p.position.y;
        }
    return y;
}

void buildRoadRopeBridge(const PlacedObject& o, hw::GameObject* level, LevelRoute& route) {
    const int total = o.settings.value("bricks", 8);
    const float width = roadBridgeWidth(o), rise = kRoadBridgeRise;
    const glm::vec4 wood = rgb(150, 110, 70), post = rgb(110, 80, 55), rope = rgb(200, 180, 140);
    const float west = -0.45f, east = static_cast<float>(total) - 0.55f;
    // The planks' middles run from x = 0 (the creator) to total - 1; the far anchor is at total.
    // The deck stands `rise` above the higher end of the road under it; the ramps come down to
    // the road where they end.
    glm::vec3 at = o.position - glm::vec3(0.5f * static_cast<float>(total), 0.f, 0.f);
    const float westFoot = roadHeightAt(route.route, at, at.x + west - kRoadBridgeRamp);
    const float eastFoot = roadHeightAt(route.route, at, at.x + east + kRoadBridgeRamp);
    at.y = std::max(roadHeightAt(route.route, at, at.x + west), roadHeightAt(route.route, at, at.x + east));
    hw::GameObject* span = node("RoadRopeBridge", level, at);
    hw::GameObject* creator = node("bridgeCreator", span, {0.f, rise - 0.5f * kPlankThick, 0.f});
    creator->addComponent<hw::Rigidbody>()->isKinematic = true;
    hw::GameObject* plank = piece("Plank", span, glm::vec3(0.f), hw::makeBox({0.9f, kPlankThick, width}, wood));
    box(plank, {0.9f, kPlankThick, width});
    plank->setActive(false);
    hw::GameObject* end = node("BridgeEnd", span, {static_cast<float>(total), rise - 0.5f * kPlankThick, 0.f});
    end->addComponent<hw::Rigidbody>()->isKinematic = true;
    end->addComponent<hw::HingeJoint>()->axis = {0.f, 0.f, 1.f};
    auto* b = creator->addComponent<bridgeCreator>();
    b->refObject = plank;
    b->total = total;
    b->bridgeEnd = end;

    // Ramps from the road to the deck's ends, the posts at its corners, the hand ropes between.
    const glm::vec4 ramp = rgb(128, 94, 60);
    slab("BridgeRamp", span, at + glm::vec3(west - kRoadBridgeRamp, westFoot - at.y, 0.f), at + glm::vec3(west, rise, 0.f),
         width, 0.5f, ramp, 0.f);
    slab("BridgeRamp", span, at + glm::vec3(east, rise, 0.f), at + glm::vec3(east + kRoadBridgeRamp, eastFoot - at.y, 0.f),
         width, 0.5f, ramp, 0.f);
    const float postHeight = rise + 1.6f, side = 0.5f * width + 0.25f;
    for (float x : {west - 0.2f, east + 0.2f})
        for (float z : {-side, side})
            piece("BridgePost", span, {x, 0.5f * postHeight, z}, hw::makeBox({0.35f, postHeight, 0.35f}, post));
    for (float z : {-side, side})
        piece("HandRope", span, {0.5f * (west + east), rise + 1.f, z}, hw::makeBox({east - west + 0.4f, 0.06f, 0.06f}, rope));
    piece("FrozenCreek", span, {0.5f * (west + east), 0.03f, 0.f},
          hw::makePlane({east - west + 2.f, width + 6.f}, rgb(170, 205, 225)));
    // A careful driver crawls over it.
    route.creepPoints.push_back(o.position);
}

// The route has to run along x through the entry (the way the planks lie).
std::vector<std::string> roadBridgeFaults(const PlacedObject& o, const LevelLayout& l, const MapInfo&) {
    size_t nearest = 0;
    for (size_t i = 1; i < l.route.size(); ++i)
        if (glm::distance(l.route[i].position, o.position) < glm::distance(l.route[nearest].position, o.position)) nearest = i;
    if (l.route.size() < 2) return {};
    const size_t i = std::max<size_t>(nearest, 1);
    const glm::vec3 d = l.route[i].position - l.route[i - 1].position;
    const float off = glm::degrees(std::atan2(std::abs(d.z), std::abs(d.x)));
    if (off <= 15.f) return {};
    return {"the route crosses the bridge " + std::to_string(static_cast<int>(off)) +
            " degrees off the x axis its planks run along (15 at most)"};
}

std::string bridgeFault(const PlacedObject& o) {
    const auto it = o.settings.find("bricks");
    if (it != o.settings.end() && (!it->is_number_integer() || it->get<int>() < 1 || it->get<int>() > 40))
        return "bricks: expected a whole number from 1 to 40";
    return sideFault(o);
}

Prefab prop(void (*build)(const PlacedObject&, hw::GameObject*), glm::vec3 size) {
    return {.build = [build](const PlacedObject& o, glm::vec3, hw::GameObject* level, LevelRoute&) { build(o, level); },
            .defaultSize = size,
            .checkSettings = sideFault};
}

Prefab propWithVolume(void (*build)(const PlacedObject&, glm::vec3, hw::GameObject*)) {
    return {.build = [build](const PlacedObject& o, glm::vec3 size, hw::GameObject* level,
                             LevelRoute&) { build(o, size, level); },
            .defaultSize = {10.f, 4.f, 3.f},
            .onRoute = true,
            .checkSettings = sideFault};
}

}  // namespace

std::vector<hw::GameObject*> countdownWareHouses(hw::GameObject& level) {
    std::vector<hw::GameObject*> found;
    for (hw::Transform* set : level.transform().children())
        for (hw::Transform* c : set->children())
            if (c->gameObject().name == kCountdownWareHouse) found.push_back(&c->gameObject());
    return found;
}

void registerPropPrefabs() {
    // The props stand off the road; their footprint is their trigger's or a small mark.
    registerPrefab("see_saw", prop(buildSeeSaw, glm::vec3(1.f)));
    registerPrefab("crane_hook", prop(buildCraneHook, glm::vec3(1.f)));
    registerPrefab("helicopter", prop(buildHelicopter, glm::vec3(1.f)));
    registerPrefab("tyre_sign", prop(buildTyreSign, glm::vec3(1.f)));
    registerPrefab("windmill", prop(buildWindmill, glm::vec3(1.f)));
    registerPrefab("snow_warehouse", prop(buildSnowWareHouse, glm::vec3(1.f)));
    registerPrefab("warehouses", prop(buildWareHouses, glm::vec3(1.f)));
    registerPrefab("countdown_warehouses", prop(buildCountdownWareHouses, glm::vec3(1.f)));
    Prefab bridge = prop(buildRopeBridge, glm::vec3(1.f));
    bridge.checkSettings = bridgeFault;
    registerPrefab("rope_bridge", bridge);
    registerPrefab("road_rope_bridge",
                   {.build = [](const PlacedObject& o, glm::vec3, hw::GameObject* level,
                                LevelRoute& r) { buildRoadRopeBridge(o, level, r); },
                    .defaultSize = {4.f, 2.f, 4.f},
                    .onRoute = true,
                    .clearOfSolids = false,
                    .passageWidth = roadBridgeWidth,
                    .checkSettings = [](const PlacedObject& o) -> std::string {
                        const auto it = o.settings.find("width");
                        if (it != o.settings.end() && !it->is_number()) return "width: expected a number (metres)";
                        return bridgeFault(o);
                    },
                    .checkInLevel = roadBridgeFaults});
    registerPrefab("airplane", propWithVolume(buildAirplane));
    registerPrefab("pipe_drop", propWithVolume(buildPipeDrop));
}
