// Each kind of script check, passing and failing, through the real executable. A failing check
// must end the run with its line and what it found, and a non-zero exit code.
#include "engine/prefs/pref_forms.h"
#include "engine/prefs/pref_store.h"
#include "engine/prefs/prefs.h"
#include "tests/scenarios/script_fixture.h"

#include <ostream>
#include <string>

namespace {

// Two lines: into City Level 1 and past the moment its controls show.
constexpr const char* kInLevel = "wait-scene City\nwait 2\n";
// Rows with an empty args string start at the title card instead, where no level is running and
// the outcome is "none".
constexpr const char* kLevel = "--play City:Level1";

// One row of the table: a script, the options to run it with and the exact error it should end in.
// seedStore comes last with a default, so rows that need no stored values can leave it out.
struct Case {
    const char* name;
    const char* args;
    std::string script;
    std::string error;  // empty: the script passes
    bool seedStore = false;
};

// Test names show the case, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string inLevel(const std::string& lines) { return kInLevel + lines; }

const Case kCases[] = {
    {"SceneHolds", "", "wait-scene Splash\nexpect-scene Splash\n", ""},
    {"SceneDiffers", "", "wait-scene Splash\nexpect-scene MenuScene\n", "line 2: expected scene MenuScene, found Splash"},

    {"TextWithBlanksHolds", kLevel, inLevel("expect-text Txt_Speed \"0 MPH\"\n"), ""},
    {"TextOfAPanelIsItsLabel", kLevel, inLevel("expect-text Controls/SpeedPanel \"0 MPH\"\n"), ""},
    {"TextDiffers", kLevel, inLevel("expect-text Txt_Speed \"90 MPH\"\n"),
     "line 3: expected Txt_Speed to show \"90 MPH\", found \"0 MPH\""},
    {"TextMissing", kLevel, inLevel("expect-text Txt_Nowhere 0\n"),
     "line 3: expected Txt_Nowhere to show \"0\", found no active text element named Txt_Nowhere"},

    {"ActiveAndInactiveHold", kLevel,
     inLevel("expect-active Btn_Pause\nexpect-inactive LevelWinUI\nexpect-inactive LevelWinUI/mg_next\n"), ""},
    {"ActiveIsNot", kLevel, inLevel("expect-active LevelWinUI\n"), "line 3: expected LevelWinUI active, found it inactive"},
    {"InactiveIsNot", kLevel, inLevel("expect-inactive Btn_Pause\n"), "line 3: expected Btn_Pause inactive, found it active"},
    {"InactiveOfNothing", kLevel, inLevel("expect-inactive Btn_Nowhere\n"),
     "line 3: expected Btn_Nowhere inactive, found no object named Btn_Nowhere"},

    {"IntPrefHolds", kLevel, inLevel("expect-pref KORVAHAUL 0\n"), ""},
    {"IntPrefDiffers", kLevel, inLevel("expect-pref KORVAHAUL 1500\n"), "line 3: expected pref KORVAHAUL 1500, found 0"},
    {"AbsentPrefIsNotItsDefault", "", "expect-pref IngameCash 100\n", "line 1: expected pref IngameCash 100, found no value"},
    {"IntArrayPrefHolds", "", "expect-pref IngameTrucks [1,0,1,0,0]\nexpect-pref IngameTrucks [1, 0, 1, 0, 0]\n", "", true},
    {"IntArrayPrefDiffers", "", "expect-pref IngameTrucks [1,0,0,0,0]\n",
     "line 1: expected pref IngameTrucks [1,0,0,0,0], found [1,0,1,0,0]", true},
    {"StringPrefHolds", "", "expect-pref motto \"keep on trucking\"\n", "", true},
    {"StringPrefDiffers", "", "expect-pref motto trucking\n", "line 1: expected pref motto trucking, found \"keep on trucking\"",
     true},

    {"PausedTimeScaleHolds", kLevel, inLevel("key Escape\nwait 0.5\nexpect-timescale 0\nexpect-active PauseUI\n"), ""},
    {"TimeScaleDiffers", kLevel, inLevel("key Escape\nwait 0.5\nexpect-timescale 1\n"),
     "line 5: expected time scale 1, found 0"},

    {"OutcomeHolds", kLevel, "autopilot on\nwait-outcome 200\nexpect-outcome won\n", ""},
    {"OutcomeDiffers", kLevel, "autopilot on\nwait-outcome 200\nexpect-outcome lost\n",
     "line 3: expected outcome lost, found won"},
    {"OutcomeBeforeAnyLevel", "", "expect-outcome won\n", "line 1: expected outcome won, found none"},
    {"NoOutcomeInTime", kLevel, "wait-outcome 3\n", "line 1: expected an outcome within 3 s, found running"},
};

class ScriptCheckTest : public hw::test::ScriptTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ScriptCheckTest, PassesOrEndsTheRunWithItsLine) {
    const Case& c = GetParam();
    // The values are written to the same data folder the run will use. The store object ends with
    // this block, before the executable opens the file.
    if (c.seedStore) {
        auto store = hw::PrefStore::openFile(hw::prefs::storePathIn(dir));
        hw::setIntArray(*store, "IngameTrucks", {1, 0, 1, 0, 0});
        store->setString("motto", "keep on trucking");
    }
    const hw::test::ScriptRun r = run(c.script, c.args);
    // A last line that is not valid JSON gives a discarded value, so this stops the test before
    // any field is read from it.
    ASSERT_FALSE(r.result.is_discarded()) << r.lastLine;
    if (c.error.empty()) {
        EXPECT_EQ(r.exitCode, 0) << r.lastLine;
        EXPECT_EQ(r.script(), "ok") << r.lastLine;
        EXPECT_FALSE(r.result.contains("error")) << r.lastLine;
    } else {
        // Exit code 1 means a check failed, as opposed to the 2 given for refused options.
        EXPECT_EQ(r.exitCode, 1) << r.lastLine;
        // The whole message is compared, so line number, wording and quoting are all part of what
        // scripts can rely on.
        EXPECT_EQ(r.error(), c.error);
        // "script" and "error" exclude each other: a passing run has only the first, a failing one
        // only the second.
        EXPECT_FALSE(r.result.contains("script")) << r.lastLine;
    }
    // A failed check must still leave a complete report, so these fields are required on both
    // paths.
    for (const char* key : {"scene", "sim_seconds", "wall_seconds", "cash", "total_score"})
        EXPECT_TRUE(r.result.contains(key)) << key << " in " << r.lastLine;
}

// Case names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Checks, ScriptCheckTest, ::testing::ValuesIn(kCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

} // namespace
