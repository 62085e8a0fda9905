#pragma once
// The handlers that notice a delivery going wrong: the truck ramming things, the trailer
// striking an obstacle or the ground, the rig dropping onto a fall-detection collider, the
// rig's ground-contact volume touching the ground, the rig entering a danger zone; and the
// desert levels' countdown.
//
// Losses go through GameManager::LevelFail, whose guard lets only a level's first outcome
// count. The ground-contact volume and danger zones show the level controller's pre-fail pop-up
// (levelFailPrePopUpUI) instead: the level goes on running while it is shown. Without a level
// controller these handlers change nothing of the outcome.
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

#include <vector>

namespace hw {
class AudioSource;
class Collider;
class Text;
struct Collision;
} // namespace hw
class CrashFeedback;

// On the truck's body. Loose props and loads it touches ("FallObjects", "Container", "Drum")
// are made light and pushed away; traffic ("AICars") is pushed away and an "Obstacle" knocked
// away and loses the level, both no longer following waypoints (wpobstacle); a "LoadMachine"
// only sounds. The other object gets a body if it has none. Each such contact while the level
// runs counts as a hit against its stars (GameManager::NoteHit). A knock of traffic, an obstacle
// or a machine is a hard one: the scene's CrashFeedback shows it.
class TruckCollide : public hw::Behaviour {
public:
    hw::Ref<hw::AudioSource> DrumHit_Sound;       // object "DrumHit_Sound", found before the first frame
    hw::Ref<hw::AudioSource> ContainerHit_Sound;  // object "Container_Hit_Sound"
    hw::Ref<hw::AudioSource> MetalHit_Sound;      // object "CarHit_Sound"
    hw::Ref<CrashFeedback> mscript_crash;         // the scene's, found before the first frame

    void onStart() override;
    void onContact(hw::Collision& collision) override;
};

// On the trailer's body: touching an "Obstacle" or the "ground" loses the level.
class TrailerHit : public hw::Behaviour {
public:
    void onContact(hw::Collision& collision) override;
};

// On a body whose fall ends the level: touching a collider named "DownCollider" or
// "colliderCheck" logs "LevelFailed" and loses the level.
class LF_OnFallRoad : public hw::Behaviour {
public:
    void onContact(hw::Collision& collision) override;
};

// A trigger volume on the rig: a "ground" collider entering it shows the pre-fail pop-up, also
// after the level has ended.
class ObstacleHit : public hw::Behaviour {
public:
    void onTriggerEnter(hw::Collider& other) override;
};

// A danger-zone trigger volume: the truck's "CarBack" or the trailer's "TrailerBack" entering
// shows the pre-fail pop-up unless the level is already lost.
class Danger_Cold : public hw::Behaviour {
public:
    void onTriggerEnter(hw::Collider& other) override;
};

// On the level controller's object: a truck that falls below the map (off an edge, through a
// gap) loses the level and stops there instead of falling for ever.
class BelowMapCheck : public hw::Behaviour {
public:
    float mf_lowestY = -30.f;       // world metres; the scene sets it from its map
    hw::Ref<hw::GameObject> truck;  // the first object tagged "Vehicle", found before the first frame

    void onStart() override;
    void onPhysicsStep() override;
};

// A desert level's countdown, shown as minutes and seconds ("2:05").
class DesertTimeLevel : public hw::Behaviour {
public:
    float mf_timerSet = 0.f;                               // seconds left, set in the scene
    hw::Ref<hw::Text> mtext_timeDisplay;                    // where the time is shown
    std::vector<hw::Ref<hw::GameObject>> wareHousedFalse;  // made inactive before the first frame

    void onStart() override;
    // Counts down by the frame's game time; while time is left, shows it. At 0 or below the last
    // text stays.
    void onFrame() override;
};
