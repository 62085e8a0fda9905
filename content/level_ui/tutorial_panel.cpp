/*
 * Builds the tutorial's screen pieces and, in a second step, the trigger zones that bring some of
 * them up along the route. makeTutorial comes first: it registers the hand sprite, builds the
 * instruction panel, the pointer and the help pop-up, hooks the controls to the TutorialHandler
 * and returns the pieces. addTutorialZones takes those pieces, measures the route by distance,
 * puts the help zone at its start and scans the rest for bends. Each bend found gets its own
 * hidden finger in the shared layer and two zones that refer to that finger.
 */
#include "content/level_ui/tutorial_panel.h"

#include "content/maps/map_info.h"
#include "engine/core/translation.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite.h"
#include "engine/tween/tween.h"
#include "engine/ui/sits_on.h"
#include "engine/ui/sprite_painter.h"
#include "engine/ui/ui_builder.h"
#include "game/ui/level/tutorial.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using hw::GameObject;
using hw::Placement;
namespace ui = hw::ui;

constexpr glm::vec4 kPanelColor{0.08f, 0.1f, 0.16f, 0.86f};
constexpr glm::vec4 kAmber{1.f, 0.72f, 0.12f, 1.f};
constexpr float kHoldSeconds = 1.f;
// The hand sprite's fingertip, as a fraction of the sprite: the pointer's pivot.
constexpr glm::vec2 kFingertip{0.39f, 0.96f};

// A white hand pointing up with its index finger, outlined dark so it reads on any ground.
std::shared_ptr<hw::Sprite> handSprite() {
    using namespace hw::paint;
    Painter p(128, 160);
    // The finger's axis is at x = 50 and its round end reaches y = 142 + 13 = 155. On the 128 by
    // 160 canvas kFingertip falls at about (50, 154), just inside the tip, so moving the finger or
    // resizing the canvas means changing kFingertip too.
    const Shape finger = capsule({50.f, 82.f}, {50.f, 142.f}, 13.f);
    const Shape palm = roundRect({66.f, 56.f}, {40.f, 38.f}, 20.f);
    const Shape folded = unite(capsule({72.f, 90.f}, {72.f, 82.f}, 12.f),
                               unite(capsule({94.f, 86.f}, {94.f, 74.f}, 11.f), capsule({26.f, 70.f}, {14.f, 96.f}, 11.f)));
    const Shape hand = unite(finger, unite(palm, folded));
    // The fills go from back to front: a soft shadow shifted down and right, the dark outline as
    // the hand grown by 4, the shaded hand, then the blue cuff. Another order would cover the
    // hand.
    p.fill(translate(hand, {3.f, -4.f}), solid({0.f, 0.f, 0.f, 0.35f}), 5.f);
    p.fill(grow(hand, 4.f), solid({0.12f, 0.14f, 0.2f, 1.f}));
    p.fill(hand, vertical({0.86f, 0.88f, 0.92f, 1.f}, {1.f, 1.f, 1.f, 1.f}, 20.f, 150.f));
    p.fill(roundRect({66.f, 26.f}, {34.f, 8.f}, 6.f), solid({0.25f, 0.62f, 0.98f, 1.f}));
    return p.toSprite("level_ui/hand");
}

void registerTutorialSprites() {
    // The static initialiser runs on the first call only, so building the tutorial again for
    // another level does not register the sprite twice.
    static const bool done = [] {
        hw::registerSprite(handSprite());
        return true;
    }();
    (void)done;
}

hw::Image* passiveImage(GameObject* parent, const char* name, const Placement& placement, const char* sprite,
                        glm::vec4 color = {1.f, 1.f, 1.f, 1.f}) {
    hw::Image* img = ui::makeImage(parent, name, placement, sprite, color);
    img->preserveAspect = true;
    img->raycastTarget = false;
    return img;
}

void noTouches(GameObject* root) {
    // Only graphics that exist at the time of the call are changed, so it has to run after the
    // last child is added.
    root->visit([](GameObject& o) {
        if (auto* g = o.getComponent<hw::Graphic>()) g->raycastTarget = false;
    });
}

// A finger over the steering control pointing the way of a turn, with its caption, bobbing.
GameObject* makeFinger(GameObject* parent, const char* name, bool right) {
    // Above the wheel (or joystick), whose centre stands 200 units in from the bottom-left corner.
    // Left of the instruction panel at the top centre.
    const Placement above{{0.f, 0.f}, {0.f, 0.f}, {0.5f, 0.5f}, {190.f, 440.f}, {260.f, 120.f}};
    GameObject* finger = &ui::makeElement(parent, name, above)->gameObject();
    hw::Image* plate = ui::makePanel(finger, "Plate", Placement::fill(), kPanelColor);
    plate->raycastTarget = false;
    // The hand stands on the side it points to and the caption on the other. For a right turn the
    // hand, 100 long once turned, covers x = 50 to 150 and the caption -130 to 50, so they meet
    // without overlapping.
    hw::Image* hand = passiveImage(finger, "Hand", Placement::centered({right ? 100.f : -100.f, 0.f}, {80.f, 100.f}),
                                   "level_ui/hand");
    // The sprite points up; a turn of -90 degrees about z makes it point right, +90 left.
    hand->transform().setLocalEulerAngles({0.f, 0.f, right ? -90.f : 90.f});
    hw::Text* caption = ui::makeText(finger, "Caption", Placement::centered({right ? -40.f : 40.f, 0.f}, {180.f, 80.f}),
                                     right ? hw::tr("TURN RIGHT") : hw::tr("TURN LEFT"), 28.f, kAmber);
    hw::sitOn(&hand->gameObject(), &plate->gameObject());
    hw::sitOn(&caption->gameObject(), &plate->gameObject());
    caption->bold = true;
    caption->raycastTarget = false;
    hw::Tween::scaleXY(finger, {1.08f, 1.08f}, 0.6f).ease(hw::Ease::InOutSine).loop(hw::LoopKind::PingPong);
    // Shown by the zones along the route.
    finger->setActive(false);
    return finger;
}

GameObject* makeHelpPopup(GameObject* canvas, GameObject*& hand) {
    // The game stands still behind it: the screen dims and the card stands out whole.
    GameObject* popup = &ui::makeImage(canvas, "HelpPopup", Placement::fill(), "", {0.02f, 0.04f, 0.1f, 0.5f})->gameObject();
    // Same colour as the other panels but with alpha 1, so the dimmed scene does not show through
    // the card.
    hw::Image* plate = ui::makePanel(popup, "HelpCard", Placement::centered({0.f, 40.f}, {640.f, 360.f}),
                                     {kPanelColor.r, kPanelColor.g, kPanelColor.b, 1.f});
    GameObject* card = &plate->gameObject();
    hw::Text* title = ui::makeText(card, "HelpTitle", Placement::at({0.5f, 1.f}, {0.f, -22.f}, {600.f, 56.f}),
                                   hw::tr("DELIVER THE LOAD"), 44.f, kAmber);
    title->bold = true;
    ui::makeText(card, "HelpText", Placement::at({0.5f, 1.f}, {0.f, -86.f}, {600.f, 110.f}),
                 hw::tr("Follow the road to the glowing bay\nand park truck and trailer inside it"), 30.f);
    hw::Image* bay = ui::makePanel(card, "HelpBay", Placement::at({0.5f, 0.f}, {0.f, 26.f}, {220.f, 70.f}),
                                   {0.33f, 0.86f, 0.4f, 0.55f});
    bay->raycastTarget = false;
    GameObject* holder = &ui::makeElement(card, "HandHolder", Placement::at({0.5f, 0.f}, {0.f, 110.f}, {10.f, 10.f}))->gameObject();
    hw::Image* handImage = passiveImage(holder, "Hand_Anim", Placement::centered({0.f, 0.f}, {72.f, 90.f}), "level_ui/hand");
    // Half a turn makes the upright hand point down, towards the bay drawn at the bottom of the
    // card.
    handImage->transform().setLocalEulerAngles({0.f, 0.f, 180.f});
    hand = &handImage->gameObject();
    noTouches(popup);
    // Shown by the help zone.
    popup->setActive(false);
    return popup;
}

// A trigger box standing on the route at `position`, turned to `yaw`.
GameObject* zoneAt(GameObject* level, const char* name, glm::vec3 position, float yaw, glm::vec3 size) {
    GameObject* zone = hw::createObject(name, level);
    zone->transform().setPosition(position);
    zone->transform().setEulerAngles({0.f, yaw, 0.f});
    auto* box = zone->addComponent<hw::BoxCollider>();
    box->size = size;
    // The box is raised by half its height so that its bottom lies at the route point: a height of
    // 8 gives a centre at 4 and a span from 0 to 8 above the road.
    box->center = {0.f, size.y * 0.5f, 0.f};
    box->isTrigger = true;
    return zone;
}

// Distances along a route: element i is the length up to point i.
std::vector<float> distancesAlong(const std::vector<RoutePoint>& route) {
    // An empty route gives an empty list. Lengths are straight lines between neighbouring points,
    // so the values never decrease, which pointAt relies on.
    std::vector<float> d(route.size(), 0.f);
    for (size_t i = 1; i < route.size(); ++i) d[i] = d[i - 1] + glm::distance(route[i - 1].position, route[i].position);
    return d;
}

// Index of the first route point at least `distance` along (the last one when beyond).
size_t pointAt(const std::vector<float>& along, float distance) {
    // With distances 0, 10 and 25, asking for 12 gives index 2, and so does asking for 30. A
    // negative distance gives the first point.
    for (size_t i = 0; i < along.size(); ++i)
        if (along[i] >= distance) return i;
    return along.empty() ? 0 : along.size() - 1;
}

float headingAt(const std::vector<RoutePoint>& route, size_t i) {
    // The heading is taken from the point before to the point after, which evens out the corner at
    // i; at either end the point itself stands in for the missing neighbour. The route must not be
    // empty, because size() - 1 is unsigned and would wrap.
    const size_t a = i == 0 ? 0 : i - 1;
    const size_t b = std::min(route.size() - 1, i + 1);
    return yawOf(route[b].position - route[a].position);
}

// The remainder brings the difference into -180 to 180, so a turn across north stays small: from
// 350 to 10 degrees is -340, which becomes 20. A positive result is a turn to the right.
float turnBetween(float fromYaw, float toYaw) { return std::remainder(toYaw - fromYaw, 360.f); }

} // namespace

TutorialPieces makeTutorial(GameObject* canvas, const ControlsPanel& controls) {
    // Has to come before the pointer and the pop-up are built, since both name the hand sprite.
    registerTutorialSprites();
    TutorialPieces out;

    out.layer = &ui::makeElement(controls.root, "Tutorial", Placement::fill())->gameObject();

    hw::Image* panel = ui::makePanel(out.layer, "Tutorial_Panel", Placement::at({0.5f, 1.f}, {0.f, -116.f}, {580.f, 176.f}),
                                     kPanelColor);
    // Zero width and height keep the panel out of sight while it stays active; the handler
    // receives it as mg_intrPanel.
    panel->transform().setLocalScale({0.f, 0.f, 1.f});
    hw::Text* sentence = ui::makeText(&panel->gameObject(), "Txt_Instruction", Placement::fill(10.f), "", 30.f);
    sentence->bold = true;

    const glm::vec2 handSize{84.f, 105.f};
    hw::Image* pointer = passiveImage(out.layer, "Tutorial_Pointer",
                                      {{0.5f, 0.5f}, {0.5f, 0.5f}, kFingertip, {0.f, 0.f}, handSize}, "level_ui/hand");
    // The pointer is put on the control being taught.
    hw::sitOn(&pointer->gameObject(), controls.root);
    auto* handler = pointer->gameObject().addComponent<TutorialHandler>();
    handler->mg_intrPanel = &panel->gameObject();
    handler->mtext_instr = sentence;
    handler->mg_accelerator = controls.accelerator;
    handler->mg_brake = controls.brake;
    handler->mg_indicator = controls.indicator;
    // The gear box, indicator, steering and joystick objects must exist, as they are dereferenced
    // here or below. Their components may be absent: the slider and the button are tested before
    // they are wired.
    handler->gearSlider = controls.gearBox->getComponent<hw::Slider>();
    handler->steerWheel = controls.steering->getComponent<hw::SteeringWheel>();
    handler->joystick = controls.joystick->getComponent<hw::Joystick>();
    out.handler = handler;
    // Covers the panel, its sentence and the pointer. The fingers join this layer later, from
    // addTutorialZones, so makeFinger clears their touch flags itself.
    noTouches(out.layer);

    struct Hold {
        GameObject* pedal;
        const char* operation;
    };
    for (const Hold& h : {Hold{controls.accelerator, "Accelerate"}, Hold{controls.brake, "Brake"}}) {
        auto* tap = h.pedal->addComponent<ButtonOnTap>();
        tap->script_tuts = handler;
        tap->methodName = h.operation;
        tap->mf_timeToPress = kHoldSeconds;
    }
    if (auto* slider = controls.gearBox->getComponent<hw::Slider>())
        slider->addOnValueChanged([t = hw::Ref<TutorialHandler>(handler)](float) {
            if (TutorialHandler* h = t.get(); h && h->isActiveAndEnabled()) h->SliderInput();
        });
    if (auto* button = controls.indicator->getComponent<hw::Button>()) button->addOnClick(handler, "Indicator");

    // The pop-up hangs from the canvas and not from the tutorial layer, so hiding the controls
    // does not hide it. The call also fills in out.hand.
    out.helpPopup = makeHelpPopup(canvas, out.hand);
    return out;
}

void addTutorialZones(const TutorialPieces& pieces, GameObject* level, const LevelRoute& route) {
    const std::vector<RoutePoint>& points = route.route;
    // A bend needs two segments, hence three points. A shorter route gets no zones at all, not
    // even the help zone.
    if (points.size() < 3) return;
    const std::vector<float> along = distancesAlong(points);

    // The help zone: from just behind the start to 30 m along; the cab leaving it shows the pop-up.
    {
        const glm::vec3 start = points.front().position;
        const float yaw = headingAt(points, 0);
        // The box is 40 long and centred 10 ahead of the start, so it runs from 10 behind to 30
        // ahead and the start lies inside it.
        GameObject* zone = zoneAt(level, "HelpZone", start + directionOf(yaw) * 10.f, yaw, {14.f, 8.f, 40.f});
        auto* help = zone->addComponent<HelpAttac_Enable>();
        help->helpPopup = pieces.helpPopup;
        help->Hand_Anim = pieces.hand;
    }

    // Bends: where the heading 15 m on differs from the heading 15 m back by more than 40 degrees.
    constexpr float kLook = 15.f, kBend = 40.f, kBefore = 25.f, kAfter = 20.f;
    const float total = along.back();
    float d = kLook;
    // The scan keeps 15 m clear of both ends so that both looks stay on the route; a route of 30 m
    // or less is not scanned. pointAt rounds up to a route point, so the real look distances
    // depend on how closely the points are spaced.
    while (d < total - kLook) {
        const float turn = turnBetween(headingAt(points, pointAt(along, d - kLook)), headingAt(points, pointAt(along, d + kLook)));
        if (std::abs(turn) < kBend) {
            d += 2.f;
            continue;
        }
        // Sharpest point of this bend: walk on while the turn keeps growing.
        float best = std::abs(turn), at = d;
        // The walk ends when the turn drops below 40 degrees, not at the first decrease, so a bend
        // that eases and tightens again counts as one. Of equal peaks the first is kept.
        for (float e = d + 2.f; e < total - kLook; e += 2.f) {
            const float t = std::abs(turnBetween(headingAt(points, pointAt(along, e - kLook)), headingAt(points, pointAt(along, e + kLook))));
            if (t < kBend) break;
            if (t > best) best = t, at = e;
        }
        // The side comes from the sample where the bend was first detected, not from its sharpest
        // point.
        const bool right = turn > 0.f;
        GameObject* finger = makeFinger(pieces.layer, right ? "Finger_TurnRight" : "Finger_TurnLeft", right);
        // Both distances are measured from the sharpest point and clamped to the route. With the
        // peak at 100 m, the finger is shown at 75 m and removed at 120 m.
        const size_t show = pointAt(along, std::max(0.f, at - kBefore));
        const size_t hide = pointAt(along, std::min(total, at + kAfter));
        GameObject* shown = zoneAt(level, "FingerZone", points[show].position, headingAt(points, show), {12.f, 8.f, 3.f});
        shown->addComponent<FingerHandler>()->mg_finger = finger;
        GameObject* removed = zoneAt(level, "FingerZone", points[hide].position, headingAt(points, hide), {12.f, 8.f, 3.f});
        auto* remover = removed->addComponent<FingerHandler>();
        remover->mg_finger = finger;
        // Both zones hold the same finger; this flag is what marks the second one as the zone that
        // takes it away.
        remover->mb_remove = true;
        // The scan resumes where its backward look starts at the removing zone: for a peak at 100
        // m that is 135 m, looking back to 120 m. This keeps the same bend from being found twice.
        d = at + kAfter + kLook;
    }
}
