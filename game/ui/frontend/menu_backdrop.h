#pragma once
// The animated scene behind the menu pages: a helicopter brings goods and drops them onto a
// truck, the menu camera follows, the truck's wheels turn on an endless road while its body
// bounces, rain comes and goes; and the helpers of the other menu intros (a truck driving in to a
// stop, a hangar opening, a blinking label, the tilting title, the settings' sound pictures).
// Decoration only: nothing here writes saved state. Two behaviours show the main page of the
// menu when their intro ends. Times are seconds of game time; moves are tweens.
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

#include <glm/glm.hpp>
#include <vector>

namespace hw {
class AudioSource;
class Collider;
class ParticleEmitter;
class RectTransform;
class Text;
struct Collision;
} // namespace hw

class MenuDas;
class MenuTruckCollide;
class LoopingPath;

// The director. At creation it holds the truck animation and the road still, stops the rain and
// hides the thunder; before the first frame it wakes the camera (MenuDas), starts the truck 5 s
// later and brings rain at 30 s, then for 10 s out of every 25 s.
class MenuManager : public hw::Behaviour {
public:
    hw::Ref<MenuDas> Helicop_script;
    hw::Ref<MenuTruckCollide> AnimScript;
    hw::Ref<LoopingPath> Lopp_Road;
    std::vector<hw::Ref<hw::GameObject>> Wheels_Rot;  // turned 3 degrees a frame about their own x
    hw::Ref<hw::ParticleEmitter> Rain_Fall;
    hw::Ref<hw::GameObject> Thunder;
    hw::Ref<hw::AudioSource> RaceTruck;

    // Process state: they keep their values across scene loads (resetGameStatics clears them).
    static bool Round;      // the wheels turn
    static bool ReadyAnim;  // the truck animation and the road run
    static bool mb_Rain;    // it is raining

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    // Rain on, and off again in 10 s.
    void RainComes();
    // Rain off, and on again in 15 s.
    void RainGoes();
    HW_OPERATIONS(MenuManager, RainComes, RainGoes)

private:
    hw::Routine StartTruck();
};

// On the menu camera. Before the first frame it flies the helicopter in (arriving 7.5 s later)
// and has it drop the goods; from then on the camera's stand swings between two places every
// 5 s. Each frame the camera eases toward its stand (0.5 to the stand's +x) and looks at `View`.
class MenuDas : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> Helicop;
    hw::Ref<hw::GameObject> Dummy_Helicop;
    hw::Ref<hw::GameObject> Goods;         // hangs under the helicopter until the drop
    hw::Ref<hw::ParticleEmitter> Rain;     // started before the first frame
    hw::Ref<hw::GameObject> frontCamPos1;  // the camera's stand
    hw::Ref<hw::GameObject> camPos;        // the stand followed now
    hw::Ref<hw::GameObject> View;          // the object tagged "view", found before the first frame

    void onStart() override;
    void onFrame() override;
    // The helicopter climbs away and lets the goods fall; Follow A comes 2.5 s later.
    void Drop();
    // The stand moves to x 1307, z 998.1 (3 s after 5 s); Follow B comes 5 s later.
    void FollowA();
    // The stand moves to (1307.42, 1004.15, 995.93) (3 s after 5 s); Follow A comes 5 s later.
    void FollowB();
    HW_OPERATIONS(MenuDas, Drop, FollowA, FollowB)

private:
    void releaseGoods();
};

// On the menu truck: its cab and trailer bounce (and the goods on it, 0.2 s behind) in 1.2 s
// phases that alternate without end, starting 5 s after its first frame; loose props and traffic
// it touches are blown away.
class MenuTruckCollide : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> Front_Engine;
    hw::Ref<hw::GameObject> Back_Trailer;
    hw::Ref<hw::GameObject> Goods;

    void onStart() override;
    // Cab to local y 2.49, trailer to 1.34, goods to 1002.2; Up when each move ends.
    void Down();
    // Cab to local y 2.42, trailer to 1.4, goods to 1002.4; Down when each move ends.
    void Up();
    // "FallObjects": made light (0.1 kg, no angular drag) and pushed (20, radius 10); "AICars":
    // 0.3 kg, pushed harder (80, radius 50) and no longer following its waypoints (wpobstacle).
    // Either gets a body first if it has none.
    void onContact(hw::Collision& collision) override;
    HW_OPERATIONS(MenuTruckCollide, Down, Up)

private:
    void bounce(float engineY, float trailerY, float goodsY, const char* next);
};

// The endless road: each frame the moving piece slides `speed` toward -x and the other piece
// sits 430 beyond it; once the moving piece is below x 900 the two swap roles.
class LoopingPath : public hw::Behaviour {
public:
    float speed = 0.5f;  // metres per frame
    hw::Ref<hw::GameObject> path1;  // named "Path1"
    hw::Ref<hw::GameObject> path2;  // named "Path2"
    glm::vec3 offset{0.f};          // (speed, 0, 0), set before the first frame
    hw::Ref<hw::GameObject> targett;   // the piece being moved
    hw::Ref<hw::GameObject> follower;  // the piece placed behind it

    void onStart() override;
    void onFrame() override;
};

// The drive-in intro: when enabled the truck drives to `mt_stopPosition` at 8 units per second
// with its wheels turning, then its body shakes; the first report of the shake shows the main
// page, and the shake stops 1 s later.
class TruckMoveForward : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> mt_stopPosition;
    hw::Ref<hw::GameObject> mt_toShake1;  // shaken by the tween named "Body1"
    hw::Ref<hw::GameObject> mt_toShake2;  // shaken by the tween named "Body2"
    hw::Ref<hw::GameObject> w1, w2, w3, w4;
    float rotateSpeed = 0.f;  // degrees per second about each wheel's own x
    bool mb_rotateWheel = false;

    void onEnable() override;
    void onFrame() override;
    void MoveForward();
    void Shake();
    // Stop in 1 s, and the main page now.
    void CallMenu();
    // Stops the tweens "Body1" and "Body2".
    void Stop();
    HW_OPERATIONS(TruckMoveForward, MoveForward, Shake, CallMenu, Stop)
};

// A trigger volume at the truck's stop: a body tagged "StartMenu" entering shows the main page.
class MainMenuStopTruck : public hw::Behaviour {
public:
    void onTriggerEnter(hw::Collider& other) override;
};

// Another menu intro: the hangar door swings open and the truck springs up into place.
class NewMenuPage : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> Hanger;
    hw::Ref<hw::GameObject> Truck;

    void onStart() override;
};

// A label that turns cyan 2 s after start, then white and cyan by turns every second.
class Change_colorr : public hw::Behaviour {
public:
    hw::Ref<hw::Text> name;

    void onStart() override;

private:
    hw::Routine Blink();
};

// On the game title: each frame it turns toward a yaw of 25 degrees per g of the device's
// sideways tilt (none without a sensor).
class TitleTilt : public hw::Behaviour {
public:
    float speed = 10.f;  // fraction of the way per second
    hw::Ref<hw::RectTransform> mrect_rot;  // its own rect, found before the first frame

    void onStart() override;
    void onFrame() override;
};

// The settings' sound pictures: `audio_on` shows while Dsound is false, `audio_off` while it is
// true.
class SettingController : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> audio_on;
    hw::Ref<hw::GameObject> audio_off;

    static bool Dsound;               // nothing sets it: false
    static SettingController* obj;    // the registered controller, from its first frame

    void onStart() override;
    void onFrame() override;
    void onDestroy() override;
};
