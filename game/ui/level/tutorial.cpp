/*
 * Teaches driving in eight steps on the first City level, and runs the finger and help hints
 * around it. TutorialHandler keeps a step number and the lesson shown; the controls report to
 * methods such as Accelerate and Brake, which act only in their own steps and then let Condition
 * move on. Meanwhile onFrame keeps the pointer on the control being taught. The last step stores
 * completion, which DrivingTutorial::isDue reads and TutorialReplay clears. FingerHandler and
 * HelpAttac_Enable work separately, from the truck entering or leaving trigger zones.
 */
#include "game/ui/level/tutorial.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/translation.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/pref_forms.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_manager.h"
#include "game/core/static_variables.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPanelTime = 0.5f;
constexpr float kHelpSeconds = 5.f;
// Local y the help hand swings to; the tween leaves its x and z as they are.
constexpr float kHandY = -28.9f;
constexpr float kHandTime = 0.75f;

using Tutorial = TutorialHandler::Tutorial;

void setActive(hw::GameObject* o, bool active) {
    if (o) o->setActive(active);
}

// The object of the body a collider belongs to (itself for a collider without a body).
hw::GameObject& bodyObjectOf(hw::Collider& c) {
    hw::Rigidbody* body = c.attachedRigidbody();
    return body ? body->gameObject() : c.gameObject();
}

// Being destroyed, itself or with a parent (a scene unloading destroys from the roots down).
bool goingAway(const hw::GameObject& o) {
    for (const hw::Transform* t = &o.transform(); t; t = t->parent())
        if (t->gameObject().destroying()) return true;
    return false;
}

} // namespace

// --- DrivingTutorial ---

bool DrivingTutorial::isDue(const std::string& theme, const std::string& level) {
    // kCompletedKey is set by TutorialHandler::complete and cleared by rearm, so the tutorial
    // stays due until it has been played to its end.
    return theme == "City" && level == "Level1" && !hw::getBool(kCompletedKey);
}

// Clears just the key isDue reads; sv_tutorialDone and the prefs_tutDone string keep their values.
void DrivingTutorial::rearm() { hw::setBool(kCompletedKey, false); }

// --- TutorialHandler ---

const char* const TutorialHandler::kSentenceForward =
    "Tap and Hold, the acceleration paddle, to move forward, while the gear is on Drive";
const char* const TutorialHandler::kSentenceBackward =
    "Tap and Hold, the acceleration paddle, to move Backward, while the gear is on Reverse";

// The step matters for acceleration alone: step 3 follows the shift to reverse and asks for
// driving backward, while steps 1 and 7 are in drive. The commas in these sentences are layout,
// since InstructionPanel turns them into line breaks.
std::string TutorialHandler::sentenceFor(Tutorial state, int step) {
    switch (state) {
    case Tutorial::acceleration: return step == 3 ? kSentenceBackward : kSentenceForward;
    case Tutorial::brake: return "Tap and Hold, the brake paddle, to deccelerate";
    case Tutorial::gear: return "Slide down the gear handle, to go to Reverse";
    case Tutorial::steering: return "Swipe your finger, around the steering wheel, to steer the vehicle";
    case Tutorial::indicator: return "Tap on the indicator to Switch, it On or Off";
    case Tutorial::reverse: return "Slide up the gear handle, to go to Drive";
    case Tutorial::complete: break;
    }
    return {};
}

void TutorialHandler::onStart() {
    // The handler sits on the pointer itself, so moving this rectangle moves the hint on screen.
    pointer = gameObject().getComponent<hw::RectTransform>();
    steps = 1;
    state_tutorial = Tutorial::acceleration;
    InstructionPanel();
}

void TutorialHandler::InstructionPanel() {
    if (hw::GameObject* panel = mg_intrPanel.get()) {
        panel->setActive(true);
        hw::Tween::scaleXY(panel, {1.f, 1.f}, kPanelTime).ease(hw::Ease::Spring);
    }
    hw::Text* text = mtext_instr.get();
    if (!text || state_tutorial == Tutorial::complete) return;
    // InstructionPanelRemove sets the text's scale to 0 directly, so it has to be restored before
    // a new sentence can be seen.
    text->transform().setLocalScale({1.f, 1.f, 1.f});
    // Translated first, with the commas still in, so that the sentence passed to tr is the one
    // written above. The replacement then works on the translated text: "Tap and Hold, the brake
    // paddle, to deccelerate" becomes three lines.
    std::string sentence = hw::tr(sentenceFor(state_tutorial, steps));
    std::replace(sentence.begin(), sentence.end(), ',', '\n');
    text->text = sentence;
}

void TutorialHandler::InstructionPanelRemove() {
    if (hw::Text* text = mtext_instr.get()) text->transform().setLocalScale({0.f, 0.f, 1.f});
    if (hw::GameObject* panel = mg_intrPanel.get()) hw::Tween::scaleXY(panel, {0.f, 0.f}, kPanelTime).ease(hw::Ease::Spring);
}

// Changes the lesson shown but not the step, so the input that moves the tutorial on is still the
// one the current step waits for.
void TutorialHandler::setState(Tutorial state) {
    state_tutorial = state;
    InstructionPanel();
}

void TutorialHandler::ChangeToAcceleration() { setState(Tutorial::acceleration); }
void TutorialHandler::ChangeToBrake() { setState(Tutorial::brake); }
void TutorialHandler::ChangeToGear() { setState(Tutorial::gear); }
void TutorialHandler::ChangeToGearReverse() { setState(Tutorial::reverse); }
void TutorialHandler::ChangeToIndicator() { setState(Tutorial::indicator); }
void TutorialHandler::ChangeToSteering() { setState(Tutorial::steering); }

// The entry at steps - 1 is the lesson of the following step. From 1 the order is gear (2),
// acceleration (3), brake (4), reverse (5), indicator (6), acceleration (7), steering (8); a call
// at step 8 completes the tutorial.
void TutorialHandler::Condition() {
    static constexpr Tutorial next[] = {Tutorial::gear,      Tutorial::acceleration, Tutorial::brake,
                                        Tutorial::reverse,   Tutorial::indicator,    Tutorial::acceleration,
                                        Tutorial::steering};
    if (steps >= 8) {
        complete();
        return;
    }
    // A step below 1 would read in front of the table; the check for 8 above guards its other end.
    if (steps < 1) return;
    state_tutorial = next[steps - 1];
    // Has to come before InstructionPanel, which picks the sentence by the new step: going from 2
    // to 3 must give the backward sentence.
    ++steps;
    InstructionPanel();
}

void TutorialHandler::complete() {
    InstructionPanelRemove();
    state_tutorial = Tutorial::complete;
    // Completion is recorded three ways: a flag in memory, a string in the store and the key isDue
    // checks.
    StaticVariables::sv_tutorialDone = true;
    hw::prefs::store().setString(GameSaveData::prefs_tutDone, "true");
    hw::setBool(DrivingTutorial::kCompletedKey, true);
    hw::logLine("Tutorial complete");
    if (auto* image = gameObject().getComponent<hw::Image>()) image->setEnabled(false);
    // The step stays at 8, so disabling is what stops onFrame from completing again; ButtonOnTap
    // also skips a disabled handler.
    setEnabled(false);
}

void TutorialHandler::Accelerate() {
    // Presses in other steps are ignored, so the player can drive freely during the other lessons.
    if (steps == 1 || steps == 3 || steps == 7) Condition();
}

void TutorialHandler::SliderInput() {
    if (steps != 2 && steps != 5) return;
    // Step 2 asks for reverse (1), step 5 for drive (0): a handle moved the other way first
    // does not skip the lesson.
    if (const hw::Slider* s = gearSlider.get()) {
        // The cast drops the fraction, so a handle at 0.9 still counts as drive (0) and does not
        // pass step 2.
        const int gear = static_cast<int>(s->value());
        if (gear != (steps == 2 ? 1 : 0)) return;
    }
    Condition();
}

void TutorialHandler::Brake() {
    if (steps == 4) Condition();
}

void TutorialHandler::Indicator() {
    if (steps == 6) Condition();
}

void TutorialHandler::SteeringTurned() {
    if (steps == 8) Condition();
}

void TutorialHandler::CallTheMethod(const std::string& name) {
    if (!callOperation(name)) hw::logLine("TutorialHandler has no operation \"" + name + "\"");
}

// The joystick is preferred if both are active. With neither active, the steering lesson has no
// pointer target and onFrame cannot finish it.
hw::GameObject* TutorialHandler::shownSteering() const {
    if (hw::Joystick* j = joystick.get(); j && j->gameObject().activeInHierarchy()) return &j->gameObject();
    if (hw::SteeringWheel* w = steerWheel.get(); w && w->gameObject().activeInHierarchy()) return &w->gameObject();
    return nullptr;
}

// Finds a point inside the control, given as fractions from its rect's minimum corner, and
// converts it through the screen into the space of the pointer's parent. With a minimum of (-50,
// -100) and a size of (100, 200), the fraction (0.5, 0.85) is the local point (0, 70). On failure
// it returns false and leaves out untouched.
bool TutorialHandler::pointOf(const hw::GameObject* control, glm::vec2 fraction, glm::vec2& out) const {
    const hw::RectTransform* own = pointer.get();
    const hw::GameObject* parent = own && own->transform().parent() ? &own->transform().parent()->gameObject() : nullptr;
    const auto* parentRect = parent ? parent->getComponent<hw::RectTransform>() : nullptr;
    if (!control || !parentRect) return false;
    const std::optional<hw::UiLayout> layout = hw::ui::layoutOf(*control);
    if (!layout) return false;
    const glm::vec2 local = layout->rect.min + layout->rect.size() * fraction;
    const std::optional<glm::vec2> p = parentRect->screenToLocal(layout->screenPoint(local));
    if (!p) return false;
    out = *p;
    return true;
}

// Read again every frame so that the ends follow the slider when the layout changes; a failed
// reading keeps the last position.
void TutorialHandler::refreshPoints() {
    if (hw::Slider* s = gearSlider.get()) {
        pointOf(&s->gameObject(), {0.5f, 0.85f}, gearSliderUpPosi);
        pointOf(&s->gameObject(), {0.5f, 0.15f}, gearSlidePosi);
    }
}

void TutorialHandler::placeAt(glm::vec2 position) {
    if (hw::RectTransform* rt = pointer.get()) rt->setAnchoredPosition(position);
}

void TutorialHandler::slide(glm::vec2 from, glm::vec2 to, bool down) {
    hw::RectTransform* rt = pointer.get();
    if (!rt) return;
    // The first call of a pass just places the pointer at its start; movement begins with the next
    // frame.
    if (!mb_startPosi) {
        rt->setAnchoredPosition(from);
        mb_startPosi = true;
        return;
    }
    // Moves by a share of the distance left: a 0.02 s frame gives 0.05, or 5 percent. The cap at 1
    // makes a frame longer than 0.4 s land on the target and not beyond it.
    const float f = std::min(1.f, std::max(0.f, 2.5f * hw::Time::deltaTime()));
    const glm::vec2 now = rt->anchoredPosition() + (to - rt->anchoredPosition()) * f;
    rt->setAnchoredPosition(now);
    // The steps shrink towards the target, so the pass ends within 1 unit of it, and the next call
    // starts over from the beginning. Just y is compared: going down to -60 ends at -59 or lower.
    if (down ? now.y <= to.y + 1.f : now.y >= to.y - 1.f) mb_startPosi = false;
}

void TutorialHandler::onFrame() {
    // A new lesson's slide starts at its own start, on its own control.
    if (state_tutorial != shownState_) mb_startPosi = false;
    shownState_ = state_tutorial;
    refreshPoints();
    hw::GameObject* steering = shownSteering();
    glm::vec2 p{0.f};
    switch (state_tutorial) {
    case Tutorial::acceleration:
        if (pointOf(mg_accelerator.get(), {0.5f, 0.5f}, p)) placeAt(p);
        break;
    case Tutorial::brake:
        if (pointOf(mg_brake.get(), {0.5f, 0.5f}, p)) placeAt(p);
        break;
    case Tutorial::indicator:
        if (pointOf(mg_indicator.get(), {0.5f, 0.5f}, p)) placeAt(p);
        break;
    case Tutorial::gear: slide(gearSliderUpPosi, gearSlidePosi, true); break;
    case Tutorial::reverse: slide(gearSlidePosi, gearSliderUpPosi, false); break;
    case Tutorial::steering: {
        glm::vec2 from{0.f};
        // The end is set lower on the control than the start, 0.55 against 0.8 of its height,
        // because slide is told the motion goes down and tests y for its end.
        if (steering && pointOf(steering, {0.15f, 0.8f}, from) && pointOf(steering, {0.85f, 0.55f}, steerSlidePosi))
            slide(from, steerSlidePosi, true);
        break;
    }
    case Tutorial::complete: break;
    }

    // Tests the step and not the lesson shown, so a lesson switched by a ChangeTo method does not
    // count as steering.
    if (steps != 8 || !steering) return;
    float deflection = 0.f;
    if (const auto* w = steering->getComponent<hw::SteeringWheel>()) deflection = w->value();
    if (const auto* j = steering->getComponent<hw::Joystick>()) deflection = j->value().x;
    // The absolute value lets a turn to either side pass.
    if (std::abs(deflection) >= mf_turnedAt) SteeringTurned();
}

// --- ButtonOnTap ---

void ButtonOnTap::onStart() { mf_saveTime = mf_timeToPress; }

void ButtonOnTap::onPointerDown(const hw::PointerEvent&) { mb_pressed = true; }

void ButtonOnTap::onPointerUp(const hw::PointerEvent&) { release(); }

void ButtonOnTap::onDisable() { release(); }

// Gives back the full hold time, so short presses do not add up. Disabling releases too, since a
// button switched off while held must not come back still pressed.
void ButtonOnTap::release() {
    mb_pressed = false;
    mb_called = false;
    mf_timeToPress = mf_saveTime;
}

void ButtonOnTap::onFrame() {
    if (!mb_pressed || mb_called) return;
    mf_timeToPress -= hw::Time::deltaTime();
    if (mf_timeToPress > 0.f) return;
    // Set even if the handler turns out to be disabled: each press gets one attempt, and holding
    // on does not repeat it.
    mb_called = true;
    if (TutorialHandler* t = script_tuts.get(); t && t->isActiveAndEnabled()) t->CallTheMethod(methodName);
}

// --- FingerHandler ---

void FingerHandler::onStart() {
    // A zone made active with the truck already inside it (the start of the level) hears the
    // truck in before its first frame: that finger stays.
    if (!mb_remove && !fired_) setActive(mg_finger, false);
}

void FingerHandler::onTriggerEnter(hw::Collider& other) {
    const auto tagged = [](const hw::GameObject& o) { return o.compareTag("PlayerVehicle") || o.compareTag("Vehicle"); };
    // The tag may be on the collider's own object or on the object of its body, so both are tried.
    if (!tagged(other.gameObject()) && !tagged(bodyObjectOf(other))) return;
    // Switching the box off keeps the zone from firing a second time.
    if (auto* box = gameObject().getComponent<hw::BoxCollider>()) box->setEnabled(false);
    // Tells onStart that the truck has already been here, so it does not hide the finger just
    // shown.
    fired_ = true;
    setActive(mg_finger, !mb_remove);
}

// --- HelpAttac_Enable ---

void HelpAttac_Enable::onStart() {
    setActive(helpPopup, false);
    setActive(Hand_Anim, false);
    Is_Once = false;
}

void HelpAttac_Enable::onTriggerEnter(hw::Collider& other) {
    if (!bodyObjectOf(other).compareTag("Vehicle")) return;
    // Drops colliders destroyed while inside, which would otherwise keep the list from ever
    // becoming empty.
    std::erase_if(inside_, [](const hw::Ref<hw::Collider>& c) { return !c; });
    inside_.emplace_back(&other);
}

void HelpAttac_Enable::onTriggerExit(hw::Collider& other) {
    // A truck can have several colliders, so it is out only when the last one leaves: with two
    // inside, the first exit leaves one and nothing happens, the second empties the list. The
    // earlier count rules out an exit when no vehicle collider had been recorded.
    const size_t before = inside_.size();
    std::erase_if(inside_, [&](const hw::Ref<hw::Collider>& c) { return !c || c.get() == &other; });
    // Exits also come when the zone or the truck is switched off or destroyed (a retry, the
    // level ending): nothing drove out then.
    if (before == 0 || !inside_.empty() || Is_Once) return;
    if (!gameObject().activeInHierarchy() || goingAway(gameObject())) return;
    if (!other.isActiveAndEnabled() || goingAway(other.gameObject())) return;
    if (StaticVariables::sv_levelComplete || StaticVariables::sv_levelFailed) return;
    if (StaticVariables::sv_levelSelected != "Level1") {
        setActive(helpPopup, false);
        return;
    }
    show();
}

void HelpAttac_Enable::show() {
    // Later exits then do nothing, so the pop-up comes once until onStart runs again.
    Is_Once = true;
    hw::logLine("Help pop-up shown");
    if (hw::GameObject* popup = helpPopup.get()) {
        popup->setActive(true);
        popup->transform().setLocalScale({1.f, 1.f, 1.f});
    }
    hw::Time::setTimeScale(0.f);
    // Remembers that this pop-up stopped the game, which is what allows Deashfd to start it again.
    pausedByMe_ = true;
    if (hw::GameObject* hand = Hand_Anim.get()) {
        hand->setActive(true);
        glm::vec3 target = hand->transform().localPosition();
        target.y = kHandY;
        hw::Tween::moveTo(hand, target, kHandTime)
            .local()
            .axes(hw::Axes::Y)
            .ease(hw::Ease::Linear)
            .loop(hw::LoopKind::PingPong)
            .realTime();
    }
    startRoutine(hideAfter(kHelpSeconds));
}

hw::Routine HelpAttac_Enable::hideAfter(float seconds) {
    // Counts real time, because show has set the time scale to 0 and a wait in game time would not
    // end.
    co_await hw::waitRealSeconds(seconds);
    Deashfd();
}

void HelpAttac_Enable::Deashfd() {
    setActive(helpPopup, false);
    // The swing loops back and forth without an end of its own, so it must be stopped here.
    if (hw::GameObject* hand = Hand_Anim.get()) hw::Tween::stopAll(hand);
    // If the pop-up was closed before its 5 seconds were up, the routine's later call ends here
    // and leaves the time scale alone.
    if (!pausedByMe_) return;
    pausedByMe_ = false;
    const GameManager* gm = GameManager::staticscript_GM;
    const hw::GameObject* pausePanel = gm ? gm->mg_pauseUI.get() : nullptr;
    const bool pausedByPlayer = pausePanel && pausePanel->activeInHierarchy();
    const bool ended = StaticVariables::sv_levelComplete || StaticVariables::sv_levelFailed;
    // Time runs again only if nothing else needs it stopped: the pause panel is not showing, the
    // level has not ended, and the scale is still the 0 set by show.
    if (!pausedByPlayer && !ended && hw::Time::timeScale() == 0.f) hw::Time::setTimeScale(1.f);
}

// --- TutorialReplay ---

void TutorialReplay::ReplayTutorial() {
    // The cleared key and the City and Level1 choices below together meet the conditions of isDue.
    DrivingTutorial::rearm();
    StaticVariables::sv_themeSelected = "City";
    StaticVariables::sv_levelSelected = "Level1";
    // A truck already chosen is kept; T1 just fills an empty choice.
    if (StaticVariables::sv_truckSelected.empty()) StaticVariables::sv_truckSelected = "T1";
    // All the choices are written before loadScene, so they are in place for the scenes that
    // follow.
    StaticVariables::sv_LoadScene = "City";
    hw::Engine::get().loadScene("Loading");
}
