// A player's way through the front end, by script through the real executable: the garage's
// buying and video unlocks, the sound switch across restarts and through a level, and a locked
// level opened by watching the house videos. (T1 is owned in memory only, so the stored flags
// of a first truck bought or unlocked read [0,1,0,0,0].)
#include "tests/scenarios/script_fixture.h"

#include "engine/prefs/pref_store.h"
#include "engine/prefs/prefs.h"

#include <fstream>
#include <string>

namespace {

using hw::test::ScriptRun;
using nlohmann::json;

// From the first start to the garage of City level 1, as a new player gets there.
const std::string kToGarage = R"(wait-scene Splash 5
key Space
wait-scene MenuScene 20
wait 5
)" + hw::test::kMenuToGarage;

// Test and executable meet only through files in `dir`: preferences seeded before a run, and dumps
// that the script writes and the test parses afterwards.
class FrontEndTest : public hw::test::ScriptTest {
protected:
    // Call it before run(), so that the game finds the value already stored when it starts.
    void storeInt(const std::string& key, int value) const {
        hw::PrefStore::openFile(hw::prefs::storePathIn(dir))->setInt(key, value);
    }
    // Parsing with exceptions off turns an absent or malformed file into a discarded value; the
    // first lookup by key on it then throws.
    json readDump(const std::string& name) const {
        std::ifstream in(dir + "/" + name);
        return json::parse(in, nullptr, false);
    }
    // The trailing newline lets the command be spliced between raw string pieces, each of which
    // must itself end with a newline.
    std::string dumpLine(const std::string& name) const { return "dump " + dir + "/" + name + "\n"; }

    // The first object of a dump whose path ends with `suffix`.
    static const json* objectAt(const json& dump, const std::string& suffix) {
        // The returned pointer points into `dump`, so the dump must outlive it; a temporary passed
        // in lasts only to the end of the full expression.
        for (const json& scene : dump["scenes"])
            for (const json& o : scene["objects"]) {
                const std::string path = o["path"];
                // The length check comes first because the subtraction is unsigned: a path shorter
                // than the suffix would wrap to a huge offset and compare would throw. A suffix
                // with a leading slash, such as "/Btn_Play", matches only a whole object name.
                if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
                    return &o;
            }
        return nullptr;
    }
    // Returns a copy, so the result may outlive the dump. A null object or an absent kind gives a
    // null value, which equals neither true nor false, so a check on "enabled" fails for an object
    // that was not found.
    static json componentOf(const json* object, const std::string& kind) {
        if (object)
            for (const json& c : (*object)["components"])
                if (c["kind"] == kind) return c;
        return json();
    }
};

TEST_F(FrontEndTest, ANewPlayersFirstDeliveryLeadsBackToTheLevelPageWithLevelTwoOpen) {
    const ScriptRun r = run(kToGarage + R"(click Btn_Play
wait-scene City 30
autopilot on
wait-outcome 200
expect-outcome won
wait 8
click mg_next
# the next button shows a house card first
wait 2.5
click AdClose
wait-scene MenuScene 30
wait 3
expect-active LevelSelection_Page
expect-inactive Menu_Page
expect-inactive mg_lvl2/Card/Count
expect-active mg_lvl3/Card/Count
expect-pref levelvideo2 0
expect-pref sessioncount 1
)" + dumpLine("page.json"));
    // A fatal check, because a script that stopped early may not have reached its dump command.
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.script(), "ok");
    EXPECT_EQ(r.result["outcome"], "won");
    const json page = readDump("page.json");
    // The lock is shown or hidden through its Image component's enabled flag, so it is read from
    // the dump, while the Count objects are checked by activity in the script.
    EXPECT_EQ(componentOf(objectAt(page, "mg_lvl2/Card/Lock"), "Image")["enabled"], false);
    EXPECT_EQ(componentOf(objectAt(page, "mg_lvl3/Card/Lock"), "Image")["enabled"], true);
}

TEST_F(FrontEndTest, ATruckTheCashDoesNotCoverIsNotBoughtAndThePlayerLandsOnTheMainPage) {
    const ScriptRun r = run(kToGarage + R"(click Btn_Next
wait 1
expect-text mtext_locks "解锁卡车需要 5000 现金"
click Btn_Play
wait-scene Loading 5
wait-scene MenuScene 30
wait 5
expect-active Menu_Page
expect-inactive LevelSelection_Page
)");
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.result["cash"], 100);
}

// Guards the boundary of the price check: 5000 - 5000 = 0 must still buy. The first click on
// Btn_Play buys and stays in the garage, the second starts the level.
TEST_F(FrontEndTest, BuyingATruckWithExactlyItsPriceLeavesNoCashAndTurnsTheStartButtonToPlay) {
    storeInt("IngameCash", 5000);
    const ScriptRun r = run(kToGarage + "click Btn_Next\nwait 1\n" + dumpLine("before.json") + R"(click Btn_Play
wait 1
expect-scene Garage_Select
expect-pref IngameCash 0
expect-pref IngameTrucks [0,1,0,0,0]
expect-text Cash_Avail "现金：0"
)" + dumpLine("after.json") + R"(click Btn_Play
wait-scene City 30
)");
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.result["cash"], 0);
    const std::string before = componentOf(objectAt(readDump("before.json"), "/Btn_Play"), "Image").value("sprite", "");
    const std::string after = componentOf(objectAt(readDump("after.json"), "/Btn_Play"), "Image").value("sprite", "");
    // Without this check, a missing sprite name before the purchase would differ from any later
    // name and let the comparison below pass.
    EXPECT_FALSE(before.empty());
    EXPECT_NE(before, after);
}

// The counter goes from 2 to 1 to 0, and the truck's flag is set without spending any of the 100
// cash.
TEST_F(FrontEndTest, WatchingATrucksVideosDownToZeroUnlocksIt) {
    const ScriptRun r = run(kToGarage + R"(click Btn_Next
wait 1
click watchvideo2btn
# the house video counts down 5 s, then closes and reports its reward
wait 6
expect-pref truckvideo2 1
click watchvideo2btn
wait 6
expect-pref truckvideo2 0
expect-pref IngameTrucks [0,1,0,0,0]
click Btn_Play
wait-scene City 30
)");
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.result["cash"], 100);
}

TEST_F(FrontEndTest, ALockedLevelOpensOnceItsCounterOfVideosHasBeenWatched) {
    std::string script = R"(wait-scene Splash 5
key Space
wait-scene MenuScene 20
wait 5
click btn_playGame
wait 3
click btn_AllLevels
wait-scene CityThemeLevels 10
wait 1
click btn_lvl2
expect-scene CityThemeLevels
)";
    // Level 6 waits for seven videos; then it opens and the garage follows.
    for (int n = 0; n < 7; ++n) script += "expect-active mg_lvl6/Count\nclick mg_lvl6/WatchVideo\nwait 6\n";
    script += R"(expect-pref levelvideo6 0
expect-inactive mg_lvl6/Count
click btn_lvl6
wait-scene Garage_Select 30
)";
    const ScriptRun r = run(script);
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
}

TEST_F(FrontEndTest, SoundOffSurvivesARestartAndTheListenerFollowsPauseRetryAndHome) {
    const ScriptRun first = run(R"(wait-scene Splash 5
key Space
wait-scene MenuScene 20
wait 5
click btn_sound
wait 1
expect-pref Sound Off
)" + dumpLine("off.json"));
    ASSERT_EQ(first.exitCode, 0) << first.lastLine;
    EXPECT_EQ(readDump("off.json")["listener_volume"], 0.0);

    const ScriptRun second = run(R"(wait-scene MenuScene 20
wait 2
expect-pref Sound Off
)" + dumpLine("menu.json") + R"(wait 3
)" + hw::test::kMenuToGarage + hw::test::kGarageToCity + dumpLine("level.json") + R"(click Btn_Pause
wait 1
expect-timescale 0
)" + dumpLine("paused.json") + R"(click Btn_Resume
wait 1
)" + dumpLine("resumed.json") + R"(click Btn_Pause
wait 1
click Btn_Retry
wait 2.5
click AdClose
wait 3
expect-scene City
)" + dumpLine("retried.json") + R"(click Btn_Pause
wait 1
click Btn_Home
wait-scene MenuScene 30
wait 2
)" + dumpLine("home.json"));
    ASSERT_EQ(second.exitCode, 0) << second.lastLine;
    // The menu applies the saved choice and the level keeps it; leaving pause, a retry and the
    // way home put the sound back as the player chose it, silent.
    const std::pair<const char*, double> expected[] = {{"menu.json", 0.0},    {"level.json", 0.0},
                                                       {"paused.json", 0.0},  {"resumed.json", 0.0},
                                                       {"retried.json", 0.0}, {"home.json", 0.0}};
    for (const auto& [file, volume] : expected) EXPECT_EQ(readDump(file)["listener_volume"], volume) << file;
}

} // namespace
