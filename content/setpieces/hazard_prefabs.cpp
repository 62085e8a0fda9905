// The hazards' prefabs for level layouts. Each stands where its entry puts it, facing along the
// route: its trigger volume across the road there, the hazard itself "ahead" metres further on
// and "side" metres to the right (negative: left), so the truck sets it off before it gets there.
#include "content/levels/prefabs.h"
#include "content/maps/map_kit.h"
#include "content/setpieces/hazard_prefabs.h"
#include "content/setpieces/setpiece_kit.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_library.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/mesh_shapes.h"
#include "engine/render/particles.h"
#include "game/setpieces/hazards.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace setkit;

namespace {

struct Placement {
    float ahead, side;
};

Placement placement(const PlacedObject& o, Placement defaults) {
    return {o.settings.value("ahead", defaults.ahead), o.settings.value("side", defaults.side)};
}

// The hazard must stand ahead of its trigger, within sight of it.
std::string placementFault(const PlacedObject& o) {
    for (const char* key : {"ahead", "side"}) {
        const auto it = o.settings.find(key);
        if (it != o.settings.end() && !it->is_number()) return std::string(key) + ": expected a number";
    }
    const float ahead = o.settings.value("ahead", 1.f), side = o.settings.value("side", 0.f);
    if (ahead <= 0.f || ahead > 80.f) return "ahead: the hazard must stand 0 to 80 m past its trigger on the route";
    if (side < -30.f || side > 30.f) return "side: expected -30 to 30 m from the route";
    return "";
}

hw::GameObject* rootAt(const char* name, const PlacedObject& o, hw::GameObject* level) {
    return node(name, level, o.position, o.yaw);
}

hw::SphereCollider* sphere(hw::GameObject* o, float radius) {
    auto* c = o->addComponent<hw::SphereCollider>();
    c->radius = radius;
    return c;
}

// --- Avalanche: a bank of snow up the slope that smokes, slides down to the road's edge and swells.

hw::ParticleEmitter* snowSmoke(hw::GameObject* parent, glm::vec3 local) {
    hw::GameObject* o = node("SnowSmoke", parent, local);
    o->transform().setLocalEulerAngles({-90.f, 0.f, 0.f});  // billowing up
    auto* e = o->addComponent<hw::ParticleEmitter>();
    e->emissionRate = 45.f;
    e->startSpeed = 3.f;
    e->coneAngle = 50.f;
    e->coneRadius = 3.f;
    e->startSize = 3.2f;
    e->endSizeScale = 2.6f;
    e->startLifetime = 3.f;
    e->startColor = {0.93f, 0.95f, 1.f, 0.75f};
    e->simulationSpace = hw::SimulationSpace::World;
    return e;
}

std::vector<glm::vec3> alongRoute(const LevelRoute& route, glm::vec3 near, float from, float length, float step);

// One avalanche: its trigger across the road in `frame` (a node on the route, facing along it)
// and, up the slope, its chute and the snow bank that slides down.
void avalancheAt(hw::GameObject* frame, const char* trigger, Placement p, glm::vec3 size, AvalancheControl* control) {
    // The trigger hangs under the control's own object, where TrigAvalanche looks for it.
    hw::GameObject* trig = volume(trigger, &control->gameObject(), glm::vec3(0.f), size);
    trig->transform().setPosition(frame->transform().position());
    trig->transform().setRotation(frame->transform().rotation());
    trig->addComponent<TrigAvalanche>();
    const float toward = p.side < 0.f ? 1.f : -1.f;
    const glm::vec3 top{p.side, 9.f, p.ahead};
    for (int i = 0; i < 4; ++i)
        piece("ChuteRock", frame, top + glm::vec3(toward * 2.2f * i + 3.5f, -2.f * i - 1.f, 3.f * (i % 2 ? 1.f : -1.f) + 4.f),
              mapkit::makeRock(3.f, mapkit::rgb(120, 122, 134), 40u + i));
    hw::GameObject* bank = piece("AvalancheSnow", frame, top, mapkit::makeRock(7.f, mapkit::rgb(236, 240, 248), 31u));
    bank->transform().setLocalScale(glm::vec3(0.35f));
    auto* a = bank->addComponent<Avalanche>();
    a->mv_movePosi = {toward * 7.f, -7.5f, 0.f};
    a->scaleValue_x = 1.4f;
    a->scaleValue_y = 0.7f;
    a->scaleValue_z = 1.6f;
    a->smoke1 = snowSmoke(bank, {0.f, 0.f, -4.f});
    a->smoke2 = snowSmoke(bank, {0.f, 1.f, 0.f});
    a->smoke3 = snowSmoke(bank, {0.f, 0.f, 4.f});
    control->mscript_callAvalanche.emplace_back(a);
}

// "Trig_1" at the entry; with "second", a second avalanche set off by "Trig_2" that many metres
// further along the route.
void buildAvalanche(const PlacedObject& o, glm::vec3 size, hw::GameObject* level, const LevelRoute& route) {
    const Placement p = placement(o, {35.f, -15.f});
    hw::GameObject* root = rootAt("AvalancheControl", o, level);
    auto* control = root->addComponent<AvalancheControl>();
    avalancheAt(root, "Trig_1", p, size, control);
    const float second = o.settings.value("second", 0.f);
    if (second <= 0.f) return;
    const auto at = alongRoute(route, o.position, second, 2.f, 2.f);
    if (at.size() < 2) return;
    // The second frame is the parent's child, placed in world terms (the root stands on the route).
    hw::GameObject* frame = hw::createObject("SecondAvalanche", root);
    frame->transform().setPosition(at[0]);
    frame->transform().setEulerAngles({0.f, yawOf(at[1] - at[0]), 0.f});
    avalancheAt(frame, "Trig_2", p, size, control);
}

std::string avalancheFault(const PlacedObject& o) {
    const auto it = o.settings.find("second");
    if (it != o.settings.end() && (!it->is_number() || it->get<double>() < 20.0 || it->get<double>() > 300.0))
        return "second: expected 20 to 300 m further along the route";
    return placementFault(o);
}

// --- Rocks: boulders held on a ledge above the road, let go as the cab passes under.

void buildRockFall(const PlacedObject& o, glm::vec3 size, hw::GameObject* level) {
    const Placement p = placement(o, {22.f, 6.5f});
    hw::GameObject* root = rootAt("RockFall", o, level);
    hw::GameObject* rocks = node("RocksFall", root, {p.side, 0.f, p.ahead});
    auto* fall = rocks->addComponent<RocksFall>();
    volume("DropRocks", root, glm::vec3(0.f), size)->addComponent<DropRocks>()->mscript_drop = fall;
    const float out = p.side < 0.f ? -1.f : 1.f;
    // The slope the rocks come off: a ledge of big stones beside the shoulder.
    for (int i = 0; i < 3; ++i)
        piece("RockSlope", rocks, {out * (4.5f + 1.5f * i), 1.5f * i, -6.f + 6.f * i},
              mapkit::makeRock(5.f + i, mapkit::rgb(128, 126, 134), 60u + i));
    static const glm::vec3 spots[] = {{0.f, 7.f, 0.f},   {1.6f, 8.2f, 2.f}, {-1.2f, 7.6f, -2.4f},
                                      {0.8f, 9.4f, -1.f}, {2.2f, 7.2f, -3.f}, {-0.6f, 8.8f, 2.8f}};
    for (int i = 0; i < 6; ++i) {
        const float r = 0.55f + 0.12f * static_cast<float>(i % 3);
        hw::GameObject* rock = piece("FallRock", rocks, spots[i] + glm::vec3(out * 1.5f, 0.f, 0.f),
                                     mapkit::makeRock(2.f * r, mapkit::rgb(118, 112, 116), 80u + i));
        heldBody(rock, 80.f, "FallObjects");
        sphere(rock, r);
    }
}

// --- Barrels, logs and containers let go by a volume.

hw::GameObject* barrel(hw::GameObject* parent, glm::vec3 local, glm::vec4 colour) {
    hw::GameObject* b = piece("Barrel", parent, local, hw::makeCylinder(0.45f, 1.2f, 10, colour));
    heldBody(b, 40.f, "Drum");
    box(b, {0.9f, 1.2f, 0.9f});
    return b;
}

void buildForceFall(const PlacedObject& o, glm::vec3 size, hw::GameObject* level) {
    const Placement p = placement(o, {4.f, 7.f});
    hw::GameObject* root = rootAt("ForceFall", o, level);
    auto* trig = volume("TrigForceFall", root, glm::vec3(0.f), size)->addComponent<TrigForceFall>();
    hw::GameObject* stack = node("BarrelStack", root, {p.side, 0.f, p.ahead});
    static const glm::vec4 colours[] = {mapkit::rgb(200, 60, 40), mapkit::rgb(40, 110, 180), mapkit::rgb(230, 170, 40)};
    int n = 0;
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 3 - row; ++i)
            trig->Objects.emplace_back(barrel(stack, {0.f, 0.62f + 1.22f * row, -1.f + 0.95f * i + 0.47f * row}, colours[n++ % 3]));
}

void buildRollObjects(const PlacedObject& o, glm::vec3 size, hw::GameObject* level) {
    const Placement p = placement(o, {16.f, -8.f});
    hw::GameObject* root = rootAt("RollObjects", o, level);
    auto* trig = volume("TrigRollObjects", root, glm::vec3(0.f), size)->addComponent<TrigRollObjects>();
    hw::GameObject* pile = node("LogPile", root, {p.side, 0.f, p.ahead});
    const float toward = p.side < 0.f ? 1.f : -1.f;
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 3 - row; ++i) {
            hw::GameObject* log = node("Log", pile, {toward * (-0.8f + 0.8f * i + 0.4f * row), 0.42f + 0.72f * row, 0.f});
            hw::GameObject* look = piece("LogMesh", log, glm::vec3(0.f), hw::makeCylinder(0.38f, 6.f, 8, mapkit::rgb(122, 86, 58)));
            look->transform().setLocalEulerAngles({90.f, 0.f, 0.f});
            heldBody(log, 120.f, "FallObjects");
            box(log, {0.72f, 0.72f, 6.f});
            trig->Opponents.emplace_back(log);
        }
}

void buildContainerFall(const PlacedObject& o, glm::vec3 size, hw::GameObject* level) {
    const Placement p = placement(o, {14.f, 8.5f});
    hw::GameObject* root = rootAt("ContainerFall", o, level);
    auto* trig = volume("ContFallwithSound", root, glm::vec3(0.f), size)->addComponent<ContFallwithSound>();
    hw::GameObject* sound = node("ContainerSlideSound", root, {p.side, 0.f, p.ahead});
    sound->tag = "ContianerSllides_Sound";
    auto* source = sound->addComponent<hw::AudioSource>();
    source->clip = hw::findClip("container_slide");
    const float toward = p.side < 0.f ? 1.f : -1.f;
    static const glm::vec4 colours[] = {mapkit::rgb(40, 120, 170), mapkit::rgb(200, 90, 40), mapkit::rgb(70, 150, 80)};
    for (int i = 0; i < 3; ++i) {
        // The top one overhangs the road side of the stack: let go, it topples off.
        const glm::vec3 at{p.side + toward * (i == 2 ? 1.4f : 0.f), 1.3f + 2.6f * (i == 2 ? 1.f : 0.f),
                           p.ahead + (i == 1 ? 6.4f : 0.f)};
        hw::GameObject* c = piece("Container", root, at, hw::makeBox({2.4f, 2.6f, 6.f}, colours[i]));
        heldBody(c, 900.f, "Container");
        box(c, {2.4f, 2.6f, 6.f});
        trig->Opponents.emplace_back(c);
    }
}

// --- Mud: a brown patch across the track that sprays at the tyres.

hw::GameObject* mudSplash(hw::GameObject* parent) {
    hw::GameObject* splash = node("MudSplash", parent, glm::vec3(0.f));
    hw::GameObject* spray = node("Spray", splash, glm::vec3(0.f));
    spray->transform().setLocalEulerAngles({-70.f, 0.f, 0.f});
    auto* e = spray->addComponent<hw::ParticleEmitter>();
    e->looping = false;
    e->duration = 0.7f;
    e->emissionRate = 160.f;
    e->maxParticles = 160;
    e->startSpeed = 4.5f;
    e->coneAngle = 40.f;
    e->coneRadius = 0.4f;
    e->startSize = 0.28f;
    e->endSizeScale = 1.6f;
    e->startLifetime = 1.1f;
    e->gravityModifier = 1.f;
    e->startColor = {0.36f, 0.25f, 0.14f, 0.95f};
    e->simulationSpace = hw::SimulationSpace::World;
    splash->setActive(false);
    return splash;
}

void buildMud(const PlacedObject& o, glm::vec3 size, hw::GameObject* level) {
    hw::GameObject* root = rootAt("Mud", o, level);
    hw::GameObject* zone = volume("TrigMud", root, glm::vec3(0.f), size);
    piece("MudPatch", root, {0.f, 0.06f, 0.f}, hw::makePlane({size.x, size.z}, mapkit::rgb(92, 66, 40)));
    for (int i = 0; i < 5; ++i)
        piece("MudPuddle", root, {(i % 2 ? 0.3f : -0.3f) * size.x, 0.07f, (-0.4f + 0.2f * i) * size.z},
              hw::makePlane({size.x * 0.3f, size.z * 0.15f}, mapkit::rgb(70, 50, 32)));
    zone->addComponent<TrigMud>()->Fountains.emplace_back(mudSplash(root));
}

// --- A plate path: a deck of steel plates over a sunken stretch of road, reached by ramps; each
// plate drops as the trailer's rear leaves it, and the camera rises while the truck is on it.

// Points every `step` metres along the route from `from` metres for `length` metres, starting
// from the route point nearest to `near`.
// The length of one plate (and of one ramp slab) along the route, metres.
constexpr float kPlateLength = 3.f;

std::vector<glm::vec3> alongRoute(const LevelRoute& route, glm::vec3 near, float from, float length, float step) {
    const auto& r = route.route;
    std::vector<glm::vec3> out;
    if (r.size() < 2) return out;
    size_t nearest = 0;
    for (size_t i = 1; i < r.size(); ++i)
        if (glm::distance(r[i].position, near) < glm::distance(r[nearest].position, near)) nearest = i;
    std::vector<float> at(r.size(), 0.f);
    for (size_t i = 1; i < r.size(); ++i) at[i] = at[i - 1] + glm::distance(r[i - 1].position, r[i].position);
    for (float s = at[nearest] + from; s <= at[nearest] + from + length + 1e-3f; s += step) {
        size_t i = 1;
        while (i + 1 < r.size() && at[i] < s) ++i;
        const float t = std::clamp((s - at[i - 1]) / std::max(at[i] - at[i - 1], 1e-3f), 0.f, 1.f);
        out.push_back(glm::mix(r[i - 1].position, r[i].position, t));
    }
    return out;
}

void buildPlatePath(const PlacedObject& o, hw::GameObject* level, LevelRoute& route) {
    const float length = o.settings.value("length", 36.f), rise = o.settings.value("rise", 2.5f);
    constexpr float kRampGrade = 0.1f, kStep = kPlateLength, kWidth = 10.f;
    const float ramp = rise / kRampGrade;
    const auto pts = alongRoute(route, o.position, -ramp, 2.f * ramp + length, kStep);
    if (pts.size() < 3) return;
    hw::GameObject* root = hw::createObject("PlatePath", level);
    // With "fly_in", the first plates of the deck fly into place as the truck reaches the ramp.
    PlatesFlyIn* flyIn = nullptr;
    const std::string fly = o.settings.value("fly_in", "");
    if (!fly.empty()) {
        hw::GameObject* foot = volume(fly, root, pts.front(), {kWidth, 4.f, 4.f});
        foot->transform().setLocalEulerAngles({0.f, yawOf(pts[1] - pts[0]), 0.f});
        flyIn = fly == "joinpath" ? static_cast<PlatesFlyIn*>(foot->addComponent<joinpath>())
                                  : foot->addComponent<TrigPathPlatesFall3>();
    }
    const glm::vec4 rampColour = mapkit::rgb(150, 120, 88), plateColour = mapkit::rgb(120, 128, 136);
    auto heightAt = [&](float s) { return rise * std::clamp(std::min(s, 2.f * ramp + length - s) / ramp, 0.f, 1.f); };
    glm::vec3 deckFirst{0.f}, deckLast{0.f};
    bool deckStarted = false;
    for (size_t i = 1; i < pts.size(); ++i) {
        const float s0 = kStep * static_cast<float>(i - 1), s1 = kStep * static_cast<float>(i);
        const glm::vec3 a = pts[i - 1] + glm::vec3(0.f, heightAt(s0), 0.f), b = pts[i] + glm::vec3(0.f, heightAt(s1), 0.f);
        const bool onDeck = s0 >= ramp - 1e-3f && s1 <= ramp + length + 1e-3f;
        if (!onDeck) {
            slab("PlateRamp", root, a, b, kWidth, 0.5f, rampColour, 0.05f);
            continue;
        }
        hw::GameObject* plate = slab("PathPlate", root, a, b, kWidth - 0.4f, 0.3f, plateColour, 0.f);
        plate->addComponent<hw::Rigidbody>()->isKinematic = true;
        if (flyIn && static_cast<int>(flyIn->BoxWay.size()) < PlatesFlyIn::kPlates) {
            // The gap's plates wait high up beside the road until the truck comes.
            const size_t k = flyIn->BoxWay.size();
            flyIn->targets[k] = plate->transform().localPosition();
            plate->transform().setLocalPosition(flyIn->targets[k] + glm::vec3(0.f, 16.f + 1.5f * k, 0.f) +
                                                plate->transform().right() * 18.f);
            flyIn->BoxWay.emplace_back(plate);
        }
        // The plate's own volume over it: the rig's markers pass through it as it crosses. It
        // keeps clear of its neighbours', so that a plate flying in past them is no body leaving
        // theirs (which would start their removal long before the truck is over).
        box(plate, {kWidth, 3.f, kStep - 0.5f}, {0.f, 1.5f, 0.f}, true);
        plate->addComponent<TrigPathPlatesFall1>();
        if (!deckStarted) deckFirst = a;
        deckStarted = true;
        deckLast = b;
    }
    // The sunken stretch under the deck: a dark gully floor and rocky walls at its sides.
    const glm::vec3 mid = 0.5f * (deckFirst + deckLast), along = deckLast - deckFirst;
    const float yaw = yawOf(along), span = glm::length(glm::vec2(along.x, along.z));
    hw::GameObject* gully = node("Chasm", root, mid - glm::vec3(0.f, rise - 0.08f, 0.f), yaw);
    piece("ChasmFloor", gully, glm::vec3(0.f), hw::makePlane({kWidth + 6.f, span}, mapkit::rgb(96, 70, 48)));
    for (float side : {-1.f, 1.f})
        for (int k = 0; k < 4; ++k)
            piece("ChasmRock", gully, {side * (0.5f * kWidth + 3.f), 0.f, (-0.375f + 0.25f * k) * span},
                  mapkit::makeRock(3.5f, mapkit::rgb(170, 100, 70), 120u + k + (side > 0.f ? 10u : 0u)));
    hw::GameObject* view = node("TrigPathPlatesFall2", root, mid, yaw);
    box(view, {kWidth + 6.f, 8.f, span}, {0.f, 2.f, 0.f}, true);
    view->addComponent<TrigPathPlatesFall2>();
    // A careful driver crawls up, over and down.
    route.creepPoints.push_back(pts.front());
    route.creepPoints.push_back(mid);
    route.creepPoints.push_back(pts.back());
}

std::string platePathFault(const PlacedObject& o) {
    for (const char* key : {"length", "rise"}) {
        const auto it = o.settings.find(key);
        if (it != o.settings.end() && !it->is_number()) return std::string(key) + ": expected a number";
    }
    const float length = o.settings.value("length", 36.f), rise = o.settings.value("rise", 2.5f);
    if (length < 16.f || length > 80.f) return "length: a plate path is 16 to 80 m of deck";
    if (rise < 0.5f || rise > 3.f) return "rise: expected 0.5 to 3 m";
    const auto fly = o.settings.find("fly_in");
    if (fly != o.settings.end() && (!fly->is_string() || (*fly != "joinpath" && *fly != "TrigPathPlatesFall3")))
        return "fly_in: expected \"joinpath\" or \"TrigPathPlatesFall3\"";
    if (fly != o.settings.end() && length < kPlateLength * PlatesFlyIn::kPlates)
        return "length: eight flying plates need " + std::to_string(static_cast<int>(kPlateLength * PlatesFlyIn::kPlates)) +
               " m of deck";
    return "";
}

}  // namespace

void registerHazardPrefabs() {
    const glm::vec3 acrossTheRoad{10.f, 4.f, 3.f};
    registerPrefab("avalanche", {.build = [](const PlacedObject& o, glm::vec3 size, hw::GameObject* level,
                                             LevelRoute& route) { buildAvalanche(o, size, level, route); },
                                 .defaultSize = acrossTheRoad,
                                 .onRoute = true,
                                 .checkSettings = avalancheFault});
    // Hazards whose trigger stands across the road with the hazard placed past it.
    using Build = void (*)(const PlacedObject&, glm::vec3, hw::GameObject*);
    for (const auto& hazard : {std::pair<const char*, Build>{"rock_fall", buildRockFall},
                               {"force_fall", buildForceFall},
                               {"roll_objects", buildRollObjects},
                               {"container_fall", buildContainerFall}}) {
        const Build build = hazard.second;
        registerPrefab(hazard.first, {.build = [build](const PlacedObject& o, glm::vec3 size, hw::GameObject* level,
                                                       LevelRoute&) { build(o, size, level); },
                                      .defaultSize = acrossTheRoad,
                                      .onRoute = true,
                                      .checkSettings = placementFault});
    }
    registerPrefab("plate_path",
                   {.build = [](const PlacedObject& o, glm::vec3, hw::GameObject* level,
                                LevelRoute& route) { buildPlatePath(o, level, route); },
                    .defaultSize = {10.f, 3.f, 36.f},
                    .onRoute = true,
                    .checkSettings = platePathFault});
    registerPrefab("mud", {.build = [](const PlacedObject& o, glm::vec3 size, hw::GameObject* level,
                                       LevelRoute&) { buildMud(o, size, level); },
                           .defaultSize = {8.f, 3.f, 14.f},
                           .onRoute = true});
}
