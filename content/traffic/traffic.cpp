/*
 * Builds what moves and what judges the player in a level: cars and their paths, the explosion,
 * traffic lights, pedestrians, the pursuer, the yard shuttle, the trigger volumes of the road
 * rules and the warnings on screen. For a moving car, carPath first turns a route into points
 * along the map's lanes, and makeTrafficCar then builds a car that follows them. The makers share
 * a pattern: create an object under the parent, merge its parts into few meshes, then add
 * colliders and behaviours and fill in the behaviours' fields. Most behaviours are declared in
 * game/rules; here they are wired up.
 */
#include "content/traffic/traffic.h"

#include "content/maps/map_kit.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/translation.h"
#include "engine/paths/path_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/mesh_shapes.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/sits_on.h"
#include "engine/ui/ui_builder.h"
#include "game/rules/ai_traffic.h"
#include "game/rules/traffic_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

using namespace hw;
using mapkit::rgb;

namespace {

constexpr float kPathSpacing = 4.f;  // metres between the points of a car's path
// Cars and pedestrians are drawn as street props: near the camera only.
constexpr int kTrafficLayer = mapkit::kLayerStreetProps;

// The matrix that turns a part by `yaw` degrees about its own upright axis and then moves it to
// `p`. The order matters: moved first, the part would swing round the origin.
glm::mat4 at(glm::vec3 p, float yaw = 0.f) {
    return glm::rotate(glm::translate(glm::mat4(1.f), p), glm::radians(yaw), glm::vec3(0, 1, 0));
}

// Creates an object placed relative to its parent, unlike the makers below, which place their root
// objects with setPosition.
GameObject* child(const std::string& name, GameObject* parent, glm::vec3 local) {
    GameObject* o = createObject(name, parent);
    o->transform().setLocalPosition(local);
    return o;
}

// Puts a mesh on an object and sets the layer of the whole object, not just of the renderer. The
// renderer is returned so that callers can add shadows or a colour.
MeshRenderer* draw(GameObject* o, MeshRef mesh, int layer = kTrafficLayer) {
    auto* r = o->addComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    o->layer = layer;
    return r;
}

// Brings an angle in degrees into -180 to 180 by whole turns, so that 350 becomes -10. carPath
// needs this to tell a left turn from a right one.
float wrap(float d) {
    while (d > 180.f) d -= 360.f;
    while (d < -180.f) d += 360.f;
    return d;
}

// --- Car models ---

struct CarModel {
    // Compared as text: carMesh and makeTrafficCar look for "BoxTruck", and carMesh for "Taxi". A
    // renamed model loses its special parts unless those comparisons change too.
    const char* name;
    glm::vec3 body;       // width, height, length of the lower body
    glm::vec3 cabin;      // the glasshouse on top
    // The front of a car is +z, so the negative values in the table move the cabin towards the
    // back.
    float cabinShift;     // cabin centre ahead of the body centre
    float wheelRadius;
    // paintOf picks one of the four by place, so a model with a single colour, like the taxi,
    // repeats it.
    std::array<glm::vec4, 4> paints;
};

const CarModel kModels[kCarModels] = {
    {"Hatchback", {1.7f, 0.7f, 3.8f}, {1.5f, 0.62f, 2.1f}, -0.3f, 0.33f,
     {rgb(214, 60, 52), rgb(58, 120, 200), rgb(240, 200, 60), rgb(90, 170, 110)}},
    {"Saloon", {1.8f, 0.66f, 4.5f}, {1.56f, 0.6f, 2.3f}, -0.1f, 0.34f,
     {rgb(40, 44, 52), rgb(200, 200, 205), rgb(120, 30, 40), rgb(40, 80, 140)}},
    {"Taxi", {1.8f, 0.66f, 4.5f}, {1.56f, 0.6f, 2.3f}, -0.1f, 0.34f,
     {rgb(250, 196, 30), rgb(250, 196, 30), rgb(250, 196, 30), rgb(250, 196, 30)}},
    {"Van", {1.9f, 1.0f, 4.8f}, {1.86f, 0.9f, 3.5f}, -0.55f, 0.36f,
     {rgb(236, 236, 230), rgb(70, 130, 190), rgb(220, 120, 40), rgb(110, 110, 115)}},
    {"BoxTruck", {2.3f, 0.9f, 6.8f}, {2.3f, 2.2f, 4.6f}, -1.0f, 0.46f,
     {rgb(230, 228, 220), rgb(200, 60, 50), rgb(60, 120, 80), rgb(240, 180, 40)}},
};

// The second modulo is for negative numbers, whose remainder in C++ is negative too. With five
// models, 7 becomes 2 and -1 becomes 4, so any int picks a model.
const CarModel& modelOf(int model) { return kModels[((model % kCarModels) + kCarModels) % kCarModels]; }

// One mesh for a whole car: body, cabin with windows, wheels, lamps and bumpers.
MeshRef carMesh(const CarModel& m, glm::vec4 paint) {
    // The model stands with its origin on the ground under the middle of the body, x across and +z
    // ahead. Everything goes into one mesh, so a car is drawn by a single renderer.
    auto mesh = mapkit::newMesh(m.name);
    const glm::vec4 glass = rgb(60, 80, 100), tyre = rgb(28, 28, 30), trim = rgb(50, 52, 56);
    // Height of the body's underside. For the hatchback it is 0.33 x 0.9 = 0.297 m, and with a
    // body 0.7 m high bodyY comes to 0.647. carBox uses the same factor and has to follow a change
    // here.
    const float lift = m.wheelRadius * 0.9f;
    const float bodyY = lift + m.body.y * 0.5f;
    appendMesh(*mesh, *makeBeveledBox(m.body, 0.12f, paint), at({0.f, bodyY, 0.f}));
    const bool truck = std::string(m.name) == "BoxTruck";
    // Sunk 2 cm into the body so that no gap shows between the two.
    const float cabinY = lift + m.body.y + m.cabin.y * 0.5f - 0.02f;
    if (truck) {
        // A cab at the front and a box behind it.
        const float cabLen = 1.9f;
        // The cab ends flush with the front of the body: on a body 6.8 m long it spans z 1.5 to
        // 3.4. The box behind ends at -1.0 + 2.3 = 1.3, which leaves 0.2 m between them.
        const float cabZ = m.body.z * 0.5f - cabLen * 0.5f;
        appendMesh(*mesh, *makeBeveledBox({m.body.x, 1.2f, cabLen}, 0.1f, paint), at({0.f, lift + m.body.y + 0.6f, cabZ}));
        appendMesh(*mesh, *makeBox({m.body.x - 0.2f, 0.55f, 0.05f}, glass), at({0.f, lift + m.body.y + 0.8f, m.body.z * 0.5f + 0.01f}));
        appendMesh(*mesh, *makeBeveledBox({m.body.x, m.cabin.y, m.cabin.z}, 0.05f, rgb(236, 236, 232)),
                   at({0.f, lift + m.body.y + m.cabin.y * 0.5f, m.cabinShift}));
        // The stripe is 1 cm wider than the box on each side, so that its faces don't lie in the
        // same plane and flicker, and shorter than the box, so it stays off the ends.
        appendMesh(*mesh, *makeBox({m.body.x + 0.02f, 0.5f, m.cabin.z - 0.4f}, paint),
                   at({0.f, lift + m.body.y + m.cabin.y * 0.5f, m.cabinShift}));
    } else {
        // The cabin is one block of glass; the painted roof and the two side pillars laid over it
        // make it read as windows.
        appendMesh(*mesh, *makeBeveledBox(m.cabin, 0.15f, glass), at({0.f, cabinY, m.cabinShift}));
        appendMesh(*mesh, *makeBox({m.cabin.x - 0.1f, 0.08f, m.cabin.z - 0.25f}, paint),
                   at({0.f, cabinY + m.cabin.y * 0.5f - 0.02f, m.cabinShift}));
        for (float x : {-1.f, 1.f})
            appendMesh(*mesh, *makeBox({0.04f, m.cabin.y - 0.2f, 0.1f}, paint),
                       at({x * (m.cabin.x * 0.5f - 0.01f), cabinY, m.cabinShift}));
    }
    if (std::string(m.name) == "Taxi")
        appendMesh(*mesh, *makeBox({0.6f, 0.18f, 0.25f}, rgb(250, 250, 240)),
                   at({0.f, cabinY + m.cabin.y * 0.5f + 0.09f, m.cabinShift}));
    const float halfL = m.body.z * 0.5f, halfW = m.body.x * 0.5f;
    for (float x : {-1.f, 1.f}) {
        appendMesh(*mesh, *makeBox({0.36f, 0.16f, 0.05f}, rgb(255, 246, 210)), at({x * (halfW - 0.3f), bodyY + 0.08f, halfL + 0.01f}));
        appendMesh(*mesh, *makeBox({0.34f, 0.14f, 0.05f}, rgb(200, 30, 30)), at({x * (halfW - 0.3f), bodyY + 0.1f, -halfL - 0.01f}));
        for (float z : {-1.f, 1.f}) {
            // The hub is one wheel radius above the ground, so the tyre just touches it. The
            // wheels stand 0.45 m plus their radius in from each end of the body.
            const glm::vec3 hub{x * (halfW - 0.12f), m.wheelRadius, z * (halfL - m.wheelRadius - 0.45f)};
            // The cylinder is made upright, so a quarter turn about z lays its axis across the
            // car.
            glm::mat4 wheel = glm::rotate(at(hub), glm::radians(90.f), glm::vec3(0, 0, 1));
            appendMesh(*mesh, *makeCylinder(m.wheelRadius, 0.26f, 10, tyre), wheel);
            // Slightly longer than the tyre, 0.28 against 0.26 m, so the hub cap shows on the
            // tyre's faces.
            appendMesh(*mesh, *makeCylinder(m.wheelRadius * 0.55f, 0.28f, 8, rgb(180, 182, 186)), wheel);
        }
    }
    for (float z : {-1.f, 1.f})
        appendMesh(*mesh, *makeBox({m.body.x + 0.04f, 0.2f, 0.14f}, trim), at({0.f, lift + 0.12f, z * (halfL + 0.02f)}));
    return mapkit::done(mesh);
}

// A repeatable paint for the `n`th car of a model.
glm::vec4 paintOf(const CarModel& m, glm::vec3 where) {
    // The place alone decides the paint, so a level looks the same at each load. At x 10, z 20 the
    // sum is 15.9, floored to 15, and 15 % 4 picks the last paint. The absolute value keeps the
    // index from going negative west or south of the origin.
    const int k = static_cast<int>(std::abs(std::floor(where.x * 0.37f + where.z * 0.61f))) % 4;
    return m.paints[static_cast<size_t>(k)];
}

// The solid box of a car, standing clear of the road so that it never touches the ground.
BoxCollider* carBox(GameObject* car, const CarModel& m) {
    auto* box = car->addComponent<BoxCollider>();
    const float height = m.body.y + m.cabin.y + 0.1f;
    box->size = {m.body.x, height, m.body.z};
    // The box starts at the body's underside, not at the road: for the hatchback it is 1.42 m high
    // and centred at 1.007, so its lower face is at 0.297.
    box->center = {0.f, m.wheelRadius * 0.9f + height * 0.5f, 0.f};
    return box;
}

// Ends a car's trip: a car whose path is done leaves the road.
class TrafficCarEnd : public Behaviour {
public:
    void onFrame() override {
        const auto* mover = gameObject().getComponent<PathMover>();
        // The car is switched off, not destroyed, so references held to it stay valid.
        if (mover && mover->isFinished()) gameObject().setActive(false);
    }
};

// Lets a copied explosion go off and removes it after its smoke has cleared.
class ExplosionBurst : public Behaviour {
public:
    Ref<GameObject> fireball;

    void onStart() override {
        // The ball grows from 0.3 to 4.5 within 0.6 s and begins to fade after 0.4 s, while still
        // growing; it is gone at 1.6 s. Without a fireball the burst still removes itself below.
        if (GameObject* f = fireball) {
            f->transform().setLocalScale(glm::vec3(0.3f));
            Tween::scaleTo(f, glm::vec3(4.5f), 0.6f).ease(Ease::OutExpo);
            Tween::fadeTo(f, 0.f, 1.2f).delay(0.4f);
        }
        // Eight seconds cover the smoke of makeExplosionTemplate, which is given off for 4 s and
        // lives 3.5 s, so the last puff is gone at 7.5 s. Longer smoke needs a longer delay here.
        destroy(&gameObject(), 8.f);
    }
};

// --- Pedestrians ---

struct Look {
    glm::vec4 shirt, trousers, skin;
};

const Look kLooks[6] = {
    {rgb(200, 60, 60), rgb(40, 50, 80), rgb(236, 200, 170)},   {rgb(60, 140, 200), rgb(60, 60, 60), rgb(190, 140, 100)},
    {rgb(240, 200, 60), rgb(90, 70, 50), rgb(120, 80, 55)},    {rgb(90, 170, 100), rgb(30, 30, 40), rgb(236, 200, 170)},
    {rgb(160, 100, 190), rgb(70, 70, 90), rgb(210, 170, 130)}, {rgb(240, 240, 235), rgb(40, 40, 90), rgb(150, 105, 75)},
};

// A limb hanging from a pivot: the pivot is the object, its box hangs below it.
GameObject* limb(const std::string& name, GameObject* parent, glm::vec3 pivot, glm::vec3 size, glm::vec4 color) {
    GameObject* joint = child(name, parent, pivot);
    auto mesh = mapkit::newMesh(name.c_str());
    // The box is moved down by half its height, so its top is at the joint. Turning the joint then
    // swings the limb from the hip or shoulder rather than about its middle.
    appendMesh(*mesh, *makeBox(size, color), at({0.f, -size.y * 0.5f, 0.f}));
    draw(joint, mapkit::done(mesh));
    return joint;
}

// --- Warning images ---

GameObject* warningImage(GameObject* canvas, const std::string& name, const std::string& tag, const std::string& title,
                         const std::string& line, glm::vec4 color, float y) {
    RectTransform* root = ui::makeElement(canvas, name, Placement::centered({0.f, y}, {620.f, 150.f}));
    GameObject* o = &root->gameObject();
    o->tag = tag;
    auto* group = o->addComponent<CanvasGroup>();
    // The warning is built unseen, by alpha and not by switching the object off, and it doesn't
    // block clicks meant for what lies beneath.
    group->alpha = 0.f;
    group->blocksRaycasts = false;
    ui::makePanel(o, "Plate", Placement::fill(), color);
    hw::Image* sign = ui::makeImage(o, "Sign", Placement::at({0.f, 0.5f}, {30.f, 0.f}, {110.f, 110.f}), "ui/round_rect",
                                    ui::colors::white);
    // The mark has the plate's colour and sits on the white sign, so it looks cut out of it.
    hw::Text* mark = ui::makeText(o, "Mark", Placement::at({0.f, 0.5f}, {30.f, 0.f}, {110.f, 110.f}), "!", 84.f, color);
    hw::sitOn(&mark->gameObject(), &sign->gameObject());
    ui::makeText(o, "Title", Placement::at({0.f, 0.5f}, {160.f, 26.f}, {440.f, 64.f}), title, 44.f);
    ui::makeText(o, "Line", Placement::at({0.f, 0.5f}, {160.f, -30.f}, {440.f, 40.f}), line, 24.f);
    return o;
}

} // namespace

// --- Paths ---

std::vector<glm::vec3> carPath(const MapInfo& map, const CarRoute& route, std::string& error) {
    // Follows the lanes from the route's start and returns the points to drive through. On failure
    // it returns no points and puts the reason in `error`; on success `error` is left as it was.
    int lane = -1;
    for (size_t i = 0; i < map.lanes.size(); ++i)
        if (map.lanes[i].name == route.startLane) lane = static_cast<int>(i);
    if (lane < 0) {
        error = "no lane \"" + route.startLane + "\" on the " + map.theme + " map";
        return {};
    }
    const LanePath* l = &map.lanes[static_cast<size_t>(lane)];
    // Both ends of the lane count as on it. A start at the very end adds just that one end point.
    if (route.startDistance < 0.f || route.startDistance > l->length()) {
        error = "start_distance: not on " + route.startLane + " (0 to " + std::to_string(static_cast<int>(l->length())) + " m)";
        return {};
    }
    std::vector<glm::vec3> path;
    // Adds a point every 4 m and then the lane's exact end, whatever its length: from 0 on a lane
    // of 10 m the points are at 0, 4, 8 and 10.
    auto addLane = [&path](const LanePath& on, float from) {
        for (float s = from; s < on.length(); s += kPathSpacing) path.push_back(on.pointAt(s));
        path.push_back(on.pointAt(on.length()));
    };
    addLane(*l, route.startDistance);
    size_t turn = 0;
    // Counts roads, not the connectors through junctions, so a start on a connector begins at
    // zero.
    int segments = l->connector ? 0 : 1;
    // Each pass takes one step, from a connector to its road or from a road to a connector, and
    // the path also ends where a lane leads nowhere.
    while (!l->next.empty()) {
        if (l->connector) {
            // Out of the junction onto the road it leads to.
            l = &map.lanes[static_cast<size_t>(l->next.front())];
            // Matters for a start on a connector when no road is asked for. Coming from a road,
            // the count was already checked before the junction.
            if (++segments > route.segments) break;
            // Starts 2 m in, because the end of the lane before is already in the path at this
            // joint; starting at 0 would put two points on the same spot.
            addLane(*l, kPathSpacing * 0.5f);
            continue;
        }
        // Checked before the junction is entered, so a path that starts on a road ends at the end
        // of a road and doesn't stop in the middle of a crossing.
        if (segments >= route.segments) break;
        // At the junction: the connector whose heading change is the turn asked for.
        const bool asked = turn < route.turns.size();
        // Turns are used up one per junction, in order. Once the list has run out, the car goes
        // straight on.
        const std::string want = asked ? route.turns[turn++] : "straight";
        const float inYaw = yawOf(l->directionAt(l->length()));
        int chosen = -1, fallback = -1;
        for (int c : l->next) {
            const LanePath& con = map.lanes[static_cast<size_t>(c)];
            // The heading at the connector's end against the heading on arrival. Wrapping matters
            // across 180: arriving at 170 and leaving at -100 gives -270, which wraps to 90, a
            // right turn.
            const float change = wrap(yawOf(con.directionAt(con.length())) - inYaw);
            // Up to 30 degrees either way still counts as straight, so gentle bends need no turn
            // in the route.
            const std::string kind = change > 30.f ? "right" : change < -30.f ? "left" : "straight";
            if (kind == want && chosen < 0) chosen = c;
            if (kind == "right" && fallback < 0) fallback = c;
        }
        // Where nothing was asked and no way leads straight on, as at a T-junction, the first
        // right turn is taken. A turn that was asked for is never swapped for another: it ends in
        // the error below.
        if (chosen < 0 && !asked) chosen = fallback;
        if (chosen < 0) {
            error = "turns: no " + want + " turn at the end of " + l->name;
            return {};
        }
        l = &map.lanes[static_cast<size_t>(chosen)];
        addLane(*l, kPathSpacing * 0.5f);
    }
    return path;
}

// --- Cars ---

GameObject* makeTrafficCar(GameObject* parent, int model, const std::vector<glm::vec3>& path, float speed,
                           bool explodes, GameObject* explosion) {
    // Builds a car that follows `path`, which normally comes from carPath. The object's name, its
    // truck behaviour and its mesh all depend on the model, while its tag is the same for every
    // car.
    const CarModel& m = modelOf(model);
    const bool truck = std::string(m.name) == "BoxTruck";
    GameObject* car = createObject(truck ? "TrafficTruck" : "TrafficCar", parent);
    car->tag = "AICars";
    // An empty path puts the car at the origin.
    const glm::vec3 start = path.empty() ? glm::vec3(0.f) : path.front();
    car->transform().setPosition(start);
    // Turned along the first stretch of the path; a single point gives no direction, so the turn
    // is left alone.
    if (path.size() > 1) car->transform().setEulerAngles({0.f, yawOf(path[1] - path[0]), 0.f});
    draw(child("Body", car, glm::vec3(0.f)), carMesh(m, paintOf(m, start)))->castsShadow = true;
    auto* body = car->addComponent<Rigidbody>();
    // Kinematic and without gravity: the mover sets the car's place, and physics neither pushes it
    // about nor lets it fall.
    body->isKinematic = true;
    body->useGravity = false;
    carBox(car, m);

    auto* mover = car->addComponent<PathMover>();
    // The first point is left out because the car already stands on it. A path of one point keeps
    // it, and an empty path leaves the mover without points.
    mover->points.assign(path.begin() + (path.size() > 1 ? 1 : 0), path.end());
    mover->speed = speed;
    mover->usePhysicsSteps = true;
    mover->lookAhead = 3.f;
    // The car stands still until its mover is switched on, which this function doesn't do.
    mover->setEnabled(false);
    car->addComponent<CarAIMovementController>();
    car->addComponent<TrafficCarEnd>();
    if (truck) car->addComponent<AiTruckCollide>();
    auto* hit = car->addComponent<AIcarCollision>();
    // Without a template to copy there is no explosion, even if one is asked for.
    hit->mb_explosionEffect = explodes && explosion;
    hit->prefExplosion = explosion;
    // In the middle of the car's front face, 0.8 m above the ground.
    hit->mt_impactPoint = child("ImpactPoint", car, {0.f, 0.8f, m.body.z * 0.5f});
    return car;
}

// Carries the same tag, mesh and box as a moving car, but has no rigid body, mover or behaviours,
// so it stays where it is put.
GameObject* makeParkedCar(GameObject* parent, int model, glm::vec3 position, float yaw) {
    const CarModel& m = modelOf(model);
    GameObject* car = createObject("ParkedCar", parent);
    car->tag = "AICars";
    car->transform().setPosition(position);
    car->transform().setEulerAngles({0.f, yaw, 0.f});
    draw(child("Body", car, glm::vec3(0.f)), carMesh(m, paintOf(m, position)))->castsShadow = true;
    carBox(car, m);
    return car;
}

// Builds the explosion once, as a template that cars get as prefExplosion. The copies carry the
// ExplosionBurst, which plays the fireball and removes them.
GameObject* makeExplosionTemplate(GameObject* parent) {
    GameObject* root = createObject("Explosion", parent);
    GameObject* fire = child("Fireball", root, {0.f, 0.8f, 0.f});
    auto* ball = draw(fire, makeSphere(0.5f, 10, 6, rgb(255, 170, 40)), mapkit::kLayerWorld);
    ball->color = {1.6f, 1.2f, 0.8f, 1.f};

    GameObject* smokeObject = child("Smoke", root, {0.f, 0.6f, 0.f});
    // Pitched by -90 degrees, the emitter's own +z axis points straight up.
    smokeObject->transform().setEulerAngles({-90.f, 0.f, 0.f});
    auto* smoke = smokeObject->addComponent<ParticleEmitter>();
    // Enough for the rate: 60 a second living 3.5 s make about 210 at once. The flames below reach
    // about 126 of their 160. Raising a rate or a lifetime means raising the limit as well.
    smoke->maxParticles = 220;
    smoke->emissionRate = 60.f;
    smoke->startSpeed = 2.6f;
    smoke->startColor = {0.22f, 0.21f, 0.2f, 0.75f};
    smoke->startSize = 1.6f;
    smoke->endSizeScale = 3.5f;
    smoke->startLifetime = 3.5f;
    smoke->coneAngle = 18.f;
    smoke->coneRadius = 1.2f;
    smoke->simulationSpace = SimulationSpace::World;
    smoke->looping = false;
    smoke->duration = 4.f;

    GameObject* sparkObject = child("Flames", root, {0.f, 0.5f, 0.f});
    sparkObject->transform().setEulerAngles({-90.f, 0.f, 0.f});
    auto* flames = sparkObject->addComponent<ParticleEmitter>();
    flames->maxParticles = 160;
    flames->emissionRate = 140.f;
    flames->startSpeed = 5.f;
    flames->startColor = {1.f, 0.55f, 0.1f, 0.95f};
    flames->startSize = 1.3f;
    flames->endSizeScale = 0.3f;
    flames->startLifetime = 0.9f;
    flames->coneAngle = 50.f;
    flames->coneRadius = 1.f;
    flames->simulationSpace = SimulationSpace::World;
    flames->looping = false;
    flames->duration = 1.2f;

    auto* sound = root->addComponent<AudioSource>();
    sound->clip = findClip("explosion");
    sound->playOnAwake = true;
    sound->volume = 0.9f;
    root->addComponent<ExplosionBurst>()->fireball = fire;
    Engine::get().markAsTemplate(root);
    return root;
}

// --- Traffic lights ---

TrafficLightManager* makeTrafficLight(GameObject* parent, const MapPoint& signal, const MapPoint* pole,
                                      const TrafficLightSetup& setup) {
    // Sets up one signal at a stop: the light's logic on the root, lamps on the map's pole if
    // there is one, the trigger at the stop line and a second trigger for approaching traffic.
    GameObject* root = createObject("TrafficLight", parent);
    root->transform().setPosition(signal.position);
    root->transform().setEulerAngles({0.f, signal.yaw, 0.f});
    auto* light = root->addComponent<TrafficLightManager>();
    light->mb_redLight = setup.startsRed;
    light->mf_setTimer = setup.redSeconds;
    light->mscript_vehiclemgr = root->addComponent<VehicleManager>();

    // The lamps, lit by their renderers, over the dark lamps of both heads of the map's pole
    // (heads at 3.2 m on the pole and 5 m at the arm's end, 3.3 m along it; lamps face -x). One
    // renderer per colour draws that colour on both heads.
    if (pole) {
        GameObject* heads = createObject("SignalHeads", root);
        // Position and angles are set in the world, so the heads match the pole although their
        // parent stands at the signal's place with its own yaw.
        heads->transform().setPosition(pole->position);
        heads->transform().setEulerAngles({0.f, pole->yaw, 0.f});
        const glm::vec4 lit[3] = {{1.f, 0.12f, 0.08f, 1.f}, {1.f, 0.66f, 0.05f, 1.f}, {0.15f, 1.f, 0.35f, 1.f}};
        const char* names[3] = {"LampRed", "LampAmber", "LampGreen"};
        // Points at the light's own fields so that the loop can fill them. This list, the colours
        // and the names all have to run red, amber, green, the order of the lamps from top to
        // bottom.
        Ref<MeshRenderer>* fields[3] = {&light->mrend_red, &light->mrend_amber, &light->mrend_green};
        for (int i = 0; i < 3; ++i) {
            auto mesh = mapkit::newMesh(names[i]);
            for (float z : {0.f, 3.3f}) {
                // Lamps are 0.4 m apart about the middle of the head: red, amber and green are at
                // 3.6, 3.2 and 2.8 m on the pole, and at 5.4, 5.0 and 4.6 m on the arm.
                const float y = (z > 0.f ? 5.f : 3.2f) + 0.4f - 0.4f * static_cast<float>(i);
                appendMesh(*mesh, *makeBox({0.03f, 0.3f, 0.3f}, lit[i]), at({-0.215f, y, z}));
                // A visor over the lamp, as real heads have.
                appendMesh(*mesh, *makeBox({0.16f, 0.03f, 0.32f}, rgb(25, 26, 28)), at({-0.29f, y + 0.17f, z}));
            }
            auto* r = draw(createObject(names[i], heads), mapkit::done(mesh), mapkit::kLayerWorld);
            r->color = {2.4f, 2.4f, 2.4f, 1.f};
            // Dark at first, whichever colour the light starts with; until a renderer is switched
            // on, the map's own unlit lamp shows.
            r->setEnabled(false);
            *fields[i] = r;
        }
    }

    // The stop line: across the lanes coming in, 1.5 m deep, switched on while red.
    GameObject* line = child("StopLine", root, {0.f, 2.f, 0.75f});
    auto* box = line->addComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {setup.laneWidth, 4.f, 1.5f};
    box->setEnabled(false);
    line->addComponent<RuleBreakCheck>();
    light->mbox_lawControl = box;

    // Lies on the other side of the signal from the stop line volume: with a distance of 20 it
    // covers z -21 to -19. It stays switched on, unlike the stop line's box.
    GameObject* control = child("TrafficControl", root, {0.f, 2.f, -setup.controlDistance});
    auto* controlBox = control->addComponent<BoxCollider>();
    controlBox->isTrigger = true;
    controlBox->size = {setup.laneWidth, 4.f, 2.f};
    control->addComponent<TrafficControlTrig>();
    return light;
}

// --- Pedestrians ---

GameObject* makePedestrian(GameObject* parent, const std::vector<glm::vec3>& walkway, glm::vec3 near, float speed,
                           bool reverse, int look) {
    // The walkway is treated as a closed ring, entered at the point nearest to `near`. Any int is
    // accepted for `look`, as in modelOf.
    const Look& l = kLooks[((look % 6) + 6) % 6];
    GameObject* man = createObject("Pedestrian", parent);
    man->tag = "Pedestrian";
    size_t first = 0;
    // Finds the nearest point; of two equally near, the earlier one wins.
    for (size_t i = 1; i < walkway.size(); ++i)
        if (glm::length(walkway[i] - near) < glm::length(walkway[first] - near)) first = i;
    std::vector<glm::vec3> loop;
    for (size_t k = 0; k < walkway.size(); ++k) {
        // Turns the ring so that it starts at the nearest point. With four points and first = 2
        // the order is 2, 3, 0, 1, or 2, 1, 0, 3 in reverse. Adding the size before subtracting
        // keeps the unsigned index from wrapping below zero.
        const size_t i = reverse ? (first + walkway.size() - k) % walkway.size() : (first + k) % walkway.size();
        loop.push_back(walkway[i]);
    }
    man->transform().setPosition(loop.empty() ? near : loop.front());

    GameObject* body = child("Figure", man, {0.f, 0.f, 0.f});
    // The hip's height is also the length of the legs, so the feet reach the ground exactly. The
    // torso, head and shoulders are placed from it as well.
    const float hip = 0.9f;
    auto figure = mapkit::newMesh("Figure");
    appendMesh(*figure, *makeBeveledBox({0.42f, 0.62f, 0.24f}, 0.05f, l.shirt), at({0.f, hip + 0.32f, 0.f}));
    appendMesh(*figure, *makeSphere(0.13f, 8, 6, l.skin), at({0.f, hip + 0.8f, 0.f}));
    draw(body, mapkit::done(figure));
    auto* walk = man->addComponent<PedestrianWalk>();
    walk->body = body;
    walk->legL = limb("LegL", body, {-0.11f, hip, 0.f}, {0.16f, hip, 0.18f}, l.trousers);
    walk->legR = limb("LegR", body, {0.11f, hip, 0.f}, {0.16f, hip, 0.18f}, l.trousers);
    // The sleeves are a darker shade of the shirt. The factor dims alpha too, so 0.15 is added
    // back to keep it at 1.
    walk->armL = limb("ArmL", body, {-0.27f, hip + 0.58f, 0.f}, {0.11f, 0.6f, 0.12f}, l.shirt * 0.85f + glm::vec4(0, 0, 0, 0.15f));
    walk->armR = limb("ArmR", body, {0.27f, hip + 0.58f, 0.f}, {0.11f, 0.6f, 0.12f}, l.shirt * 0.85f + glm::vec4(0, 0, 0, 0.15f));

    // The lying figure, a box as long as the person is tall and just clear of the ground, handed
    // to MenDeath.
    GameObject* dead = child("MenDeadBody", man, {0.f, 0.15f, 0.f});
    draw(dead, makeBox({0.45f, 0.25f, 1.7f}, l.shirt));
    auto* death = man->addComponent<MenDeath>();
    death->MenDeadBody = dead;

    auto* rb = man->addComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    // A box, not a capsule: a pedestrian stands in footpath volumes all the way round its walk,
    // and a box in a box is a cheap test where a capsule in a box takes a penetration search
    // every step.
    auto* box = man->addComponent<BoxCollider>();
    box->size = {0.6f, 1.8f, 0.6f};
    box->center = {0.f, 0.9f, 0.f};

    auto* mover = man->addComponent<PathMover>();
    // The first point is kept here, unlike for a car, because a looping walk comes back to it.
    mover->points = loop;
    mover->loop = true;
    mover->speed = speed;
    mover->lookAhead = 0.8f;
    mover->usePhysicsSteps = true;
    return man;
}

// --- The pursuer ---

GameObject* makePursuer(GameObject* parent, glm::vec3 home, glm::vec2 wander) {
    // Builds the bull with its health bar, a solid box and a wide sensing sphere, all moving with
    // the root object.
    GameObject* bull = createObject("Pursuer", parent);
    bull->tag = "Pursuer";
    bull->transform().setPosition(home);
    const glm::vec4 hide = rgb(120, 72, 40), dark = rgb(60, 40, 25), horn = rgb(235, 228, 205);
    auto mesh = mapkit::newMesh("Bull");
    appendMesh(*mesh, *makeBeveledBox({1.1f, 1.1f, 2.3f}, 0.15f, hide), at({0.f, 1.25f, 0.f}));
    appendMesh(*mesh, *makeBeveledBox({0.7f, 0.7f, 0.8f}, 0.1f, dark), at({0.f, 1.45f, 1.4f}));
    for (float x : {-1.f, 1.f}) {
        appendMesh(*mesh, *makeBox({0.5f, 0.1f, 0.1f}, horn), at({x * 0.5f, 1.85f, 1.45f}));
        appendMesh(*mesh, *makeBox({0.1f, 0.3f, 0.1f}, horn), at({x * 0.72f, 2.0f, 1.45f}));
        // The legs reach from about the ground to 0.745 m, a little into the body, whose underside
        // is at 0.7.
        for (float z : {-0.8f, 0.8f}) appendMesh(*mesh, *makeBox({0.22f, 0.75f, 0.22f}, dark), at({x * 0.35f, 0.37f, z}));
    }
    draw(child("Body", bull, glm::vec3(0.f)), mapkit::done(mesh))->castsShadow = true;

    // The bar: a dark back and a red fill whose x scale is the health left.
    GameObject* barRoot = child("HealthBarRoot", bull, {0.f, 2.9f, 0.f});
    // The back is a little larger than the fill, so it frames it, and it lies 3 cm behind, so the
    // two never share a face.
    draw(child("HealthBack", barRoot, {0.f, 0.f, -0.03f}), makeBox({1.64f, 0.26f, 0.02f}, rgb(30, 30, 30)));
    GameObject* bar = child("HealthBar", barRoot, glm::vec3(0.f));
    draw(child("HealthFill", bar, glm::vec3(0.f)), makeBox({1.5f, 0.18f, 0.03f}, rgb(220, 40, 40)));

    auto* rb = bull->addComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    auto* box = bull->addComponent<BoxCollider>();
    box->size = {1.2f, 1.6f, 2.6f};
    box->center = {0.f, 1.1f, 0.2f};
    // The sensing sphere, 18 m in radius, has an object of its own, apart from the solid box on
    // the bull. That object carries no tag, so it isn't taken for the bull itself by a check on
    // the tag.
    GameObject* sense = child("PursuerSense", bull, glm::vec3(0.f));
    auto* volume = sense->addComponent<SphereCollider>();
    volume->isTrigger = true;
    volume->radius = 18.f;
    auto* enemy = bull->addComponent<Enemy>();
    enemy->HealthBar = barRoot;
    enemy->wanderHalfSize = wander;
    return bull;
}

// --- The yard shuttle ---

GameObject* makeShuttle(GameObject* parent, glm::vec3 start, float yaw, float length) {
    // Lays out a straight run in the yard's own space: the two end marks, a turning volume near
    // each, and the forklift at the start.
    GameObject* yard = createObject("Shuttle", parent);
    yard->transform().setPosition(start);
    yard->transform().setEulerAngles({0.f, yaw, 0.f});
    // The shuttle heads for the end mark along the yard's -z, turned about by the volumes.
    GameObject* from = child("ShuttleStart", yard, glm::vec3(0.f));
    GameObject* to = child("ShuttleEnd", yard, {0.f, 0.f, -length});
    // The volumes lie 3 m inside the ends: with a length of 20, Wp2 is at z -17 and Wp1 at -3. The
    // length has to be more than 6, or the two meet or change places.
    for (const auto& [tag, z] : {std::pair{"Wp2", -(length - 3.f)}, std::pair{"Wp1", -3.f}}) {
        GameObject* turn = child(std::string("Turn") + tag, yard, {0.f, 1.f, z});
        turn->tag = tag;
        auto* box = turn->addComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {3.f, 2.f, 0.5f};
    }
    GameObject* truck = child("Forklift", yard, glm::vec3(0.f));
    auto* rb = truck->addComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    // The shuttle's frame is pitched 270 degrees; its looks and box are pitched back upright.
    GameObject* upright = child("Upright", truck, glm::vec3(0.f));
    // The pitch of 90 makes up a full turn with the truck's 270. The mesh and the box both hang on
    // this object, so what is seen and what is hit agree.
    upright->transform().setLocalEulerAngles({90.f, 0.f, 0.f});
    const glm::vec4 paint = rgb(250, 190, 30), dark = rgb(40, 42, 46);
    auto mesh = mapkit::newMesh("Forklift");
    appendMesh(*mesh, *makeBeveledBox({1.2f, 0.8f, 2.f}, 0.1f, paint), at({0.f, 0.7f, 0.f}));
    appendMesh(*mesh, *makeBox({1.1f, 0.08f, 1.1f}, dark), at({0.f, 2.1f, -0.3f}));
    for (float x : {-0.5f, 0.5f}) {
        appendMesh(*mesh, *makeBox({0.08f, 1.4f, 0.08f}, dark), at({x, 1.4f, -0.8f}));
        appendMesh(*mesh, *makeBox({0.08f, 1.4f, 0.08f}, dark), at({x, 1.4f, 0.25f}));
        // The mast stands at the front, +z, with the forks running out from it to z 2.25; the
        // collider ends at 1.5, so the fork tips stick out of it.
        appendMesh(*mesh, *makeBox({0.1f, 2.4f, 0.1f}, dark), at({x * 0.8f, 1.3f, 1.1f}));
        appendMesh(*mesh, *makeBox({0.12f, 0.06f, 1.1f}, rgb(150, 150, 155)), at({x * 0.6f, 0.25f, 1.7f}));
        for (float z : {-0.65f, 0.65f}) {
            glm::mat4 wheel = glm::rotate(at({x * 1.1f, 0.3f, z}), glm::radians(90.f), glm::vec3(0, 0, 1));
            appendMesh(*mesh, *makeCylinder(0.3f, 0.22f, 10, dark), wheel);
        }
    }
    appendMesh(*mesh, *makeBox({0.16f, 0.7f, 0.9f}, rgb(200, 200, 195)), at({0.f, 1.1f, 1.15f}));
    draw(upright, mapkit::done(mesh))->castsShadow = true;
    auto* box = upright->addComponent<BoxCollider>();
    box->size = {1.3f, 2.f, 2.4f};
    box->center = {0.f, 1.1f, 0.3f};
    auto* shuttle = truck->addComponent<StraightVehicle>();
    shuttle->initialPosition = from;
    shuttle->finalPosition = to;
    return yard;
}

// --- Rule volumes ---

GameObject* makeDirectionHint(GameObject* parent, const std::string& arrow, glm::vec3 centre, float yaw, float width) {
    // The arrow wanted is recorded here in the object's name and nowhere else, so renaming the
    // object loses it.
    GameObject* o = createObject(arrow, parent);
    // Lifted by half its height, so the volume stands on the ground at `centre`.
    o->transform().setPosition(centre + glm::vec3(0.f, 2.f, 0.f));
    o->transform().setEulerAngles({0.f, yaw, 0.f});
    auto* box = o->addComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {width, 4.f, 3.f};
    auto* hint = o->addComponent<DirectionUI>();
    // These sprites come from content/sprites/game_sprites.cpp, so registerGameSprites has to run
    // before the first hint is built.
    hint->msprite_right = findSprite("ui/arrow_right");
    hint->msprite_left = findSprite("ui/arrow_left");
    hint->msprite_uTurn = findSprite("ui/arrow_uturn");
    hint->msprite_ahead = findSprite("ui/arrow_up");
    return o;
}

// Makes the trigger for one kind of rule. `size` is width and depth on the ground, and `wrongLane`
// matters just for the volume that ends a wrong lane.
GameObject* makeRuleVolume(GameObject* parent, const std::string& kind, glm::vec3 centre, float yaw, glm::vec2 size,
                           GameObject* wrongLane) {
    // Any kind other than the three named here is taken as the end of a wrong lane, both for the
    // name and for the behaviour below, so a misspelt kind gives no error.
    const char* name = kind == "footpath" ? "FootpathCheck" : kind == "detour" ? "DetourCheck"
                       : kind == "wrong_lane"                                ? "WrongLane"
                                                                             : "WrongLaneEnd";
    GameObject* o = createObject(name, parent);
    o->transform().setPosition(centre + glm::vec3(0.f, 2.f, 0.f));
    o->transform().setEulerAngles({0.f, yaw, 0.f});
    auto* box = o->addComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {size.x, 4.f, size.y};
    if (kind == "footpath") {
        o->addComponent<FootPathChecker>();
    } else if (kind == "detour") {
        o->addComponent<DetourCheck>();
        // Boards across the closed way and cones along its mouth.
        const glm::vec4 red = rgb(220, 50, 40), white = rgb(245, 245, 240), cone = rgb(250, 120, 30);
        auto boards = mapkit::newMesh("DetourBoards");
        // Two boards over 80% of the width, the red one at 0.75 m and the white one above it at
        // 1.1 m.
        for (int k = 0; k < 2; ++k)
            appendMesh(*boards, *makeBox({size.x * 0.8f, 0.25f, 0.08f}, k == 0 ? red : white), at({0.f, 0.75f + 0.35f * k, 0.f}));
        for (float x : {-0.4f, 0.4f}) appendMesh(*boards, *makeBox({0.08f, 1.3f, 0.08f}, white), at({x * size.x, 0.65f, 0.f}));
        // The offsets run from -0.5 to 0.5 and are spread over 90% of the width: on a way 10 m
        // wide the cones stand at -4.5, -2.25, 0, 2.25 and 4.5.
        for (int c = 0; c < 5; ++c)
            appendMesh(*boards, *makeCone(0.22f, 0.7f, 8, cone), at({(c / 4.f - 0.5f) * size.x * 0.9f, 0.35f, -1.2f}));
        // Takes back the 2 m the volume was lifted, so the boards stand on the ground, and puts
        // them at the -z edge of the volume. They are for looks and have no collider.
        GameObject* look = child("DetourSign", o, {0.f, -2.f, -size.y * 0.5f});
        draw(look, mapkit::done(boards), mapkit::kLayerWorld);
    } else if (kind == "wrong_lane") {
        o->addComponent<WrongLaneTrig>();
    } else {
        auto* remove = o->addComponent<RemoveTrig>();
        // Links to the box of the wrong-lane volume, which therefore has to be made first. Without
        // one the field stays unset.
        if (wrongLane) remove->mbox_wrongLane = wrongLane->getComponent<BoxCollider>();
    }
    return o;
}

// --- Warnings ---

void makeTrafficWarnings(GameObject* canvas) {
    // The arrow starts with alpha 0, so it is there but unseen. It ignores the pointer, and its
    // tag differs from those of the warnings below.
    hw::Image* arrow = ui::makeImage(canvas, "DirectionArrow", Placement::at({0.5f, 1.f}, {0.f, -190.f}, {150.f, 150.f}),
                                     "ui/arrow_up", glm::vec4(glm::vec3(rgb(255, 214, 40)), 0.f));
    arrow->gameObject().tag = "DirectionHint";
    arrow->raycastTarget = false;
    // The first three warnings share one place on the screen, while the wrong-lane one sits 80
    // units higher. Titles and lines are translated here, when the canvas is built.
    warningImage(canvas, "LawBreakWarning", "LawBreak", hw::tr("RED LIGHT!"), hw::tr("You crossed the stop line on red"), rgb(214, 48, 40), 120.f);
    warningImage(canvas, "FootpathWarning", "FPwarning", hw::tr("OFF THE ROAD!"), hw::tr("Trucks stay off the footpath"), rgb(226, 110, 30), 120.f);
    warningImage(canvas, "DetourWarningImage", "DetourWarning", hw::tr("WRONG WAY!"), hw::tr("This road is closed: follow the route"),
                 rgb(200, 40, 120), 120.f);
    warningImage(canvas, "WrongLaneWarningImage", "WrongLaneWarning", hw::tr("WRONG LANE"), hw::tr("Keep to the right-hand lane"),
                 rgb(230, 170, 20), 200.f);
}
