#pragma once
// The driving tutorial of City Level 1: an instruction panel shows one sentence at a time and a
// pointer moves to the control the sentence names; using that control moves the lesson on.
//
//   TutorialHandler   on the pointer graphic: the eight steps, the sentences, the pointer
//   ButtonOnTap       on a pedal: holding it for a set time calls one tutorial operation
//   FingerHandler     a trigger volume on the route: shows (or removes) a hint finger
//   HelpAttac_Enable  a trigger volume near the start: a help pop-up that pauses for 5 s
//
// The tutorial runs on City Level 1 until the player has completed it once; completion is kept
// under kCompletedKey (bool form). "Wow" cannot tell: the main menu writes it at every start.
// TutorialReplay (settings page) clears the record and starts City Level 1 again.
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/steering_wheel.h"
#include "engine/ui/text.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace hw {
class Collider;
}

namespace DrivingTutorial {
// Bool-form key: the driving tutorial has been completed once.
inline constexpr const char* kCompletedKey = "TutorialCompleted";
// The tutorial is shown in this theme's level `level` ("Level1" of "City") until completed.
bool isDue(const std::string& theme, const std::string& level);
// Clears the completion record, so City Level 1 teaches again.
void rearm();
} // namespace DrivingTutorial

class TutorialHandler : public hw::Behaviour {
public:
    enum class Tutorial { acceleration = 0, brake = 1, gear = 2, steering = 3, indicator = 4, reverse = 5, complete = 6 };

    Tutorial state_tutorial = Tutorial::acceleration;
    int steps = 1;                        // 1..8, the fixed lesson order
    hw::Ref<hw::GameObject> mg_intrPanel; // the instruction panel
    hw::Ref<hw::Text> mtext_instr;        // its sentence
    // Slide ends, in the pointer's parent's units. Taken every frame from the controls' rects
    // when the controls are set, so they match the layout at any window size.
    glm::vec2 gearSlidePosi{0.f};    // reverse end of the gear handle
    glm::vec2 steerSlidePosi{0.f};   // end of the steering swipe
    glm::vec2 gearSliderUpPosi{0.f}; // drive end of the gear handle
    bool mb_startPosi = false;       // a slide is under way; cleared when the state changes
    hw::Ref<hw::RectTransform> pointer; // the pointer's own rect, taken before the first frame

    // The controls the pointer is put on (scene). The wheel and the joystick: whichever is shown.
    hw::Ref<hw::GameObject> mg_accelerator, mg_brake, mg_indicator;
    hw::Ref<hw::Slider> gearSlider;
    hw::Ref<hw::SteeringWheel> steerWheel;
    hw::Ref<hw::Joystick> joystick;
    // Deflection (0..1) of the wheel or the joystick that counts as turned in the steering step.
    float mf_turnedAt = 0.35f;

    static const char* const kSentenceForward;
    static const char* const kSentenceBackward;

    // Step 1, acceleration, instruction panel shown.
    void onStart() override;
    // Puts the pointer for the current state; in the steering step watches the wheel and stick.
    void onFrame() override;

    // The inputs; each advances only in its steps (Accelerate 1, 3, 7; SliderInput 2, 5;
    // Brake 4; Indicator 6; SteeringTurned 8). SliderInput counts only when the handle reached
    // the end the step asks for (reverse in step 2, drive in step 5).
    void Accelerate();
    void SliderInput();
    void Brake();
    void Indicator();
    void SteeringTurned();
    // One step on; the last completes the tutorial.
    void Condition();
    // Runs the input operation named `name`; an unknown name logs one line.
    void CallTheMethod(const std::string& name);
    void ChangeToAcceleration();
    void ChangeToBrake();
    void ChangeToGear();
    void ChangeToGearReverse();
    void ChangeToIndicator();
    void ChangeToSteering();
    // Shows the panel and the current state's sentence (commas become line breaks).
    void InstructionPanel();
    void InstructionPanelRemove();
    // The sentence for a state and step, before the line breaks.
    static std::string sentenceFor(Tutorial state, int step);

    HW_OPERATIONS(TutorialHandler, Accelerate, SliderInput, Brake, Indicator, SteeringTurned, Condition,
                  ChangeToAcceleration, ChangeToBrake, ChangeToGear, ChangeToGearReverse, ChangeToIndicator,
                  ChangeToSteering, InstructionPanel, InstructionPanelRemove)

private:
    Tutorial shownState_ = Tutorial::acceleration;  // the state the pointer was put for last frame
    void setState(Tutorial state);
    void complete();
    void refreshPoints();
    void placeAt(glm::vec2 position);
    // One frame of a slide from `from` to `to`; `down` when it ends below where it began.
    void slide(glm::vec2 from, glm::vec2 to, bool down);
    // The centre (or a point at `fraction` of the rect, 0..1 each way) of a control, in the
    // pointer's parent's units; false when either is not laid out.
    bool pointOf(const hw::GameObject* control, glm::vec2 fraction, glm::vec2& out) const;
    hw::GameObject* shownSteering() const;
};

// Holding the control for mf_timeToPress seconds calls script_tuts's `methodName`, once a press.
class ButtonOnTap : public hw::Behaviour {
public:
    hw::Ref<TutorialHandler> script_tuts;
    std::string methodName;
    float mf_timeToPress = 1.f;  // seconds still to hold; counts down while held
    float mf_saveTime = 0.f;     // the hold time as set, copied before the first frame
    bool mb_pressed = false;
    bool mb_called = false;

    void onStart() override;
    void onPointerDown(const hw::PointerEvent& event) override;
    void onPointerUp(const hw::PointerEvent& event) override;
    // A control hidden while held hears no pointer up: the press ends.
    void onDisable() override;
    void onFrame() override;

private:
    void release();
};

// A zone on the route: the truck driving in shows mg_finger (or hides it, with mb_remove).
class FingerHandler : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> mg_finger;
    bool mb_remove = false;

    // Hides the finger, unless this zone removes it.
    void onStart() override;
    // A body tagged "PlayerVehicle" or "Vehicle": switches the zone's box collider off and shows
    // (or hides) the finger.
    void onTriggerEnter(hw::Collider& other) override;

private:
    bool fired_ = false;
};

// A zone near the start of the first level: when the truck's cab has left it, the help pop-up
// shows with its hand for 5 s of real time, the game paused.
class HelpAttac_Enable : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> helpPopup;
    hw::Ref<hw::GameObject> Hand_Anim;
    bool Is_Once = false;

    void onStart() override;
    void onTriggerEnter(hw::Collider& other) override;
    // Only the cab (the body tagged "Vehicle") counts, once its last collider is out; the
    // trailer and the cab's other colliders leaving change nothing.
    void onTriggerExit(hw::Collider& other) override;
    // Hides the pop-up and sets the time scale back to 1, unless the game was paused meanwhile
    // (the pause panel shows) or ended: then the pause belongs to someone else.
    void Deashfd();

    HW_OPERATIONS(HelpAttac_Enable, Deashfd)

private:
    std::vector<hw::Ref<hw::Collider>> inside_;
    bool pausedByMe_ = false;
    hw::Routine hideAfter(float seconds);
    void show();
};

// On the settings page: "replay the tutorial" clears the record and starts City Level 1.
class TutorialReplay : public hw::Behaviour {
public:
    void ReplayTutorial();

    HW_OPERATIONS(TutorialReplay, ReplayTutorial)
};
