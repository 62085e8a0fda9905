/*
 * Runs the menu's moving scenery as separate behaviours that share little; MenuManager wakes the
 * camera at once and the truck and road after a wait. Sequences are chains of scheduled calls and
 * tween ends in which each step asks for the next, so a step that never comes ends its chain.
 * Tween callbacks name their method as a string, and renaming such a method must change the string
 * too.
 */
#include "game/ui/frontend/menu_backdrop.h"

#include "game/rules/ai_traffic.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/single_instance.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/world.h"
#include "engine/render/particles.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ui/frontend/menu_handler.h"

#include <algorithm>
#include <string_view>

using hw::GameObject;
using hw::Tween;

namespace {

void showMainPage() {
    if (MenuHandler* menu = MenuHandler::static_menuHandler) menu->GameTitle();
}

hw::Rigidbody* bodyOrNew(GameObject& object) {
    if (auto* body = object.getComponent<hw::Rigidbody>()) return body;
    return object.addComponent<hw::Rigidbody>();
}

// A local move of one coordinate, y, the form every bounce move takes.
Tween moveLocalY(GameObject* object, float y, float time) {
    return Tween::moveTo(object, {0.f, y, 0.f}, time).local().axes(hw::Axes::Y);
}

} // namespace

// --- MenuManager ---

void MenuManager::onCreate() {
    if (MenuTruckCollide* truck = AnimScript.get()) truck->setEnabled(false);
    if (LoopingPath* road = Lopp_Road.get()) road->setEnabled(false);
    if (hw::ParticleEmitter* rain = Rain_Fall.get()) rain->stop();
    if (GameObject* thunder = Thunder.get()) thunder->setActive(false);
}

void MenuManager::onStart() {
    if (MenuDas* camera = Helicop_script.get()) camera->setEnabled(true);
    startRoutine(StartTruck());
    schedule(&MenuManager::RainComes, 30.f);
}

// Round and ReadyAnim are static, so if they are still true on a return to the menu, the wheels
// and road move from the first frame while the engine sound waits its 5 s again.
hw::Routine MenuManager::StartTruck() {
    co_await hw::waitSeconds(5.f);
    Round = true;
    ReadyAnim = true;
    if (hw::AudioSource* engine = RaceTruck.get()) engine->play();
}

void MenuManager::onFrame() {
    if (Round)
        for (const auto& wheel : Wheels_Rot)
            if (GameObject* w = wheel.get()) w->transform().rotate({3.f, 0.f, 0.f}, hw::Space::Self);
    // Repeated each frame while ReadyAnim is true, so a truck or road disabled elsewhere is
    // enabled again on the next frame.
    if (ReadyAnim) {
        if (MenuTruckCollide* truck = AnimScript.get()) truck->setEnabled(true);
        if (LoopingPath* road = Lopp_Road.get()) road->setEnabled(true);
    }
}

// RainComes and RainGoes schedule each other. With the first call at 30 s, rain stops at 40 s,
// returns at 55 s and stops again at 65 s.
void MenuManager::RainComes() {
    mb_Rain = true;
    if (hw::ParticleEmitter* rain = Rain_Fall.get()) rain->play();
    schedule(&MenuManager::RainGoes, 10.f);
}

void MenuManager::RainGoes() {
    mb_Rain = false;
    if (hw::ParticleEmitter* rain = Rain_Fall.get()) rain->stop();
    schedule(&MenuManager::RainComes, 15.f);
}

// --- MenuDas ---

void MenuDas::onStart() {
    if (hw::ParticleEmitter* rain = Rain.get()) rain->play();
    View = hw::findWithTag("view");
    GameObject* helicopter = Helicop.get();
    if (GameObject* goods = Goods.get(); goods && helicopter)
        goods->transform().setParent(&helicopter->transform());
    if (helicopter)
        Tween::moveTo(helicopter, {1296.39f, 1009.76f, 1001.06f}, 2.5f)
            .delay(5.f)
            .local()
            .ease(hw::Ease::Linear)
            .onComplete(this, "Drop");
    if (GameObject* dummy = Dummy_Helicop.get())
        Tween::moveTo(dummy, {1296.39f, 1009.76f, 884.1f}, 7.f).local().ease(hw::Ease::Linear);
    camPos = frontCamPos1;
}

// Reached from the L key and from Drop, in either order. Detaching comes first so that the flying
// helicopter no longer carries the goods; then a kinematic body is handed to the physics. A second
// call finds it already simulated and leaves its speed alone, so the fall is not restarted.
void MenuDas::releaseGoods() {
    GameObject* goods = Goods.get();
    if (!goods) return;
    goods->transform().setParent(nullptr);
    hw::Rigidbody* body = bodyOrNew(*goods);
    // Goods already falling (let go by the key before the drop) fall on.
    if (!body->isKinematic && body->isActiveAndEnabled()) return;
    body->isKinematic = false;
    // Let go at rest, as a fresh body would be, whatever the carrying left on the body.
    body->setVelocity(glm::vec3(0.f));
    body->setAngularVelocity(glm::vec3(0.f));
}

void MenuDas::Drop() {
    if (GameObject* helicopter = Helicop.get())
        Tween::moveTo(helicopter, {0.f, 1050.f, 0.f}, 7.f).axes(hw::Axes::Y).delay(1.f).ease(hw::Ease::Linear);
    releaseGoods();
    schedule(&MenuDas::FollowA, 2.5f);
}

// The two Follow methods overlap in time but their moves do not. Counted from a FollowA call, its
// move runs from 5 to 8 s; FollowB, called at 5 s, moves the stand from 10 to 13 s, and the next
// FollowA move starts at 15 s.
void MenuDas::FollowA() {
    camPos = frontCamPos1;
    if (GameObject* stand = frontCamPos1.get())
        Tween::moveTo(stand, {1307.f, 0.f, 998.1f}, 3.f).local().axes(hw::Axes::XZ).delay(5.f).ease(hw::Ease::Linear);
    schedule(&MenuDas::FollowB, 5.f);
}

void MenuDas::FollowB() {
    if (GameObject* stand = frontCamPos1.get())
        Tween::moveTo(stand, {1307.42f, 1004.15f, 995.93f}, 3.f).local().delay(5.f).ease(hw::Ease::Linear);
    schedule(&MenuDas::FollowA, 5.f);
}

void MenuDas::onFrame() {
    if (hw::Input::getKeyDown(hw::Key::L)) releaseGoods();
    const float dt = hw::Time::deltaTime();
    hw::Transform& camera = transform();
    if (GameObject* stand = camPos.get()) {
        // Covers a share of the remaining way: 1.6 % in a 0.02 s frame. The clamp matters for a
        // frame longer than 1.25 s, which would otherwise carry the camera past its stand.
        const float t = std::clamp(0.8f * dt, 0.f, 1.f);
        const glm::vec3 p = camera.position();
        const glm::vec3 s = stand->transform().position() + glm::vec3(0.5f, 0.f, 0.f);
        camera.setPosition(p + (s - p) * t);
        camera.setRotation(glm::slerp(camera.rotation(), stand->transform().rotation(), std::clamp(2.f * dt, 0.f, 1.f)));
    }
    // Comes last and replaces the rotation just eased, so the slerp shows in the result only while
    // View is empty.
    if (GameObject* view = View.get()) camera.lookAt(view->transform().position());
}

// --- MenuTruckCollide ---

void MenuTruckCollide::onStart() { schedule(&MenuTruckCollide::Down, 5.f); }

// Down passes "Up" as next and Up passes "Down", which keeps the bounce going. One part is enough
// to carry the cycle; with all three references empty no move ends, so no further phase is asked
// for.
void MenuTruckCollide::bounce(float engineY, float trailerY, float goodsY, const char* next) {
    // Each of the three moves reports its end and so asks for the next phase; the tween rule
    // that drops a request identical to a running move keeps it to one phase per 1.2 s.
    constexpr float kTime = 1.2f;
    if (GameObject* cab = Front_Engine.get())
        moveLocalY(cab, engineY, kTime).ease(hw::Ease::InBounce).onComplete(this, next);
    if (GameObject* trailer = Back_Trailer.get())
        moveLocalY(trailer, trailerY, kTime).ease(hw::Ease::InBounce).onComplete(this, next);
    if (GameObject* goods = Goods.get())
        moveLocalY(goods, goodsY, kTime).delay(0.2f).ease(hw::Ease::InBounce).onComplete(this, next);
}

void MenuTruckCollide::Down() { bounce(2.49f, 1.34f, 1002.2f, "Up"); }

void MenuTruckCollide::Up() { bounce(2.42f, 1.4f, 1002.4f, "Down"); }

namespace {

// What the menu truck's touch does to a loose object, by its tag.
struct Blast {
    std::string_view tag;
    float mass;
    bool noAngularDrag;
    float force;
    float radius;
};

constexpr Blast kBlasts[] = {
    {"FallObjects", 0.1f, true, 20.f, 10.f},
    {"AICars", 0.3f, false, 80.f, 50.f},
};
constexpr float kBlastLift = 10.f;

} // namespace

void MenuTruckCollide::onContact(hw::Collision& collision) {
    GameObject* other = collision.gameObject;
    if (!other) return;
    for (const Blast& b : kBlasts) {
        if (other->tag != b.tag) continue;
        hw::Rigidbody* body = bodyOrNew(*other);
        body->mass = b.mass;
        if (b.noAngularDrag) body->angularDrag = 0.f;
        body->addExplosionForce(b.force, transform().position(), b.radius, kBlastLift);
        // The waypoint follower is switched off so that it does not steer the car against the
        // push.
        if (b.tag == "AICars")
            if (auto* follower = other->getComponent<wpobstacle>()) follower->setEnabled(false);
        return;
    }
}

// --- LoopingPath ---

void LoopingPath::onStart() {
    // Copied once: a later change of speed has no effect until offset is set again.
    offset = {speed, 0.f, 0.f};
    targett = path1;
    follower = path2;
}

// With speed 0.5, a piece at x 900.2 slides to 899.7 and the other is put at 1329.7. Being below
// 900, the roles swap and the piece left behind jumps to 1759.7. The next swap comes 860 frames
// later.
void LoopingPath::onFrame() {
    GameObject* moving = targett.get();
    if (!moving) return;
    moving->transform().setPosition(moving->transform().position() - offset);
    // Reads targett and follower when called, not when created, so the second call below works
    // with the swapped roles.
    auto placeFollower = [this] {
        GameObject* lead = targett.get();
        GameObject* behind = follower.get();
        if (lead && behind) behind->transform().setPosition(lead->transform().position() + glm::vec3(430.f, 0.f, 0.f));
    };
    placeFollower();
    if (moving->transform().position().x >= 900.f) return;
    if (moving->name == "Path1") {
        targett = path2;
        follower = path1;
    } else if (moving->name == "Path2") {
        targett = path1;
        follower = path2;
    } else {
        return;
    }
    // The piece left behind goes to the far end now, not a frame later, so the road never
    // shows a gap.
    placeFollower();
}

// --- TruckMoveForward ---

void TruckMoveForward::onEnable() {
    MoveForward();
    mb_rotateWheel = true;
}

void TruckMoveForward::MoveForward() {
    GameObject* stop = mt_stopPosition.get();
    if (!stop) return;
    Tween::moveTo(&gameObject(), stop->transform().position())
        .speed(8.f)
        .ease(hw::Ease::OutSine)
        .onComplete(this, "Shake");
}

void TruckMoveForward::onFrame() {
    if (!mb_rotateWheel) return;
    hw::logLine("Is rotating");
    const float degrees = rotateSpeed * hw::Time::deltaTime();
    for (const auto* wheel : {&w1, &w2, &w3, &w4})
        if (GameObject* w = wheel->get()) w->transform().rotate({degrees, 0.f, 0.f}, hw::Space::Self);
}

void TruckMoveForward::Shake() {
    mb_rotateWheel = false;
    const std::pair<GameObject*, const char*> bodies[] = {{mt_toShake1.get(), "Body1"}, {mt_toShake2.get(), "Body2"}};
    // The swing never ends, so each turn of it is the report that calls the menu.
    for (auto [body, tweenName] : bodies)
        if (body)
            Tween::rotateTo(body, {2.f, 0.f, 0.f}, 0.35f)
                .axes(hw::Axes::X)
                .ease(hw::Ease::Linear)
                .loop(hw::LoopKind::PingPong)
                .name(tweenName)
                .onLoop(this, "CallMenu");
}

// Both swings report each turn, 0.35 s apart, so further calls arrive before the 1 s is up and
// GameTitle is asked for more than once.
void TruckMoveForward::CallMenu() {
    schedule(&TruckMoveForward::Stop, 1.f);
    showMainPage();
}

// The names must match those given in Shake; a swing under another name would go on without end.
void TruckMoveForward::Stop() {
    Tween::stopByName("Body1");
    Tween::stopByName("Body2");
}

// --- MainMenuStopTruck ---

void MainMenuStopTruck::onTriggerEnter(hw::Collider& other) {
    // The tag is looked for on the collider's own object and on its body's object, since the
    // collider that enters may be a child part of the tagged truck.
    const hw::Rigidbody* body = other.attachedRigidbody();
    if (other.gameObject().compareTag("StartMenu") || (body && body->gameObject().compareTag("StartMenu")))
        showMainPage();
}

// --- NewMenuPage ---

void NewMenuPage::onStart() {
    // The door takes 1.8 s and the truck waits 2 s, so it rises only after the door has stopped.
    if (GameObject* hangar = Hanger.get())
        Tween::rotateTo(hangar, {0.f, 57.3f, 0.f}, 1.8f).local().axes(hw::Axes::Y).ease(hw::Ease::Linear);
    if (GameObject* truck = Truck.get()) moveLocalY(truck, 9.9f, 0.5f).delay(2.f).ease(hw::Ease::Spring);
}

// --- Change_colorr ---

void Change_colorr::onStart() { startRoutine(Blink()); }

hw::Routine Change_colorr::Blink() {
    constexpr glm::vec4 kCyan{0.f, 1.f, 1.f, 1.f};
    constexpr glm::vec4 kWhite{1.f, 1.f, 1.f, 1.f};
    co_await hw::waitSeconds(2.f);
    for (bool cyan = true;; cyan = !cyan) {
        if (hw::Text* label = name.get()) label->color = cyan ? kCyan : kWhite;
        co_await hw::waitSeconds(1.f);
    }
}

// --- TitleTilt ---

void TitleTilt::onStart() { mrect_rot = gameObject().getComponent<hw::RectTransform>(); }

void TitleTilt::onFrame() {
    hw::RectTransform* rect = mrect_rot.get();
    if (!rect) return;
    hw::Transform& t = rect->transform();
    // A sideways reading of 0.4 gives a yaw of 10 degrees. At speed 10, a 0.02 s frame turns a
    // fifth of the remaining way and a frame of 0.1 s or more arrives.
    const glm::quat upright = hw::quatFromEuler({0.f, 25.f * hw::Input::acceleration().x, 0.f});
    // Past a whole step the turn would overshoot: a long frame just arrives.
    const float step = std::clamp(hw::Time::deltaTime() * speed, 0.f, 1.f);
    t.setLocalRotation(glm::slerp(t.localRotation(), upright, step));
}

// --- SettingController ---

void SettingController::onStart() { obj = this; }

// Both pictures follow Dsound each frame in opposite states, so a change of the flag shows without
// a call.
void SettingController::onFrame() {
    if (GameObject* on = audio_on.get()) on->setActive(!Dsound);
    if (GameObject* off = audio_off.get()) off->setActive(Dsound);
}

void SettingController::onDestroy() { hw::releaseInstance(obj, this); }
