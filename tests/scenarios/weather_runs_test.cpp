// The City's fixed weather through the real runner: what a player sees half a second into the
// level and two seconds in.
#include "tests/scenarios/script_fixture.h"

namespace {

using hw::test::ScriptTest;

struct WeatherCase {
    int level;
    bool rain, snow;
    float light;  // the sun's intensity once the weather is in
};

class CityWeather : public ScriptTest, public ::testing::WithParamInterface<WeatherCase> {
protected:
    // The rain (or snow) object of the level's weather, if it is there and on.
    static bool on(const nlohmann::json& dump, const std::string& path) {
        const nlohmann::json* o = dumpedObject(dump, path);
        return o && (*o)["active"].get<bool>();
    }
    static float sun(const nlohmann::json& dump) {
        const nlohmann::json* light = dumpedComponent(dumpedObject(dump, "Directional Light"), "Light");
        return light ? (*light)["intensity"].get<float>() : -1.f;
    }
};

TEST_P(CityWeather, ComesOneSecondIntoTheLevel) {
    const WeatherCase& c = GetParam();
    const std::string early = dir + "/early.json", late = dir + "/late.json";
    const auto r = run("wait-scene City\nwait 0.5\ndump " + early + "\nwait 1.5\ndump " + late + "\n",
                       "--play City:Level" + std::to_string(c.level));
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
    const nlohmann::json before = readDump(early), after = readDump(late);
    ASSERT_FALSE(before.is_discarded());
    ASSERT_FALSE(after.is_discarded());
    // Every level object of the scene carries its own weather: look in the one being played.
    const std::string rain = "Level" + std::to_string(c.level) + "/Lvl2Rain/Rain";
    const std::string snow = "Level" + std::to_string(c.level) + "/Lvl2Rain/Snow";

    EXPECT_FALSE(on(before, rain));
    EXPECT_FALSE(on(before, snow));
    EXPECT_FLOAT_EQ(sun(before), 1.05f);
    EXPECT_EQ(on(after, rain), c.rain);
    EXPECT_EQ(on(after, snow), c.snow);
    EXPECT_FLOAT_EQ(sun(after), c.light);
}

INSTANTIATE_TEST_SUITE_P(Levels, CityWeather,
                         ::testing::Values(WeatherCase{2, true, false, 1.2f}, WeatherCase{3, false, true, 1.5f},
                                           WeatherCase{7, false, false, 1.05f}),
                         [](const auto& tp) { return "Level" + std::to_string(tp.param.level); });

// A City level with thunder: a downpour one second in every eight from 5 s.
TEST_F(ScriptTest, CityThunderRainsInItsSpells) {
    const auto r = run("wait-scene City\nwait 4.5\ndump " + dir + "/dry.json\nwait 1\ndump " + dir + "/wet.json\nwait 1\ndump " +
                           dir + "/after.json\n",
                       "--play City:Level9");
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
    const auto rainOn = [](const nlohmann::json& dump) {
        const nlohmann::json* o = dumpedObject(dump, "Level9/Thunder_Effect/Rain");
        return o && (*o)["active"].get<bool>();
    };
    EXPECT_FALSE(rainOn(readDump(dir + "/dry.json")));
    EXPECT_TRUE(rainOn(readDump(dir + "/wet.json")));
    EXPECT_FALSE(rainOn(readDump(dir + "/after.json")));
}

} // namespace
