// A play-through with no dead ends, through the real executable: the level's panels can always
// be left, a zone's freeze holds whatever the pedals do, a resume is paid for by its own video,
// and only levels that exist are offered. (The sound choice through pause, retry and home is
// front_end_test's.)
#include "tests/scenarios/script_fixture.h"

#include <cmath>
#include <optional>
#include <string>

namespace {

using hw::test::ScriptRun;
using nlohmann::json;

// From the start of City Level 2 to its danger zone: the autopilot drives the first stretch,
// then a driver steers the rig over the zone beside the lane. The pre-fail pop-up is up at the end.
const char* const kIntoTheDangerZone = R"(wait-scene City
autopilot on
wait 8
autopilot off
hold-key Left 0.7
wait 0.6
hold-key Right 0.6
wait 5
expect-active LevelFailPrePopUpUI
)";

// From the title card through the menu and the garage into City Level N (open already).
std::string fromTheTitleCardInto(int level) {
    // Two tests cut this script with find(), one at "click Btn_Play" to stop in the garage and one
    // at "click btn_lvl2" to join from the level page, so those phrases must stay as they are. The
    // number goes straight into the button's name: level 2 clicks btn_lvl2.
    return "wait-scene Splash 5\nkey Space\nwait-scene MenuScene 20\nwait 5\nclick btn_playGame\nwait 3\nclick btn_lvl" +
           std::to_string(level) + "\nwait-scene Garage_Select 30\nwait 3\nclick Btn_Play\nwait-scene City 30\n";
}

// What one run stores is there for the next run of the same test, which is how winLevelOne
// prepares the longer scripts.
class PlayThroughTest : public hw::test::ScriptTest {
protected:
    std::string dumpPath(const std::string& name) const { return dir + "/" + name + ".json"; }

    // Wins City Level 1 with the autopilot, which opens Level 2.
    void winLevelOne() const {
        // A failed ASSERT leaves only this helper; the calling test goes on, already marked as
        // failed.
        const ScriptRun won = runArgs("--play City:Level1 --autopilot");
        ASSERT_EQ(won.result["outcome"], "won") << won.lastLine;
    }
};

TEST_F(PlayThroughTest, ThePauseKeysNeverOpenThePausePanelUnderThePopUpAndTheBackKeyAnswersIt) {
    // P must do nothing while the pop-up is up. Escape counts as turning the resume down, so the
    // level is lost at once without waiting for the countdown. The last check makes sure the menu
    // does not inherit a stopped clock.
    const ScriptRun r = run(std::string(kIntoTheDangerZone) + R"(key P
expect-inactive PauseUI
expect-active LevelFailPrePopUpUI
key Escape
expect-inactive PauseUI
expect-inactive LevelFailPrePopUpUI
expect-outcome lost
wait 2
click LevelFailUI/mg_home
wait-scene MenuScene 30
expect-timescale 1
)",
                            "--play City:Level2");
    EXPECT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.script(), "ok") << r.error();
}

// The retry gives the drive the fresh start its fixed timings rely on. The drive's first line is
// cut off by length, because the script is already in the scene, so kIntoTheDangerZone must keep
// beginning with exactly "wait-scene City".
TEST_F(PlayThroughTest, TheBackKeyLeavesEveryPanelOfALevel) {
    // Pause, then the back key resumes; a lost level's back key goes home; both in turn.
    const ScriptRun r = run(R"(wait-scene City
wait 2
key Escape
expect-active PauseUI
expect-timescale 0
key Escape
expect-inactive PauseUI
expect-timescale 1
key P
expect-active PauseUI
key P
expect-inactive PauseUI
click Btn_Pause
click Btn_Retry
wait 1
)" + std::string(kIntoTheDangerZone).substr(std::string("wait-scene City\n").size()) +
                                R"(click closebtn
expect-outcome lost
wait 2
key Escape
wait-scene MenuScene 30
)",
                            "--play City:Level2");
    EXPECT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.script(), "ok") << r.error();
}

TEST_F(PlayThroughTest, APopUpLeftUnansweredLosesTheLevelWhenItsBarIsFull) {
    const std::string half = dumpPath("half");
    // The first dump is taken as soon as the pop-up is seen, and the 12 seconds after it outlast
    // the countdown. No answer is given in between, so the loss can only come from the bar.
    const ScriptRun r = run(std::string(kIntoTheDangerZone) + "dump " + half + R"(
wait 12
expect-inactive LevelFailPrePopUpUI
expect-outcome lost
wait 2
click LevelFailUI/mg_retry
wait 1
expect-inactive LevelFailUI
)",
                            "--play City:Level2");
    EXPECT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.script(), "ok") << r.error();
    // The result reports the attempt in progress when the run ends, so the retry has replaced the
    // earlier "lost".
    EXPECT_EQ(r.result["outcome"], "running") << "retried";
    const json dump = readDump(half);
    const json* bar = dumpedComponent(dumpedObject(dump, "youAreDead"), "Image");
    ASSERT_NE(bar, nullptr);
    // The two bounds together say the fill has begun but is not complete. A bar stuck at empty or
    // drawn full from the start would fail one of them.
    EXPECT_GT((*bar)["fill_amount"].get<double>(), 0.05) << "the countdown bar runs while the pop-up is up";
    EXPECT_LT((*bar)["fill_amount"].get<double>(), 0.95);
}

TEST_F(PlayThroughTest, TheRewardOfTheVideoResumesTheLevelAtTheLastGoodPosition) {
    winLevelOne();
    const std::string before = dumpPath("before"), after = dumpPath("after");
    const std::string drive = std::string(kIntoTheDangerZone).substr(std::string("wait-scene City\n").size());
    // Level 2 is reached through the menu, which works only because the win before it opened that
    // level. The 8 seconds cover the video and the resume, after which neither fail panel may be
    // left on screen.
    const ScriptRun r = run(fromTheTitleCardInto(2) + drive + "dump " + before + R"(
click WatchVideotoReplay
wait 8
expect-inactive LevelFailPrePopUpUI
expect-inactive LevelFailUI
)" + "dump " + after + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.script(), "ok") << r.error();
    EXPECT_EQ(r.result["outcome"], "running");
    const auto at = truckPosition(readDump(before)), resumed = truckPosition(readDump(after));
    // Either position may be missing from its dump, so both are checked before they are
    // dereferenced.
    ASSERT_TRUE(at && resumed);
    EXPECT_GT(distance(*at, *resumed), 5.0) << "the truck is back behind the danger zone";
    // Index 2 is z. Being more than 5 units from the zone would also be true of a truck sent back
    // to the start, so the window from 130 to 190 is what pins the resume point.
    EXPECT_GT((*resumed)[2].get<double>(), 130.0) << "on the lane before the zone, not at the level's start";
    EXPECT_LT((*resumed)[2].get<double>(), 190.0);
}

TEST_F(PlayThroughTest, UnlimitedResumesAreBoughtWithAVideoNotGivenAway) {
    winLevelOne();
    const std::string drive = std::string(kIntoTheDangerZone).substr(std::string("wait-scene City\n").size());
    // One second after the click the pop-up must still be there, since the video is still running
    // and nothing has been earned. Only after 7 more seconds may the pop-up be gone and the pref
    // be 1.
    const ScriptRun r = run(fromTheTitleCardInto(2) + drive + R"(click watchUnlimitedResumes
wait 1
expect-active LevelFailPrePopUpUI
wait 7
expect-inactive LevelFailPrePopUpUI
expect-pref unlimitedResumes 1
expect-inactive LevelFailUI
)");
    EXPECT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.script(), "ok") << r.error();
    EXPECT_EQ(r.result["outcome"], "running");
}

TEST_F(PlayThroughTest, AZoneFreezeHoldsWhateverThePedalsDo) {
    // City Level 1's parking check closes about 93 s in (the tutorial seen through, the light
    // waited for): from then the truck stays put.
    skipTutorial();
    const std::string parked = dumpPath("parked"), pushed = dumpPath("pushed");
    // The autopilot is switched off before the first dump, so the two held keys are the only
    // driving input between the dumps: 1 second of Down, then 4 of Up. The win is still expected
    // afterwards, so the freeze must not keep the parking check from finishing.
    const ScriptRun r = run("wait-scene City\nautopilot on\nwait 92\nautopilot off\ndump " + parked +
                                "\nhold-key Down 1\nhold-key Up 4\ndump " + pushed + "\nwait-outcome 20\nexpect-outcome won\n",
                            "--play City:Level1");
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.script(), "ok") << r.error();
    const auto a = truckPosition(readDump(parked)), b = truckPosition(readDump(pushed));
    ASSERT_TRUE(a && b);
    // The small allowance is for the truck settling on its wheels; 4 seconds of throttle on a free
    // truck would go far beyond it.
    EXPECT_LT(distance(*a, *b), 0.05) << "the truck rolled out of the bay it was frozen in";
}

TEST_F(PlayThroughTest, PlayStartsOnlyALevelThatExists) {
    struct Case {
        const char* play;
        int exitCode;
        const char* error;  // "" for a level that starts
    };
    // The two refusals differ: Level21 is a well-formed name past the end of City's range, while
    // Level0 is not accepted as a name at all. Both end with exit code 2.
    const Case cases[] = {
        {"City:Level21", 2, "City Level 21 does not exist: City has levels 1 to 20"},
        {"Desert:Level0", 2, "'Level0' is not a level name"},
        {"City:Level1", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.play);
        // The time limit is what ends the run of the level that does start, so its outcome is
        // still "running".
        const ScriptRun r = runArgs(std::string("--play ") + c.play + " --seconds 5");
        EXPECT_EQ(r.exitCode, c.exitCode) << r.lastLine;
        // This reads the first character, which is the terminating zero for "", so an empty error
        // picks the branch for a level that starts.
        if (*c.error) {
            EXPECT_NE(r.error().find(c.error), std::string::npos) << r.lastLine;
        } else {
            EXPECT_EQ(r.result["outcome"], "running") << r.lastLine;
        }
    }
}

TEST_F(PlayThroughTest, TheLevelPagesOfferExactlyTheLevelsOfEachThemeInItsOwnPictures) {
    const std::string snow = dumpPath("snow");
    // Each theme is checked at its edge: the last card is shown and the next one is not, 5 and 6
    // for Snow, 6 and 7 for Desert. The dump has to come before the click on Desert, because the
    // picture checks below need Snow's cards on screen.
    const ScriptRun r = run(R"(wait-scene Splash 5
key Space
wait-scene MenuScene 20
wait 5
click btn_playGame
wait 3
expect-active mg_lvl20
expect-inactive mg_lvl1/Card/Soon
click Snow
wait 3
expect-active mg_lvl5
expect-inactive mg_lvl6
expect-inactive mg_lvl1/Card/Soon
expect-inactive mg_lvl5/Card/Soon
)" + std::string("dump ") + snow + R"(
click Desert
wait 3
expect-active mg_lvl6
expect-inactive mg_lvl7
expect-inactive mg_lvl6/Card/Soon
click btn_AllLevels
wait-scene DesertThemeLevels 10
wait 1
expect-active mg_lvl6
expect-inactive mg_lvl6/Soon
)");
    EXPECT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.script(), "ok") << r.error();
    const json dump = readDump(snow);
    for (int n = 1; n <= 5; ++n) {
        // For n = 3 the path is mg_lvl3/Card/btn_lvl3 and the expected sprite menu/lvl_snow_3.
        const json* picture = dumpedComponent(dumpedObject(dump, "mg_lvl" + std::to_string(n) + "/Card/btn_lvl" + std::to_string(n)), "Image");
        ASSERT_NE(picture, nullptr) << n;
        EXPECT_EQ((*picture)["sprite"], "menu/lvl_snow_" + std::to_string(n));
    }
    // The strip holds the start, five cards and the sign: no long stretch of empty road.
    const json* strip = dumpedComponent(dumpedObject(dump, "LS_ViewPort"), "RectTransform");
    ASSERT_NE(strip, nullptr);
    EXPECT_LT((*strip)["size_delta"][0].get<double>(), 8.0 * 416.0);
}

TEST_F(PlayThroughTest, TheGarageStartedOnItsOwnStartsCityLevelOne) {
    // Opening the garage directly skips the menu, so no level has been picked when Btn_Play is
    // clicked and the game has to fall back on one.
    const ScriptRun r = run("wait-scene Garage_Select 10\nwait 3\nclick Btn_Play\nwait-scene City 30\nwait 2\n",
                            "--scene Garage_Select");
    EXPECT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.script(), "ok") << r.error();
    EXPECT_EQ(r.result["level"], "Level1");
    EXPECT_EQ(r.result["outcome"], "running");
}

TEST_F(PlayThroughTest, EscapeGoesBackAPageInTheGarageAndOnTheThemeLevelPages) {
    // The prefix stops just before the click that would leave the garage. Escape must then return
    // to the level selection, not to the menu's first page, while on a theme's level page it leads
    // to the title card.
    const ScriptRun r = run(fromTheTitleCardInto(1).substr(0, fromTheTitleCardInto(1).find("click Btn_Play")) + R"(key Escape
wait-scene MenuScene 30
wait 3
expect-active LevelSelection_Page
click btn_AllLevels
wait-scene CityThemeLevels 10
wait 1
key Escape
wait-scene Splash 10
)");
    EXPECT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.script(), "ok") << r.error();
}

TEST_F(PlayThroughTest, TheSpeedLabelShowsTheRealSpeedInTheChosenUnit) {
    const std::string driving = dumpPath("driving");
    // A fresh store shows MPH, so a single click on the unit button is enough to reach km/h. The
    // label is checked once at rest and then compared with the physics at speed.
    const ScriptRun r = run(R"(wait-scene Splash 5
key Space
wait-scene MenuScene 20
wait 5
click btn_settings
wait 3
click btn_speedUnit
expect-pref SpeedUnit km/h
click btn_home
wait 5
)" + hw::test::kMenuToGarage + R"(click Btn_Play
wait-scene City 30
wait 2
expect-text Txt_Speed "0 KM/H"
autopilot on
wait 15
)" + std::string("dump ") + driving + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.script(), "ok") << r.error();
    const json dump = readDump(driving);
    const json* label = dumpedComponent(dumpedObject(dump, "Txt_Speed"), "Text");
    ASSERT_NE(label, nullptr);
    const json* body = nullptr;
    // The truck is looked up by tag, so the test does not depend on which one is driven; inactive
    // vehicles are passed over.
    for (const json& scene : dump["scenes"])
        for (const json& o : scene["objects"])
            if (o["tag"] == "Vehicle" && o["active"] == true) body = dumpedComponent(&o, "Rigidbody");
    ASSERT_NE(body, nullptr);
    const json& v = (*body)["velocity"];
    // Velocity is in metres per second, so 10 m/s gives 36 km/h. All three axes count, which keeps
    // the figure right on a slope.
    const double kmh = 3.6 * std::sqrt(std::pow(v[0].get<double>(), 2) + std::pow(v[1].get<double>(), 2) +
                                       std::pow(v[2].get<double>(), 2));
    const std::string text = (*label)["text"];
    ASSERT_TRUE(text.ends_with(" KM/H")) << text;
    // This also gives the comparison below its force: above 10 km/h the figure in miles is at
    // least 3.7 lower, so a label that only changed its unit text would miss the tolerance of 2.
    EXPECT_GT(kmh, 10.0) << "the truck is on its way";
    // stod stops at the blank, so "36 KM/H" reads as 36.
    EXPECT_NEAR(std::stod(text), kmh, 2.0) << text;
}

TEST_F(PlayThroughTest, ThePedalsDriveWithTheJoystickChosen) {
    const std::string before = dumpPath("before"), after = dumpPath("after");
    // The active joystick shows that the setting reached the level before the pedal is tried.
    // "hold" presses the on-screen button, unlike "hold-key", so this goes through the touch
    // controls.
    const ScriptRun r = run(R"(wait-scene Splash 5
key Space
wait-scene MenuScene 20
wait 5
click btn_settings
wait 3
click btn_joystick
click btn_home
wait 5
)" + hw::test::kMenuToGarage + hw::test::kGarageToCity + R"(expect-active Joystic_Control
)" + std::string("dump ") + before + "\nhold Btn_Accelerate 4\ndump " + after + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.script(), "ok") << r.error();
    const auto a = truckPosition(readDump(before)), b = truckPosition(readDump(after));
    ASSERT_TRUE(a && b);
    EXPECT_GT(distance(*a, *b), 3.0) << "a finger on the accelerator drives in joystick mode";
}

TEST_F(PlayThroughTest, ShareSaysWhatBecameOfTheScreenshotAndACounterWithoutAVideoShowsNoCamera) {
    winLevelOne();
    // With only Level 1 won, card 3 has a counter without the camera glyph and card 6 one with it.
    // The second half joins the shared route at "click btn_lvl2", since the script is already on
    // the level page. The share note must give the reason for the failure, as this run has no
    // window.
    const ScriptRun r = run(R"(wait-scene Splash 5
key Space
wait-scene MenuScene 20
wait 5
click btn_playGame
wait 3
expect-active mg_lvl3/Card/Count
expect-inactive mg_lvl3/Card/Count/Glyph
expect-active mg_lvl6/Card/Count/Glyph
)" + fromTheTitleCardInto(2).substr(fromTheTitleCardInto(2).find("click btn_lvl2")) + R"(autopilot on
wait-outcome 200
expect-outcome won
wait 3
click mg_share
wait 1
expect-text ShareNote "Screenshot not saved: no window to capture"
)");
    EXPECT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.script(), "ok") << r.error();
}

} // namespace

// Q and E are switches: held for a second and a half (75 physics steps) each flips once, and
// the next press flips back.
TEST_F(PlayThroughTest, QAndEFlipTheirSettingOncePerPress) {
    skipTutorial();
    const std::string file = dir + "/toggles.script";
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the executable opens it.
    std::ofstream(file) << "wait-scene City\nwait 2\nhold-key Q 1.5\nwait 0.5\nkey Q\nwait 0.5\nhold-key E 1.5\nwait 0.5\n";
    // The executable is started directly because the checks need everything it prints, not just
    // the result line.
    const hw::test::ProcessRun r =
        hw::test::runHaulway("--headless --data-dir " + dir + " --play City:Level1 --script " + file, true);
    ASSERT_EQ(r.exitCode, 0) << r.lastLine();
    // Counts whole lines only: a match must end at a newline and begin at the start of the output
    // or just after one.
    const auto count = [&r](const std::string& line) {
        int n = 0;
        for (std::size_t at = r.output.find(line + "\n"); at != std::string::npos; at = r.output.find(line + "\n", at + 1))
            if (at == 0 || r.output[at - 1] == '\n') ++n;
        return n;
    };
    // Q is pressed twice, giving one "off" and one "on"; E is pressed once, giving only "off". A
    // switch that flipped on every physics step would print 38 "off" and 37 "on" lines for the
    // first press alone.
    EXPECT_EQ(count("All-wheel drive off"), 1);
    EXPECT_EQ(count("All-wheel drive on"), 1);
    EXPECT_EQ(count("ABS off"), 1);
    EXPECT_EQ(count("ABS on"), 0);
}
