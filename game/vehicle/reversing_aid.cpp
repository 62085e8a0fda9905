/*
 * Predicts the trailer's path and turns it into a coloured ribbon mesh, frame by frame. onStart
 * creates the hidden ribbon object only where the aid is enabled, and onFrame does nothing without
 * it. Each frame onFrame makes sure an active trailer is held, measures the rig when that trailer
 * changes, and in reverse passes the geometry, the current pose and the steering angle to
 * predictRearPath. draw then finds the ground under the path, judges each point and rebuilds the
 * mesh. path_ and clear_ run in parallel, one entry per point, and both are empty while the ribbon
 * is hidden.
 */
#include "game/vehicle/reversing_aid.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/prefs/prefs.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/core/static_variables.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/input_controls.h"
#include "game/vehicle/trailer_controller.h"

#include <algorithm>
#include <cmath>

namespace {

glm::vec2 ground(glm::vec3 p) { return {p.x, p.z}; }
// The inverse of headingOf: heading 0 gives +z and a quarter turn gives +x, so sine goes with x
// and cosine with z.
glm::vec2 along(float heading) { return {std::sin(heading), std::cos(heading)}; }
float headingOf(glm::vec3 forward) { return std::atan2(forward.x, forward.z); }

// Where along `frame`'s z the axles `pick` takes act as one, measured from `from` (positive
// behind it): a group of axles that cannot steer scrubs about the point whose lateral tyre
// forces balance about `from`, sum(d^2) / sum(d) over their distances d, a little behind their
// middle. Empty without such an axle.
template <class Pick>
std::optional<float> effectiveAxle(const std::vector<AxleInfo>& axles, const hw::Transform& frame, float from, Pick pick) {
    // Every wheel counts once, so a pair at 5 m and a pair at 6 m give 122 / 22 = 5.55 m, just
    // behind their middle at 5.5 m.
    float sum = 0.f, squares = 0.f;
    int n = 0;
    for (const AxleInfo& a : axles) {
        if (!pick(a)) continue;
        for (const WheelInfo* w : {&a.leftWheel, &a.rightWheel})
            if (const hw::WheelCollider* c = w->collider.get()) {
                const float d = from - frame.inverseTransformPoint(c->transform().position()).z;
                sum += d;
                squares += d * d;
                ++n;
            }
    }
    // Distances that cancel out would make the division blow up. Written as a negated comparison,
    // the test also turns away a NaN sum.
    if (n == 0 || !(std::abs(sum) > 1e-4f)) return std::nullopt;
    return squares / sum;
}

// Brings a difference of headings into -pi to pi, so 350 degrees apart reads as 10 degrees the
// other way.
float wrapAngle(float a) { return std::remainder(a, 2.f * 3.14159265f); }

} // namespace

std::optional<RigGeometry> measureRig(const CarController& car, const TrailerController& trailer) {
    const hw::Transform& tractor = car.transform();
    const hw::Transform& trailerFrame = trailer.transform();
    const auto* coupling = trailer.gameObject().getComponent<hw::CouplingJoint>();
    float frontZ = 0.f;
    int steered = 0;
    for (const AxleInfo& a : car.axleInfos)
        if (a.steering && a.leftWheel.collider) {
            // The left wheel stands for its axle, as only the z in the tractor's frame matters;
            // several steered axles are averaged below.
            frontZ += tractor.inverseTransformPoint(a.leftWheel.collider->transform().position()).z;
            ++steered;
        }
    // Must come before the division by steered and before the coupling's anchor is read.
    if (steered == 0 || !coupling) return std::nullopt;
    frontZ /= static_cast<float>(steered);
    const auto wheelbase = effectiveAxle(car.axleInfos, tractor, frontZ, [](const AxleInfo& a) { return !a.steering; });
    const auto trailerBase = effectiveAxle(trailer.trailerAxleInfos, trailerFrame, coupling->anchor.z,
                                           [](const AxleInfo&) { return true; });
    if (!wheelbase || !trailerBase) return std::nullopt;

    RigGeometry rig;
    rig.wheelbase = *wheelbase;
    // The anchor is in the trailer's frame, so it goes through world space to reach the tractor's.
    const glm::vec3 kingpin = tractor.inverseTransformPoint(trailerFrame.transformPoint(coupling->anchor));
    // The scrub point lies at frontZ - wheelbase: with the front axle at 2, a wheelbase of 3.5 and
    // the kingpin at -1, the point is at -1.5 and the kingpin 0.5 ahead of it.
    rig.hitchAhead = kingpin.z - (frontZ - rig.wheelbase);
    rig.trailerBase = *trailerBase;
    rig.articulationLimit = std::abs(coupling->yawLimit);
    // The rear end and the width: the rear marker ("TrailerBack") and the bed's collider.
    rig.trailerRear = rig.trailerBase;
    // Without the marker the rear end is taken to be at the axles' scrub point, as set above.
    if (const hw::Transform* back = trailerFrame.find("TrailerBack"))
        rig.trailerRear = coupling->anchor.z - trailerFrame.inverseTransformPoint(back->position()).z;
    for (const hw::Transform* child : trailerFrame.children())
        if (child->gameObject().tag == "TruckTrailer")
            if (const auto* bed = child->gameObject().getComponent<hw::BoxCollider>())
                rig.trailerWidth = bed->size.x * child->lossyScale().x;
    // predictRearPath divides by the wheelbase, so a tiny, negative or NaN length is refused here.
    if (!(rig.wheelbase > 0.1f) || !(rig.trailerBase > 0.1f)) return std::nullopt;
    return rig;
}

RigPose currentPose(const CarController& car, const TrailerController& trailer, const RigGeometry& rig) {
    const hw::Transform& t = car.transform();
    RigPose pose;
    pose.tractorHeading = headingOf(t.forward());
    pose.trailerHeading = headingOf(trailer.transform().forward());
    // The driven axles' middle lies hitchAhead behind the kingpin, which the coupling holds on
    // the trailer's anchor.
    const auto* coupling = trailer.gameObject().getComponent<hw::CouplingJoint>();
    const glm::vec3 kingpin = trailer.transform().transformPoint(coupling ? coupling->anchor : glm::vec3(0.f));
    pose.rearAxles = ground(kingpin) - along(pose.tractorHeading) * rig.hitchAhead;
    return pose;
}

std::vector<RearPathPoint> predictRearPath(const RigGeometry& rig, const RigPose& pose, float steerDegrees,
                                           bool backwards, float distance, float spacing, bool* jammed) {
    // Small steps of the tractor: the trailer's axles follow the kingpin as a tractrix.
    constexpr float kStep = 0.05f;
    // Heading change in radians per metre: 30 degrees on a 3.5 m wheelbase gives 0.577 / 3.5 =
    // 0.165. The clamp keeps the tangent away from its jump at 90 degrees.
    const float turnPerMetre = std::tan(glm::radians(std::clamp(steerDegrees, -80.f, 80.f))) / rig.wheelbase;
    const float limit = glm::radians(rig.articulationLimit);
    // The sign reverses both the movement and the turn, so steering right while backing swings the
    // tractor's heading to the left.
    const float ds = backwards ? -kStep : kStep;

    glm::vec2 axles = pose.rearAxles;
    float heading = pose.tractorHeading;
    float trailerHeading = pose.trailerHeading;
    glm::vec2 hitch = axles + along(heading) * rig.hitchAhead;
    glm::vec2 trailerAxles = hitch - along(trailerHeading) * rig.trailerBase;
    auto rearOf = [&] { return hitch - along(trailerHeading) * rig.trailerRear; };

    // The start is put in before any step, so the path is never empty; onFrame and draw rely on
    // that when they take the last element.
    std::vector<RearPathPoint> path{{rearOf(), trailerHeading, 0.f}};
    glm::vec2 rear = path.front().position;
    float travelled = 0.f, nextMark = spacing;
    if (jammed) *jammed = false;
    // A tractor circling on the spot moves its rear axles only so far: the loop ends there.
    const int maxSteps = static_cast<int>(std::ceil(4.f * (distance + rig.trailerRear) / kStep));
    for (int i = 0; i < maxSteps && travelled < distance; ++i) {
        heading += ds * turnPerMetre;
        axles += along(heading) * ds;
        hitch = axles + along(heading) * rig.hitchAhead;
        // The trailer turns to point from its old axle position to the new kingpin, and its axles
        // are then set trailerBase behind it again. Backing straight with 8 m between them, the
        // gap shrinks to 7.95 m and the axles are pushed back 0.05 m.
        const glm::vec2 pull = hitch - trailerAxles;
        const float len = glm::length(pull);
        if (len > 1e-6f) {
            const float next = std::atan2(pull.x, pull.y);
            // The difference must be wrapped because the two headings can lie on either side of
            // pi: 3.1 and -3.1 are 0.08 apart, not 6.2. A limit of 0 means no yaw stop. The
            // jamming step is dropped whole, leaving the last pose before the stop.
            if (limit > 0.f && std::abs(wrapAngle(heading - next)) >= limit) {
                if (jammed) *jammed = true;
                break;
            }
            trailerHeading = next;
        }
        trailerAxles = hitch - along(trailerHeading) * rig.trailerBase;
        const glm::vec2 r = rearOf();
        // Distance is counted at the trailer's rear, not at the tractor, since the two differ in a
        // turn.
        travelled += glm::length(r - rear);
        rear = r;
        if (travelled >= nextMark || travelled >= distance) {
            path.push_back({rear, trailerHeading, travelled});
            // Adding to the mark, not to the distance travelled, keeps each step's small overshoot
            // from piling up.
            nextMark += spacing;
        }
    }
    return path;
}

// ---------------------------------------------------------------------------------------------

ReversingAid::Mode ReversingAid::CurrentMode() {
    // An absent key reads as FirstLevels, and a stored number outside the enum ends up there too.
    switch (hw::prefs::store().getInt(kKey, FirstLevels)) {
    case Off: return Off;
    case On: return On;
    default: return FirstLevels;
    }
}

void ReversingAid::SwitchMode() {
    const Mode next = CurrentMode() == Off ? FirstLevels : CurrentMode() == FirstLevels ? On : Off;
    hw::prefs::store().setInt(kKey, next);
}

bool ReversingAid::IsFirstLevel(const std::string& theme, const std::string& level) {
    if (level == "Level1") return true;
    return theme == "City" && (level == "Level2" || level == "Level3" || level == "Level4");
}

void ReversingAid::onStart() {
    const Mode mode = CurrentMode();
    mb_enabledHere = mode == On || (mode == FirstLevels && IsFirstLevel(StaticVariables::sv_themeSelected,
                                                                         StaticVariables::sv_levelSelected));
    car_ = gameObject().getComponent<CarController>();
    // Leaving here means no ribbon object exists, which is what keeps onFrame idle for the whole
    // level.
    if (!mb_enabledHere || !car_) return;
    hw::GameObject* o = hw::createObject("ReversingAidRibbon");
    mesh_ = std::make_shared<hw::Mesh>();
    mesh_->name = "ReversingAidRibbon";
    auto* renderer = o->addComponent<hw::MeshRenderer>();
    // The renderer and this component share one mesh, so draw can rewrite its contents in place.
    renderer->mesh = mesh_;
    renderer->color = {1.f, 1.f, 1.f, 0.6f};
    o->setActive(false);
    ribbonObject_ = o;
    if (hw::Transform* chase = transform().find("CubeCamera")) {
        chasePoint_ = &chase->gameObject();
        // Kept so that onFrame sets the point from a fixed place each time; adding to the current
        // position would push it further back every frame.
        chaseRest_ = chase->localPosition();
    }
}

void ReversingAid::onDestroy() {
    // The ribbon was created without a parent, so it does not go away with the truck by itself.
    if (hw::GameObject* o = ribbonObject_.get()) hw::destroy(o);
}

bool ReversingAid::inReverse() const {
    const CarController* car = car_.get();
    if (!car) return false;
    // This gear value shows the aid even at a standstill. Otherwise the truck must be rolling
    // backwards faster than 0.05 with its transmission in gear 0.
    if (const InputControls* controls = InputControls::staticScript_IC; controls && controls->mi_gearValue == 1) return true;
    return car->transmission.gear == 0 && car->velocity < -0.05f;
}

// Needs car_, trailer_ and rig_ to be set, which onFrame ensures before it calls draw.
bool ReversingAid::meetsSolid(glm::vec3 at) const {
    // A ball as wide as the trailer standing a kerb's height over the ground: walls, posts,
    // cars and buildings meet it; the road and low kerbs do not.
    const hw::Rigidbody* tractor = car_->rb_vehicle.get();
    const hw::Rigidbody* trailer = trailer_->gameObject().getComponent<hw::Rigidbody>();
    const float radius = 0.5f * rig_->trailerWidth;
    // For a trailer 2.5 m wide the radius is 1.25, the centre 1.6 m up and the lowest point 0.35 m
    // above the ground.
    const glm::vec3 centre = at + glm::vec3(0.f, radius + 0.35f, 0.f);
    return hw::Physics::overlapSphere(centre, radius, [&](const hw::Collider& c) {
        // A collider without a body counts as solid unless tagged as ground; the rig's own two
        // bodies are left out, or the trailer would block its own path.
        const hw::Rigidbody* body = c.attachedRigidbody();
        return (!body || (body != tractor && body != trailer)) && c.gameObject().tag != "ground";
    }) != nullptr;
}

void ReversingAid::onFrame() {
    hw::GameObject* ribbon = ribbonObject_.get();
    if (!ribbon) return;
    // The trailer the level chose is the active one; the cargo may change it after the start.
    if (!trailer_ || !trailer_->gameObject().activeInHierarchy()) {
        trailer_.reset();
        // The old geometry belongs to the old trailer and must go with it.
        rig_.reset();
        for (hw::Transform* child : transform().children()) {
            auto* t = child->gameObject().getComponent<TrailerController>();
            if (t && child->gameObject().activeInHierarchy()) trailer_ = t;
        }
        // Measured once per trailer. If measuring fails, rig_ stays empty and the ribbon hidden
        // until another trailer becomes active.
        if (trailer_ && car_) rig_ = measureRig(*car_, *trailer_);
    }
    const bool show = rig_ && inReverse();
    if (ribbon->activeSelf() != show) ribbon->setActive(show);
    if (hw::GameObject* chase = chasePoint_.get()) chase->transform().setLocalPosition(show ? chaseRest_ + kChaseBack : chaseRest_);
    // Cleared before the early return, so shownPath and shownClear are empty while the ribbon is
    // hidden.
    path_.clear();
    clear_.clear();
    if (!show) return;

    float steer = 0.f;
    for (const AxleInfo& a : car_->axleInfos)
        if (a.steering && a.leftWheel.collider) steer = a.leftWheel.collider->steerAngle;
    bool jammed = false;
    path_ = predictRearPath(*rig_, currentPose(*car_, *trailer_, *rig_), steer, true, kDistance, kSpacing, &jammed);
    // Where the trailer would jam, a red stretch its own way: it goes no further.
    if (jammed) {
        RearPathPoint end = path_.back();
        // The trailer is backing, so its own way is against its heading.
        end.position -= along(end.heading) * kJamMark;
        end.travelled += kJamMark;
        path_.push_back(end);
    }
    draw(jammed);
}

void ReversingAid::draw(bool jammed) {
    // The ground under each point: a thin ball dropped from above the trailer's deck.
    const hw::Rigidbody* tractor = car_->rb_vehicle.get();
    const hw::Rigidbody* trailer = trailer_->gameObject().getComponent<hw::Rigidbody>();
    // The cast starts above the trailer's rear, so without this filter it could stop on the rig
    // itself and lift the ribbon off the ground.
    auto notRig = [&](const hw::Collider& c) {
        const hw::Rigidbody* body = c.attachedRigidbody();
        return !body || (body != tractor && body != trailer);
    };
    const float fallbackY = trailer_->transform().position().y - 1.4f;
    std::vector<float> groundY;
    bool blocked = false;
    for (const RearPathPoint& p : path_) {
        hw::RaycastHit hit;
        // With the trailer's origin at 1.4 the fallback is 0, and the ball falls from 4 down to
        // -6.
        const glm::vec3 from(p.position.x, fallbackY + 4.f, p.position.y);
        const float y = hw::Physics::sphereCast(from, 0.05f, {0.f, -1.f, 0.f}, 10.f, hit, notRig) ? hit.point.y : fallbackY;
        groundY.push_back(y);
        const glm::vec3 at(p.position.x, y, p.position.y);
        // Past a solid the trailer goes no further: red from there on.
        blocked = blocked || meetsSolid(at);
        // A solid keeps all later points red, but leaving the road does not: a point back on the
        // road is green again.
        clear_.push_back(!blocked && (!onRoad || onRoad(at)));
    }
    if (jammed) clear_.back() = false;

    hw::Mesh& m = *mesh_;
    m.positions.clear();
    m.normals.clear();
    m.colors.clear();
    m.indices.clear();
    const glm::vec4 green{0.2f, 0.85f, 0.3f, 1.f}, red{0.95f, 0.15f, 0.1f, 1.f};
    const float half = 0.5f * rig_->trailerWidth;
    auto edge = [&](size_t i, float side) {
        // The heading's right-hand side: at heading 0 it is +x, and side -1 gives the left edge.
        const glm::vec2 right(std::cos(path_[i].heading), -std::sin(path_[i].heading));
        const glm::vec2 p = path_[i].position + right * (side * half);
        return glm::vec3(p.x, groundY[i] + kLift, p.y);
    };
    for (size_t i = 1; i < path_.size(); ++i) {
        // Each stretch has four corners of its own, so its colour does not blend into the next. 21
        // points make 20 stretches, 80 corners and 240 indices.
        const auto base = static_cast<uint32_t>(m.positions.size());
        const glm::vec3 quad[4] = {edge(i - 1, -1.f), edge(i - 1, 1.f), edge(i, 1.f), edge(i, -1.f)};
        // The far point decides the colour of a stretch, so the first point's flag colours
        // nothing.
        const glm::vec4 colour = clear_[i] ? green : red;
        for (const glm::vec3& q : quad) {
            m.positions.push_back(q);
            m.normals.push_back({0.f, 1.f, 0.f});
            m.colors.push_back(colour);
        }
        // Both windings: the ribbon reads from above whichever way the path bends.
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u, 0u, 2u, 1u, 0u, 3u, 2u}) m.indices.push_back(base + k);
    }
    m.changed();
}
