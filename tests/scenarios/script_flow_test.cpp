// Scripted runs through the real executable: presses and keys through the game's input path,
// scenes changing under the script, bad scripts, and the scene dump of a level.
#include "tests/scenarios/script_fixture.h"

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

using hw::test::ScriptRun;
using nlohmann::json;

// Adds dump readers to the fixture. Each test starts on its own empty data folder, but the runs a
// test makes in a loop share that folder, so anything one case stores there is present for the
// next.
class ScriptFlowTest : public hw::test::ScriptTest {
protected:
    // Parses with exceptions off, so a file that is missing or not JSON gives a discarded value
    // instead of throwing. Callers assert `is_discarded()` is false before they index the result,
    // because indexing a discarded value by key throws.
    static json readJson(const std::string& path) {
        std::ifstream in(path);
        return json::parse(in, nullptr, false);
    }
    // Objects of the dump's active scene.
    static std::vector<json> objectsWhere(const json& dump, const std::string& field, const std::string& value) {
        // The matches are copied, so they outlive the dump, and pointers that component() takes
        // into them last as long as this vector does.
        std::vector<json> out;
        // Only the first scene of the dump is searched. The objects are const here, so `o[field]`
        // cannot add a missing key: every object has to carry the field asked for.
        for (const json& o : dump["scenes"][0]["objects"])
            if (o[field] == value) out.push_back(o);
        return out;
    }
    // Returns the first component of that kind, or null. The pointer leads into `object`, so pass
    // an element of a vector that is kept, not a temporary.
    static const json* component(const json& object, const std::string& kind) {
        for (const json& c : object["components"])
            if (c["kind"] == kind) return &c;
        return nullptr;
    }
};

// Plays on an empty store, so the score pref KORVAHAUL must read 0 before the autopilot starts and
// 1500 once the win has led back to the menu. The waits after each scene change give buttons time
// to arrive before they are clicked.
TEST_F(ScriptFlowTest, FromTheTitleCardThroughMenuAndGarageIntoALevelWonAndBackToTheMenu) {
    const ScriptRun r = run(R"(# a new player's first delivery
wait-scene Splash 5
key Space
wait-scene MenuScene 20
# the title and the buttons slide in first
wait 5
click btn_playGame
wait 3
click btn_lvl1
wait-scene Loading 5
wait-scene Garage_Select 30
wait 3
click Btn_Play
wait-scene City 30
expect-pref KORVAHAUL 0
autopilot on
wait-outcome 200
expect-outcome won
wait 8
expect-active LevelWinUI/mg_next
click mg_next
wait-scene MenuScene 30
expect-pref levelvideo2 0
expect-pref KORVAHAUL 1500
)");
    // Stops the test here on failure: without a JSON result line, script() and the lookups below
    // would throw instead of reporting the line that was printed.
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.script(), "ok");
    EXPECT_EQ(r.result["scene"], "MenuScene");
    EXPECT_EQ(r.result["level"], "Level1");
    EXPECT_EQ(r.result["outcome"], "won");
    // The result line has to agree with the 1500 the script has just read from the store.
    EXPECT_EQ(r.result["total_score"], 1500);
    EXPECT_GT(r.result["cash"].get<int>(), 100);
}

TEST_F(ScriptFlowTest, TheRunEndsWithItsScriptAndSaysWhereWhenCutShort) {
    struct Case {
        const char* what;
        const char* script;
        const char* args;
        // Expected simulated time; a negative value leaves it unchecked, as for the level case,
        // where the wait for the scene has no fixed length.
        double simSeconds;
        const char* status;
    };
    const Case cases[] = {
        {"from the boot", "wait 2.5\n", "", 2.5, "ok"},
        {"in a level, long before its outcome", "wait-scene City\nwait 1\n", "--play City:Level1", -1, "ok"},
        {"cut short by --seconds", "wait 1\nwait 10\n", "--seconds 3", 3.0, "stopped at line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScriptRun r = run(c.script, c.args);
        EXPECT_EQ(r.exitCode, 0) << r.lastLine;
        EXPECT_EQ(r.script(), c.status) << r.lastLine;
        if (c.simSeconds >= 0) {
            EXPECT_NEAR(r.result["sim_seconds"].get<double>(), c.simSeconds, 0.05) << r.lastLine;
        }
        // The key is looked for first because a const JSON object must not be indexed by a key it
        // lacks.
        if (r.result.contains("outcome")) {
            EXPECT_EQ(r.result["outcome"], "running") << r.lastLine;
        }
    }
}

// Covers a name that does not exist, an element inside a hidden panel and one covered by another.
// All three fail while the script is running, hence exit code 1 and not the 2 of a script that
// cannot be read.
TEST_F(ScriptFlowTest, APressNeedsAnActiveElementWithNothingOnTop) {
    struct Case {
        const char* script;
        const char* args;
        const char* error;  // the error line starts with this
    };
    const Case cases[] = {
        {"wait-scene Splash\nclick btn_nowhere\n", "", "line 2: click btn_nowhere: no active UI element named btn_nowhere"},
        // The win panel's button exists, but the panel is hidden while driving.
        {"wait-scene City\nwait 2\nclick mg_next\n", "--play City:Level1", "line 3: click mg_next: no active UI element named mg_next"},
        // The gear slider lies over the middle of its plate.
        {"wait-scene City\nwait 2\nhold GearPanel 1\n", "--play City:Level1",
         "line 3: hold GearPanel: 'LevelCanvas/Controls/GearPanel/Gear_Slider' is on top at ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ScriptRun r = run(c.script, c.args);
        EXPECT_EQ(r.exitCode, 1) << r.lastLine;
        // `rfind` with position 0 can match only at the very start, so 0 means the error begins
        // with the expected text. The rest may differ, such as the coordinates after "on top at
        // (".
        EXPECT_EQ(r.error().rfind(c.error, 0), 0u) << r.error();
    }
}

// The dump comes straight after the hold, while the truck is still rolling. Escape then pauses and
// Btn_Resume resumes; the script's own waits must keep running while the time scale is 0, or the
// lines after the pause would not be reached.
TEST_F(ScriptFlowTest, KeysAndHeldPressesReachTheGame) {
    const std::string dumpFile = dir + "/driving.json";
    const ScriptRun r = run("wait-scene City\nwait 2\nhold Btn_Accelerate 3\ndump " + dumpFile +
                                "\nkey Escape\nwait 0.5\nexpect-timescale 0\nexpect-active PauseUI\nclick Btn_Resume\n"
                                "wait 0.5\nexpect-timescale 1\nexpect-inactive PauseUI\n",
                            "--play City:Level1");
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.script(), "ok");
    const json dump = readJson(dumpFile);
    ASSERT_FALSE(dump.is_discarded());
    const auto trucks = objectsWhere(dump, "tag", "Vehicle");
    ASSERT_EQ(trucks.size(), 1u);
    const json* body = component(trucks[0], "Rigidbody");
    ASSERT_TRUE(body);
    const json& v = (*body)["velocity"];
    // Speed along the ground: the vertical component, index 1, is left out so that bouncing does
    // not count. A velocity of [0.6, -2, 0.9] gives about 1.08, just enough to pass.
    const double speed = std::hypot(v[0].get<double>(), v[2].get<double>());
    EXPECT_GT(speed, 1.0) << "three seconds on the accelerator";
}

TEST_F(ScriptFlowTest, ABadLineStopsTheScriptBeforeAnythingRuns) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"wait 1\n\n# a note\nclik btn_lvl1\n", "line 4: unknown command 'clik'"},
        {"wait soon\n", "line 1: wait wants a number of seconds, not 'soon'"},
        {"wait 1 # one second\nwait-scene MenuScene -4\n", "line 2: wait-scene wants a number of seconds, not '-4'"},
        {"key Space\nhold btn_lvl1\n", "line 2: hold wants NAME SECONDS"},
        {"key Banana\n", "line 1: no key named 'Banana'"},
        {"expect-text GameTitle \"HAUL\n", "line 1: a quote is not closed"},
        {"autopilot maybe\n", "line 1: autopilot wants on or off, not 'maybe'"},
        {"wait 1\nexpect-pref IngameTrucks 3\n", "line 2: '3' is not a list of whole numbers like [1,0,0,0,0]"},
        {"expect-scene\n", "line 1: expect-scene wants NAME"},
        {"hold-key Up\n", "line 1: hold-key wants NAME SECONDS"},
        {"hold-key Banana 2\n", "line 1: no key named 'Banana'"},
        {"wait 1\nhold-key Left -1\n", "line 2: hold-key wants a number of seconds, not '-1'"},
        {"drag 100 100 40 0\n", "line 1: drag wants X Y DX DY SECONDS"},
        {"drag -5 100 40 0 1\n", "line 1: drag wants a pixel on the screen, not '-5'"},
        {"drag 100 100 left 0 1\n", "line 1: drag wants a number of pixels, not 'left'"},
        {"drag 100 100 40 0 soon\n", "line 1: drag wants a number of seconds, not 'soon'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ScriptRun r = run(c.script);
        EXPECT_EQ(r.exitCode, 2) << r.lastLine;
        EXPECT_EQ(r.error(), c.error);
        // Several scripts have a valid `wait 1` before the bad line. Time still at 0 shows that
        // the whole script is checked before its first line runs.
        EXPECT_EQ(r.result["sim_seconds"], 0.0) << "nothing ran";
    }
}

// Nothing is pressed, so the title card is still up after 3 s. The error names both the scene
// wanted and the one found, and the run ends at the timeout.
TEST_F(ScriptFlowTest, WaitingForASceneThatDoesNotComeFailsAtItsTimeout) {
    const ScriptRun r = run("wait-scene Garage_Select 3\n");
    EXPECT_EQ(r.exitCode, 1) << r.lastLine;
    EXPECT_EQ(r.error(), "line 1: expected scene Garage_Select within 3 s, found Splash");
    EXPECT_NEAR(r.result["sim_seconds"].get<double>(), 3.0, 0.05);
}

TEST_F(ScriptFlowTest, ALevelDumpHoldsTheTruckTheControlsAndThePanels) {
    const std::string file = dir + "/level.json";
    // Uses no script: the dump is taken at 3 s, and the limit of 4 s keeps the run going past that
    // moment.
    const ScriptRun r = runArgs("--play City:Level1 --dump-scene " + file + " --at 3 --seconds 4");
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
    const json dump = readJson(file);
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["scenes"][0]["name"], "City");
    EXPECT_NEAR(dump["game_time"].get<double>(), 3.0, 0.05);
    EXPECT_EQ(dump["time_scale"], 1.0);

    // One truck: the five templates it was copied from take no part in the scene.
    const auto trucks = objectsWhere(dump, "tag", "Vehicle");
    ASSERT_EQ(trucks.size(), 1u);
    EXPECT_EQ(trucks[0]["active"], true);
    EXPECT_TRUE(component(trucks[0], "CarController"));
    EXPECT_TRUE(component(trucks[0], "Rigidbody"));

    struct Expect {
        const char* name;
        bool active;
    };
    const Expect expects[] = {
        {"Controls", true},  {"Btn_Accelerate", true},        {"Btn_Brake", true},   {"Btn_Pause", true},
        {"LevelWinUI", false}, {"LevelFailUI", false}, {"LevelFailPrePopUpUI", false}, {"PauseUI", false},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.name);
        const auto found = objectsWhere(dump, "name", e.name);
        // Hidden panels are listed in the dump too, with `active` false, so each name must be
        // found exactly once whatever its state. The assertion also guards `found[0]` and ends the
        // whole test, not just this round.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]["active"], e.active);
        EXPECT_TRUE(component(found[0], "RectTransform")) << "a UI element";
    }

    const auto managers = objectsWhere(dump, "name", "GameManager");
    ASSERT_EQ(managers.size(), 1u);
    // component() gives null when there is none, so this must hold before the pointer is
    // dereferenced below.
    ASSERT_TRUE(component(managers[0], "GameManager"));
    EXPECT_EQ((*component(managers[0], "GameManager"))["behaviour"], true);
    const auto music = objectsWhere(dump, "name", "Play_Sound");
    ASSERT_EQ(music.size(), 1u);
    const json* source = component(music[0], "AudioSource");
    ASSERT_TRUE(source);
    EXPECT_EQ((*source)["playing"], true);
    EXPECT_EQ((*source)["clip"], "music_drive");
}

TEST_F(ScriptFlowTest, F10WritesADumpIntoTheDataFolder) {
    const ScriptRun r = run("wait-scene City\nkey F10\nwait 0.1\n", "--play City:Level1");
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
    std::vector<std::string> dumps;
    // The game picks the dump's file name, so the test lists the folder. If the folder was not
    // created, the iterator throws and the test fails that way.
    for (const auto& e : std::filesystem::directory_iterator(dir + "/dumps")) dumps.push_back(e.path().string());
    // The data folder was new, so one key press must account for exactly one file.
    ASSERT_EQ(dumps.size(), 1u);
    const json dump = readJson(dumps[0]);
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["scenes"][0]["name"], "City");
}

} // namespace
