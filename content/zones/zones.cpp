/*
 * Builds the objects a level's rules act on, from engine primitives: a trigger box and a rule
 * component on one object, with painted floors, lamps, posts and on-screen panels around it. Small
 * helpers make nodes, renderers, colliders and lights, and the public makers combine them under
 * the given parent, in that parent's local space. A glm::vec2 size means width along x and length
 * along z, and rigs enter bays towards +z. Movement and colour loops go through LoopWhileActive,
 * so they follow the object's active state. Crash feedback, the countdown and the rig's own rules
 * are attached here too.
 */
#include "content/zones/zones.h"

#include "content/level_ui/hud_layout.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/translation.h"
#include "engine/paths/path_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/mesh_shapes.h"
#include "engine/render/particles.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_builder.h"
#include "game/rules/crash_feedback.h"
#include "game/rules/failures.h"
#include "game/rules/parking.h"
#include "game/rules/save_points.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>

using hw::GameObject;
using hw::Placement;

namespace {

constexpr glm::vec4 kWhite{1.f, 1.f, 1.f, 1.f};
constexpr glm::vec4 kBlack{0.08f, 0.08f, 0.1f, 1.f};
constexpr glm::vec4 kYellow{1.f, 0.86f, 0.16f, 1.f};
constexpr glm::vec4 kAmber{1.f, 0.62f, 0.12f, 1.f};
constexpr glm::vec4 kRed{0.92f, 0.16f, 0.14f, 1.f};
constexpr glm::vec4 kGreen{0.2f, 0.86f, 0.36f, 1.f};
constexpr glm::vec4 kBlue{0.22f, 0.6f, 1.f, 1.f};
constexpr glm::vec4 kSteel{0.55f, 0.58f, 0.62f, 1.f};
constexpr glm::vec4 kCrane{0.98f, 0.7f, 0.1f, 1.f};

// Paint lies just above the road and its markings (2 cm), so it never flickers into them.
constexpr float kPaintY = 0.05f;
// Height of the trigger boxes made by zoneObject, measured up from the ground; the paint and posts
// do not depend on it.
constexpr float kZoneHeight = 4.f;

// The rig's shape as the bays need it, metres from the tractor's centre along its heading (the
// same for all five trucks): "CarFront" and "CarBack" stand kMarkerSpan apart (plus their own
// 0.3 m), the trailer's deck runs from kDeckFront to kDeckRear behind.
constexpr float kMarkerSpan = 6.5f;
// Distances behind the tractor's centre, so a deck point lies at the tractor's z minus these
// values. They decide where the crates of the load drop hang.
constexpr float kDeckFront = 1.05f, kDeckRear = 11.05f;
constexpr float kDropBayMin = 7.f, kDropBayMax = 10.f;

glm::vec4 withAlpha(glm::vec4 c, float a) { return {glm::vec3(c), a}; }

// Rotates about the shape's own origin first and then moves it, so p is where that origin ends up
// whatever the yaw.
glm::mat4 at(glm::vec3 p, float yawDegrees = 0.f) {
    return glm::rotate(glm::translate(glm::mat4(1.f), p), glm::radians(yawDegrees), glm::vec3(0, 1, 0));
}

GameObject* node(const std::string& name, GameObject* parent, glm::vec3 localPosition, float yaw = 0.f) {
    GameObject* o = hw::createObject(name, parent);
    o->transform().setLocalPosition(localPosition);
    o->transform().setLocalEulerAngles({0.f, yaw, 0.f});
    return o;
}

hw::MeshRenderer* draw(GameObject* o, hw::MeshRef mesh, glm::vec4 color = kWhite) {
    auto* r = o->addComponent<hw::MeshRenderer>();
    r->mesh = std::move(mesh);
    r->color = color;
    return r;
}

GameObject* piece(const std::string& name, GameObject* parent, glm::vec3 localPosition, hw::MeshRef mesh,
                  glm::vec4 color = kWhite) {
    GameObject* o = node(name, parent, localPosition);
    draw(o, std::move(mesh), color);
    return o;
}

// The centre is relative to the object, not to the ground. Triggers report contact and let the rig
// through; the others are solid.
hw::BoxCollider* box(GameObject* o, glm::vec3 size, glm::vec3 centre, bool trigger) {
    auto* c = o->addComponent<hw::BoxCollider>();
    c->size = size;
    c->center = centre;
    c->isTrigger = trigger;
    return c;
}

// A zone object standing on the ground with its trigger box.
GameObject* zoneObject(const std::string& name, GameObject* parent, glm::vec3 centre, float yaw, glm::vec2 size) {
    GameObject* zone = node(name, parent, centre, yaw);
    // Raised by half its height so that the box spans 0 to 4 m above the zone's origin instead of
    // reaching into the ground.
    box(zone, {size.x, kZoneHeight, size.y}, {0.f, kZoneHeight * 0.5f, 0.f}, true);
    return zone;
}

// Takes the colour without its alpha, so a see-through colour lights as strongly as an opaque one.
void glow(GameObject* o, glm::vec4 color, float intensity = 2.5f) {
    auto* l = o->addComponent<hw::Light>();
    l->type = hw::LightType::Point;
    l->color = glm::vec3(color);
    l->intensity = intensity;
    l->range = 30.f;
}

// Keeps a decoration moving while it is active: its endless tweens start when the object is
// enabled and stop when it is disabled, which puts back the pose and colour it had. The zones of
// the levels not being played, inactive all along, so cost nothing.
class LoopWhileActive : public hw::Component {
public:
    // Called on every enable with the component's own object. It should start all the loops of
    // that object, since disabling stops every tween on it. Position, rotation and renderer colour
    // are put back afterwards but not scale, so a loop that changes the scale would need that
    // saved as well.
    std::function<void(GameObject*)> start;

    void onEnable() override {
        hw::Transform& t = transform();
        // The pose and colour must be read before start runs, because the tweens change them from
        // then on.
        position_ = t.localPosition();
        rotation_ = t.localRotation();
        if (auto* r = gameObject().getComponent<hw::MeshRenderer>()) color_ = r->color;
        if (start) start(&gameObject());
    }
    void onDisable() override {
        // The tweens are stopped first so that none can write over the restored values. Without
        // the restore, a marker disabled halfway through its bob would take that height as its new
        // lower end the next time it is enabled.
        hw::Tween::stopAll(&gameObject());
        hw::Transform& t = transform();
        t.setLocalPosition(position_);
        t.setLocalRotation(rotation_);
        if (auto* r = gameObject().getComponent<hw::MeshRenderer>()) r->color = color_;
    }

private:
    glm::vec3 position_{0.f};
    glm::quat rotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec4 color_{1.f};
};

void loopWhileActive(GameObject* o, std::function<void(GameObject*)> start) {
    o->addComponent<LoopWhileActive>()->start = std::move(start);
}

// Gently swings a renderer's colour between `color` and `dim`, starting after `delay`.
void pulse(GameObject* o, glm::vec4 dim, float period, float delay = 0.f) {
    // Captures by value, since the function runs at each enable, long after pulse has returned.
    loopWhileActive(o, [=](GameObject* self) {
        // Each leg lasts half the period, so a period of 1.6 s is 0.8 s towards `dim` and 0.8 s
        // back. The loop starts from the colour the renderer has, so that must be set before the
        // object is enabled.
        hw::Tween::colorTo(self, dim, period * 0.5f).delay(delay).ease(hw::Ease::InOutSine).loop(hw::LoopKind::PingPong);
    });
}

// A chevron of two flat bars pointing along +z, tip at the origin.
hw::MeshRef chevronMesh(float span, float bar) {
    auto m = std::make_shared<hw::Mesh>();
    // An arm is the diagonal of a square half a span wide, plus half a bar so that the two arms
    // overlap at the tip. A span of 2.6 with a bar of 0.45 gives about 1.84 + 0.23 = 2.06 m. Each
    // arm is centred a quarter span out and back and turned 45 degrees inwards.
    const float arm = span * 0.5f * std::sqrt(2.f) + bar * 0.5f;
    const auto bars = hw::makeBox({bar, 0.03f, arm});
    for (float side : {-1.f, 1.f})
        hw::appendMesh(*m, *bars, at({side * span * 0.25f, 0.f, -span * 0.25f}, side * -45.f));
    return m;
}

// An outline of bars `width` wide just inside a size.x by size.y rectangle.
hw::MeshRef outlineMesh(glm::vec2 size, float width) {
    auto m = std::make_shared<hw::Mesh>();
    const auto along = hw::makeBox({width, 0.03f, size.y});
    const auto across = hw::makeBox({size.x, 0.03f, width});
    for (float side : {-1.f, 1.f}) {
        // The bars are moved in by half their width so that their outer edges lie on the
        // rectangle: with a width of 0.35, a 5 m wide bay has them at x = -2.325 and 2.325.
        hw::appendMesh(*m, *along, at({side * (size.x - width) * 0.5f, 0.f, 0.f}));
        hw::appendMesh(*m, *across, at({0.f, 0.f, side * (size.y - width) * 0.5f}));
    }
    return m;
}

// A border of alternating coloured segments around a rectangle (hazard stripes).
hw::MeshRef stripedBorderMesh(glm::vec2 size, float width, glm::vec4 a, glm::vec4 b) {
    auto m = std::make_shared<hw::Mesh>();
    const float segment = 1.f;
    auto run = [&](glm::vec3 from, glm::vec3 dir, float length, bool alongZ) {
        // Rounds to whole segments and then stretches them to fill the run exactly: 8.4 m becomes
        // 8 segments of 1.05 m. The minimum of one keeps a very short run from dividing by zero.
        const int n = std::max(1, static_cast<int>(std::round(length / segment)));
        const float step = length / static_cast<float>(n);
        for (int i = 0; i < n; ++i) {
            const glm::vec3 c = from + dir * (step * (static_cast<float>(i) + 0.5f));
            const glm::vec3 s = alongZ ? glm::vec3(width, 0.03f, step) : glm::vec3(step, 0.03f, width);
            hw::appendMesh(*m, *hw::makeBox(s, i % 2 ? b : a), at(c));
        }
    };
    const float hx = size.x * 0.5f - width * 0.5f, hz = size.y * 0.5f - width * 0.5f;
    for (float side : {-1.f, 1.f}) {
        run({side * hx, 0.f, -size.y * 0.5f}, {0, 0, 1}, size.y, true);
        // The runs along x start and end one border width in, because the runs along z already
        // cover the corners; overlapping segments of different colours would flicker. This needs a
        // rectangle wider than two border widths. At 8 by 12 m with a width of 0.5, the z runs
        // have 12 segments and the x runs 7.
        run({-size.x * 0.5f + width, 0.f, side * hz}, {1, 0, 0}, size.x - 2.f * width, false);
    }
    return m;
}

struct BayLook {
    glm::vec4 fill;    // see-through floor
    glm::vec4 line;    // outline and the posts' lamps
    glm::vec4 arrow;   // the chevrons
    // Spread evenly along the bay; a single one goes in the middle and 0 paints none.
    int arrows;
    glm::vec4 marker;  // the floating marker over the bay; alpha 0: none
};

// A painted parking bay on `zone`'s floor: fill, glowing outline, chevrons running in the way of
// entry, lit corner posts and optionally a floating, bobbing marker.
void paintBay(GameObject* zone, glm::vec2 size, const BayLook& look) {
    // The layers are stacked to keep them from sharing a plane: fill at 5 cm, outline and stop bar
    // centred at 7 cm, chevrons at 8 cm. The pieces are children of `zone`, so the node passed in
    // decides what the paint moves with, as the lift relies on.
    piece("BayFill", zone, {0.f, kPaintY, 0.f}, hw::makePlane(size), look.fill);
    GameObject* outline = piece("BayOutline", zone, {0.f, kPaintY + 0.02f, 0.f}, outlineMesh(size, 0.35f), look.line);
    pulse(outline, withAlpha(glm::mix(look.line, kWhite, 0.6f), 1.f), 1.6f);
    // Lies across the far (+z) end, where the rig should stop. Taking 0.7 m off the width leaves
    // room for the 0.35 m outline on both sides.
    piece("StopBar", zone, {0.f, kPaintY + 0.02f, size.y * 0.5f - 0.9f}, hw::makeBox({size.x - 0.7f, 0.03f, 0.6f}),
          kWhite);

    const float span = std::min(size.x * 0.55f, 2.6f);
    const auto chevron = chevronMesh(span, 0.45f);
    // A chevron's origin is its tip and its arms trail half a span behind, so this puts the first
    // tail about 1 m inside the entry. The last tip ends 1 m short of the stop bar, whose near
    // edge is 1.2 m from the end. In a 6 by 24 m bay the tips run from z = -9.7 to 9.8.
    const float first = -size.y * 0.5f + span * 0.5f + 1.f;
    const float last = size.y * 0.5f - 2.2f;
    for (int i = 0; i < look.arrows; ++i) {
        // The test for more than one arrow avoids dividing by zero.
        const float t = look.arrows > 1 ? static_cast<float>(i) / static_cast<float>(look.arrows - 1) : 0.5f;
        GameObject* a = piece("Arrow" + std::to_string(i + 1), zone, {0.f, kPaintY + 0.03f, glm::mix(first, last, t)},
                              chevron, look.arrow);
        // Each arrow starts 0.2 s after the one before it, so the pulse travels in the direction
        // of entry.
        pulse(a, withAlpha(look.fill, 1.f), 1.2f, 0.2f * static_cast<float>(i));
    }

    const auto post = hw::makeCylinder(0.12f, 1.6f, 10);
    const auto lamp = hw::makeSphere(0.2f, 10, 6);
    for (float sx : {-1.f, 1.f}) {
        for (float sz : {-1.f, 1.f}) {
            // Stands just outside the bay. The posts get no collider, so a rig that cuts the
            // corner drives through them.
            const glm::vec3 p{sx * (size.x * 0.5f + 0.35f), 0.8f, sz * (size.y * 0.5f + 0.2f)};
            GameObject* p0 = piece("Post", zone, p, post, kWhite);
            GameObject* l = piece("Lamp", p0, {0.f, 0.9f, 0.f}, lamp, look.line);
            glow(l, look.line);
        }
    }

    if (look.marker.a > 0.f) {
        GameObject* marker = node("Marker", zone, {0.f, 7.f, 0.f});
        auto m = std::make_shared<hw::Mesh>();
        // The cone is turned upside down to point at the bay, with the box above it as the shaft
        // of the arrow.
        hw::appendMesh(*m, *hw::makeCone(1.f, 1.8f, 4),
                       glm::rotate(glm::mat4(1.f), glm::radians(180.f), glm::vec3(1, 0, 0)));
        hw::appendMesh(*m, *hw::makeBox({0.7f, 1.4f, 0.7f}), at({0.f, 1.5f, 0.f}, 45.f));
        draw(marker, m, look.marker);
        glow(marker, look.marker, 4.f);
        loopWhileActive(marker, [](GameObject* self) {
            // The target is in the zone's local space: the marker bobs between 7 and 8 m above its
            // bay wherever that is placed, and rises with the bay on a lift.
            hw::Tween::moveTo(self, {0.f, 8.f, 0.f}, 1.1f).local().ease(hw::Ease::InOutSine).loop(hw::LoopKind::PingPong);
            hw::Tween::rotateBy(self, {0, 1, 0}, 360.f, 4.f).world().ease(hw::Ease::Linear).loop(hw::LoopKind::Loop);
        });
    }
}

// A diamond warning board on a post, facing -z (towards the traffic coming in).
void warningBoard(GameObject* parent, glm::vec3 p) {
    GameObject* post = piece("WarningPost", parent, p + glm::vec3(0.f, 1.1f, 0.f), hw::makeCylinder(0.07f, 2.2f, 8),
                             kSteel);
    auto board = std::make_shared<hw::Mesh>();
    // The yellow plate's front is 3 cm nearer to -z than the larger black one's, which therefore
    // shows only as a rim. The two small black boxes sit on the yellow face and form an
    // exclamation mark.
    hw::appendMesh(*board, *hw::makeBox({1.f, 1.f, 0.06f}, kYellow),
                   glm::rotate(glm::mat4(1.f), glm::radians(45.f), glm::vec3(0, 0, 1)));
    hw::appendMesh(*board, *hw::makeBox({1.18f, 1.18f, 0.04f}, kBlack),
                   glm::rotate(glm::translate(glm::mat4(1.f), {0.f, 0.f, 0.02f}), glm::radians(45.f), glm::vec3(0, 0, 1)));
    hw::appendMesh(*board, *hw::makeBox({0.12f, 0.42f, 0.02f}, kBlack), at({0.f, 0.1f, -0.04f}));
    hw::appendMesh(*board, *hw::makeBox({0.12f, 0.12f, 0.02f}, kBlack), at({0.f, -0.25f, -0.04f}));
    piece("WarningBoard", post, {0.f, 1.5f, 0.f}, board);
}

} // namespace

GameObject* makeDeliveryZone(GameObject* parent, glm::vec3 centre, float yaw, glm::vec2 size) {
    GameObject* zone = zoneObject("DeliveryZone", parent, centre, yaw, size);
    zone->addComponent<ParkArea>();
    paintBay(zone, size, {withAlpha(kGreen, 0.38f), kYellow, kWhite, 4, kYellow});
    return zone;
}

GameObject* makeHandOverZone(GameObject* parent, glm::vec3 centre, float yaw, glm::vec2 size) {
    GameObject* zone = zoneObject("HandOverZone", parent, centre, yaw, size);
    zone->addComponent<ParkingTrigger>();
    paintBay(zone, size, {withAlpha(kBlue, 0.38f), kWhite, kWhite, 2, kBlue});

    hw::Canvas* canvas = hw::ui::makeScreenCanvas("HandOverCanvas", -1);
    // Put under the zone so that the panel follows the zone's active state and lifetime; false
    // keeps the canvas's local layout instead of its world pose.
    canvas->transform().setParent(&zone->transform(), false);
    GameObject* ui = &canvas->gameObject();
    GameObject* panel = &hw::ui::makePanel(ui, "Panel", hud::kBanner, withAlpha(hw::ui::colors::ink, 0.82f))->gameObject();
    hw::Text* title = hw::ui::makeText(panel, "Title", Placement::at({0.5f, 1.f}, {0.f, -10.f}, {520.f, 40.f}),
                                       hw::tr("PARK TO SWAP TRAILER"), 30.f, hw::ui::colors::white);
    title->bold = true;
    hw::ui::makeBar(panel, "ParkingBar", Placement::at({0.5f, 0.f}, {0.f, 16.f}, {500.f, 42.f}), hw::ui::colors::sky);
    return zone;
}

GameObject* makeLoadDropZone(GameObject* parent, glm::vec3 centre, float yaw, int loadCount, glm::vec2 size) {
    // Both truck markers (6.2 m apart) must fit in the bay, and the bay must hold the tractor
    // close enough to one place for the crates to land on its trailer.
    const float length = std::clamp(size.y, kDropBayMin, kDropBayMax);
    if (length != size.y) {
        char line[128];
        std::snprintf(line, sizeof line, "LoadDropZone: a bay %.1f m long is made %.1f m so that the crates land on the trailer",
                      size.y, length);
        hw::logLine(line);
    }
    // Must be set before the trigger, paint and crates are made, so that all of them use the
    // corrected length.
    size.y = length;
    GameObject* zone = zoneObject("LoadDropZone", parent, centre, yaw, size);
    auto* drop = zone->addComponent<TrigLoadFall>();
    paintBay(zone, size, {withAlpha(kAmber, 0.38f), kWhite, kWhite, 2, glm::vec4(0.f)});

    // With both markers inside, the tractor's centre is within `slack` of the bay's centre, and
    // the trailer's deck runs from 1 m to 11 m behind it: the crates hang over the part of the
    // deck that is under them wherever the tractor stops.
    const float slack = length * 0.5f - kMarkerSpan * 0.5f;
    // The stretch covered by the deck at both extremes of slack, with 0.3 m to spare at each end.
    // A 10 m bay gives -3.1 to -9.0, so 5.9 m for the crates. Longer bays shrink it, and near 16 m
    // nothing is left, which is why the length is clamped.
    const float dropNear = -slack - kDeckFront - 0.3f, dropFar = slack - kDeckRear + 0.3f;
    const int n = std::clamp(loadCount, 1, 6);
    const float pitch = (dropNear - dropFar) / static_cast<float>(n);
    // Crates are shortened when needed to keep a gap of 0.15 m between neighbours. In a 10 m bay,
    // six crates have a pitch of 0.98 m and are 0.83 m deep; four have 1.475 m and keep the full
    // 1.2 m.
    const glm::vec3 crateSize{1.2f, 1.1f, std::min(1.2f, pitch - 0.15f)};

    // The gantry's ends stand 1 m beyond the row of crates. Both values are negative, near being
    // the larger, so nearZ - farZ below is a positive length.
    const float nearZ = dropNear + 1.f, farZ = dropFar - 1.f;
    const float halfX = size.x * 0.5f + 1.f, topY = 7.f;
    GameObject* gantry = node("Gantry", zone, {0.f, 0.f, 0.f});
    const auto post = hw::makeBox({0.45f, topY, 0.45f});
    for (float z : {nearZ, farZ}) {
        for (float sx : {-1.f, 1.f}) {
            GameObject* p = piece("GantryPost", gantry, {sx * halfX, topY * 0.5f, z}, post, kCrane);
            box(p, {0.45f, topY, 0.45f}, glm::vec3(0.f), false);
        }
        piece("GantryBeam", gantry, {0.f, topY, z}, hw::makeBox({halfX * 2.f + 0.45f, 0.5f, 0.5f}), kCrane);
    }
    piece("GantryRail", gantry, {0.f, topY, (nearZ + farZ) * 0.5f}, hw::makeBox({0.4f, 0.35f, nearZ - farZ}), kSteel);

    const auto crate = hw::makeBeveledBox(crateSize, 0.12f, kWhite);
    const auto rope = hw::makeBox({0.05f, 1.f, 0.05f});
    const glm::vec4 crateColors[] = {{0.86f, 0.45f, 0.18f, 1.f}, {0.2f, 0.55f, 0.9f, 1.f}, {0.9f, 0.78f, 0.3f, 1.f}};
    for (int i = 0; i < n; ++i) {
        // Counts backwards from the tractor: Load1 hangs nearest to it. The half step centres each
        // crate in its share of the stretch.
        const glm::vec3 p{0.f, 5.2f, dropNear - pitch * (static_cast<float>(i) + 0.5f)};
        GameObject* load = piece("Load" + std::to_string(i + 1), zone, p, crate, crateColors[i % 3]);
        box(load, crateSize, glm::vec3(0.f), false);
        auto* body = load->addComponent<hw::Rigidbody>();
        body->mass = 20.f;
        // A kinematic body ignores gravity, so the crate hangs in the air until the flag is
        // cleared. The rope is only decoration.
        body->isKinematic = true;
        drop->Loads.push_back(load);
        // Parented to the gantry, not to the crate, so it stays up when the crate falls. Its 1 m
        // mesh is scaled to reach from the crate's top to the rail's height: from 5.75 to 7 m, so
        // 1.25 m long and centred at 6.375.
        GameObject* r = piece("Rope", gantry, {0.f, (p.y + crateSize.y * 0.5f + topY) * 0.5f, p.z}, rope, kBlack);
        r->transform().setLocalScale({1.f, topY - p.y - crateSize.y * 0.5f, 1.f});
    }
    return zone;
}

GameObject* makeLiftZone(GameObject* parent, glm::vec3 centre, float yaw, float rise, glm::vec2 size) {
    GameObject* root = node("Lift", parent, centre, yaw);

    // Sunk by half its 0.4 m thickness so that the deck is level with the ground and the rig can
    // drive on.
    GameObject* platform = node("LiftPlatform", root, {0.f, -0.2f, 0.f});
    box(platform, {size.x, 0.4f, size.y}, glm::vec3(0.f), false);
    platform->addComponent<hw::Rigidbody>()->isKinematic = true;
    auto deck = std::make_shared<hw::Mesh>();
    hw::appendMesh(*deck, *hw::makeBox({size.x, 0.4f, size.y}, kSteel), glm::mat4(1.f));
    // The stripes are 3 cm thick and the deck's top is 0.2 m above the platform's centre, so 0.215
    // rests them exactly on it.
    hw::appendMesh(*deck, *stripedBorderMesh(size, 0.6f, kYellow, kBlack), at({0.f, 0.215f, 0.f}));
    draw(platform, deck);
    auto* mover = platform->addComponent<hw::PathMover>();
    // A world position worked out now, so the lift must already stand in its final place; moving
    // the root or its parent afterwards would leave the target behind.
    mover->points = {platform->transform().position() + glm::vec3(0.f, rise, 0.f)};
    // The ride takes 2.4 s whatever the rise: 6 m gives a speed of 2.5. The floor of 0.5 keeps the
    // speed above zero when there is little or no rise.
    mover->speed = std::max(rise, 0.5f) / 2.4f;
    mover->faceAlongPath = false;
    mover->usePhysicsSteps = true;

    const glm::vec2 bay{size.x - 1.6f, 10.f};
    // Puts the 10 m bay 0.8 m from the deck's far end, leaving the room behind it for the trailer.
    // On a 22 m deck its centre is at z = 5.2.
    const float bayZ = size.y * 0.5f - bay.y * 0.5f - 0.8f;
    GameObject* zone = zoneObject("LiftZone", root, {0.f, 0.f, bayZ}, 0.f, bay);
    zone->addComponent<TrigCrossLift>()->_Lift = mover;
    // The bay is painted on the deck, so it rides up with it; the zone stays below.
    paintBay(node("LiftBay", platform, {0.f, 0.2f, bayZ}), bay, {withAlpha(kYellow, 0.3f), kYellow, kWhite, 2, kAmber});

    // The pillars start 0.4 m below the ground, level with the platform's underside, and end 2.6 m
    // above the raised deck. They stand beside the platform, clear of its path.
    const float height = rise + 3.f;
    const auto pillar = hw::makeBox({0.6f, height, 0.6f});
    for (float sx : {-1.f, 1.f}) {
        for (float sz : {-1.f, 1.f}) {
            GameObject* p = piece("LiftPillar", root, {sx * (size.x * 0.5f + 0.7f), height * 0.5f - 0.4f,
                                                       sz * (size.y * 0.5f - 1.f)}, pillar, kCrane);
            box(p, {0.6f, height, 0.6f}, glm::vec3(0.f), false);
            GameObject* lamp = piece("LiftLamp", p, {0.f, height * 0.5f + 0.2f, 0.f}, hw::makeSphere(0.25f, 10, 6), kAmber);
            glow(lamp, kAmber);
        }
    }
    // Returns the whole lift, not the trigger zone inside it.
    return root;
}

GameObject* makeObstacle(GameObject* parent, glm::vec3 position, float yaw, glm::vec3 size) {
    GameObject* o = node("Obstacle", parent, position, yaw);
    o->tag = "Obstacle";
    // The position is the foot of the obstacle, so the box is lifted by half its height. It is as
    // deep as size.z although the boards are only 0.12 m thick.
    box(o, size, {0.f, size.y * 0.5f, 0.f}, false);

    // Striped boards that catch the headlights: the stripes are drawn brighter than the light
    // on them gives, the white ones most, with a row of reflectors along the top edge.
    auto frame = std::make_shared<hw::Mesh>();
    auto red = std::make_shared<hw::Mesh>();
    auto white = std::make_shared<hw::Mesh>();
    // Stripes of about half a metre, at least three, stretched to fill the width: 3.5 m gives 7 of
    // 0.5 m, red at both ends.
    const int stripes = std::max(3, static_cast<int>(std::round(size.x / 0.5f)));
    const float w = size.x / static_cast<float>(stripes);
    for (float y : {size.y * 0.45f, size.y * 0.82f})
        for (int i = 0; i < stripes; ++i)
            hw::appendMesh(i % 2 ? *white : *red, *hw::makeBox({w, size.y * 0.26f, 0.12f}, kWhite),
                           at({-size.x * 0.5f + w * (static_cast<float>(i) + 0.5f), y, 0.f}));
    // One reflector above each stripe on both faces, set slightly proud of the boards so that it
    // is seen from either side.
    for (int i = 0; i < stripes; ++i)
        for (float z : {-0.07f, 0.07f})
            hw::appendMesh(*white, *hw::makeBox({0.14f, 0.07f, 0.01f}, kWhite),
                           at({-size.x * 0.5f + w * (static_cast<float>(i) + 0.5f), size.y * 0.97f, z}));
    for (float sx : {-1.f, 1.f}) {
        hw::appendMesh(*frame, *hw::makeBox({0.14f, size.y, 0.14f}, kSteel), at({sx * (size.x * 0.5f - 0.25f), size.y * 0.5f, 0.f}));
        hw::appendMesh(*frame, *hw::makeBox({0.16f, 0.1f, size.z}, kSteel), at({sx * (size.x * 0.5f - 0.25f), 0.05f, 0.f}));
    }
    draw(o, frame);
    piece("ObstacleStripesRed", o, glm::vec3(0.f), red, {1.35f, 0.28f, 0.24f, 1.f});
    piece("ObstacleStripesWhite", o, glm::vec3(0.f), white, {1.6f, 1.6f, 1.6f, 1.f});
    for (float sx : {-1.f, 1.f}) {
        GameObject* lamp = piece("ObstacleLamp", o, {sx * (size.x * 0.5f - 0.25f), size.y + 0.15f, 0.f},
                                 hw::makeSphere(0.16f, 10, 6), kAmber);
        glow(lamp, kAmber, 3.f);
        // Scaling the colour also scales its alpha, so alpha is set back to 1. The right lamp
        // starts half a period late, which makes the two blink in turn.
        pulse(lamp, withAlpha(kAmber * 0.4f, 1.f), 0.8f, sx > 0 ? 0.4f : 0.f);
    }
    return o;
}

GameObject* makeDangerZone(GameObject* parent, glm::vec3 centre, float yaw, glm::vec2 size) {
    GameObject* zone = zoneObject("DangerZone", parent, centre, yaw, size);
    zone->addComponent<Danger_Cold>();
    GameObject* fill = piece("DangerFill", zone, {0.f, kPaintY, 0.f}, hw::makePlane(size), withAlpha(kRed, 0.55f));
    // Only the alpha changes, between 0.55 and 0.3.
    pulse(fill, withAlpha(kRed, 0.3f), 1.4f);
    piece("DangerBorder", zone, {0.f, kPaintY + 0.02f, 0.f}, stripedBorderMesh(size, 0.5f, kYellow, kBlack));
    // Both boards stand at the -z edge, beside the way in.
    for (float sx : {-1.f, 1.f}) warningBoard(zone, {sx * (size.x * 0.5f + 0.6f), 0.f, -size.y * 0.5f});
    return zone;
}

GameObject* makeSavePoint(GameObject* parent, glm::vec3 position, float yaw, float width) {
    GameObject* point = node("SavePoint", parent, position, yaw);
    // Reaching as far below its origin as above: it moves up to the cab's height when the truck
    // passes and must still catch the trailer's lower deck after that.
    box(point, {width, 10.f, 2.f}, glm::vec3(0.f), true);
    point->addComponent<SavePoint>();

    // A sibling of the trigger, not its child, so the gate stays where it is when the save point
    // moves. The returned object does not include it.
    GameObject* gate = node("SavePointGate", parent, position, yaw);
    const float half = width * 0.5f + 0.5f, topY = 6.f;
    const auto post = hw::makeCylinder(0.22f, topY, 12);
    for (float sx : {-1.f, 1.f}) {
        piece("GatePost", gate, {sx * half, topY * 0.5f, 0.f}, post, kWhite);
        GameObject* lamp = piece("GateLamp", gate, {sx * half, topY + 0.3f, 0.f}, hw::makeSphere(0.28f, 10, 6), kGreen);
        glow(lamp, kGreen, 3.f);
    }
    auto banner = std::make_shared<hw::Mesh>();
    // Whole squares of about 0.6 m across the gate: a 10 m wide point has an 11 m banner, so 18
    // squares of 0.61 m. Adding the row to the index shifts the second row by one and makes a
    // chequerboard.
    const int squares = std::max(6, static_cast<int>(std::round(half * 2.f / 0.6f)));
    const float s = half * 2.f / static_cast<float>(squares);
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < squares; ++i)
            hw::appendMesh(*banner, *hw::makeBox({s, 0.45f, 0.16f}, (i + row) % 2 ? kWhite : kGreen),
                           at({-half + s * (static_cast<float>(i) + 0.5f), topY - 0.25f - 0.45f * static_cast<float>(row), 0.f}));
    piece("GateBanner", gate, glm::vec3(0.f), banner);
    // Reaches from 0.2 to 5 m, ending just under the banner, and has no collider.
    GameObject* curtain = piece("GateCurtain", gate, {0.f, topY * 0.5f - 0.4f, 0.f},
                                hw::makeBox({half * 2.f - 0.4f, topY - 1.2f, 0.02f}), withAlpha(kGreen, 0.1f));
    pulse(curtain, withAlpha(kGreen, 0.03f), 2.f);
    return point;
}

GameObject* makeSavePointHandler(GameObject* parent) {
    GameObject* o = hw::createObject("SavePointHandler", parent);
    o->addComponent<SavePointHandler>();
    return o;
}

void makeHitSounds(GameObject* parent) {
    // Pairs of object name and clip name. Only clip and volume are set up here; nothing is played.
    const std::pair<const char*, const char*> sounds[] = {
        {"DrumHit_Sound", "hit_drum"}, {"Container_Hit_Sound", "hit_container"}, {"CarHit_Sound", "hit_metal"}};
    for (const auto& [name, clip] : sounds) {
        auto* source = hw::createObject(name, parent)->addComponent<hw::AudioSource>();
        source->clip = hw::findClip(clip);
        source->volume = 0.8f;
    }
}

namespace {

// A one-shot spray of particles from the impact point, pointing up.
hw::ParticleEmitter* burstEmitter(GameObject* root, const char* name, int count, glm::vec4 color, float size,
                                  float speed, float spread, float gravity, float lifetime) {
    GameObject* o = node(name, root, {0.f, 0.4f, 0.f});
    // Turns the emitter's forward axis, +z, to point straight up.
    o->transform().setEulerAngles({-90.f, 0.f, 0.f});
    auto* e = o->addComponent<hw::ParticleEmitter>();
    e->maxParticles = count;
    // With no steady emission, no play on awake and no looping, the emitter stays silent until
    // something sets it off.
    e->emissionRate = 0.f;
    e->playOnAwake = false;
    e->looping = false;
    e->startColor = color;
    e->startSize = size;
    e->startSpeed = speed;
    e->coneAngle = spread;
    e->coneRadius = 0.6f;
    e->gravityModifier = gravity;
    e->startLifetime = lifetime;
    // Particles already in the air stay in the world instead of moving with the emitter.
    e->simulationSpace = hw::SimulationSpace::World;
    return e;
}

} // namespace

void makeCrashFeedback() {
    GameObject* root = hw::createObject("CrashFeedback");
    auto* feedback = root->addComponent<CrashFeedback>();
    auto* sound = hw::createObject("Impact_Sound", root)->addComponent<hw::AudioSource>();
    sound->clip = hw::findClip("hit_barrier");
    feedback->Impact_Sound = sound;

    GameObject* effect = hw::createObject("ImpactEffect", root);
    effect->addComponent<ImpactBurst>();
    burstEmitter(effect, "Debris_Red", 40, kRed, 0.34f, 7.f, 55.f, 1.f, 1.8f);
    burstEmitter(effect, "Debris_White", 32, kWhite, 0.3f, 6.f, 60.f, 1.f, 1.8f);
    // Unlike the debris, the dust has slightly negative gravity and drifts upwards, while it grows
    // to 3.2 times its starting size.
    hw::ParticleEmitter* dust = burstEmitter(effect, "Dust", 24, {0.62f, 0.58f, 0.52f, 0.55f}, 1.1f, 1.8f, 80.f, -0.02f, 3.2f);
    dust->endSizeScale = 3.2f;
    // Marked once all its emitters are attached; the feedback component keeps it as the pattern
    // for its impact effect.
    hw::Engine::get().markAsTemplate(effect);
    feedback->impactEffect = effect;
}

GameObject* makeFallCatcher(GameObject* parent, glm::vec3 centre, glm::vec3 size) {
    GameObject* o = node("DownCollider", parent, centre);
    // Solid but without a renderer, so it is not seen. The position is the middle of the box, not
    // its foot, and it takes no yaw of its own.
    box(o, size, glm::vec3(0.f), false);
    return o;
}

void addDesertCountdown(GameObject* levelObject, float seconds, const std::vector<GameObject*>& wareHoused) {
    hw::Canvas* canvas = hw::ui::makeScreenCanvas("DesertTimeCanvas", -1);
    canvas->transform().setParent(&levelObject->transform(), false);
    GameObject* badge =
        &hw::ui::makePanel(&canvas->gameObject(), "Badge", hud::kCountdown, hw::ui::colors::sun)->gameObject();
    hw::ui::makeText(badge, "Caption", Placement::at({0.5f, 1.f}, {0.f, -6.f}, {220.f, 28.f}), hw::tr("TIME LEFT"), 22.f,
                     hw::ui::colors::ink);
    // Starts empty and is handed to the timer component below as its display.
    hw::Text* time = hw::ui::makeText(badge, "Time", Placement::at({0.5f, 0.f}, {0.f, 6.f}, {220.f, 54.f}), "", 50.f,
                                      hw::ui::colors::white);
    time->bold = true;

    auto* timer = levelObject->addComponent<DesertTimeLevel>();
    timer->mf_timerSet = seconds;
    timer->mtext_timeDisplay = time;
    for (GameObject* o : wareHoused) timer->wareHousedFalse.emplace_back(o);
}

void addRigRules(GameObject* truck) {
    if (!truck) return;
    truck->addComponent<TruckCollide>();
    truck->addComponent<LF_OnFallRoad>();
    // Looks at direct children only, and of those just the ones with a Rigidbody of their own, so
    // markers and camera points are passed over. Inactive children are not filtered out here.
    for (hw::Transform* child : truck->transform().children()) {
        GameObject& c = child->gameObject();
        if (!c.getComponent<hw::Rigidbody>()) continue;
        c.addComponent<TrailerHit>();
        c.addComponent<LF_OnFallRoad>();
    }
    hw::Transform* cab = truck->transform().find("Body");
    auto* cabBox = cab ? cab->gameObject().getComponent<hw::BoxCollider>() : nullptr;
    // Without a usable cab box the rig keeps the rules added above and lacks only the probe.
    if (!cabBox) {
        hw::logLine(truck->name + ": no cab \"Body\" with a box; no ground-contact volume");
        return;
    }
    // A thin trigger from 0.1 to 0.4 m above the cab's roof, over 80 percent of its width and
    // length. It hangs clear while the truck is upright and meets the ground when it lies on its
    // roof. The sum takes the cab's box as centred on "Body".
    GameObject* probe = node("GroundProbe", truck, cab->localPosition() + glm::vec3(0.f, cabBox->size.y * 0.5f + 0.25f, 0.f));
    box(probe, {cabBox->size.x * 0.8f, 0.3f, cabBox->size.z * 0.8f}, glm::vec3(0.f), true);
    probe->addComponent<ObstacleHit>();
}
