// The weathers a layout's "weather" names. Each puts its rain or snow above the truck, so that
// it falls round the rig all along the route, and lights the scene as its behaviour says.
#include "content/levels/prefabs.h"
#include "content/setpieces/rain.h"
#include "content/setpieces/setpiece_weathers.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_library.h"
#include "engine/core/engine.h"
#include "game/setpieces/weather.h"

namespace {

// The rain's own hiss, heard while the rain object is on.
void addRainSound(hw::GameObject* rain) {
    auto* sound = rain->addComponent<hw::AudioSource>();
    sound->clip = hw::findClip("rain");
    sound->loop = true;
    sound->volume = 0.55f;
    sound->playOnAwake = true;
}

hw::GameObject* rainAroundTruck(hw::GameObject* parent) {
    hw::GameObject* rain = &makeRain("Rain", parent, RainShower{})->gameObject();
    rain->addComponent<WeatherAroundTruck>();
    addRainSound(rain);
    return rain;
}

hw::GameObject* snowAroundTruck(hw::GameObject* parent) {
    hw::GameObject* snow = &makeSnow("Snow", parent, SnowShower{})->gameObject();
    snow->addComponent<WeatherAroundTruck>();
    return snow;
}

} // namespace

void registerSetPieceWeathers() {
    registerWeather("Lvl2Rain", [](const LevelLayout&, hw::GameObject* level) {
        hw::GameObject* o = hw::createObject("Lvl2Rain", level);
        rainAroundTruck(o);
        snowAroundTruck(o);
        // The level's rain sound; Lvl2Rain finds it and leaves it to the rain object's own hiss.
        auto* sound = hw::createObject("Rain_Sound", o)->addComponent<hw::AudioSource>();
        sound->clip = hw::findClip("rain");
        sound->loop = true;
        o->addComponent<Lvl2Rain>();
    });
    registerWeather("Thunder_Effect", [](const LevelLayout&, hw::GameObject* level) {
        hw::GameObject* o = hw::createObject("Thunder_Effect", level);
        auto* thunder = o->addComponent<hw::AudioSource>();
        thunder->clip = hw::findClip("thunder");
        auto* effect = o->addComponent<Thunder_Effect>();
        effect->mg_rain = rainAroundTruck(o);
        effect->maudio_thunder = thunder;
    });
    registerWeather("RainInScene", [](const LevelLayout& layout, hw::GameObject* level) {
        hw::GameObject* o = hw::createObject("RainInScene", level);
        rainAroundTruck(o);
        o->addComponent<RainInScene>()->mf_rainTime = layout.weatherSpell;
    });
    // The mountain's steady snowfall, for the whole level.
    registerWeather("Snowfall", [](const LevelLayout&, hw::GameObject* level) { snowAroundTruck(level); });
}
