/*
 * Builds a complete rig from one row of the truck table: a tractor, two trailers on the same
 * coupling, and the controllers, lights, sound and smoke that act on them. makeTruck makes the
 * tractor's body first, because each trailer's joint needs it, then the trailers, then the cab's
 * collider, whose edges become the CabFrame that the looks functions build around. Small helpers
 * attach children, meshes and boxes. Wheel and coupling heights derive from the suspension's rest
 * position, so that tyres, kingpin and fifth wheel meet. The order in which children are created
 * is part of the result.
 */
#include "content/trucks/truck_prefab.h"

#include "content/maps/map_kit.h"
#include "content/trucks/truck_data.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_library.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/mesh_shapes.h"
#include "engine/render/particles.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/trailer_controller.h"

#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

using hw::GameObject;

namespace {

// Fixed colours shared by all the templates, with alpha 1; cab, trim, chassis and trailer colours
// come from TruckData instead.
constexpr glm::vec4 kTyre{0.09f, 0.09f, 0.1f, 1.f};
constexpr glm::vec4 kRim{0.75f, 0.76f, 0.78f, 1.f};
constexpr glm::vec4 kGlass{0.12f, 0.16f, 0.22f, 1.f};
constexpr glm::vec4 kSteel{0.55f, 0.56f, 0.58f, 1.f};
constexpr glm::vec4 kRed{0.9f, 0.05f, 0.05f, 1.f};
constexpr glm::vec4 kAmber{1.f, 0.65f, 0.1f, 1.f};
constexpr glm::vec4 kLamp{1.f, 0.97f, 0.85f, 1.f};

// Alpha is added last, so a colour darkened as a vec3 first, such as chassisColour * 0.7f, stays
// opaque.
glm::vec4 rgba(glm::vec3 c) { return {c, 1.f}; }

// The position is set after parenting, so it is relative to the parent. Each call also takes the
// next place among the parent's children, which matters for the direct children of the truck.
GameObject* child(const std::string& name, GameObject* parent, glm::vec3 localPosition) {
    GameObject* o = hw::createObject(name, parent);
    o->transform().setLocalPosition(localPosition);
    return o;
}

// A child that is only drawn: it gets no collider, so parts that must be hit need a box of their
// own. Shadows are off by default, and the large shells and beds switch them on.
GameObject* shape(const std::string& name, GameObject* parent, glm::vec3 localPosition, hw::MeshRef mesh,
                  bool shadow = false) {
    GameObject* o = child(name, parent, localPosition);
    auto* r = o->addComponent<hw::MeshRenderer>();
    r->mesh = std::move(mesh);
    r->castsShadow = shadow;
    return o;
}

// The centre is an offset in the object's own frame; it lets the chassis box sit 0.95 m up while
// its object stays at the truck's origin.
hw::BoxCollider* boxCollider(GameObject* o, glm::vec3 size, glm::vec3 centre = glm::vec3(0.f)) {
    auto* c = o->addComponent<hw::BoxCollider>();
    c->size = size;
    c->center = centre;
    return c;
}

// A cylinder lying along x (wheels, axles) or z (tanks, pipes).
hw::MeshRef cylinderAlong(char axis, float radius, float length, int segments, glm::vec4 colour) {
    // The cylinder stands along y as made, so a quarter turn about z lays it along x and one about
    // x lays it along z. Any axis other than 'x' gives z.
    auto m = std::make_shared<hw::Mesh>();
    const glm::mat4 turn = axis == 'x' ? glm::rotate(glm::mat4(1.f), glm::radians(90.f), glm::vec3(0, 0, 1))
                                       : glm::rotate(glm::mat4(1.f), glm::radians(90.f), glm::vec3(1, 0, 0));
    hw::appendMesh(*m, *hw::makeCylinder(radius, length, segments, colour), turn);
    return m;
}

// One mesh holding three nested cylinders along x: tyre, rim and hub. It is centred on the wheel's
// centre, so it can be placed and spun about its origin.
hw::MeshRef wheelMesh(float radius, float width) {
    auto m = std::make_shared<hw::Mesh>();
    const glm::mat4 turn = glm::rotate(glm::mat4(1.f), glm::radians(90.f), glm::vec3(0, 0, 1));
    hw::appendMesh(*m, *hw::makeCylinder(radius, width, 14, kTyre), turn);
    // Each inner cylinder is wider than the one around it, or its end faces would be hidden: the
    // rim stands out 1.5 cm on each side and the hub 4 cm. For a 0.5 m wheel the rim's radius is
    // 0.29 m.
    hw::appendMesh(*m, *hw::makeCylinder(radius * 0.58f, width + 0.03f, 8, kRim), turn);
    hw::appendMesh(*m, *hw::makeCylinder(radius * 0.2f, width + 0.08f, 6, kSteel), turn);
    return m;
}

// Where the springs are relaxed, as a fraction of the travel out from full compression: loaded
// by the truck's weight they then rest near the middle of their travel.
constexpr float kSpringTarget = 0.8f;

// How far the suspension stands out at rest, metres: the relaxed point less the sag under the
// sprung weight (g / omega^2 for a spring set by its natural frequency).
float restExtension(const TruckData& d) {
    // With 1.6 Hz omega is about 10.05 rad/s, which makes the sag 9.81 / 101 = 0.097 m. The mass
    // drops out because the spring is set by its frequency.
    const float omega = 2.f * 3.14159265f * d.springFrequency;
    // With 0.4 m of travel this is 0.32 - 0.097 = 0.223 m, a little past the middle. A softer
    // spring sags more: below about 0.88 Hz the result would turn negative for this travel.
    return kSpringTarget * d.suspensionDistance - 9.81f / (omega * omega);
}
// Height of a wheel object (the wheel centre at full compression) above the ground at rest.
float wheelMountHeight(const TruckData& d) { return d.wheelRadius + restExtension(d); }

// What a spinning tyre keeps of its grip, as a share of the peak: a truck tyre on a wet or dusty
// road still pulls with most of it, so a driven wheel that breaks loose against a rock or on a
// climb keeps pushing the rig instead of leaving it spinning on the spot.
constexpr float kSpinningGrip = 0.8f;

// One wheel: the collider on "Wheel<suffix>", the tyre model on its sibling "Tyre<suffix>".
WheelInfo addWheel(GameObject* body, const TruckData& d, const std::string& suffix, glm::vec3 mount,
                   const hw::MeshRef& mesh) {
    // The mount is the wheel's centre at full compression, so it lies above the place where the
    // wheel rests.
    GameObject* o = child("Wheel" + suffix, body, mount);
    auto* w = o->addComponent<hw::WheelCollider>();
    w->radius = d.wheelRadius;
    w->width = d.wheelWidth;
    w->mass = d.wheelMass;
    w->suspensionDistance = d.suspensionDistance;
    // Must be the same fraction that restExtension uses, or the ride height, the coupling height
    // and the tyres' starting places no longer agree with the springs.
    w->suspensionSpring.targetPosition = kSpringTarget;
    w->setSpringFrequency(d.springFrequency, d.dampingRatio);
    w->forwardFriction.stiffness = d.tyreGrip;
    w->forwardFriction.asymptoteValue = kSpinningGrip;
    w->sidewaysFriction.stiffness = d.tyreGrip;

    // The tyre starts where the loaded suspension will hold it: 0.723 m of mount less 0.223 m
    // leaves the centre one radius, 0.5 m, above the ground. It hangs on the body rather than on
    // the collider's object, so its local position is in the body's frame.
    GameObject* tyre = shape("Tyre" + suffix, body, mount - glm::vec3(0, restExtension(d), 0), mesh);
    WheelInfo info;
    info.collider = w;
    info.visual = tyre;
    return info;
}

// Trailer bed height above the tractor's ground plane: the kingpin sits on the fifth wheel.
float couplingHeight(const TruckData& d) { return wheelMountHeight(d) + d.wheelRadius + 0.2f; }

// What makeTrailer hands back: the trailer's root object, to which the loads are added, and the
// controller component on that same object.
struct TrailerParts {
    GameObject* object = nullptr;
    TrailerController* controller = nullptr;
};

// A trailer with bed, wheels, rear marker and coupling; the loads are added by the caller.
TrailerParts makeTrailer(const std::string& name, GameObject* tractor, hw::Rigidbody* tractorBody,
                         const TruckData& d, const hw::MeshRef& wheel) {
    // For a 0.5 m wheel this is 0.723 + 0.5 + 0.2 = 1.423 m. The trailer's origin is put at this
    // point, so every z below counts from the kingpin, negative towards the tail.
    const float kingpinY = couplingHeight(d);
    GameObject* t = child(name, tractor, {0.f, kingpinY, d.couplingZ});

    const float front = 0.8f;  // bed ahead of the kingpin
    const float length = d.trailerLength;
    // With a 10 m trailer the bed runs from 0.8 to -9.2, so its middle is at -4.2. The load
    // functions repeat this sum and must change with it.
    const float bedZ = front - length * 0.5f;
    const glm::vec3 bedSize{d.trailerWidth, 0.32f, length};

    auto* rb = t->addComponent<hw::Rigidbody>();
    rb->mass = d.trailerMass;
    rb->drag = 0.05f;
    rb->angularDrag = 0.05f;
    const float axleMid = (d.trailerAxleZ[0] + d.trailerAxleZ[1]) * 0.5f;
    // Placing the mass at 0.58 of the way back to the axles shares the standing weight by
    // leverage: about 58% rests on the trailer's wheels and 42% on the fifth wheel. With axles at
    // -7.4 and -8.7 the middle is -8.05 and the centre of mass lies at -4.67. Moving it forward
    // loads the tractor's driven axles more and the trailer's brakes less.
    rb->centerOfMass = {0.f, 0.45f, axleMid * 0.58f};

    GameObject* bed = shape("TrailerBed", t, {0.f, 0.22f, bedZ}, hw::makeBox(bedSize, rgba(d.chassisColour)), true);
    bed->tag = "TruckTrailer";
    // The same size as the drawn bed, so what is seen is what is hit; the loads on top add no
    // colliders.
    boxCollider(bed, bedSize);
    // Frame rails under the bed and the landing legs.
    shape("TrailerFrame", t, {0.f, -0.1f, bedZ}, hw::makeBox({1.1f, 0.3f, length - 0.6f}, rgba(d.chassisColour * 0.7f)));
    for (float x : {-0.8f, 0.8f})
        shape(x < 0 ? "LegL" : "LegR", t, {x, -0.55f, -1.6f}, hw::makeBox({0.12f, 0.9f, 0.12f}, kSteel));
    // Mudguards over the wheels and the rear bumper with its lamps.
    for (float x : {-1.f, 1.f})
        shape(x < 0 ? "MudguardL" : "MudguardR", t, {x * d.trackWidth * 0.5f, -0.02f, axleMid},
              hw::makeBox({d.wheelWidth + 0.1f, 0.06f, 2.8f}, rgba(d.chassisColour * 0.6f)));
    const float rear = front - length;
    shape("RearBumper", t, {0.f, -0.35f, rear + 0.1f}, hw::makeBox({d.trailerWidth - 0.2f, 0.15f, 0.15f}, kSteel));
    for (float x : {-1.f, 1.f})
        shape(x < 0 ? "TailLampL" : "TailLampR", t, {x * (d.trailerWidth * 0.5f - 0.2f), 0.22f, rear - 0.01f},
              hw::makeBox({0.3f, 0.15f, 0.05f}, kRed));

    // A box without a mesh, lying wholly inside the bed near its tail: z from -9.1 to -8.8 where
    // the bed ends at -9.2. It does not lengthen the trailer.
    GameObject* back = child("TrailerBack", t, {0.f, 0.22f, rear + 0.25f});
    boxCollider(back, {0.6f, 0.2f, 0.3f});

    auto* tc = t->addComponent<TrailerController>();
    tc->trailerBrakeTorque = d.trailerBrakeTorque;
    // Taking the kingpin's height off turns a height above ground into the trailer's frame. The
    // suspension terms cancel and leave -(radius + 0.2), or -0.7 m for a 0.5 m wheel, so the
    // trailer stands level behind the tractor.
    const float wheelY = wheelMountHeight(d) - kingpinY;
    for (int i = 0; i < 2; ++i) {
        AxleInfo axle;
        const std::string n = std::to_string(i + 1);
        axle.leftWheel = addWheel(t, d, "L" + n, {-d.trackWidth * 0.5f, wheelY, d.trailerAxleZ[i]}, wheel);
        axle.rightWheel = addWheel(t, d, "R" + n, {d.trackWidth * 0.5f, wheelY, d.trailerAxleZ[i]}, wheel);
        tc->trailerAxleInfos.push_back(axle);
    }

    auto* joint = t->addComponent<hw::CouplingJoint>();
    joint->connectedBody = tractorBody;
    // Zero is the kingpin itself, since the trailer was placed with its origin there. Moving the
    // trailer's origin means moving this anchor too.
    joint->anchor = glm::vec3(0.f);
    return {t, tc};
}

// Adds six loads to the same deck, each under one object with its own tag, so a whole load can be
// found and switched as a unit. They overlap in space and are all created active; nothing here
// picks one.
void addFirstTrailerLoads(GameObject* t, const TruckData& d) {
    const float length = d.trailerLength;
    // Follows from makeTrailer's bed: centre at 0.22 plus half of its 0.32 thickness. A thicker
    // bed would swallow the foot of each load unless this moves too.
    const float deckY = 0.38f;  // top of the bed
    const float midZ = 0.8f - length * 0.5f;
    const glm::vec4 body = rgba(d.trailerColour);

    GameObject* open = child("OpenTrailer", t, {0.f, deckY, midZ});
    open->tag = "OpenTrailer";
    for (float x : {-1.f, 1.f})
        shape(x < 0 ? "SideRailL" : "SideRailR", open, {x * (d.trailerWidth * 0.5f - 0.05f), 0.25f, 0.f},
              hw::makeBox({0.08f, 0.5f, length - 0.1f}, body));
    shape("Headboard", open, {0.f, 0.6f, length * 0.5f - 0.1f}, hw::makeBox({d.trailerWidth, 1.2f, 0.12f}, body));

    GameObject* closed = shape("CloseTrailer", t, {0.f, deckY + 1.35f, midZ},
                               hw::makeBeveledBox({d.trailerWidth, 2.7f, length - 0.1f}, 0.08f, body), true);
    closed->tag = "CloseTrailer";

    GameObject* barrels = child("Barrel", t, {0.f, deckY, midZ});
    barrels->tag = "Barrel";
    const auto barrelMesh = hw::makeCylinder(0.3f, 0.9f, 10, {0.15f, 0.35f, 0.75f, 1.f});
    // Eighteen drums, Drum0 to Drum17, counted across each row and then backwards. A drum is 0.9 m
    // tall, so its centre at 0.45 stands it on the deck.
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 3; ++col)
            shape("Drum" + std::to_string(row * 3 + col), barrels, {(col - 1) * 0.7f, 0.45f, 3.2f - row * 0.75f},
                  barrelMesh);

    GameObject* crates = child("Box", t, {0.f, deckY, midZ});
    crates->tag = "Box";
    const auto crateMesh = hw::makeBox({1.f, 0.9f, 1.1f}, {0.72f, 0.52f, 0.3f, 1.f});
    // Twelve crates in pairs: the columns fall at x = -0.55 and 0.55, leaving 10 cm between crates
    // 1 m wide. Rows 1.25 m apart leave 15 cm between crates 1.1 m long.
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 2; ++col)
            shape("Crate" + std::to_string(row * 2 + col), crates, {(col - 0.5f) * 1.1f, 0.45f, 3.3f - row * 1.25f},
                  crateMesh);

    // With a radius of 1 m the centre at 1.05 above the deck leaves 5 cm of clearance underneath.
    GameObject* tank = shape("Tank", t, {0.f, deckY + 1.05f, midZ},
                             cylinderAlong('z', 1.f, length - 1.4f, 16, {0.85f, 0.86f, 0.88f, 1.f}), true);
    tank->tag = "Tank";

    GameObject* pipes = child("Wood", t, {0.f, deckY, midZ});
    pipes->tag = "Wood";
    const auto pipeMesh = cylinderAlong('z', 0.2f, length - 1.f, 8, {0.35f, 0.36f, 0.4f, 1.f});
    // The upper layer is shifted 0.22 m, about half of the 0.45 m spacing, and raised only 0.38 m,
    // less than a pipe's 0.4 m diameter, so its pipes settle into the gaps of the lower one.
    for (int layer = 0; layer < 2; ++layer)
        for (int col = 0; col < 4; ++col)
            shape("Pipe" + std::to_string(layer * 4 + col), pipes,
                  {(col - 1.5f) * 0.45f + layer * 0.22f, 0.2f + layer * 0.38f, 0.f}, pipeMesh);
}

// Unlike the first trailer's loads these are one fixed body, hung straight on the trailer without
// tags, and are shown or hidden with it. Heights count from the kingpin, not from the deck.
void addTankerLoads(GameObject* t, const TruckData& d) {
    const float length = d.trailerLength;
    const float midZ = 0.8f - length * 0.5f;
    // The barrel's underside is at 1.45 - 1.05 = 0.40, 2 cm above the bed's top at 0.38.
    shape("TankerBarrel", t, {0.f, 1.45f, midZ}, cylinderAlong('z', 1.05f, length - 1.2f, 16, {0.9f, 0.9f, 0.92f, 1.f}),
          true);
    // A radius 2 cm larger than the barrel's keeps the band outside its surface instead of
    // flickering within it.
    shape("TankerStripe", t, {0.f, 1.45f, midZ}, cylinderAlong('z', 1.07f, 0.4f, 16, kAmber));
    const auto pipeMesh = cylinderAlong('z', 0.15f, length - 2.f, 8, {0.35f, 0.36f, 0.4f, 1.f});
    for (float x : {-1.f, 1.f})
        shape(x < 0 ? "PipeRackL" : "PipeRackR", t, {x * 1.1f, 0.5f, midZ}, pipeMesh);
}

// A solid of constant width along x over a convex side profile (y, z pairs in order around it),
// centred on x = 0: raked windscreens, bonnets, deflectors.
hw::MeshRef sideProfile(const std::vector<glm::vec2>& profile, float width, glm::vec4 colour) {
    // Each profile point holds y in its x member and z in its y member. The points are used as
    // they are, so a caller either gives truck coordinates and places the shape at the origin, as
    // the cab does, or gives points around zero and places the shape itself, as the fenders do.
    auto m = mapkit::newMesh("Profile");
    mapkit::FaceWriter w(*m);
    const float h = width * 0.5f;
    std::vector<glm::vec3> left, right;
    glm::vec2 mid(0.f);
    // The mean of the points lies inside any convex profile, which makes it a reference for
    // telling outside from inside. An empty profile has no such point and would divide by zero at
    // the edge loop's modulo if that ran, so pass at least three points.
    for (const glm::vec2& p : profile) mid += p / static_cast<float>(profile.size());
    for (const glm::vec2& p : profile) {
        left.push_back({-h, p.x, p.y});
        right.push_back({h, p.x, p.y});
    }
    w.face(left, colour, {-1, 0, 0});
    w.face(right, colour, {1, 0, 0});
    for (size_t i = 0; i < profile.size(); ++i) {
        const glm::vec2 a = profile[i], b = profile[(i + 1) % profile.size()];
        // From the inner point to the edge's middle is an outward direction, though not the exact
        // normal. For the fender profile the mean is (0, 0) and the bottom edge's middle is (-0.1,
        // 0), so it points down. A dented profile could turn it the wrong way.
        const glm::vec2 out = 0.5f * (a + b) - mid;
        w.quad({-h, a.x, a.y}, {h, a.x, a.y}, {h, b.x, b.y}, {-h, b.x, b.y}, colour, {0, out.x, out.y});
    }
    return mapkit::done(m);
}

// Where a tractor's cab sits (truck frame): the cab's collider box from `back` to `front`, the
// floor at `floor`, the roof at `top`; the cab proper starts behind the bonnet at `cabFront`.
struct CabFrame {
    // The box spans front to back with the bonnet included, while cabFront is the front of the cab
    // behind it. For T5 front is 3.3, back -0.1 and cabFront 2.0; without a bonnet front and
    // cabFront are equal.
    float front, back, floor, top, cabFront;
    // The length without the bonnet: 2.1 m for T5, whose collider is 3.4 m long.
    float length() const { return cabFront - back; }
    float mid() const { return 0.5f * (cabFront + back); }
};

// The cab proper with its glass, mirrors and roof parts for each style.
void addCab(GameObject* root, const TruckData& d, const CabFrame& f) {
    const glm::vec4 cab = rgba(d.cabColour), trim = rgba(d.trimColour), frame = rgba(d.chassisColour);
    const float w = d.chassisWidth, h = f.top - f.floor;
    if (d.cab == CabStyle::Fast) {
        // Low and raked: the windscreen leans back over the front, the roof runs into a spoiler.
        const float rake = 0.7f;
        // The profile is in truck coordinates, hence the zero position. On T4, with the roof at
        // 3.65 and the front at 3.3, the slope runs from (y 2.65, z 3.3) up to (y 3.65, z 2.6).
        shape("CabShell", root, {0.f, 0.f, 0.f},
              sideProfile({{f.floor, f.back}, {f.floor, f.cabFront}, {f.top - 1.f, f.cabFront}, {f.top, f.cabFront - rake},
                           {f.top, f.back}},
                          w, cab),
              true);
        shape("Windscreen", root, {0.f, 0.f, 0.f},
              sideProfile({{f.top - 0.95f, f.cabFront + 0.02f}, {f.top - 0.05f, f.cabFront - rake + 0.04f},
                           {f.top - 0.07f, f.cabFront - rake + 0.01f}, {f.top - 0.97f, f.cabFront - 0.01f}},
                          w - 0.3f, kGlass));
        shape("RoofSpoiler", root, {0.f, 0.f, 0.f},
              sideProfile({{f.top, f.back + 0.1f}, {f.top, f.cabFront - rake - 0.2f}, {f.top + 0.55f, f.back + 0.3f},
                           {f.top + 0.6f, f.back + 0.1f}},
                          w - 0.2f, cab));
        // The extra 2 cm of width puts the stripe 1 cm outside the shell on each side; faces in
        // the same plane would flicker.
        shape("Stripe", root, {0.f, f.floor + 0.55f, f.mid()}, hw::makeBox({w + 0.02f, 0.18f, f.length() - 0.1f}, trim));
        // The skirt fills the space between the front and first rear tyres and stops 20 cm short
        // of each: with axles at 2.1 and -1.2 and 0.5 m wheels it is 3.3 - 1 - 0.4 = 1.9 m long.
        for (float x : {-1.f, 1.f})
            shape(x < 0 ? "SideSkirtL" : "SideSkirtR", root, {x * (d.trackWidth * 0.5f + 0.05f), 0.75f, 0.5f * (d.frontAxleZ + d.rearAxleZ[0])},
                  hw::makeBox({0.06f, 0.45f, d.frontAxleZ - d.rearAxleZ[0] - 2.f * d.wheelRadius - 0.4f}, cab));
        shape("Splitter", root, {0.f, 0.62f, f.front + 0.12f}, hw::makeBox({w, 0.12f, 0.3f}, frame));
    } else {
        shape("CabShell", root, {0.f, 0.5f * (f.floor + f.top), f.mid()}, hw::makeBeveledBox({w, h, f.length()}, 0.18f, cab),
              true);
        shape("Windscreen", root, {0.f, f.top - 0.55f, f.cabFront + 0.01f}, hw::makeBox({w - 0.3f, 0.75f, 0.04f}, kGlass));
    }
    for (float x : {-1.f, 1.f}) {
        // The minimum shortens the pane once the cab behind the bonnet is under 1.2 m long, so
        // that it keeps clear of the cab's back. T1 is just at that limit.
        shape(x < 0 ? "SideWindowL" : "SideWindowR", root, {x * (w * 0.5f + 0.01f), f.top - 0.6f, f.cabFront - 0.5f},
              hw::makeBox({0.04f, 0.6f, std::min(0.8f, f.length() - 0.4f)}, kGlass));
        shape(x < 0 ? "DoorHandleL" : "DoorHandleR", root, {x * (w * 0.5f + 0.02f), f.top - 1.15f, f.cabFront - 0.9f},
              hw::makeBox({0.03f, 0.05f, 0.2f}, kSteel));
        shape(x < 0 ? "StepL" : "StepR", root, {x * (w * 0.5f - 0.1f), f.floor - 0.1f, f.cabFront - 0.5f},
              hw::makeBox({0.35f, 0.06f, 0.5f}, kSteel));
        shape(x < 0 ? "MirrorL" : "MirrorR", root, {x * (w * 0.5f + 0.18f), f.top - 0.7f, f.cabFront - 0.15f},
              hw::makeBox({0.06f, 0.45f, 0.15f}, frame));
    }
    switch (d.cab) {
    case CabStyle::CabOver:
        // A deflector on the roof turns the air over the trailer.
        shape("RoofDeflector", root, {0.f, 0.f, 0.f},
              sideProfile({{f.top, f.back + 0.1f}, {f.top, f.cabFront - 0.3f}, {f.top + 0.7f, f.back + 0.5f}, {f.top + 0.75f, f.back + 0.1f}},
                          w - 0.3f, trim));
        break;
    case CabStyle::LongNose:
        // A sleeper box behind the day cab and a sun visor over the windscreen.
        shape("Sleeper", root, {0.f, f.top + 0.25f, f.back + 0.55f}, hw::makeBeveledBox({w - 0.2f, 0.5f, 1.0f}, 0.15f, cab));
        shape("SunVisor", root, {0.f, f.top + 0.02f, f.cabFront + 0.12f}, hw::makeBox({w - 0.1f, 0.08f, 0.35f}, trim));
        for (int i = 0; i < 3; ++i)
            shape("MarkerLamp" + std::to_string(i), root, {(i - 1) * 0.35f, f.top + 0.08f, f.cabFront + 0.28f},
                  hw::makeBox({0.12f, 0.07f, 0.06f}, kAmber));
        break;
    case CabStyle::HeavyHauler:
        shape("Sleeper", root, {0.f, f.top + 0.3f, f.back + 0.6f}, hw::makeBeveledBox({w - 0.2f, 0.6f, 1.1f}, 0.15f, trim));
        shape("LightBar", root, {0.f, f.top + 0.1f, f.cabFront - 0.15f}, hw::makeBox({w - 0.3f, 0.12f, 0.15f}, frame));
        // Lamps 1 and 3 are amber and 0, 2 and 4 white, which keeps the row symmetrical about the
        // middle.
        for (int i = 0; i < 5; ++i)
            shape("RoofLamp" + std::to_string(i), root, {(i - 2) * 0.38f, f.top + 0.2f, f.cabFront - 0.1f},
                  hw::makeBox({0.2f, 0.14f, 0.08f}, i % 2 ? kAmber : kLamp));
        break;
    case CabStyle::ShortNose:
        shape("Roof", root, {0.f, f.top + 0.12f, f.mid()}, hw::makeBeveledBox({w - 0.5f, 0.24f, f.length() - 0.3f}, 0.1f, trim));
        break;
    // Its spoiler, skirts and splitter were already added along with its shell.
    case CabStyle::Fast:
        break;
    }
}

// The front: a bonnet with its grille and lamps for the bonneted styles, a flat face otherwise.
void addFront(GameObject* root, const TruckData& d, const CabFrame& f) {
    const glm::vec4 cab = rgba(d.cabColour), trim = rgba(d.trimColour), frame = rgba(d.chassisColour);
    const float w = d.chassisWidth;
    // The bonnet's length, not the style, decides which face is built; the style only sets the
    // proportions. A template with a bonneted style but no length gets the flat front.
    const bool bonnet = d.bonnetLength > 0.f;
    if (bonnet) {
        const float bw = d.cab == CabStyle::HeavyHauler ? w - 0.1f : w - 0.5f;
        const float bonnetTop = d.cab == CabStyle::HeavyHauler ? f.floor + 1.1f : f.floor + 0.85f;
        // Sloped towards the front for the short and long noses, square for the heavy hauler.
        const float drop = d.cab == CabStyle::HeavyHauler ? 0.f : 0.2f;
        // The bonnet reaches from the front of the collider back to the cab's front, so it stays
        // inside the cab's box. On T1 the top falls from 2.0 at the cab to 1.8 at the nose.
        shape("Bonnet", root, {0.f, 0.f, 0.f},
              sideProfile({{f.floor - 0.35f, f.cabFront}, {f.floor - 0.35f, f.front}, {bonnetTop - drop, f.front},
                           {bonnetTop, f.cabFront}},
                          bw, cab),
              true);
        shape("Grille", root, {0.f, f.floor + 0.2f, f.front + 0.02f},
              hw::makeBox({bw - 0.3f, bonnetTop - drop - f.floor - 0.1f, 0.05f}, trim));
        for (int i = 0; i < 4; ++i)
            shape("GrilleBar" + std::to_string(i), root, {0.f, f.floor - 0.05f + i * 0.22f, f.front + 0.05f},
                  hw::makeBox({bw - 0.35f, 0.05f, 0.03f}, frame));
        for (float x : {-1.f, 1.f}) {
            shape(x < 0 ? "HeadlightL" : "HeadlightR", root, {x * (bw * 0.5f + 0.05f), f.floor + 0.2f, f.front - 0.15f},
                  cylinderAlong('z', 0.17f, 0.2f, 10, kLamp));
            // The tyre's top at rest is at twice the radius, and the fender's underside is 5 cm
            // above it, whatever the wheel size.
            shape(x < 0 ? "FenderL" : "FenderR", root, {x * d.trackWidth * 0.5f, 2.f * d.wheelRadius + 0.15f, d.frontAxleZ},
                  sideProfile({{-0.1f, -0.75f}, {-0.1f, 0.75f}, {0.1f, 0.6f}, {0.1f, -0.6f}}, d.wheelWidth + 0.2f, cab));
        }
    } else {
        shape("Grille", root, {0.f, f.floor + 0.5f, f.front + 0.02f}, hw::makeBox({1.4f, 0.6f, 0.05f}, trim));
        for (int i = 0; i < 3; ++i)
            shape("GrilleBar" + std::to_string(i), root, {0.f, f.floor + 0.3f + i * 0.2f, f.front + 0.05f},
                  hw::makeBox({1.35f, 0.05f, 0.03f}, frame));
        for (float x : {-1.f, 1.f}) {
            shape(x < 0 ? "HeadlightL" : "HeadlightR", root, {x * (w * 0.5f - 0.3f), 0.95f, f.front + 0.05f},
                  hw::makeBox({0.35f, 0.18f, 0.06f}, kLamp));
            shape(x < 0 ? "FenderL" : "FenderR", root, {x * d.trackWidth * 0.5f, 2.f * d.wheelRadius + 0.2f, d.frontAxleZ},
                  hw::makeBox({d.wheelWidth + 0.15f, 0.08f, 1.3f}, cab));
        }
    }
    if (d.cab == CabStyle::HeavyHauler) {
        // A bull bar of steel tubes in front of the grille.
        for (float x : {-0.7f, 0.7f})
            shape(x < 0 ? "BullBarPostL" : "BullBarPostR", root, {x, 1.25f, f.front + 0.3f}, hw::makeBox({0.1f, 1.2f, 0.1f}, kSteel));
        for (float y : {1.f, 1.75f}) shape("BullBarRail", root, {0.f, y, f.front + 0.3f}, hw::makeBox({1.6f, 0.09f, 0.09f}, kSteel));
    }
    // The Fast style has the splitter from addCab in this place.
    if (d.cab != CabStyle::Fast)
        shape("Bumper", root, {0.f, 0.75f, f.front + 0.1f}, hw::makeBox({w, 0.3f, 0.2f}, d.cab == CabStyle::HeavyHauler ? kSteel : trim));
}

// Stacks behind the cab: two for the long nose and the heavy hauler, chrome on the long nose.
void addStacks(GameObject* root, const TruckData& d, const CabFrame& f) {
    // The right-hand stack exists for every style, since the smoke leaves there; the twin styles
    // add a left one.
    const bool twin = d.cab == CabStyle::LongNose || d.cab == CabStyle::HeavyHauler;
    const float radius = d.cab == CabStyle::HeavyHauler ? 0.12f : 0.09f;
    const glm::vec4 metal = d.cab == CabStyle::LongNose ? glm::vec4(0.85f, 0.86f, 0.9f, 1.f) : kSteel;
    for (float x : twin ? std::vector<float>{-0.9f, 0.9f} : std::vector<float>{0.9f}) {
        // A 2.2 m pipe centred 0.3 m under the roof ends 0.8 m above it, which is where the cap
        // sits. The smoke emitter in makeTruck repeats this point, so move them together.
        shape(x < 0 ? "ExhaustStackL" : "ExhaustStack", root, {x, f.top - 0.3f, f.back - 0.12f},
              hw::makeCylinder(radius, 2.2f, 8, metal));
        shape(x < 0 ? "StackCapL" : "StackCap", root, {x, f.top + 0.8f, f.back - 0.12f},
              hw::makeCylinder(radius + 0.03f, 0.12f, 8, rgba(d.chassisColour)));
    }
}

// Adds only drawn parts, straight under the truck's root; the colliders are made by makeTruck and
// have to be kept in step by hand.
void addTractorLooks(GameObject* root, const TruckData& d, const CabFrame& f) {
    const glm::vec4 frame = rgba(d.chassisColour);
    // The same box as the root's collider. The beam is 1 m wide; chassisWidth sets the width of
    // the cab instead.
    shape("Chassis", root, {0.f, 0.95f, 0.f}, hw::makeBox({1.f, 0.35f, d.chassisLength}, frame), true);
    addCab(root, d, f);
    addFront(root, d, f);
    addStacks(root, d, f);
    for (float x : {-1.f, 1.f}) {
        shape(x < 0 ? "FuelTankL" : "FuelTankR", root, {x * 0.75f, 0.7f, -0.25f}, cylinderAlong('z', 0.28f, 1.2f, 10, kSteel));
        shape(x < 0 ? "RearFenderL" : "RearFenderR", root,
              {x * d.trackWidth * 0.5f, 2.f * d.wheelRadius + 0.2f, (d.rearAxleZ[0] + d.rearAxleZ[1]) * 0.5f},
              hw::makeBox({d.wheelWidth + 0.15f, 0.06f, 2.6f}, frame));
    }
    // The plate is 0.12 m thick, so lowering its centre by 0.06 puts its top face at the kingpin's
    // height.
    shape("FifthWheel", root, {0.f, couplingHeight(d) - 0.06f, d.couplingZ}, hw::makeCylinder(0.6f, 0.12f, 12, kSteel));
}

} // namespace

// Builds the truck for a template index, which truckData clamps, so 9 gives T5, and returns the
// root with all parts under it. The tractor's Rigidbody has to exist before makeTrailer, which
// joins the trailers to it.
GameObject* makeTruck(int index) {
    const TruckData& d = truckData(index);
    GameObject* root = hw::createObject(d.name);
    root->tag = "Vehicle";

    auto* rb = root->addComponent<hw::Rigidbody>();
    rb->mass = d.tractorMass;
    rb->drag = 0.05f;
    rb->angularDrag = 0.05f;
    rb->centerOfMass = {0.f, 0.8f, 0.35f};
    boxCollider(root, {1.f, 0.35f, d.chassisLength}, {0.f, 0.95f, 0.f});

    // One mesh is shared by all fourteen wheels, six on the tractor and four on each trailer, so
    // changing it later changes them all.
    const hw::MeshRef wheel = wheelMesh(d.wheelRadius, d.wheelWidth);

    // The two trailers first: level scripts reach them as the truck's first and second child.
    TrailerParts first = makeTrailer("Trailer", root, rb, d, wheel);
    addFirstTrailerLoads(first.object, d);
    TrailerParts tanker = makeTrailer("TankerTrailer", root, rb, d, wheel);
    addTankerLoads(tanker.object, d);
    // Both trailers occupy the same place on the same fifth wheel, so only one can be active at a
    // time; the rig starts with the first.
    tanker.object->setActive(false);

    // The front edge is pinned 1.2 m ahead of the front axle and a longer cab grows backwards.
    // T2's 3.3 m gives a centre at 1.65 and a back at 0, still 1.05 m ahead of the trailer's bed,
    // which starts at -1.85 + 0.8 = -1.05.
    const float cabZ = d.frontAxleZ + 1.2f - d.cabLength * 0.5f;
    // The floor is at 1.15 for any cab height, 2.5 cm above the chassis box's top at 1.125.
    const float cabY = 1.15f + d.cabHeight * 0.5f;
    GameObject* body = child("Body", root, {0.f, cabY, cabZ});
    body->tag = "PlayerVehicle";
    boxCollider(body, {d.chassisWidth, d.cabHeight, d.cabLength});
    // This is the front of the whole box, bonnet included, and becomes the frame's front; the
    // frame's own cabFront is this less the bonnet.
    const float cabFront = cabZ + d.cabLength * 0.5f;
    // The values go in by position: front, back, floor, top, cabFront. For T2 they are 3.3, 0,
    // 1.15, 3.45 and 1.7.
    const CabFrame frame{cabFront, cabFront - d.cabLength, cabY - d.cabHeight * 0.5f, cabY + d.cabHeight * 0.5f,
                         cabFront - d.bonnetLength};
    addTractorLooks(root, d, frame);

    const float half = d.chassisLength * 0.5f;
    // This box and the one at the back lie within the chassis collider, 5 cm short of its ends, so
    // they do not make the truck longer.
    boxCollider(child("CarFront", root, {0.f, 0.95f, half - 0.2f}), {0.6f, 0.25f, 0.3f});
    boxCollider(child("CarBack", root, {0.f, 0.95f, -half + 0.2f}), {0.6f, 0.25f, 0.3f});
    GameObject* lc = child("CameraLc", root, {0.f, cabY + d.cabHeight * 0.5f - 0.3f, frame.mid()});
    lc->tag = "CameraLc";
    boxCollider(lc, glm::vec3(0.3f));

    // This and the next few children are bare points without components, given in the truck's
    // frame so that they move with it.
    child("Campos", root, {0.f, 4.5f, -14.f});
    child("CubeCamera", root, {0.f, 4.5f, -14.f});
    // The roof is at cabHeight + 1.15, so this point stays 1.15 m above it for every cab.
    child("FrontCam", root, {0.f, d.cabHeight + 2.3f, d.frontAxleZ - 1.5f});
    child("PLAYER", root, {0.f, 1.8f, 0.f});

    auto* car = root->addComponent<CarController>();
    car->maxBrakeTorque = d.maxBrakeTorque;
    // The template's settings over a new controller's; the run-time state stays as it starts.
    static_cast<EngineSettings&>(car->engine) = d.engine;
    // Casting to a reference makes the assignment work on the base part inside the controller; a
    // cast to a plain value would only change a temporary.
    static_cast<TransmissionSettings&>(car->transmission) = d.transmission;

    const float mountY = wheelMountHeight(d);
    const float x = d.trackWidth * 0.5f;
    // Runs in step with axleName: front, middle, rear. The loop relies on the front axle being
    // first, as index 0 steers and the other two drive.
    const float axleZ[3] = {d.frontAxleZ, d.rearAxleZ[0], d.rearAxleZ[1]};
    const char* axleName[3] = {"F", "M", "R"};
    for (int i = 0; i < 3; ++i) {
        AxleInfo axle;
        axle.leftWheel = addWheel(root, d, std::string(axleName[i]) + "L", {-x, mountY, axleZ[i]}, wheel);
        axle.rightWheel = addWheel(root, d, std::string(axleName[i]) + "R", {x, mountY, axleZ[i]}, wheel);
        axle.steering = i == 0;
        axle.motor = i > 0;
        // Tyres are appended left then right for each axle, in the same order as axleInfos: FL,
        // FR, ML, MR, RL, RR.
        car->Tyres.push_back(axle.leftWheel.visual);
        car->Tyres.push_back(axle.rightWheel.visual);
        car->axleInfos.push_back(axle);
    }

    auto* hum = root->addComponent<hw::AudioSource>();
    hum->clip = hw::findClip("engine_hum");
    hum->loop = true;
    hum->playOnAwake = true;
    hum->volume = 0.3f;
    car->engine.sound = hum;

    // Rear lights: point lights glow with the intensity the controller gives them (braking).
    for (float side : {-1.f, 1.f}) {
        GameObject* lamp = shape(side < 0 ? "RearLightL" : "RearLightR", root, {side * 0.8f, 0.75f, -half - 0.02f},
                                 hw::makeBox({0.3f, 0.14f, 0.05f}, kRed));
        auto* light = lamp->addComponent<hw::Light>();
        light->type = hw::LightType::Point;
        light->range = 1.2f;
        light->color = glm::vec3(kRed);
        (side < 0 ? car->lights.rearLeft : car->lights.rearRight) = light;
    }

    // The tip of the right-hand stack: 0.8 m above the roof and 0.12 m behind the cab, as in
    // addStacks. Twin-stack trucks smoke from this side only.
    GameObject* exhaust = child("Exhaust", root, {0.9f, cabY + d.cabHeight * 0.5f + 0.8f, cabZ - d.cabLength * 0.5f - 0.12f});
    // The quarter turn about x points the emitter's z axis straight up instead of ahead.
    exhaust->transform().setLocalEulerAngles({-90.f, 0.f, 0.f});
    auto* smoke = exhaust->addComponent<hw::ParticleEmitter>();
    // Thin from the stack on: each puff grows and fades over its whole life.
    smoke->maxParticles = 60;
    smoke->startLifetime = 1.8f;
    smoke->startSize = 0.2f;
    smoke->endSizeScale = 6.f;
    smoke->fadeStart = 0.f;
    smoke->coneAngle = 12.f;
    smoke->coneRadius = 0.05f;
    // A small negative share of gravity makes the puffs drift upwards.
    smoke->gravityModifier = -0.03f;
    // In world space a puff stays where it was released, so the smoke trails behind a moving truck
    // instead of riding along with it.
    smoke->simulationSpace = hw::SimulationSpace::World;
    car->smoke.exhaust = smoke;

    return root;
}
