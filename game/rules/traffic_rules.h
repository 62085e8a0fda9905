#pragma once
// Traffic-rule enforcement: the volumes that mark forbidden ground (a red light's stop line, a
// footpath, a detour) with their warning images and the loss that follows, the traffic lights
// with their lamps and stop-line volumes, the wrong-lane volumes and the direction hints.
//
// Every volume here reacts only to a collider whose object is tagged "PlayerVehicle" (the
// truck's body); traffic cars, loose cargo and the trailer pass unnoticed. Warnings and the
// amber phase run on game time, so a paused game holds them.
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/core/fail_reason.h"

#include "engine/render/sprite.h"

#include <cstdint>
#include <glm/glm.hpp>

namespace hw {
class BoxCollider;
class Collider;
class Image;
class MeshRenderer;
struct Sprite;
} // namespace hw

class VehicleManager;

// A truck body (a collider whose object carries the tag "PlayerVehicle").
bool isPlayerVehicle(const hw::Collider& collider);

// The warning-and-fail sequence shared by RuleBreakCheck, FootPathChecker and DetourCheck.
// Before the first frame the warning image (the object with the volume's tag; its first colour
// target, a CanvasGroup or an Image, is what fades) is hidden. The truck entering the volume
// fades it to alpha 0.5 over 0.5 s; FadeOut holds it 2 s, hides it and calls CallFail, which
// loses the level: 2.5 s of game time after the touch. Each entry starts the sequence again;
// the level controller lets only the first outcome count.
class RuleWarningVolume : public hw::Behaviour {
public:
    void onStart() override;
    void onTriggerEnter(hw::Collider& other) override;
    void FadeOut();
    void CallFail();

    HW_OPERATIONS(RuleWarningVolume, FadeOut, CallFail)

protected:
    virtual const char* warningTag() const = 0;
    virtual hw::Ref<hw::GameObject>& warningImage() = 0;
    virtual FailReason failReason() const = 0;
    // Whether an entry counts; all do unless a kind says otherwise.
    virtual bool countsEntry() const { return true; }
};

// A law-break volume, most often the stop line of a red light. On a light's stop line (under a
// TrafficLightManager in the hierarchy) only entries made while the light is red count: a truck
// that stopped on the line at amber is not failed when the line switches on at red.
class RuleBreakCheck : public RuleWarningVolume {
public:
    hw::Ref<hw::GameObject> mgui_lawWarning;  // the object tagged "LawBreak"

protected:
    const char* warningTag() const override { return "LawBreak"; }
    hw::Ref<hw::GameObject>& warningImage() override { return mgui_lawWarning; }
    FailReason failReason() const override { return FailReason::RedLight; }
    bool countsEntry() const override;
};

// A footpath volume: the warning image tagged "FPwarning".
class FootPathChecker : public RuleWarningVolume {
public:
    hw::Ref<hw::GameObject> mgui_footpathWarning;

protected:
    const char* warningTag() const override { return "FPwarning"; }
    hw::Ref<hw::GameObject>& warningImage() override { return mgui_footpathWarning; }
    FailReason failReason() const override { return FailReason::Footpath; }
};

// A detour volume: the warning image tagged "DetourWarning".
class DetourCheck : public RuleWarningVolume {
public:
    hw::Ref<hw::GameObject> mgui_detourWarning;

protected:
    const char* warningTag() const override { return "DetourWarning"; }
    hw::Ref<hw::GameObject>& warningImage() override { return mgui_detourWarning; }
    FailReason failReason() const override { return FailReason::Detour; }
};

// One traffic light. A starts-green light (mb_redLight false) is green until the truck reaches
// its control volume, then amber for 1 s, red for mf_setTimer seconds (releasing its vehicle
// group as red begins) and green again; each new arrival repeats the cycle. A starts-red light
// is red for mf_setTimer seconds or until the truck arrives, whichever is first, then green for
// good (releasing its group as green begins). A lamp is lit by enabling its renderer; the
// stop-line volume is enabled exactly while red.
class TrafficLightManager : public hw::Behaviour {
public:
    bool mb_redLight = false;  // scene setting: the light starts red
    float mf_setTimer = 5.f;   // seconds the red phase lasts
    float mf_redTimer = 0.f;   // countdown of the current red phase
    bool mb_stopLight = false; // the red phase runs
    hw::Ref<hw::MeshRenderer> mrend_red, mrend_amber, mrend_green;
    hw::Ref<hw::BoxCollider> mbox_lawControl;
    hw::Ref<VehicleManager> mscript_vehiclemgr;

    void onStart() override;
    void onFrame() override;
    // The truck has reached the light's control volume.
    void TrafficLaw();
    void RedLight();
    void GreenLight();
    // After `delay` seconds of game time: red.
    hw::Routine AmberLight(float delay);

    // True from the physics step in which red began until the next one: what the stop line
    // reports then was standing on it already, not driving onto it.
    bool redJustBegan() const;

    HW_OPERATIONS(TrafficLightManager, TrafficLaw, RedLight, GreenLight)

private:
    void lamps(bool red, bool amber, bool green);
    void releaseVehicles();
    int64_t redSinceStep_ = -1;
};

// A control volume under a traffic light: the truck entering it calls the nearest
// TrafficLightManager on its own object or an ancestor.
class TrafficControlTrig : public hw::Behaviour {
public:
    hw::Ref<TrafficLightManager> mscript_traffic;

    void onStart() override;
    void onTriggerEnter(hw::Collider& other) override;
};

// A wrong-lane volume: the truck entering it tells the level controller (ObeyTheLaw) and shows
// the wrong-lane warning image (the object tagged "WrongLaneWarning") for 2 s. It is a warning:
// the level goes on.
class WrongLaneTrig : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> mgui_wrongLaneWarning;

    void onStart() override;
    void onTriggerEnter(hw::Collider& other) override;
};

// A direction hint: the truck entering its volume shows the arrow of the volume's name
// ("RightTurn", "LeftTurn", "Uturn", "Ahead") on the shared image directionShow, fading it in
// for mf_timer seconds and out again; then the volume is spent. Of the hints sharing an image
// only the one that showed last fades it, so an idle hint never pulls a shown arrow away.
// Without an image of its own it takes the one tagged "DirectionHint".
class DirectionUI : public hw::Behaviour {
public:
    hw::Ref<hw::Image> directionShow;
    hw::SpriteRef msprite_right, msprite_left, msprite_uTurn, msprite_ahead;
    bool mb_right = false, mb_left = false, mb_uTurn = false, mb_ahead = false;
    bool mb_showNow = false;
    float mf_timer = 3.f;  // seconds the arrow shows
    float mf_saveTime = 0.f;
    glm::vec4 mcolor_fadeIn{1.f};
    glm::vec4 mcolor_fadeOut{1.f, 1.f, 1.f, 0.f};

    void onEnable() override;
    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(hw::Collider& other) override;

private:
    bool drivesImage_ = false;  // this hint showed the image last and has not let go of it
};

// Switches a wrong-lane volume off once the truck has passed here legitimately.
class RemoveTrig : public hw::Behaviour {
public:
    hw::Ref<hw::BoxCollider> mbox_wrongLane;

    void onTriggerEnter(hw::Collider& other) override;
};
