// A script's presses, held keys and drags through the real executable: a press lands only where
// a finger at the element's centre would press it, and says where it could not; a held key
// drives and steers the truck; a drag turns the steering wheel and scrolls the level strip.
#include "tests/scenarios/script_fixture.h"

#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>

namespace {

using hw::test::ScriptRun;
using nlohmann::json;

constexpr const char* kLevel = "--play City:Level1";
// From the first start to the level page, once its cards have grown in.
const std::string kToLevelPage = "wait-scene MenuScene 20\nwait 5\nclick btn_playGame\nwait 3\n";
const std::string kToGarage = kToLevelPage + "click btn_lvl1\nwait-scene Garage_Select 30\nwait 3\n";
// The strip's scroll bar handle sits at (204, 146); 62 pixels to the right moves the strip by
// one and a half cards, the first card out of its window and the third one in.
constexpr const char* kScrollStrip = "drag 204 146 62 0 0.5\nwait 0.5\n";

struct PressCase {
    const char* name;
    const char* args;
    std::string script;
    std::string error;  // empty: the script passes
};

void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

const PressCase kPressCases[] = {
    {"OffTheScreen", "", kToLevelPage + "click btn_lvl3\n",
     "line 5: click btn_lvl3: 'MenuCanvas/LevelSelection_Page/LS_Window/LS_ViewPort/mg_lvl3/Card/btn_lvl3' is off the "
     "1280x720 screen at (1506, 350)"},
    {"ScrolledIntoReach", "", kToLevelPage + kScrollStrip + "click btn_lvl3\nexpect-scene MenuScene\n", ""},
    {"ScrolledAway", "", kToLevelPage + kScrollStrip + "click btn_lvl1\n",
     "line 7: click btn_lvl1: 'MenuCanvas/LevelSelection_Page/LS_Window/LS_ViewPort/mg_lvl1/Card/btn_lvl1' is masked out "
     "by 'MenuCanvas/LevelSelection_Page/LS_Window' at (19, 350)"},
    // The menu's play button grows in from nothing after the menu appears.
    {"NotGrownInYet", "", "wait-scene MenuScene 20\nclick btn_playGame\n",
     "line 2: click btn_playGame: 'MenuCanvas/Menu_Page/btn_playGame' is not hit at (640, 320): a finger there meets "
     "nothing"},
    {"APlateInsideAButtonGivesItThePress", "",
     "wait-scene MenuScene 20\nwait 5\nclick btn_playGame/Face/Plate\nwait 3\nexpect-active LevelSelection_Page\n", ""},
    {"ALabelThatLetsThePointerThrough", kLevel, "wait-scene City\nwait 2\nclick Txt_Speed\n",
     "line 3: click Txt_Speed: 'LevelCanvas/Controls/SpeedPanel/Txt_Speed' is not hit at (149, 662): a finger there meets "
     "nothing"},
    {"CoveredByTheVideoCard", "", kToGarage + "click Btn_Next\nwait 1\nclick watchvideo2btn\nwait 1\nclick Btn_Play\n",
     "line 12: click Btn_Play: 'AdManager/AdCard' is on top at (1102, 84)"},
    {"InsideAHiddenPanel", kLevel, "wait-scene City\nwait 2\nclick mg_next\n",
     "line 3: click mg_next: no active UI element named mg_next ('LevelCanvas/LevelWinUI/mg_next' at (640, 98) is inside "
     "inactive 'LevelCanvas/LevelWinUI')"},
    {"ControlsHiddenByThePause", kLevel, "wait-scene City\nwait 2\nkey Escape\nwait 0.5\nhold Btn_Accelerate 1\n",
     "line 5: hold Btn_Accelerate: no active UI element named Btn_Accelerate ('LevelCanvas/Controls/Btn_Accelerate' at "
     "(1196, 129) is inside inactive 'LevelCanvas/Controls')"},
    {"ADragLeavingTheScreen", "", "drag 1200 10 100 0 1\n", "line 1: drag: (1300, 10) is off the 1280x720 screen"},
};

class ScriptPressTest : public hw::test::ScriptTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(ScriptPressTest, LandsWhereAFingerWouldOrSaysWhereItCouldNot) {
    const PressCase& c = GetParam();
    const ScriptRun r = run(c.script, c.args);
    ASSERT_FALSE(r.result.is_discarded()) << r.lastLine;
    if (c.error.empty()) {
        EXPECT_EQ(r.exitCode, 0) << r.lastLine;
        EXPECT_EQ(r.script(), "ok") << r.lastLine;
    } else {
        EXPECT_EQ(r.exitCode, 1) << r.lastLine;
        EXPECT_EQ(r.error(), c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(Presses, ScriptPressTest, ::testing::ValuesIn(kPressCases),
                         [](const auto& param) { return std::string(param.param.name); });

class ScriptDrivingTest : public hw::test::ScriptTest {
protected:
    // Runs `lines` in City Level 1 once its controls show, then dumps the scene.
    json driveAndDump(const std::string& lines) const {
        const std::string file = dir + "/after.json";
        std::filesystem::remove(file);
        const ScriptRun r = run("wait-scene City\nwait 1\n" + lines + "dump " + file + "\n", kLevel);
        EXPECT_EQ(r.exitCode, 0) << r.lastLine;
        return readDump(file);
    }
    static double wheelValue(const json& dump) {
        const json* wheel = dumpedComponent(dumpedObject(dump, "Steer_Control"), "SteeringWheel");
        return wheel ? (*wheel)["value"].get<double>() : NAN;
    }
};

TEST_F(ScriptDrivingTest, HeldKeysDriveAndSteerTheTruck) {
    struct Case {
        const char* what;
        const char* lines;
        double minSpeed, maxSpeed;  // m/s, along the ground
        double minYaw, maxYaw;      // degrees from the start heading, positive to the right
    };
    const Case cases[] = {
        {"Up pressed for one frame barely stirs it", "key Up\nwait 3\n", 0.0, 0.5, -3.0, 3.0},
        {"Up held drives it straight on", "hold-key Up 3\n", 1.0, 100.0, -3.0, 3.0},
        {"W held drives it as Up does", "hold-key W 3\n", 1.0, 100.0, -3.0, 3.0},
        {"Left held while it rolls turns it left", "hold-key Up 4\nhold-key Left 2\n", 0.5, 100.0, -180.0, -10.0},
        {"Right held while it rolls turns it right", "hold-key Up 4\nhold-key Right 2\n", 0.5, 100.0, 10.0, 180.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const json dump = driveAndDump(c.lines);
        const json* truck = nullptr;
        for (const json& o : dump["scenes"][0]["objects"])
            if (o["tag"] == "Vehicle") truck = &o;
        ASSERT_TRUE(truck);
        const json* body = dumpedComponent(truck, "Rigidbody");
        ASSERT_TRUE(body);
        const json& v = (*body)["velocity"];
        const double speed = std::hypot(v[0].get<double>(), v[2].get<double>());
        EXPECT_GE(speed, c.minSpeed);
        EXPECT_LE(speed, c.maxSpeed);
        const double yaw = std::remainder((*truck)["rotation"][1].get<double>(), 360.0);
        EXPECT_GE(yaw, c.minYaw);
        EXPECT_LE(yaw, c.maxYaw);
    }
}

TEST_F(ScriptDrivingTest, ADragAroundTheSteeringWheelTurnsIt) {
    const json before = driveAndDump("");
    const json* rect = dumpedComponent(dumpedObject(before, "Steer_Control"), "RectTransform");
    ASSERT_TRUE(rect);
    const double cx = ((*rect)["screen_rect"][0].get<double>() + (*rect)["screen_rect"][2].get<double>()) / 2;
    const double cy = ((*rect)["screen_rect"][1].get<double>() + (*rect)["screen_rect"][3].get<double>()) / 2;
    EXPECT_EQ(wheelValue(before), 0.0);

    struct Case {
        const char* what;
        double fromX, fromY, byX, byY;  // from the wheel's centre, window pixels
        double minValue, maxValue;
    };
    // A quarter turn is 90 of the wheel's 200 degrees each way; it springs back a little in the
    // frame after the finger lifts.
    const Case cases[] = {
        {"up its right side: a quarter turn to the left", 120, -120, 0, 240, -0.46, -0.35},
        {"down its right side: a quarter turn to the right", 120, 120, 0, -240, 0.35, 0.46},
        {"the same stroke beside the wheel leaves it alone", 250, -120, 0, 240, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string drag = "drag " + std::to_string(cx + c.fromX) + " " + std::to_string(cy + c.fromY) + " " +
                                 std::to_string(c.byX) + " " + std::to_string(c.byY) + " 0.5\n";
        const double value = wheelValue(driveAndDump(drag));
        EXPECT_GE(value, c.minValue);
        EXPECT_LE(value, c.maxValue);
    }
}

} // namespace
