#include "content/scenes/menu_backdrop.h"

#include "content/maps/map_kit.h"
#include "content/setpieces/rain.h"
#include "content/traffic/traffic.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_library.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/mesh_shapes.h"
#include "engine/render/particles.h"
#include "engine/render/render_settings.h"
#include "engine/render/shadows.h"
#include "engine/render/static_batch.h"
#include "engine/tween/tween.h"
#include "game/rules/ai_traffic.h"
#include "game/ui/frontend/menu_backdrop.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using hw::GameObject;
using mapkit::FaceWriter;
using mapkit::rgb;

namespace {

// The truck stands still on the road, facing +x, its bed under the helicopter's drop point;
// the road slides past toward -x.
constexpr glm::vec3 kTruckAt{1298.6f, 1000.f, 1001.06f};
constexpr float kRoadZ = 1003.31f;       // the road's centre line: the truck keeps to its right lane
constexpr float kRoadY = 1000.f;
constexpr float kPieceLength = 430.f;    // each road piece reaches this far toward -x of its origin
// Low, from ahead and to the left of the view, so the truck's near side catches it.
constexpr glm::vec3 kSunAngles{16.f, 40.f, 0.f};
// Matched to the cable in buildHelicopter, whose lower end is at -1.6 - 0.8 = -2.4. The crate's
// top is at -3 + 0.65 = -2.35, so the cable ends just inside it; a larger value would open a gap.
constexpr float kGoodsBelowHelicopter = 3.f;

// The rotation applies first and the move second, so a part turns about its own origin and then
// goes to p. Angles are in degrees.
glm::mat4 at(glm::vec3 p, glm::vec3 euler = glm::vec3(0.f)) {
    return glm::translate(glm::mat4(1.f), p) * glm::mat4_cast(hw::quatFromEuler(euler));
}

// The mesh reference is taken by value and moved into the renderer, so a caller can pass one mesh
// repeatedly, as buildTruck does for its six wheels.
GameObject* shape(const std::string& name, GameObject* parent, glm::vec3 localPosition, hw::MeshRef mesh) {
    GameObject* o = hw::createObject(name, parent);
    o->transform().setLocalPosition(localPosition);
    o->addComponent<hw::MeshRenderer>()->mesh = std::move(mesh);
    return o;
}

// Returns the light so a caller can go on adjusting it: buildThunder raises the intensity this
// way, while the lamps and vehicle lights keep the component's default.
hw::Light* glow(GameObject* parent, const std::string& name, glm::vec3 localPosition, glm::vec3 color, float range) {
    GameObject* o = hw::createObject(name, parent);
    o->transform().setLocalPosition(localPosition);
    auto* light = o->addComponent<hw::Light>();
    light->type = hw::LightType::Point;
    light->color = color;
    light->range = range;
    return light;
}

// A repeatable scatter in [0, 1) for placing props.
float scatter(int i, int salt) {
    // An integer hash on unsigned values, where overflow wraps by definition. The same i and salt
    // give the same number on every run, so the scenery doesn't change between visits, and another
    // salt gives another series. Results are steps of 1/10000 from 0 to 0.9999.
    unsigned h = static_cast<unsigned>(i) * 2654435761u ^ static_cast<unsigned>(salt) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h % 10000u) / 10000.f;
}

// The full 360 degrees and the linear easing belong together: a turn ends in the pose and at the
// speed it began with, so the restart of the loop doesn't show.
void loopForever(GameObject* spinner, glm::vec3 axis, float secondsPerTurn) {
    hw::Tween::rotateBy(spinner, axis, 360.f, secondsPerTurn).ease(hw::Ease::Linear).loop(hw::LoopKind::Loop);
}

// --- Sky, fog and light ---

void evening(hw::SceneBuild& build) {
    hw::RenderSettings& look = build.scene().service<hw::RenderSettings>();
    auto sky = std::make_shared<hw::SkyMaterial>();
    sky->name = "MenuEvening";
    sky->topColor = {0.2f, 0.3f, 0.58f};
    sky->horizonColor = {0.98f, 0.7f, 0.5f};
    sky->bottomColor = {0.45f, 0.4f, 0.45f};
    sky->horizonSharpness = 2.6f;
    sky->sunColor = {1.f, 0.78f, 0.45f};
    sky->sunSize = 4.f;
    sky->cloudCoverage = 0.35f;
    sky->cloudColor = {1.f, 0.82f, 0.74f};
    look.skybox = sky;
    look.ambientColor = {0.58f, 0.55f, 0.66f};
    look.fog = true;
    look.fogMode = hw::FogMode::Linear;
    look.fogStartDistance = 70.f;
    look.fogEndDistance = 380.f;
    look.fogColor = {0.9f, 0.7f, 0.58f};

    GameObject* sun = hw::createObject("Directional light");
    sun->transform().setEulerAngles(kSunAngles);
    auto* light = sun->addComponent<hw::Light>();
    light->color = {1.f, 0.82f, 0.62f};
    light->intensity = 1.05f;
}

// --- The truck ---

hw::MeshRef wheelMesh() {
    auto m = mapkit::newMesh("MenuWheel");
    const glm::vec3 across{0.f, 0.f, 90.f};  // cylinders stand along y; a wheel's axle is x
    // Tyre, hub and bars are 0.42, 0.46 and 0.5 wide, so each stands 0.02 out from the one before
    // on either side. With equal widths their end faces would share a plane and flicker.
    hw::appendMesh(*m, *hw::makeCylinder(0.55f, 0.42f, 10, rgb(38, 38, 42)), at({}, across));
    hw::appendMesh(*m, *hw::makeCylinder(0.3f, 0.46f, 8, rgb(205, 208, 214)), at({}, across));
    // Three bars across the hub, so that the turning shows.
    for (float a : {0.f, 60.f, 120.f})
        hw::appendMesh(*m, *hw::makeBox({0.5f, 0.07f, 0.52f}, rgb(90, 92, 100)), at({}, {a, 0.f, 0.f}));
    return mapkit::done(m);
}

hw::MeshRef cabMesh() {
    auto m = mapkit::newMesh("MenuCab");
    FaceWriter w(*m);
    const glm::vec4 red = rgb(222, 52, 40), dark = rgb(40, 42, 48), glass = rgb(52, 76, 110), chrome = rgb(200, 204, 210);
    // The body's front face is at z 1.15 and its sides are at x 1.25. Panels laid on it are sunk a
    // little and stand out a little, like the windscreen at z 1.14 to 1.18, so that no two faces
    // coincide.
    w.box({0.f, -0.05f, 0.f}, {2.5f, 2.4f, 2.3f}, red);
    w.box({0.f, 1.4f, -0.35f}, {2.3f, 0.5f, 1.5f}, rgb(200, 44, 36));             // roof fairing
    w.box({0.f, 0.5f, 1.16f}, {2.2f, 0.95f, 0.04f}, glass);                       // windscreen
    for (float sx : {-1.f, 1.f}) {
        w.box({sx * 1.26f, 0.5f, 0.45f}, {0.04f, 0.85f, 1.1f}, glass);           // door windows
        w.box({sx * 1.27f, -0.45f, 0.f}, {0.04f, 0.16f, 2.3f}, rgb(250, 250, 250)); // side stripe
        w.box({sx * 1.3f, 0.55f, 1.25f}, {0.1f, 0.5f, 0.1f}, dark);              // mirrors
        w.box({sx * 0.9f, -0.75f, 1.17f}, {0.5f, 0.26f, 0.06f}, rgb(255, 246, 210)); // headlights
        w.box({sx * 1.0f, -1.35f, 0.55f}, {0.5f, 0.12f, 0.5f}, dark);             // step
    }
    w.box({0.f, -0.55f, 1.17f}, {1.2f, 0.6f, 0.05f}, dark);                       // grille
    w.box({0.f, -1.1f, 1.25f}, {2.6f, 0.34f, 0.3f}, chrome);                      // bumper
    w.box({1.05f, 1.15f, -1.25f}, {0.16f, 1.6f, 0.16f}, chrome);                  // exhaust stack
    return mapkit::done(m);
}

hw::MeshRef bedMesh() {
    auto m = mapkit::newMesh("MenuBed");
    FaceWriter w(*m);
    const glm::vec4 deck = rgb(120, 96, 74), frame = rgb(220, 222, 226), dark = rgb(50, 52, 58);
    // The same size as the bed's box collider in buildTruck, about the same centre. Change both
    // together, or the crate will land above or inside the visible bed.
    w.box({0.f, 0.f, 0.f}, {2.5f, 0.3f, 7.4f}, frame, true);
    w.box({0.f, 0.16f, 0.f}, {2.3f, 0.02f, 7.3f}, deck);
    w.box({0.f, 0.75f, 3.6f}, {2.5f, 1.2f, 0.16f}, frame);                         // headboard
    for (float sx : {-1.f, 1.f}) {
        // Six posts a side: i = 0 gives z -3.3 and i = 5 gives -3.3 + 6.6 = 3.3, an even spread
        // along the 7.4 long bed.
        for (int i = 0; i < 6; ++i) w.box({sx * 1.22f, 0.32f, -3.3f + 1.32f * static_cast<float>(i)}, {0.1f, 0.36f, 0.1f}, dark);
        w.box({sx * 0.95f, -0.05f, -3.72f}, {0.4f, 0.16f, 0.05f}, rgb(230, 40, 40));  // rear lights
        w.box({sx * 1.05f, -0.3f, -0.3f}, {0.55f, 0.06f, 2.6f}, dark);             // mudguards
    }
    return mapkit::done(m);
}

hw::MeshRef chassisMesh() {
    auto m = mapkit::newMesh("MenuChassis");
    FaceWriter w(*m);
    const glm::vec4 dark = rgb(46, 48, 54), silver = rgb(190, 194, 200);
    // Runs from z -7.3 to 3.1, that is from the bed's tail (-3.6 - 3.7) to just ahead of the cab's
    // front (1.8 + 1.15 = 2.95). This mesh sits on the truck's root, so its numbers are root
    // coordinates, unlike those of the cab and bed.
    w.box({0.f, 0.95f, -2.1f}, {1.1f, 0.3f, 10.4f}, dark, true);
    w.box({-1.05f, 0.8f, -0.1f}, {0.5f, 0.55f, 1.2f}, silver, true);             // fuel tank
    w.box({1.05f, 0.8f, -0.1f}, {0.5f, 0.55f, 1.2f}, dark, true);                // battery box
    w.box({0.f, 0.85f, -7.35f}, {2.3f, 0.2f, 0.15f}, rgb(230, 190, 40));          // rear guard
    return mapkit::done(m);
}

hw::MeshRef crateMesh() {
    auto m = mapkit::newMesh("MenuCrate");
    FaceWriter w(*m);
    const glm::vec4 wood = rgb(214, 160, 92), batten = rgb(160, 108, 58), strap = rgb(40, 90, 170);
    // Battens and straps stand 0.01 to 0.03 out from this box. The collider in buildCrate keeps
    // the plain 2.2 by 1.3 by 3 size, so the trim doesn't count for contact.
    w.box({0.f, 0.f, 0.f}, {2.2f, 1.3f, 3.f}, wood, true);
    for (float sx : {-1.f, 1.f})
        for (float sz : {-1.f, 1.f}) w.box({sx * 1.06f, 0.f, sz * 1.46f}, {0.12f, 1.32f, 0.12f}, batten, true);
    for (float sy : {-1.f, 1.f}) w.box({0.f, sy * 0.6f, 0.f}, {2.24f, 0.12f, 3.04f}, batten, true);
    for (float sz : {-0.8f, 0.8f}) w.box({0.f, 0.f, sz}, {2.26f, 1.34f, 0.14f}, strap, true);
    return mapkit::done(m);
}

struct MenuTruck {
    GameObject* root = nullptr;
    std::vector<hw::Ref<GameObject>> wheels;
    MenuTruckCollide* bounce = nullptr;
    hw::AudioSource* engine = nullptr;
};

MenuTruck buildTruck() {
    MenuTruck t;
    t.root = hw::createObject("MenuTruck");
    t.root->transform().setPosition(kTruckAt);
    t.root->transform().setEulerAngles({0.f, 90.f, 0.f});
    auto* chassis = t.root->addComponent<hw::MeshRenderer>();
    chassis->mesh = chassisMesh();
    chassis->castsShadow = true;

    GameObject* cab = shape("Front_Engine", t.root, {0.f, 2.42f, 1.8f}, cabMesh());
    for (float sx : {-1.f, 1.f}) glow(cab, "HeadLight", {sx * 0.9f, -0.75f, 1.25f}, {1.f, 0.93f, 0.75f}, 1.6f);
    GameObject* bed = shape("Back_Trailer", t.root, {0.f, 1.4f, -3.6f}, bedMesh());
    for (float sx : {-1.f, 1.f}) glow(bed, "TailLight", {sx * 0.95f, -0.05f, -3.8f}, {1.f, 0.2f, 0.15f}, 0.9f);

    const hw::MeshRef wheel = wheelMesh();
    const glm::vec2 axles[] = {{1.05f, 2.2f}, {-1.05f, 2.2f}, {1.05f, -3.f}, {-1.05f, -3.f}, {1.05f, -4.4f}, {-1.05f, -4.4f}};
    for (glm::vec2 a : axles) t.wheels.emplace_back(shape("Wheel", t.root, {a.x, 0.55f, a.y}, wheel));

    // The bed catches the falling crate; both boxes follow the cab and bed at rest.
    auto* bedBox = t.root->addComponent<hw::BoxCollider>();
    bedBox->center = {0.f, 1.4f, -3.6f};
    bedBox->size = {2.5f, 0.3f, 7.4f};
    auto* cabBox = t.root->addComponent<hw::BoxCollider>();
    cabBox->center = {0.f, 2.42f, 1.8f};
    cabBox->size = {2.5f, 2.4f, 2.3f};

    t.bounce = t.root->addComponent<MenuTruckCollide>();
    t.bounce->Front_Engine = cab;
    t.bounce->Back_Trailer = bed;

    GameObject* sound = hw::createObject("RaceTruck", t.root);
    t.engine = sound->addComponent<hw::AudioSource>();
    t.engine->clip = hw::findClip("engine_hum");
    t.engine->loop = true;
    t.engine->volume = 0.35f;
    t.engine->pitch = 1.25f;
    return t;
}

// --- The helicopters and the crate ---

GameObject* buildHelicopter(const std::string& name, glm::vec3 position, float yaw, glm::vec4 paint, bool sling) {
    GameObject* heli = hw::createObject(name);
    heli->transform().setPosition(position);
    heli->transform().setEulerAngles({0.f, yaw, 0.f});
    auto m = mapkit::newMesh("MenuHelicopter");
    {
        FaceWriter w(*m);
        const glm::vec4 glass = rgb(50, 70, 100), dark = rgb(48, 50, 56), stripe = rgb(245, 245, 245);
        w.box({0.f, 0.f, 0.3f}, {1.9f, 1.7f, 3.4f}, paint, true);
        w.box({0.f, -0.1f, 2.2f}, {1.7f, 1.3f, 0.5f}, paint, true);               // nose
        w.box({0.f, 0.25f, 2.3f}, {1.5f, 0.8f, 0.4f}, glass);                     // windscreen
        for (float sx : {-1.f, 1.f}) {
            w.box({sx * 0.96f, 0.3f, 1.1f}, {0.04f, 0.7f, 1.2f}, glass);
            w.box({sx * 0.96f, -0.45f, 0.f}, {0.04f, 0.18f, 3.2f}, stripe);
            w.box({sx * 0.85f, -1.3f, 0.3f}, {0.1f, 0.1f, 3.6f}, dark);           // skids
            for (float sz : {-0.5f, 1.1f}) w.box({sx * 0.8f, -1.05f, sz}, {0.08f, 0.5f, 0.08f}, dark);
        }
        w.box({0.f, 1.05f, -0.2f}, {1.1f, 0.5f, 1.8f}, rgb(120, 124, 132));       // engine
        w.box({0.f, 1.45f, 0.f}, {0.16f, 0.4f, 0.16f}, dark);                     // mast
        w.box({0.f, 0.35f, -3.4f}, {0.45f, 0.45f, 4.2f}, paint);                  // tail boom
        // Scaling the paint by 0.8 darkens it but scales alpha too. Adding 0.2 brings an alpha of
        // 1 back to 0.8 + 0.2 = 1, so the fin stays opaque.
        w.box({0.f, 0.95f, -5.3f}, {0.12f, 1.3f, 0.8f}, paint * 0.8f + glm::vec4(0, 0, 0, 0.2f));
        w.box({0.f, 0.4f, -4.9f}, {1.5f, 0.08f, 0.5f}, paint);
        if (sling) w.box({0.f, -1.6f, 0.f}, {0.05f, 1.6f, 0.05f}, dark);          // the crate's cable
    }
    heli->addComponent<hw::MeshRenderer>()->mesh = mapkit::done(m);

    GameObject* rotor = hw::createObject("Rotor", heli);
    // Just above the mast, whose top is at 1.45 + 0.2 = 1.65. The blades are an object of their
    // own because the tween turns a whole object, here once in 0.3 s.
    rotor->transform().setLocalPosition({0.f, 1.68f, 0.f});
    auto blades = mapkit::newMesh("MenuRotor");
    {
        FaceWriter w(*blades);
        w.box({0.f, 0.f, 0.f}, {10.f, 0.05f, 0.3f}, rgb(40, 42, 46), true);
        w.box({0.f, 0.f, 0.f}, {0.3f, 0.05f, 10.f}, rgb(40, 42, 46), true);
    }
    rotor->addComponent<hw::MeshRenderer>()->mesh = mapkit::done(blades);
    loopForever(rotor, {0.f, 1.f, 0.f}, 0.3f);

    GameObject* tail = hw::createObject("TailRotor", heli);
    // Set 0.12 to the side so that the blades clear the fin, which reaches x 0.06. They lie in the
    // y-z plane, hence the spin about x.
    tail->transform().setLocalPosition({0.12f, 0.95f, -5.3f});
    auto tailBlades = mapkit::newMesh("MenuTailRotor");
    {
        FaceWriter w(*tailBlades);
        w.box({0.f, 0.f, 0.f}, {0.04f, 1.6f, 0.14f}, rgb(40, 42, 46), true);
        w.box({0.f, 0.f, 0.f}, {0.04f, 0.14f, 1.6f}, rgb(40, 42, 46), true);
    }
    tail->addComponent<hw::MeshRenderer>()->mesh = mapkit::done(tailBlades);
    loopForever(tail, {1.f, 0.f, 0.f}, 0.15f);
    glow(heli, "Beacon", {0.f, 1.65f, -5.3f}, {1.f, 0.25f, 0.2f}, 0.8f);
    return heli;
}

GameObject* buildCrate(glm::vec3 position) {
    GameObject* goods = hw::createObject("Goods");
    goods->transform().setPosition(position);
    goods->transform().setEulerAngles({0.f, 90.f, 0.f});
    auto* r = goods->addComponent<hw::MeshRenderer>();
    r->mesh = crateMesh();
    r->castsShadow = true;
    goods->addComponent<hw::BoxCollider>()->size = {2.2f, 1.3f, 3.f};
    // Carried until the drop: frozen, moved by the helicopter.
    goods->addComponent<hw::Rigidbody>()->isKinematic = true;
    return goods;
}

// --- The road ---

hw::MeshRef roadPieceMesh(int salt) {
    auto m = mapkit::newMesh("MenuRoadPiece");
    hw::RoadStyle style;
    style.width = 9.f;
    style.solidCentre = false;
    style.asphaltColor = rgb(72, 74, 82);
    // Flat layers differ in height so they don't flicker through one another: asphalt at 0.02,
    // shoulders at 0.012, fields at 0, and the wide plane of buildScenery 0.3 lower.
    hw::appendMesh(*m, *hw::makeRoad({{0.f, 0.02f, 0.f}, {-kPieceLength, 0.02f, 0.f}}, style), glm::mat4(1.f));
    FaceWriter w(*m);
    auto flat = [&w](float x0, float x1, float z0, float z1, float y, glm::vec4 color) {
        w.quad({x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}, color, {0, 1, 0});
    };
    // Shoulders, then fields of different crops beside the road, then plain grass: all of it
    // slides with the road, so the land passes by as well.
    const glm::vec4 crops[] = {rgb(112, 158, 80), rgb(150, 170, 86), rgb(96, 140, 74), rgb(196, 176, 98), rgb(124, 150, 70)};
    for (float sz : {-1.f, 1.f}) {
        flat(-kPieceLength, 0.f, sz * 4.5f, sz * 6.3f, 0.012f, rgb(168, 150, 126));
        float x = 0.f;
        for (int k = 0; x > -kPieceLength; ++k) {
            // Fields are 40 to 80 long: a scatter of 0.5 gives 60. The max cuts the last one at
            // the piece's end, which also stops the loop, as x then equals -kPieceLength. The two
            // sides use different salts and start two crops apart, so they don't mirror each
            // other.
            const float next = std::max(-kPieceLength, x - 40.f - 40.f * scatter(k, salt + (sz > 0 ? 7 : 8)));
            flat(next, x, sz * 6.3f, sz * 80.f, 0.f, crops[(k + (sz > 0 ? 0 : 2)) % 5]);
            x = next;
        }
        flat(-kPieceLength, 0.f, sz * 80.f, sz * 320.f, 0.f, rgb(104, 146, 78));
    }
    // A low fence along the near side, well below the camera.
    for (float x = -1.f; x > -kPieceLength; x -= 5.f) w.box({x, 0.45f, -9.f}, {0.14f, 0.9f, 0.14f}, rgb(130, 96, 66));
    w.box({-kPieceLength * 0.5f, 0.7f, -9.f}, {kPieceLength, 0.1f, 0.06f}, rgb(150, 112, 78));
    w.box({-kPieceLength * 0.5f, 0.35f, -9.f}, {kPieceLength, 0.1f, 0.06f}, rgb(150, 112, 78));
    // A guard rail along the far side.
    w.box({-kPieceLength * 0.5f, 0.62f, 6.1f}, {kPieceLength, 0.26f, 0.08f}, rgb(205, 208, 212));
    for (float x = -2.f; x > -kPieceLength; x -= 6.f) w.box({x, 0.35f, 6.15f}, {0.12f, 0.7f, 0.12f}, rgb(120, 122, 128));

    const hw::MeshRef lamp = mapkit::makeStreetLamp();
    // buildRoadPiece repeats this start and step for the glows; change both loops together or the
    // lights leave their posts.
    for (float x = -20.f; x > -kPieceLength; x -= 43.f)
        hw::appendMesh(*m, *lamp, at({x, 0.f, 6.8f}, {0.f, 180.f, 0.f}));

    const hw::MeshRef trees[] = {mapkit::makeTree(7.f, rgb(92, 150, 70)), mapkit::makePine(9.f, false),
                                 mapkit::makeTree(5.5f, rgb(120, 165, 72))};
    int n = 0;
    for (float x = -4.f; x > -kPieceLength; x -= 9.f, ++n) {
        // Far trees stand 10 to 32 from the centre line, beyond the lamps at 6.8. The salts +1, +2
        // and +3 below keep sideways shift, near distance and rock size from following this value.
        const float far = 10.f + 22.f * scatter(n, salt);
        hw::appendMesh(*m, *trees[n % 3], at({x + 3.f * scatter(n, salt + 1), 0.f, far}));
        if (n % 2 == 0) {
            // The near side stays clear of the camera, which hovers just off the road there.
            const float near = -15.f - 18.f * scatter(n, salt + 2);
            hw::appendMesh(*m, *trees[(n + 1) % 3], at({x, 0.f, near}));
        }
        if (n % 7 == 3)
            hw::appendMesh(*m, *mapkit::makeRock(1.2f + scatter(n, salt + 3), rgb(130, 124, 118), static_cast<unsigned>(n)),
                           at({x + 4.f, 0.f, 8.5f}));
    }
    const hw::MeshRef barn = mapkit::makeHouse(9.f, 7.f, 4.f, rgb(196, 72, 52), rgb(90, 70, 64));
    const hw::MeshRef farm = mapkit::makeHouse(8.f, 6.f, 3.2f, rgb(236, 226, 204), rgb(150, 60, 50));
    hw::appendMesh(*m, *barn, at({-120.f, 0.f, 42.f}, {0.f, 180.f, 0.f}));
    hw::appendMesh(*m, *farm, at({-300.f + 40.f * scatter(1, salt), 0.f, 38.f}, {0.f, 170.f, 0.f}));
    return mapkit::done(m);
}

// The shadows a road piece's trees, lamps, fences and farms cast on its flat land, baked once:
// the piece only slides along x, so they go with it.
void addShadows(GameObject* piece, const hw::Mesh& land) {
    const hw::ShadowGround flat({{-kPieceLength, 0.f, -320.f}, {-kPieceLength, 0.f, 320.f}, {0.f, 0.f, 320.f}, {0.f, 0.f, -320.f}},
                                {0, 1, 2, 0, 2, 3}, 40.f);
    auto shadow = mapkit::newMesh("Shadow");
    hw::appendCastShadow(*shadow, land, glm::mat4(1.f), hw::shadowDirection(hw::quatFromEuler(kSunAngles) * glm::vec3(0, 0, 1)),
                         flat, mapkit::kLowestCaster);
    GameObject* o = hw::createObject("Shadows", piece);
    auto* r = o->addComponent<hw::MeshRenderer>();
    r->mesh = mapkit::done(shadow);
    r->isShadow = true;
}

GameObject* buildRoadPiece(GameObject* road, const char* name, float x, int salt) {
    const hw::MeshRef land = roadPieceMesh(salt);
    GameObject* piece = shape(name, road, {x, kRoadY, kRoadZ}, land);
    addShadows(piece, *land);
    for (float lx = -20.f; lx > -kPieceLength; lx -= 43.f)
        glow(piece, "LampGlow", {lx, 6.75f, 5.3f}, {1.f, 0.86f, 0.55f}, 2.2f);
    return piece;
}

// --- Still scenery: ground, hills far away, the ground collider ---

void buildScenery() {
    GameObject* root = hw::createObject("MenuScenery");
    // Under the road pieces' own land, for what lies beyond it.
    shape("Fields", root, {1200.f, kRoadY - 0.3f, 1000.f}, hw::makePlane({1600.f, 1600.f}, rgb(104, 146, 78)));
    struct Hill {
        glm::vec3 at;
        float radius;
    };
    // The y stays 0 here because the loop lifts the hill by its radius: 90 gives a lift of 18 and
    // a cone 65 high, so wider hills are also taller.
    const Hill hills[] = {{{1000.f, 0.f, 1180.f}, 90.f}, {{930.f, 0.f, 1010.f}, 110.f}, {{1010.f, 0.f, 840.f}, 80.f},
                          {{1140.f, 0.f, 1290.f}, 100.f}, {{1260.f, 0.f, 1330.f}, 70.f}, {{880.f, 0.f, 1300.f}, 120.f}};
    int i = 0;
    for (const Hill& h : hills) {
        const glm::vec4 green = i % 2 ? rgb(96, 132, 86) : rgb(82, 120, 84);
        shape("Hill", root, h.at + glm::vec3(0.f, kRoadY + h.radius * 0.2f, 0.f),
              hw::makeCone(h.radius, h.radius * 0.5f + 20.f, 9, green));
        ++i;
    }
    // The plane and hills stand still, which is what allows static batching. The road pieces move
    // and so are kept under another root.
    hw::batchStaticMeshes(*root, 400.f);

    GameObject* ground = hw::createObject("Ground", root);
    ground->tag = "ground";
    auto* box = ground->addComponent<hw::BoxCollider>();
    box->size = {2000.f, 1.f, 2000.f};
    // Half a unit below kRoadY for a slab 1 thick, so its top face lies exactly at road height,
    // where the wheels stand.
    box->center = {1300.f, kRoadY - 0.5f, 1000.f};
}

// --- Weather ---

hw::ParticleEmitter* buildRain(const char* name, float rate, float alpha) {
    RainShower shower;
    shower.position = {1304.f, 1021.f, 999.f};
    shower.rate = rate;
    // Room for 1.6 s of emission: 144 drops at a rate of 90, 1120 at 700.
    shower.maxParticles = static_cast<int>(rate * 1.6f);
    shower.color.a = alpha;
    return makeRain(name, nullptr, shower);
}

// Oncoming traffic on the far lane: each car follows its waypoints round a loop that drives
// past the truck toward -x and returns unseen under the land, on and on.
void buildTraffic() {
    GameObject* traffic = hw::createObject("MenuTraffic");
    const float laneZ = kRoadZ + 2.4f, far = 1700.f, near = 1150.f, under = kRoadY - 12.f;
    const glm::vec3 loop[4] = {{far, kRoadY, laneZ}, {near, kRoadY, laneZ}, {near, under, laneZ}, {far, under, laneZ}};
    GameObject* points[4];
    for (int k = 0; k < 4; ++k) {
        points[k] = hw::createObject("TrafficWaypoint" + std::to_string(k), traffic);
        points[k]->transform().setPosition(loop[k]);
    }
    constexpr int kCars = 4;
    for (int c = 0; c < kCars; ++c) {
        // Spread round the loop: the first two on the road, the others on their way back.
        const float t = static_cast<float>(c) / kCars;
        const glm::vec3 start = t < 0.5f ? glm::mix(loop[0], loop[1], 2.f * t) : glm::mix(loop[2], loop[3], 2.f * t - 1.f);
        GameObject* car = makeParkedCar(traffic, c, start, -90.f);
        auto* follow = car->addComponent<wpobstacle>();
        // The loop from the waypoint the car heads for first.
        const int next = t < 0.5f ? 1 : 3;
        for (int k = 0; k < 4; ++k) follow->waypoints.emplace_back(points[(next + k) % 4]);
        follow->loop = true;
        follow->speed = 26.f;
    }
}

GameObject* buildThunder() {
    GameObject* bolt = hw::createObject("Thunder");
    bolt->transform().setPosition({1120.f, 1075.f, 1090.f});
    auto m = mapkit::newMesh("MenuThunder");
    const glm::vec3 zigzag[] = {{0, 0, 0}, {3, -9, 0}, {-2, -17, 0}, {4, -27, 0}, {0, -36, 0}};
    for (size_t k = 0; k + 1 < std::size(zigzag); ++k) {
        const glm::vec3 d = zigzag[k + 1] - zigzag[k];
        // The angle that swings an upright box onto the segment. The first step (3, -9) gives
        // atan2(3, 9), about 18.4 degrees, and a box 9.49 long centred between the two points.
        const float lean = glm::degrees(std::atan2(d.x, -d.y));
        hw::appendMesh(*m, *hw::makeBox({0.6f, glm::length(d), 0.6f}, rgb(255, 252, 225)),
                       at((zigzag[k] + zigzag[k + 1]) * 0.5f, {0.f, 0.f, lean}));
    }
    bolt->addComponent<hw::MeshRenderer>()->mesh = mapkit::done(m);
    glow(bolt, "Flash", {0.f, -18.f, 0.f}, {0.85f, 0.9f, 1.f}, 30.f)->intensity = 3.f;
    return bolt;
}

} // namespace

void buildMenuBackdrop(hw::SceneBuild& build) {
    evening(build);
    buildScenery();

    GameObject* road = hw::createObject("Road");
    GameObject* path1 = buildRoadPiece(road, "Path1", 1330.f, 11);
    GameObject* path2 = buildRoadPiece(road, "Path2", 1330.f + kPieceLength, 23);
    auto* looping = road->addComponent<LoopingPath>();
    looping->path1 = path1;
    looping->path2 = path2;

    MenuTruck truck = buildTruck();

    const glm::vec3 helicopterStart{1296.39f, 1016.f, 1062.f};
    GameObject* helicopter = buildHelicopter("Helicop", helicopterStart, 180.f, rgb(250, 196, 40), true);
    GameObject* goods = buildCrate(helicopterStart - glm::vec3(0.f, kGoodsBelowHelicopter, 0.f));
    truck.bounce->Goods = goods;
    GameObject* dummy = buildHelicopter("Dummy_Helicop", {1180.f, 1040.f, 1090.f}, 150.f, rgb(235, 238, 242), false);

    hw::ParticleEmitter* drizzle = buildRain("Drizzle", 90.f, 0.35f);
    hw::ParticleEmitter* rain = buildRain("Rain_Fall", 700.f, 0.6f);
    GameObject* thunder = buildThunder();
    buildTraffic();

    // The camera looks at a point that rides with its stand, so it keeps one heading and the
    // stand's moves only slide the view: the drop and then the truck sit left of the middle,
    // beside the menu's title and buttons rather than under them, the hovering helicopter in the
    // top-left corner, clear of the title plate.
    GameObject* stand = hw::createObject("frontCamPos1");
    stand->transform().setPosition({1324.f, 1005.f, 986.f});
    GameObject* view = hw::createObject("View", stand);
    view->tag = "view";
    view->transform().setLocalPosition({-6.2f, -4.5f, 14.6f});

    GameObject* cam = hw::createObject("MenuCamera");
    cam->tag = "MainCamera";
    cam->transform().setPosition({1350.f, 1012.f, 972.f});
    cam->transform().lookAt(view->transform().position());
    auto* camera = cam->addComponent<hw::Camera>();
    camera->fieldOfView = 66.f;
    camera->nearClip = 0.3f;
    camera->farClip = 700.f;
    auto* das = cam->addComponent<MenuDas>();
    das->Helicop = helicopter;
    das->Dummy_Helicop = dummy;
    das->Goods = goods;
    das->Rain = drizzle;
    das->frontCamPos1 = stand;
    das->setEnabled(false);  // the director wakes it

    // Last, so that its creation sees everything above already made.
    auto* director = hw::createObject("MenuManager")->addComponent<MenuManager>();
    director->Helicop_script = das;
    director->AnimScript = truck.bounce;
    director->Lopp_Road = looping;
    director->Wheels_Rot = truck.wheels;
    director->Rain_Fall = rain;
    director->Thunder = thunder;
    director->RaceTruck = truck.engine;
}
