/*
 * Runs the hazards along a route: trigger events let held bodies loose, start avalanches, splash
 * the tyres, drop plates or fly them in. Bodies that are to fall are made kinematic at start and
 * hang still until an event releases them. EntryCount turns the many collider events of one object
 * tree into a single arrival and departure, while other volumes go by the collider's tag or name.
 * An avalanche call passes from TrigAvalanche through AvalancheControl to Avalanche, whose stages
 * then follow by timer and tween until onFrame has thinned out the particles.
 */
#include "game/setpieces/hazards.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"
#include "game/cameras/camera_follow.h"
#include "game/vehicle/car_controller.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <sstream>

namespace {

// The top of the hierarchy stands for the whole object, so colliders on different children count
// as one visitor. An object without a parent is its own root.
hw::GameObject* rootOf(hw::GameObject& o) {
    hw::Transform* t = &o.transform();
    while (t->parent()) t = t->parent();
    return &t->gameObject();
}

bool isCab(const hw::Collider& other) { return other.gameObject().tag == "PlayerVehicle"; }

} // namespace

void holdBodies(const std::vector<hw::Ref<hw::GameObject>>& objects, bool held) {
    for (const auto& o : objects)
        if (hw::Rigidbody* body = hw::getComponentOf<hw::Rigidbody>(o.get())) body->isKinematic = held;
}

// The list is taken by value because the routine outlives the call that starts it; a reference
// could dangle after the first wait. Bodies are looked up again after the waits, since objects may
// have gone meanwhile.
hw::Routine blowOver(std::vector<hw::Ref<hw::GameObject>> objects, glm::vec3 centre, float force) {
    for (const auto& o : objects)
        if (hw::Rigidbody* body = hw::getComponentOf<hw::Rigidbody>(o.get())) {
            body->isKinematic = false;
            body->mass = 0.3f;
        }
    // A held body takes no push, and the release reaches the physics world only at the start of
    // a step: wait out the step the volume was entered in, then the one that takes the release.
    co_await hw::nextPhysicsStep();
    co_await hw::nextPhysicsStep();
    for (const auto& o : objects)
        if (hw::Rigidbody* body = hw::getComponentOf<hw::Rigidbody>(o.get()))
            body->addExplosionForce(force, centre, 10.f, 10.f);
}

namespace {

std::string describe(const glm::quat& q) {
    std::ostringstream out;
    out << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
    return out.str();
}

} // namespace

// --- EntryCount ---

bool EntryCount::enter(hw::Collider& other) {
    // A tree with three colliders gets true, false, false as they enter and false, false, true as
    // they leave. Two separate trees are counted apart, so each has its own first entry.
    hw::GameObject* root = rootOf(other.gameObject());
    // An entry whose root was destroyed can match nothing any more and would only pile up.
    std::erase_if(inside_, [](const auto& e) { return !e.first; });
    for (auto& [tree, count] : inside_)
        if (tree.get() == root) return ++count == 1;
    inside_.emplace_back(root, 1);
    return true;
}

bool EntryCount::exit(hw::Collider& other) {
    hw::GameObject* root = rootOf(other.gameObject());
    for (auto it = inside_.begin(); it != inside_.end(); ++it) {
        if (it->first.get() != root) continue;
        if (--it->second > 0) return false;
        inside_.erase(it);
        return true;
    }
    // An exit without a recorded entry is not a departure.
    return false;
}

// --- Avalanche ---

std::array<hw::ParticleEmitter*, 3> Avalanche::emitters() const { return {smoke1.get(), smoke2.get(), smoke3.get()}; }

void Avalanche::onStart() {
    for (hw::ParticleEmitter* e : emitters())
        if (e) e->maxParticles = 0;
    // The first frame finds no particles left and clears this again.
    mb_stop = true;
}

void Avalanche::onFrame() {
    if (!mb_stop) return;
    bool anyLeft = false;
    for (hw::ParticleEmitter* e : emitters()) {
        if (!e || e->maxParticles <= 0) continue;
        // The cut to int takes at least one particle off in any frame with time in it, so the
        // count does reach zero. With frames of 1/64 s the factor is 0.96875 and 100 goes to 96,
        // 93, 90.
        e->maxParticles = static_cast<int>(static_cast<float>(e->maxParticles) * (1.f - 2.f * hw::Time::deltaTime()));
        anyLeft = anyLeft || e->maxParticles > 0;
    }
    if (!anyLeft) mb_stop = false;
}

void Avalanche::CallAvalanche() {
    for (hw::ParticleEmitter* e : emitters())
        if (e) e->maxParticles = 100;
    // If a fade-out were still running, onFrame would start shrinking the new 100 at once.
    mb_stop = false;
    schedule(&Avalanche::AvalancheNow, 3.f);
}

void Avalanche::AvalancheNow() {
    hw::Tween::moveBy(&gameObject(), mv_movePosi, 1.f).ease(hw::Ease::Linear);
    // The scaling takes 2 s and the move 1 s, so the particles are told to stop when the longer
    // one ends, 5 s after CallAvalanche.
    hw::Tween::scaleTo(&gameObject(), {scaleValue_x, scaleValue_y, scaleValue_z}, 2.f)
        .ease(hw::Ease::Linear)
        .onComplete(this, "StopParticle");
}

void Avalanche::StopParticle() { mb_stop = true; }

void AvalancheControl::CallAvalancheNow(int _fall) {
    // An index outside the list is ignored, so a control may have fewer avalanches than there are
    // triggers.
    if (_fall < 0 || _fall >= static_cast<int>(mscript_callAvalanche.size())) return;
    if (Avalanche* a = mscript_callAvalanche[static_cast<size_t>(_fall)].get()) a->CallAvalanche();
}

void TrigAvalanche::onStart() {
    // Only the direct parent is searched; a control higher up is not found and the trigger then
    // does nothing.
    if (hw::Transform* parent = transform().parent())
        mscript_controlA = parent->gameObject().getComponent<AvalancheControl>();
}

void TrigAvalanche::onTriggerEnter(hw::Collider& other) {
    if (!isCab(other) || !mscript_controlA) return;
    const std::string& name = gameObject().name;
    if (name == "Trig_1") mscript_controlA->CallAvalancheNow(0);
    else if (name == "Trig_2") mscript_controlA->CallAvalancheNow(1);
}

// --- Held bodies ---

void RocksFall::onStart() {
    mrb_child.clear();
    // Walks the whole tree with an explicit stack, starting at this object. The bodies found are
    // kept for FallRocks, so one added later is neither held nor released.
    std::vector<hw::GameObject*> open{&gameObject()};
    while (!open.empty()) {
        hw::GameObject* o = open.back();
        open.pop_back();
        for (hw::Rigidbody* body : o->getComponents<hw::Rigidbody>()) {
            body->isKinematic = true;
            mrb_child.emplace_back(body);
        }
        for (hw::Transform* c : o->transform().children()) open.push_back(&c->gameObject());
    }
}

void RocksFall::FallRocks() {
    for (const auto& body : mrb_child)
        if (body) body->isKinematic = false;
}

void DropRocks::onTriggerEnter(hw::Collider& other) {
    if (isCab(other) && mscript_drop) mscript_drop->FallRocks();
}

void TrigRollObjects::onStart() { holdBodies(Opponents, true); }

void TrigRollObjects::onTriggerEnter(hw::Collider& other) {
    // There is no tag test here: the first collider of any object tree releases the bodies, not
    // just the cab.
    if (entries_.enter(other)) holdBodies(Opponents, false);
}

void ContFallwithSound::onStart() {
    holdBodies(Opponents, true);
    maudio_rain = hw::getComponentOf<hw::AudioSource>(hw::findWithTag("ContianerSllides_Sound"));
}

void ContFallwithSound::onTriggerEnter(hw::Collider& other) {
    if (!entries_.enter(other)) return;
    holdBodies(Opponents, false);
    if (maudio_rain) maudio_rain->play();
}

void TrigForceFall::onStart() { holdBodies(Objects, true); }

void TrigForceFall::onTriggerEnter(hw::Collider& other) {
    // Each further tree that enters starts another push from the volume's position.
    if (entries_.enter(other)) startRoutine(blowOver(Objects, transform().position(), 200.f));
}

// --- TrigMud ---

void TrigMud::onTriggerEnter(hw::Collider& other) {
    if (!entries_.enter(other)) return;
    CarController* truck = CarController::Instance;
    // The first fountain serves as the template. Once onTriggerExit has destroyed it the Ref reads
    // empty, and later entries make no splash.
    hw::GameObject* source = Fountains.empty() ? nullptr : Fountains.front().get();
    if (!truck || !source) return;
    for (const auto& tyre : truck->Tyres) {
        if (!tyre) continue;
        hw::logLine("posrot" + describe(tyre->transform().rotation()));
        hw::GameObject* splash = hw::Engine::get().instantiate(*source);
        splash->transform().setPosition(tyre->transform().position());
        // glm takes w first, so this is the identity rotation: the splash starts upright in the
        // world, however the tyre is turned.
        splash->transform().setRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
        splash->setActive(true);
        hw::Tween::rotateTo(splash, {0.f, 90.f, 0.f}, 0.1f);
        hw::destroy(splash, splashLife);
    }
    hw::logLine("its runjfhjsf");
}

void TrigMud::onTriggerExit(hw::Collider& other) {
    // Only the template goes, and only when the last collider of a tree has left; splashes already
    // made live out their splashLife.
    if (!entries_.exit(other) || Fountains.empty()) return;
    if (hw::GameObject* source = Fountains.front().get()) hw::destroy(source);
}

// --- Plates ---

void TrigPathPlatesFall1::onStart() {
    if (auto* body = gameObject().getComponent<hw::Rigidbody>()) body->isKinematic = true;
}

void TrigPathPlatesFall1::onTriggerExit(hw::Collider& other) {
    // The plate waits for the trailer's rear: the tractor's rear clears it while the trailer's
    // wheels still have to cross.
    if (other.objectName() == "TrailerBack") {
        hw::logLine("::::" + other.gameObject().name);
        if (auto* body = gameObject().getComponent<hw::Rigidbody>()) {
            body->isKinematic = false;
            body->mass = static_cast<float>(hw::Random::range(2, 10));
            // A plate that gave way tips over its edge as it goes, rather than sinking flat, so
            // that the gap reads as a collapse.
            const hw::Transform& t = gameObject().transform();
            // The spin about the right axis is always positive, 0.6 to 1.4, so each plate tips the
            // same way; the forward part may go to either side and varies the fall.
            body->setAngularVelocity(t.forward() * hw::Random::range(-1.5f, 1.5f) + t.right() * hw::Random::range(0.6f, 1.4f));
        }
    }
    // The first collider to leave, whatever its name, starts the removal, and the flag keeps later
    // exits from asking for it again.
    if (!removing_) {
        removing_ = true;
        hw::destroy(&gameObject(), 15.f);
    }
}

void TrigPathPlatesFall2::onTriggerEnter(hw::Collider& other) {
    if (other.objectName() != "CarBack") return;
    CameraFollow::camviewvalue = 6;
    hw::logLine("::" + std::to_string(CameraFollow::camviewvalue));
}

void TrigPathPlatesFall2::onTriggerExit(hw::Collider& other) {
    if (other.objectName() != "CarBack") return;
    // The earlier view is not remembered: leaving sets 1 whatever was active before the entry.
    CameraFollow::camviewvalue = 1;
    hw::logLine("::::" + std::to_string(CameraFollow::camviewvalue));
}

void PlatesFlyIn::onTriggerEnter(hw::Collider& other) {
    if (other.objectName() != "CarFront") return;
    // Keeps the index inside BoxWay when the scene lists fewer than kPlates plates, and ignores
    // extra ones.
    const size_t n = std::min(BoxWay.size(), static_cast<size_t>(kPlates));
    for (size_t i = 0; i < n; ++i)
        if (hw::GameObject* plate = BoxWay[i].get())
            hw::Tween::moveTo(plate, targets[i], 0.5f).local().ease(hw::Ease::Linear).delay(delays_[i]);
}
