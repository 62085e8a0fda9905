#include "app/autopilot.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/steering_wheel.h"
#include "engine/ui/ui_system.h"
#include "game/core/static_variables.h"
#include "game/vehicle/car_controller.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kLookAheadMin = 6.f;
constexpr float kLookAheadMax = 14.f;
constexpr float kMaxWheelTurnPerFrame = 40.f;  // degrees a finger turns the wheel in one frame
constexpr float kSignalGap = 4.f;              // metres from the cab's front to a red light's stop line

// Brings an angle difference into -180 to 180 so that the shorter way round is taken: 350 becomes
// -10.
float wrapDegrees(float d) {
    while (d > 180.f) d -= 360.f;
    while (d < -180.f) d += 360.f;
    return d;
}

glm::vec2 flat(glm::vec3 v) { return {v.x, v.z}; }

} // namespace

void Autopilot::onStart() {
    accelerator_ = hw::findObject("Btn_Accelerate");
    brakePedal_ = hw::findObject("Btn_Brake");
    wheelObject_ = hw::findObject("Steer_Control");
    arc_.assign(route.size(), 0.f);
    for (size_t i = 1; i < route.size(); ++i)
        arc_[i] = arc_[i - 1] + glm::length(flat(route[i].position) - flat(route[i - 1].position));
    totalLength_ = arc_.empty() ? 0.f : arc_.back();
    if (route.size() < 2) hw::logLine("Autopilot: the level has no route to drive");
    // The signal heads facing the route: where their stop lines lie along it. A head's lamps
    // face its -x; its pole stands half a metre before the stop line.
    for (hw::MeshRenderer* lamp : hw::Engine::get().findObjectsOfType<hw::MeshRenderer>()) {
        if (lamp->gameObject().name != "LampRed") continue;
        hw::Transform* heads = lamp->transform().parent();
        if (!heads || heads->gameObject().name != "SignalHeads") continue;
        const glm::vec3 faces = heads->rotation() * glm::vec3(-1.f, 0.f, 0.f);
        const float first = routeHit(heads->position(), 0.f, totalLength_, 9.f);
        if (first < 0.f) continue;
        // Where the route passes the pole, not where it first comes near it.
        float s = first, nearest = 1e9f;
        for (float at = first; at < std::min(first + 20.f, totalLength_); at += 0.25f) {
            const float d = glm::length(flat(pointAt(at) - heads->position()));
            if (d < nearest) nearest = d, s = at;
        }
        const glm::vec3 along = pointAt(s + 2.f) - pointAt(s - 2.f);
        if (glm::dot(glm::normalize(flat(along)), glm::normalize(flat(faces))) > -0.8f) continue;
        hw::Transform* amber = heads->find("LampAmber");
        signals_.push_back({&lamp->gameObject(), amber ? &amber->gameObject() : nullptr, s + 0.5f});
    }
    for (const char* tag : {"AICars", "Pedestrian"})
        for (hw::GameObject* o : hw::findObjectsWithTag(tag))
            watched_.push_back({o, std::string_view(tag) == "Pedestrian", o->transform().position(), glm::vec3(0.f)});
    if (CarController* car = CarController::Instance)
        if (hw::Transform* body = car->transform().find("Body"))
            if (auto* box = body->gameObject().getComponent<hw::BoxCollider>())
                frontOffset_ = glm::dot(body->position() - car->transform().position(), car->transform().forward()) +
                               0.5f * box->size.z;
    if (!accelerator_ || !brakePedal_ || !wheelObject_) hw::logLine("Autopilot: the driving controls are not on screen");
}

// A finger still down when the component is switched off would otherwise stay pressed in the input
// system.
void Autopilot::onDisable() { releaseAll(); }

float Autopilot::routeHit(glm::vec3 p, float from, float to, float reach) const {
    const glm::vec2 q = flat(p);
    // The first segment that reaches `from`.
    const size_t first = static_cast<size_t>(std::upper_bound(arc_.begin(), arc_.end(), from) - arc_.begin());
    for (size_t i = std::max<size_t>(first, 1); i < route.size(); ++i) {
        if (arc_[i] < from) continue;
        if (arc_[i - 1] > to) break;
        const glm::vec2 a = flat(route[i - 1].position), b = flat(route[i].position), ab = b - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0.f ? std::clamp(glm::dot(q - a, ab) / len2, 0.f, 1.f) : 0.f;
        const float s = arc_[i - 1] + t * std::sqrt(len2);
        if (s >= from && s <= to && glm::length(a + ab * t - q) <= reach) return s;
    }
    return -1.f;
}

float Autopilot::stopForTraffic(float speed, glm::vec3 truckAt) {
    float stopAt = 1e9f;
    // Lights: the first head ahead showing red, or amber with the line too far to clear in the
    // amber second.
    for (const SignalHead& head : signals_) {
        // A few metres short of the line: far enough from the lane crossing in front that a
        // car held by the waiting truck is never held in its way.
        const float line = head.stopLine - frontOffset_ - kSignalGap;
        const float distance = line - travelled_;
        if (distance < -1.f || distance > trafficLook) continue;
        const hw::GameObject* red = head.red;
        const hw::GameObject* amber = head.amber;
        const bool redLit = red && red->getComponent<hw::MeshRenderer>() && red->getComponent<hw::MeshRenderer>()->enabled();
        const bool amberLit =
            amber && amber->getComponent<hw::MeshRenderer>() && amber->getComponent<hw::MeshRenderer>()->enabled();
        if (redLit || (amberLit && distance > speed * 1.f)) stopAt = std::min(stopAt, line);
    }
    // Cars and pedestrians where they are and where they will be in a moment.
    const float dt = std::max(hw::Time::deltaTime(), 1e-3f);
    const float from = travelled_ + 0.5f * frontOffset_, to = travelled_ + trafficLook;
    const glm::vec2 here = flat(truckAt);
    // The watched stretch's bounds: a point farther than a reach outside them meets none of it.
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (size_t i = 1; i < route.size(); ++i) {
        if (arc_[i] < from) continue;
        if (arc_[i - 1] > to) break;
        for (const glm::vec3& q : {route[i - 1].position, route[i].position}) {
            lo = glm::min(lo, flat(q));
            hi = glm::max(hi, flat(q));
        }
    }
    for (Watched& w : watched_) {
        const hw::GameObject* o = w.object;
        if (!o || !o->activeInHierarchy()) continue;
        const glm::vec3 p = o->transform().position();
        w.velocity = (p - w.last) / dt;
        w.last = p;
        // Too far to reach the stretch watched within the look ahead.
        if (glm::length(flat(p) - here) > trafficLook + 2.f * glm::length(w.velocity) + 5.f) continue;
        const float reach = w.walker ? 2.2f : 2.9f;
        const float gap = w.walker ? walkerGap : carGap;
        for (float ahead : {0.f, 0.8f, 1.6f}) {
            const glm::vec2 q = flat(p + w.velocity * ahead);
            if (glm::any(glm::lessThan(q, lo - reach)) || glm::any(glm::greaterThan(q, hi + reach))) continue;
            const float s = routeHit(p + w.velocity * ahead, from, to, reach);
            if (s >= 0.f) {
                stopAt = std::min(stopAt, s - gap - frontOffset_);
                break;
            }
        }
    }
    return stopAt;
}

glm::vec3 Autopilot::pointAt(float s) const {
    if (route.empty()) return glm::vec3(0.f);
    s = std::clamp(s, 0.f, totalLength_);
    // Finds the first point beyond s; the clamp to 1 and the last index keeps a valid segment at
    // both ends. With distances 0, 10, 30 and s = 15, i is 2 and t is 5 / 20 = 0.25.
    auto it = std::upper_bound(arc_.begin(), arc_.end(), s);
    const size_t i = std::min<size_t>(std::max<ptrdiff_t>(it - arc_.begin(), 1), route.size() - 1);
    const float len = arc_[i] - arc_[i - 1];
    const float t = len > 0.f ? (s - arc_[i - 1]) / len : 0.f;
    return glm::mix(route[i - 1].position, route[i].position, t);
}

// Uses the hint of the next point ahead, not the one just passed. A hint of 0 or less means
// cruiseSpeed, which also caps larger hints. The route must not be empty.
float Autopilot::speedLimitAt(float s) const {
    auto it = std::upper_bound(arc_.begin(), arc_.end(), s);
    const size_t i = std::min<size_t>(static_cast<size_t>(it - arc_.begin()), route.size() - 1);
    const float hint = route[i].speed > 0.f ? route[i].speed : cruiseSpeed;
    return std::min(hint, cruiseSpeed);
}

void Autopilot::locate(glm::vec3 position) {
    // Search a window ahead of the last segment, so that a route passing near itself is not
    // confused.
    float best = 1e30f;
    size_t bestSeg = segment_;
    float bestS = travelled_;
    // Looks at no more than 12 segments, the current one included, and leaves out the last point
    // because it starts no segment.
    const size_t end = std::min(route.size() - 1, segment_ + 12);
    for (size_t i = segment_; i < end; ++i) {
        const glm::vec2 a = flat(route[i].position), b = flat(route[i + 1].position), p = flat(position);
        const glm::vec2 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        // Projects the truck onto the segment, held between its ends; two points at the same place
        // count as one point instead of dividing by zero.
        const float t = len2 > 0.f ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
        const float d = glm::length(a + ab * t - p);
        if (d < best) {
            best = d;
            bestSeg = i;
            bestS = arc_[i] + t * std::sqrt(len2);
        }
    }
    segment_ = bestSeg;
    // Keeps progress from falling when the truck slides or rolls back, so the remaining distance
    // cannot grow again.
    travelled_ = std::max(travelled_, bestS);
}

void Autopilot::press(Finger& f, hw::GameObject* control, bool down) {
    if (down == f.down) return;
    if (down) {
        const auto at = hw::ui::screenPointOf(control);
        // A control without a place on screen leaves the finger up, so the next frame's call tries
        // again. Lifting needs no control, as it uses the remembered point.
        if (!at) return;
        f.at = *at;
        hw::Input::feedTouch(f.id, hw::PointerPhase::Began, f.at);
    } else {
        hw::Input::feedTouch(f.id, hw::PointerPhase::Ended, f.at);
    }
    f.down = down;
}

void Autopilot::steer(float value) {
    hw::GameObject* w = wheelObject_.get();
    auto* wheel = w ? w->getComponent<hw::SteeringWheel>() : nullptr;
    const auto layout = w ? hw::ui::layoutOf(*w) : std::nullopt;
    if (!wheel || !layout) return;
    const glm::vec2 centre = layout->screenCenter();
    // 0.35 of the diagonal puts the finger just inside the rim: a square wheel of side 100 has a
    // diagonal of 141 and gives a radius of 49.5.
    const float radius = 0.35f * glm::length(layout->screenPoint(layout->rect.max) - layout->screenPoint(layout->rect.min));
    auto fingerAt = [&](float degrees) {
        const float r = glm::radians(degrees);
        return centre + radius * glm::vec2(std::cos(r), std::sin(r));
    };
    // The first call puts the finger down at the top of the wheel and leaves turning to the next
    // frame, so that the touch begins before it moves.
    if (!wheel_.down) {
        wheelPointerAngle_ = 90.f;
        wheel_.at = fingerAt(wheelPointerAngle_);
        hw::Input::feedTouch(wheel_.id, hw::PointerPhase::Began, wheel_.at);
        wheel_.down = true;
        return;
    }
    // The wheel turns clockwise for positive values; a finger turning clockwise goes to
    // smaller counter-clockwise angles.
    const float wanted = std::clamp(value, -1.f, 1.f) * wheel->maxAngle;
    // A large correction is spread over frames: from 0 to 100 degrees the finger goes 40, 40, then
    // 20, if the wheel follows it.
    const float turn = std::clamp(wanted - wheel->angle(), -kMaxWheelTurnPerFrame, kMaxWheelTurnPerFrame);
    // Differences under half a degree are ignored, which keeps the finger from trembling around
    // the wanted angle.
    if (std::abs(turn) < 0.5f) return;
    wheelPointerAngle_ -= turn;
    wheel_.at = fingerAt(wheelPointerAngle_);
    hw::Input::feedTouch(wheel_.id, hw::PointerPhase::Moved, wheel_.at);
}

void Autopilot::releaseAll() {
    press(accel_, accelerator_.get(), false);
    press(brake_, brakePedal_.get(), false);
    if (wheel_.down) {
        hw::Input::feedTouch(wheel_.id, hw::PointerPhase::Ended, wheel_.at);
        wheel_.down = false;
    }
}

void Autopilot::onFrame() {
    CarController* car = CarController::Instance;
    if (finished_ || !car || route.size() < 2) return;
    if (StaticVariables::sv_levelComplete || StaticVariables::sv_levelFailed) {
        releaseAll();
        finished_ = true;
        return;
    }
    // The controls are hidden (pause, panels): keep hands off.
    if (!accelerator_ || !accelerator_->activeInHierarchy()) {
        releaseAll();
        return;
    }
    const hw::Transform& truck = car->transform();
    locate(truck.position());
    const float v = car->speed;

    // Steering: pure pursuit of a point ahead on the route.
    const float lookAhead = std::clamp(4.f + 0.8f * v, kLookAheadMin, kLookAheadMax);
    const glm::vec3 target = pointAt(travelled_ + lookAhead);
    const glm::vec3 toTarget = target - truck.position();
    const float heading = yawOf(truck.forward());
    const float alpha = glm::radians(wrapDegrees(yawOf(toTarget) - heading));
    const float distance = std::max(glm::length(flat(toTarget)), 1.f);
    const float wheelAngle = glm::degrees(std::atan(2.f * wheelbase * std::sin(alpha) / distance));
    // The controller narrows the steering with speed; ask for more to get the angle wanted.
    steer(wheelAngle * (v / 100.f * car->speedSensitiveSteering + 1.f) / car->maxSteeringAngle);

    // Speed: the route's hints, creeping through cargo zones, and a planned stop at the end.
    float wanted = speedLimitAt(travelled_);
    for (const glm::vec3& p : creepPoints)
        if (glm::length(flat(p) - flat(truck.position())) < creepRadius) wanted = std::min(wanted, creepSpeed);
    const float left = remaining();
    wanted = std::min(wanted, std::sqrt(2.f * stopDecel * std::max(0.f, left - 0.5f)));
    // Sharp turns ahead: slow to what the bend allows.
    const float bend = std::abs(wrapDegrees(yawOf(pointAt(travelled_ + 20.f) - pointAt(travelled_ + 8.f)) - heading));
    if (bend > 25.f) wanted = std::min(wanted, 5.f);

    // Lights and traffic: a planned stop short of what is in the way.
    const float hold = stopForTraffic(v, truck.position()) - travelled_;
    const bool holding = hold < 0.4f;
    if (hold < 1e8f) wanted = std::min(wanted, std::sqrt(2.f * trafficDecel * std::max(0.f, hold)));

    const bool stopNow = left < 1.f || holding;
    // Driven wheels spinning (a driver sees the smoke and hears the tyres): ease off the pedal
    // until they grip again, or the rig slews round in a bend.
    const bool accelerate = !stopNow && v < wanted - 0.3f && !car->wheelSlip;
    const bool brake = stopNow || v > wanted + (hold < 1e8f ? 0.4f : 1.5f);
    press(accel_, accelerator_.get(), accelerate);
    press(brake_, brakePedal_.get(), brake && !accelerate);
}
