// A script's presses through the real executable: a press lands only where a finger at the
// element's centre would press it, and says where it could not.
#include "tests/scenarios/script_fixture.h"

#include <ostream>
#include <string>

namespace {

using hw::test::ScriptRun;

constexpr const char* kLevel = "--play City:Level1";
// From the first start to the level page, once its cards have grown in.
const std::string kToLevelPage = "wait-scene MenuScene 20\nwait 5\nclick btn_playGame\nwait 3\n";
const std::string kToGarage = kToLevelPage + "click btn_lvl1\nwait-scene Garage_Select 30\nwait 3\n";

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
    // The menu's play button grows in from nothing after the menu appears.
    {"NotGrownInYet", "", "wait-scene MenuScene 20\nclick btn_playGame\n",
     "line 2: click btn_playGame: 'MenuCanvas/Menu_Page/btn_playGame' is not hit at (640, 320): a finger there meets "
     "nothing"},
    {"APlateInsideAButtonGivesItThePress", "",
     "wait-scene MenuScene 20\nwait 5\nclick btn_playGame/Face/Plate\nwait 3\nexpect-active LevelSelection_Page\n", ""},
    {"ALabelThatLetsThePointerThrough", kLevel, "wait-scene City\nwait 2\nclick Txt_Speed\n",
     "line 3: click Txt_Speed: 'LevelCanvas/Controls/SpeedPanel/Txt_Speed' is not hit at (640, 663): a finger there meets "
     "nothing"},
    {"CoveredByTheVideoCard", "", kToGarage + "click Btn_Next\nwait 1\nclick watchvideo2btn\nwait 1\nclick Btn_Play\n",
     "line 12: click Btn_Play: 'AdManager/AdCard' is on top at (1102, 84)"},
    {"InsideAHiddenPanel", kLevel, "wait-scene City\nwait 2\nclick mg_next\n",
     "line 3: click mg_next: no active UI element named mg_next ('LevelCanvas/LevelWinUI/mg_next' at (640, 98) is inside "
     "inactive 'LevelCanvas/LevelWinUI')"},
    {"ControlsHiddenByThePause", kLevel, "wait-scene City\nwait 2\nkey Escape\nwait 0.5\nhold Btn_Accelerate 1\n",
     "line 5: hold Btn_Accelerate: no active UI element named Btn_Accelerate ('LevelCanvas/Controls/Btn_Accelerate' at "
     "(1174, 146) is inside inactive 'LevelCanvas/Controls')"},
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

} // namespace
