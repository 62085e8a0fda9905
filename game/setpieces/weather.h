#pragma once
// Weather: behaviours that switch a rain (or snow) object on and off and ease the brightness of
// the scene's sun, the light on "Directional Light". Fog and dust storms are the level
// controller's. All timing is game time, so a paused game holds its weather.
//
//  - Lvl2Rain: one second after the start, rain and light 1.2 in "Level2", snow and light 1.5 in
//    "Level3", nothing in any other level. Its first child is the rain, its second the snow.
//  - Thunder_Effect: rain on for one second in every eight (from 5 s), the sun easing to 0.4 while
//    it rains and to 0.8 otherwise; each downpour starts with a thunder clap and a flash.
//  - RainInScene: clear and rainy spells of mf_rainTime seconds each, starting clear; the sun
//    eases to 0.6 in the rain and to 1.5 otherwise. Its first child is the rain.
//
// A missing sun, child or rain object is skipped.
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/light.h"

// The object the weather lights, by name.
inline constexpr const char* kSunObjectName = "Directional Light";

// The light on the active object "Directional Light", or null.
hw::Light* findSunLight();

class Lvl2Rain : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> mg_rain, mg_snow;
    hw::Ref<hw::Light> ml_environmentLight;
    hw::Ref<hw::AudioSource> maudio_rain;  // "Rain_Sound", looked up and left alone

    void onStart() override;
    // Applies the level's weather (see above).
    void RainControll();

    HW_OPERATIONS(Lvl2Rain, RainControll)

private:
    hw::Routine RainAfterStart();
};

class Thunder_Effect : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> mg_rain;  // set by the scene: the object switched on and off
    hw::Ref<hw::Light> ml_environmentLight;
    hw::Ref<hw::AudioSource> maudio_thunder;  // set by the scene: played as each downpour starts
    bool mb_dark = false;

    void onStart() override;
    void onFrame() override;
    // Switches the rain over: off (and light) when it is on, on (and dark) when it is off.
    void RainControll();

    HW_OPERATIONS(Thunder_Effect, RainControll)

private:
    hw::Routine ThunderCycle();
    float flashLeft_ = 0.f;    // seconds of the lightning flash still to show
    float baseAmbient_ = 1.f;  // the scene's ambient intensity between flashes
};

class RainInScene : public hw::Behaviour {
public:
    hw::Ref<hw::GameObject> mg_rain;
    hw::Ref<hw::Light> ml_environmentLight;
    float mf_rainTime = 20.f;  // seconds of one spell (set by the scene); counts down at run time
    float mf_saveTime = 0.f;   // the spell length, kept before the first frame
    bool mb_dark = false;

    void onStart() override;
    void onFrame() override;
    // Switches the rain over as Thunder_Effect does and starts the next spell.
    void RainControll();

    HW_OPERATIONS(RainInScene, RainControll)
};

// Keeps its object (a rain or snow emitter whose particles stay where they fell) `height` metres
// above the truck and `lead` seconds of its travel ahead, so the weather falls round the rig
// wherever it drives on the route, at any speed.
class WeatherAroundTruck : public hw::Behaviour {
public:
    float height = 14.f;
    float lead = 1.2f;

    void onLateFrame() override;
};
