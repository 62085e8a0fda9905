/*
 * Turns contacts, trigger entries and a fall below the map into a lost level or a warning. The
 * handlers go one of two ways: levelFail hands a reason to the level controller, while
 * showPreFailPopUp stores the reason there and starts a pop-up. Both find the controller in
 * GameManager::staticscript_GM and do nothing when it is null. TruckCollide takes its response
 * from the kKnocks row whose tag matches. DesertTimeLevel stands apart: it hides objects at the
 * start and runs a clock display.
 */
#include "game/rules/failures.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/world.h"
#include "engine/ui/text.h"
#include "game/core/game_manager.h"
#include "game/core/static_variables.h"
#include "game/rules/ai_traffic.h"
#include "game/rules/crash_feedback.h"
#include "game/ui/level/panels.h"
#include "game/vehicle/car_controller.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

void levelFail(FailReason why) {
    if (GameManager* gm = GameManager::staticscript_GM) gm->LevelFail(why);
}

// Shows the pop-up and starts its countdown; a pop-up already shown keeps its countdown and
// the reason it was shown for.
void showPreFailPopUp(FailReason why) {
    GameManager* gm = GameManager::staticscript_GM;
    hw::GameObject* popUp = gm ? gm->levelFailPrePopUpUI.get() : nullptr;
    if (!popUp || popUp->activeInHierarchy()) return;
    // Stored before the pop-up becomes active, so whatever reads the reason from then on finds the
    // new one.
    gm->preFailReason = why;
    popUp->setActive(true);
    if (auto* anim = popUp->getComponent<LevelFailPrepopUpAnim>()) anim->LfPrePopUpAnimCall();
}

// Null is allowed: a missing sound leaves the knock silent and the rest of the handler still runs.
void play(hw::AudioSource* sound) {
    if (sound) sound->play();
}

// Lets an object placed without a body be knocked about. The added body stays on it, so later
// contacts reuse it.
hw::Rigidbody* bodyOrNew(hw::GameObject& object) {
    if (auto* body = object.getComponent<hw::Rigidbody>()) return body;
    return object.addComponent<hw::Rigidbody>();
}

// What the truck's contact does to the other object, by its tag.
struct Knock {
    std::string_view tag;
    // A negative mass also skips adding a body, the angular drag and the push, so those columns
    // only count from 0 up.
    float mass;         // < 0: the body's mass is left as it is
    bool noAngularDrag;
    float force;        // 0: no push
    float radius;
    float upwards;
    bool metalSound;    // else the drum or container sound
    bool fails;
    bool impact;        // a hard knock: the crash feedback shows it
};

// Each tag has one row, so the row order does not matter. An "Obstacle", for example, gets mass 50
// and a push of 200 with radius 80, then sounds metallic, reaches the crash feedback and loses the
// level.
constexpr Knock kKnocks[] = {
    {"FallObjects", 0.1f, true, 80.f, 50.f, 10.f, false, false, false},
    {"Container", 0.1f, true, 80.f, 50.f, 10.f, false, false, false},
    {"Drum", 0.1f, true, 80.f, 50.f, 10.f, false, false, false},
    {"AICars", 0.3f, false, 80.f, 50.f, 10.f, true, false, true},
    {"Obstacle", 50.f, false, 200.f, 80.f, 80.f, true, true, true},
    {"LoadMachine", -1.f, false, 0.f, 0.f, 0.f, true, false, true},
};

} // namespace

// --- TruckCollide ---

void TruckCollide::onStart() {
    DrumHit_Sound = hw::getComponentOf<hw::AudioSource>(hw::findObject("DrumHit_Sound"));
    ContainerHit_Sound = hw::getComponentOf<hw::AudioSource>(hw::findObject("Container_Hit_Sound"));
    MetalHit_Sound = hw::getComponentOf<hw::AudioSource>(hw::findObject("CarHit_Sound"));
    mscript_crash = hw::Engine::get().findObjectOfType<CrashFeedback>();
}

void TruckCollide::onContact(hw::Collision& collision) {
    hw::GameObject* other = collision.gameObject;
    if (!other) return;
    for (const Knock& k : kKnocks) {
        if (other->tag != k.tag) continue;
        // Stands before the levelFail below, so the hit that loses the level is itself still
        // counted.
        if (!StaticVariables::sv_levelComplete && !StaticVariables::sv_levelFailed) GameManager::NoteHit();
        if (k.mass >= 0.f) {
            hw::Rigidbody* body = bodyOrNew(*other);
            body->mass = k.mass;
            if (k.noAngularDrag) body->angularDrag = 0.f;
            if (k.force > 0.f) body->addExplosionForce(k.force, transform().position(), k.radius, k.upwards);
        }
        // Whatever follows waypoints of its own stops following them.
        if (k.tag == "AICars" || k.tag == "Obstacle")
            if (auto* follower = other->getComponent<wpobstacle>()) follower->setEnabled(false);
        // Of the rows without metalSound only "Container" has a sound of its own; "FallObjects"
        // and "Drum" share the drum's.
        if (k.metalSound) play(MetalHit_Sound);
        else play(k.tag == "Container" ? ContainerHit_Sound.get() : DrumHit_Sound.get());
        if (CrashFeedback* crash = mscript_crash; crash && k.impact) {
            // front() on an empty contact list is undefined, so the other object's position stands
            // in for the point.
            const glm::vec3 at = collision.contacts.empty() ? other->transform().position() : collision.contacts.front().point;
            crash->Impact(at, glm::length(collision.relativeVelocity));
        }
        if (k.fails) levelFail(FailReason::RoadBlock);
        return;
    }
}

// --- TrailerHit, LF_OnFallRoad ---

void TrailerHit::onContact(hw::Collision& collision) {
    hw::GameObject* other = collision.gameObject;
    if (!other || (other->tag != "Obstacle" && other->tag != "ground")) return;
    if (!StaticVariables::sv_levelFailed) levelFail(other->tag == "Obstacle" ? FailReason::RoadBlock : FailReason::TrailerOver);
}

void LF_OnFallRoad::onContact(hw::Collision& collision) {
    hw::GameObject* other = collision.gameObject;
    // Matched by object name, not by tag: renaming these colliders in a scene switches the rule
    // off.
    if (!other || (other->name != "DownCollider" && other->name != "colliderCheck")) return;
    hw::logLine("LevelFailed");
    levelFail(FailReason::FellOff);
}

// --- ObstacleHit, Danger_Cold ---

void ObstacleHit::onTriggerEnter(hw::Collider& other) {
    if (other.gameObject().tag == "ground") showPreFailPopUp(FailReason::TruckOver);
}

void Danger_Cold::onTriggerEnter(hw::Collider& other) {
    const std::string& name = other.objectName();
    if (name != "CarBack" && name != "TrailerBack") return;
    if (!StaticVariables::sv_levelFailed) showPreFailPopUp(FailReason::DangerZone);
}

// --- BelowMapCheck ---

void BelowMapCheck::onStart() { truck = hw::findWithTag("Vehicle"); }

// The truck is held before the outcome is checked, so one that drops after the level has ended is
// stopped too. With the default limit a truck at -30 passes and one at -30.1 is caught. The
// outcome flags keep the log line and the loss from repeating at every step once the level is
// over.
void BelowMapCheck::onPhysicsStep() {
    hw::GameObject* t = truck.get();
    if (!t) return;
    const float y = t->transform().position().y;
    if (y >= mf_lowestY) return;
    if (auto* car = t->getComponent<CarController>())
        car->HoldForZone(true);
    else if (auto* body = t->getComponent<hw::Rigidbody>())
        body->isKinematic = true;
    if (StaticVariables::sv_levelFailed || StaticVariables::sv_levelComplete) return;
    char where[64];
    std::snprintf(where, sizeof where, "%.1f", static_cast<double>(y));
    hw::logLine(std::string("The truck fell below the map (y = ") + where + " m): level lost");
    levelFail(FailReason::BelowMap);
}

// --- DesertTimeLevel ---

namespace {

// "M:SS": whole minutes, then the whole seconds modulo 60 in two digits.
std::string formatCountdown(float seconds) {
    // Rounded down: 125.9 s becomes 125, so 2 minutes and a rest of 5, shown as "2:05". The last
    // part second shows "0:00".
    const double whole = std::floor(static_cast<double>(seconds));
    const long minutes = static_cast<long>(std::floor(whole / 60.0));
    const long rest = static_cast<long>(whole - static_cast<double>(minutes) * 60.0);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", minutes, rest);
    return text;
}

} // namespace

void DesertTimeLevel::onStart() {
    for (const auto& ref : wareHousedFalse) {
        hw::GameObject* object = ref;
        if (!object) continue;
        object->setActive(false);
        hw::logLine("wareHoused off: " + object->name);
    }
}

void DesertTimeLevel::onFrame() {
    mf_timerSet -= hw::Time::deltaTime();
    // Also keeps negative times out of formatCountdown, where -1 s would come out as "-1:59".
    if (mf_timerSet <= 0.f) return;
    if (hw::Text* display = mtext_timeDisplay) display->text = formatCountdown(mf_timerSet);
}
