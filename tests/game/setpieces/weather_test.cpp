// Weather: when each behaviour shows its rain or snow, where the sun's light goes, and that a
// paused game holds both.
#include "engine/core/engine.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "game/core/static_variables.h"
#include "game/setpieces/weather.h"
#include "tests/support/game_fixture.h"

#include <cmath>

namespace {

// Gives every test a sun of known brightness. No weather is handed this light, so each has to find
// it by itself.
class WeatherTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        hw::GameObject* sunObject = hw::createObject("Directional Light");
        sun = sunObject->addComponent<hw::Light>();
        sun->intensity = 1.05f;
    }

    // A weather object with a rain child (and a snow child) as the weathers are built.
    hw::GameObject* weatherObject(const char* name) {
        // The children are left active, so a check that finds them hidden proves that the weather
        // hid them. Each call points rain and snow at the newest object's children.
        hw::GameObject* o = hw::createObject(name);
        rain = hw::createObject("Rain", o);
        snow = hw::createObject("Snow", o);
        return o;
    }

    // Takes a moment on the game clock, not a duration, and returns at once if that moment has
    // passed. It needs running time: in a paused game it would never end.
    static void runTo(double seconds) {
        while (hw::Engine::get().clock().time < seconds - 1e-6) hw::Engine::get().frame(0.02f);
    }

    hw::Light* sun = nullptr;
    hw::GameObject* rain = nullptr;
    hw::GameObject* snow = nullptr;
};

// What a level should show after the change, with the sun's intensity that goes with it.
struct Lvl2Case {
    const char* level;
    bool rain, snow;
    float light;
};

class Lvl2RainLevels : public WeatherTest, public ::testing::WithParamInterface<Lvl2Case> {};

TEST_P(Lvl2RainLevels, ShowsTheLevelsWeatherOneSecondAfterTheStart) {
    const Lvl2Case& c = GetParam();
    // Chosen before the component is added, so that the level is known whenever the weather reads
    // it.
    StaticVariables::sv_levelSelected = c.level;
    weatherObject("Lvl2Rain")->addComponent<Lvl2Rain>();

    runTo(0.9);
    EXPECT_FALSE(rain->activeSelf());
    EXPECT_FALSE(snow->activeSelf());
    EXPECT_FLOAT_EQ(sun->intensity, 1.05f) << "nothing changes before the second is up";

    runTo(1.1);
    EXPECT_EQ(rain->activeSelf(), c.rain);
    EXPECT_EQ(snow->activeSelf(), c.snow);
    EXPECT_FLOAT_EQ(sun->intensity, c.light);

    runTo(10.0);
    EXPECT_EQ(rain->activeSelf(), c.rain) << "one change, then nothing";
    EXPECT_FLOAT_EQ(sun->intensity, c.light);
}

// Level7 stands for a level without weather of its own: both children stay hidden and the light
// keeps the fixture's 1.05.
INSTANTIATE_TEST_SUITE_P(Levels, Lvl2RainLevels,
                         ::testing::Values(Lvl2Case{"Level2", true, false, 1.2f}, Lvl2Case{"Level3", false, true, 1.5f},
                                           Lvl2Case{"Level7", false, false, 1.05f}),
                         [](const auto& tp) { return std::string(tp.param.level); });

TEST_F(WeatherTest, ThunderRainsOneSecondInEveryEightFromFiveSeconds) {
    hw::GameObject* o = weatherObject("Thunder_Effect");
    auto* thunder = o->addComponent<Thunder_Effect>();
    thunder->mg_rain = rain;
    // Read before the first frame, so that the flash can be measured against the untouched ambient
    // light.
    const float baseAmbient = hw::RenderSettings::current()->ambientIntensity;

    bool flashSeen = false;
    float darkest = 1.f;
    for (int i = 0; i < 280; ++i) {
        const double t = 0.05 + 0.1 * i;  // between frames' edges: 0.05, 0.15 ... 27.95
        runTo(t);
        // Place within the 8 s cycle that begins at 5 s: 13.45 gives 0.45, which is rain, and
        // 14.05 gives 1.05, which is dry. Before 5 s the remainder is negative and would pass as
        // below 1, so the next line also asks for t > 5.
        const double inCycle = std::fmod(t - 5.0, 8.0);
        const bool expected = t > 5.0 && inCycle < 1.0;
        ASSERT_EQ(rain->activeSelf(), expected) << "at " << t << " s";
        EXPECT_EQ(thunder->mb_dark, expected) << "at " << t << " s";
        if (expected) darkest = std::min(darkest, sun->intensity);
        if (hw::RenderSettings::current()->ambientIntensity > baseAmbient + 0.5f) flashSeen = true;
    }
    EXPECT_TRUE(flashSeen) << "each downpour opens with a lightning flash";
    // The last downpour ends at 22 s and the loop at 27.95 s, which leaves almost 6 s for the
    // ambient light to return and the sun to recover.
    EXPECT_FLOAT_EQ(hw::RenderSettings::current()->ambientIntensity, baseAmbient) << "the flash dies away";
    EXPECT_LT(darkest, 0.8f) << "the light heads for 0.4 while it rains";
    EXPECT_NEAR(sun->intensity, 0.8f, 0.05f) << "and for 0.8 in the dry spells";
}

TEST_F(WeatherTest, RainInSceneAlternatesSpellsAndEasesTheLight) {
    hw::GameObject* o = weatherObject("RainInScene");
    auto* weather = o->addComponent<RainInScene>();
    // Length of one spell, dry or wet, so the changes fall at 20, 40 and 60 s. The checks stand
    // 0.1 s to either side of them.
    weather->mf_rainTime = 20.f;

    runTo(19.9);
    EXPECT_FALSE(rain->activeSelf());
    EXPECT_NEAR(sun->intensity, 1.5f, 0.01f) << "clear: the light approaches 1.5";
    float previous = sun->intensity;
    runTo(20.1);
    EXPECT_TRUE(rain->activeSelf());
    EXPECT_LT(sun->intensity, previous);
    // Only 0.1 s into a rain whose light ends near 0.6, so a jump to that value would fail here.
    EXPECT_GT(sun->intensity, 1.3f) << "the light eases, never jumps";
    runTo(39.9);
    EXPECT_TRUE(rain->activeSelf());
    EXPECT_NEAR(sun->intensity, 0.6f, 0.01f);
    runTo(40.1);
    EXPECT_FALSE(rain->activeSelf());
    EXPECT_FLOAT_EQ(weather->mf_saveTime, 20.f);
    runTo(60.1);
    EXPECT_TRUE(rain->activeSelf());
}

TEST_F(WeatherTest, APausedGameHoldsTheWeatherAndTheLight) {
    hw::GameObject* o = weatherObject("RainInScene");
    o->addComponent<RainInScene>()->mf_rainTime = 5.f;
    hw::GameObject* t = hw::createObject("Thunder");
    hw::GameObject* storm = hw::createObject("Storm", t);
    t->addComponent<Thunder_Effect>()->mg_rain = storm;
    // Stops 1 s before both weathers are due, as each brings its first rain at 5 s.
    runTo(4.0);
    const float light = sun->intensity;

    hw::Engine::get().clock().timeScale = 0.f;
    // Twelve seconds' worth of frames, more than enough to start both rains if either counted
    // frames or real time.
    for (int i = 0; i < 600; ++i) hw::Engine::get().frame(0.02f);
    EXPECT_FALSE(rain->activeSelf());
    EXPECT_FALSE(storm->activeSelf());
    EXPECT_FLOAT_EQ(sun->intensity, light);

    hw::Engine::get().clock().timeScale = 1.f;
    // Reaches 5.2 s of game time, inside the thunder's single second of rain from 5 to 6 s.
    runTo(hw::Engine::get().clock().time + 1.2);
    EXPECT_TRUE(rain->activeSelf()) << "the spell goes on where it stopped";
    EXPECT_TRUE(storm->activeSelf());
}

TEST_F(WeatherTest, WithoutASunTheWeatherStillComesAndGoes) {
    // Gone before the weather is created, so it never has a light to find and must still switch
    // the rain.
    hw::destroy(&sun->gameObject());
    StaticVariables::sv_levelSelected = "Level2";
    weatherObject("Lvl2Rain")->addComponent<Lvl2Rain>();
    runTo(1.1);
    EXPECT_TRUE(rain->activeSelf());
}

} // namespace
