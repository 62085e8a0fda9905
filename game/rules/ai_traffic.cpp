/*
 * Drives what moves around the player's truck: cars on paths, waypoint obstacles, shuttling
 * vehicles, a chasing enemy and walking pedestrians. Triggers mostly start things by enabling a
 * mover or script that was waiting disabled, and per-frame code then steers, holds or animates.
 * Contacts that lose the level go through levelFail() to the level controller. References to other
 * objects may be empty and are tested before use, so a partly wired scene object simply does less.
 */
#include "game/rules/ai_traffic.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/paths/path_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/world.h"
#include "engine/render/camera.h"
#include "game/core/game_manager.h"
#include "game/rules/traffic_rules.h"
#include "game/ui/frontend/menu_handler.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <string>

namespace {

// Does nothing without a level controller. LevelFail() ignores calls after the first outcome, so
// repeated contacts need no filtering here.
void levelFail(FailReason why) {
    if (GameManager* gm = GameManager::staticscript_GM) gm->LevelFail(why);
}

// Moves `from` straight towards `to` by at most `step` metres.
glm::vec3 moveTowards(glm::vec3 from, glm::vec3 to, float step) {
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    // Landing exactly on the target when it is within one step prevents overshoot. With 10 m to go
    // and a step of 0.5 m, d is scaled by 0.05.
    return len <= step || len <= 0.f ? to : from + d * (step / len);
}

bool touchesTruck(const hw::GameObject& other) { return other.tag == "PlayerVehicle" || other.tag == "Vehicle"; }

} // namespace

// --- VehicleManager, ActivateCarTrig, CrashActivator ---

void VehicleManager::GoVehicles() {
    for (auto& mover : mscript_goVehicle)
        if (hw::PathMover* m = mover) m->setEnabled(true);
}

void ActivateCarTrig::onTriggerEnter(hw::Collider& other) {
    if (!isPlayerVehicle(other)) return;
    if (VehicleManager* group = mscript_actVehicle) group->GoVehicles();
}

void CrashActivator::onTriggerEnter(hw::Collider& other) {
    if (!isPlayerVehicle(other)) return;
    hw::PathMover *a = mscript_car1, *b = mscript_car2;
    // One car already under way blocks both, so entering the trigger again does not disturb a
    // running crash. It can fire again once both movers are disabled.
    if ((a && a->enabled()) || (b && b->enabled())) return;
    if (a) a->setEnabled(true);
    if (b) b->setEnabled(true);
}

// --- CarAIMovementController ---

hw::PathMover* CarAIMovementController::mover() { return gameObject().getComponent<hw::PathMover>(); }

void CarAIMovementController::onStart() { _lookAtTransform = hw::findWithTag("Vehicle"); }

void CarAIMovementController::onFrame() {
    // After OnCarhit() the distance check must stay out of it, or it could resume a mover that was
    // stopped for good.
    if (_isCollision) return;
    hw::GameObject* truck = _lookAtTransform;
    if (!truck) return;
    dis = glm::length(truck->transform().position() - transform().position());
    hw::PathMover* m = mover();
    // A mover released while the truck is near is running though the car counts as held.
    if (dis < kHoldDistance && (!_isPause || (m && m->isRunning()))) {
        _isPause = true;
        PauseMovement();
    }
    // At exactly kHoldDistance neither branch runs and the car keeps its present state.
    if (dis > kHoldDistance && _isPause) {
        _isPause = false;
        resumeMovement();
    }
}

void CarAIMovementController::PauseMovement() {
    if (hw::PathMover* m = mover()) m->pause();
}

void CarAIMovementController::resumeMovement() {
    if (hw::PathMover* m = mover()) m->resume();
}

void CarAIMovementController::EnableMovement() {
    if (hw::PathMover* m = mover()) m->start();
}

void CarAIMovementController::DisableMovement() {
    if (hw::PathMover* m = mover()) {
        m->stop();
        m->setEnabled(false);
    }
}

void CarAIMovementController::OnCarhit() {
    _isCollision = true;
    DisableMovement();
}

// --- AIcarCollision ---

void AIcarCollision::onStart() { mscript_AIcar = gameObject().getComponentInParent<CarAIMovementController>(); }

void AIcarCollision::onContact(hw::Collision& collision) {
    hw::logLine("Collison with Player");
    if (collision.gameObject && touchesTruck(*collision.gameObject)) levelFail(FailReason::HitCar);
    // The car stops for a contact with anything, while only the truck's tags lose the level.
    if (CarAIMovementController* car = mscript_AIcar) car->OnCarhit();
    if (!mb_explosionEffect) return;
    // Cleared before the template is looked at, so the explosion is tried once however many
    // contacts follow.
    mb_explosionEffect = false;
    hw::GameObject* effect = prefExplosion;
    if (!effect) return;
    hw::GameObject* copy = hw::Engine::get().instantiate(*effect);
    const hw::GameObject* at = mt_impactPoint;
    copy->transform().setPosition(at ? at->transform().position() : transform().position());
    copy->transform().setRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
}

// --- wpobstacle, TrigAICars ---

void wpobstacle::onStart() { targetwaypoint = 0; }

void wpobstacle::onFrame() {
    if (waypoints.empty()) return;
    // An empty entry counts as the object's own position, so its distance is 0 and the route moves
    // on past it.
    auto pointOf = [this](int i) {
        const hw::GameObject* w = waypoints[static_cast<size_t>(i)];
        return w ? w->transform().position() : transform().position();
    };
    const int count = static_cast<int>(waypoints.size());
    // Keeps the index valid if the target was set out of range or the list became shorter.
    targetwaypoint = std::clamp(targetwaypoint, 0, count - 1);
    if (glm::length(pointOf(targetwaypoint) - transform().position()) <= waypointRadius) {
        if (++targetwaypoint >= count) {
            // Back to the first point even without looping, so enabling the script again starts
            // the route over.
            targetwaypoint = 0;
            if (!loop) setEnabled(false);
        }
    }
    transform().setPosition(moveTowards(transform().position(), pointOf(targetwaypoint), speed * hw::Time::deltaTime()));
    if (glm::length(transform().position() - pointOf(count - 1)) < 1e-5f) hw::logLine("destination");
}

void TrigAICars::onStart() {
    if (wpobstacle* w = Waypoint_Script) w->setEnabled(false);
}

void TrigAICars::onTriggerEnter(hw::Collider& other) {
    // Anything with a rigid body starts the obstacle, not just the truck.
    if (!other.attachedRigidbody()) return;
    if (wpobstacle* w = Waypoint_Script) w->setEnabled(true);
}

// --- StraightVehicle ---

void StraightVehicle::onStart() {
    if (const hw::GameObject* start = initialPosition) transform().setPosition(start->transform().position());
    GO = false;
}

void StraightVehicle::onFrame() {
    transform().setLocalEulerAngles(GO ? glm::vec3(270.f, 0.f, 0.f) : glm::vec3(270.f, 180.f, 0.f));
    const hw::GameObject* mark = GO ? initialPosition.get() : finalPosition.get();
    if (!mark) return;
    // A share of the remaining gap, not a fixed speed: at 0.02 s per frame it is 0.003 of the way.
    // The vehicle slows as it nears the mark, and the "Wp1" and "Wp2" triggers turn it round.
    const float t = std::clamp(0.15f * hw::Time::deltaTime(), 0.f, 1.f);
    const glm::vec3 p = transform().localPosition();
    transform().setLocalPosition(p + (mark->transform().localPosition() - p) * t);
}

void StraightVehicle::onTriggerEnter(hw::Collider& other) {
    if (other.gameObject().tag == "Wp1") GO = false;
    if (other.gameObject().tag == "Wp2") GO = true;
}

// --- Enemy ---

void Enemy::onStart() {
    GotTarget = false;
    inside_ = 0;
    // Fixed at the start, so the wander box stays put instead of drifting along with the enemy.
    home_ = transform().position();
    TruckTarget = hw::findWithTag("Vehicle");
    GameM = hw::findObject("GameManager");
}

void Enemy::onFrame() {
    const float step = Speed * hw::Time::deltaTime();
    const glm::vec3 here = transform().position();
    if (GotTarget) {
        if (const hw::GameObject* truck = TruckTarget)
            transform().setPosition(moveTowards(here, truck->transform().position(), step));
    } else {
        if (timethink <= 0) {
            // Whole metres within the box about home, and a fresh think time.
            const int hx = static_cast<int>(wanderHalfSize.x), hz = static_cast<int>(wanderHalfSize.y);
            targetPosition = {home_.x + static_cast<float>(hw::Random::range(-hx, hx + 1)), here.y,
                              home_.z + static_cast<float>(hw::Random::range(-hz, hz + 1))};
            // Counted in frames, not seconds. A draw of 0 or less has a new target picked on the
            // next frame.
            timethink = hw::Random::range(-400, 400);
        } else {
            --timethink;
        }
        targetPosition.y = here.y;
        const glm::vec3 to = targetPosition - here;
        // At the target there is no direction left to face, so the old heading is kept.
        if (glm::length(glm::vec2(to.x, to.z)) > 1e-3f) transform().lookAt(targetPosition);
        transform().setPosition(moveTowards(here, targetPosition, step));
    }
    if (hw::GameObject* bar = HealthBar)
        if (hw::Camera* camera = hw::Camera::main()) bar->transform().lookAt(camera->transform().position());
}

void Enemy::onTriggerEnter(hw::Collider& other) {
    if (!other.attachedRigidbody()) return;
    // Counts colliders, because a body may have several; the chase ends only when the last one has
    // left.
    ++inside_;
    GotTarget = true;
}

void Enemy::onTriggerExit(hw::Collider& other) {
    if (!other.attachedRigidbody()) return;
    inside_ = std::max(0, inside_ - 1);
    GotTarget = inside_ > 0;
}

void Enemy::onContact(hw::Collision& collision) {
    if (!collision.gameObject || collision.gameObject->tag != "Vehicle") return;
    hw::GameObject* bar = HealthBar;
    if (!bar) return;
    glm::vec3 scale = bar->transform().localScale();
    // The bar's x scale is the health itself. Each contact takes 0.05, so a bar starting at 1
    // lasts about twenty contacts.
    if (scale.x > 0.f) {
        scale.x -= 0.05f;
        bar->transform().setLocalScale(scale);
        hw::logLine("HealthBar:=" + std::to_string(scale.x));
    }
    if (scale.x <= 0.f) hw::logLine("just dead");
}

// --- PedestrianWalk ---

void PedestrianWalk::onFrame() {
    hw::PathMover* m = mover_;
    if (!m) return;
    const hw::Camera* camera = hw::Camera::main();
    // Without a camera the distance is 0, so the pedestrian counts as in view and keeps walking.
    const float seen = camera ? glm::length(camera->transform().position() - transform().position()) : 0.f;
    // Out of sight a pedestrian waits where it is, and walks on when it comes into view again.
    if (seen > walksWithin && m->isRunning()) m->pause();
    // Resumes only a paused mover; one that is stopped or was never started is left alone.
    if (seen <= walksWithin && m->isPaused()) m->resume();
    if (seen > seenWithin) return;
    // Driven by distance rather than time, so the steps match the walking speed. A quarter of
    // strideLength gives a phase of pi/2 and the full swingDegrees.
    const float phase = glm::two_pi<float>() * m->distanceTravelled() / strideLength;
    const float swing = m->isRunning() ? swingDegrees * std::sin(phase) : 0.f;
    auto turn = [](hw::GameObject* limb, float degrees) {
        if (limb) limb->transform().setLocalEulerAngles({degrees, 0.f, 0.f});
    };
    turn(legL, swing);
    turn(legR, -swing);
    // Each arm swings against the leg on its own side, at 80% of the angle.
    turn(armL, -0.8f * swing);
    turn(armR, 0.8f * swing);
    if (hw::GameObject* b = body) {
        glm::vec3 p = b->transform().localPosition();
        // Measured from the rest height saved in onStart(), so the bob does not add up over
        // frames. The absolute value lifts the body twice per stride, by at most 0.04.
        p.y = bodyHeight_ + 0.04f * std::abs(std::sin(phase));
        b->transform().setLocalPosition(p);
    }
}

void PedestrianWalk::onStart() {
    mover_ = gameObject().getComponent<hw::PathMover>();
    if (const hw::GameObject* b = body) bodyHeight_ = b->transform().localPosition().y;
}

// --- MenDeath, ChangeToAItruck, AiTruckCollide ---

void MenDeath::onStart() {
    if (hw::GameObject* body = MenDeadBody) body->setActive(false);
    GameM = hw::findObject("GameManager");
}

void MenDeath::onContact(hw::Collision& collision) {
    if (collision.gameObject && collision.gameObject->tag == "Vehicle" && currentAnimation != "Take 001")
        hw::logLine("men attacked");
}

void ChangeToAItruck::onStart() {
    // Hidden until the player's truck enters the trigger, which swaps it in for mainTruck.
    if (hw::GameObject* t = truckMenu) t->setActive(false);
}

void ChangeToAItruck::onTriggerEnter(hw::Collider& other) {
    if (!isPlayerVehicle(other)) return;
    if (hw::GameObject* t = mainTruck) t->setActive(false);
    if (MenuHandler* menu = MenuHandler::static_menuHandler) menu->TutorialDone();
    if (hw::GameObject* t = truckMenu) t->setActive(true);
}

void AiTruckCollide::onContact(hw::Collision& collision) {
    // Accepts only the tag "Vehicle", unlike touchesTruck(), which also takes "PlayerVehicle".
    if (!collision.gameObject || collision.gameObject->tag != "Vehicle") return;
    hw::logLine("collided Ground;:" + collision.gameObject->tag);
    levelFail(FailReason::HitByTruck);
}
