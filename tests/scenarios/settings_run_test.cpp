// The settings page through the real executable: keys rebound on the KEYS panel drive the truck
// at once, a clash is refused with its message, reset brings the first keys back, and both the
// bindings and the graphics preset survive a restart.
#include "tests/scenarios/script_fixture.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

namespace {

using hw::test::ScriptRun;

// From the title card onto the KEYS panel of the settings page.
const char* const kOntoTheKeysPanel = R"(wait-scene Splash 5
key Space
wait-scene MenuScene 20
wait 5
click btn_settings
wait 3
click btn_keys
expect-active Keys_Page
)";

// Tests here restart the game by calling run() twice: the script file is overwritten, but the data
// folder and its store stay until the test ends.
class SettingsRunTest : public hw::test::ScriptTest {
protected:
    std::string dumpPath(const std::string& name) const { return dir + "/" + name + ".json"; }
};

// K takes the place of Up in the first slot and W stays in the second, which is why offering W to
// Brake afterwards is a clash and Brake keeps DOWN.
TEST_F(SettingsRunTest, AccelerateReboundToKDrivesAClashIsRefusedAndResetBringsTheFirstKeysBack) {
    // Has to come before the first run, so that the game finds the tutorial already done when the
    // level starts.
    skipTutorial();
    const std::string before = dumpPath("before"), after = dumpPath("after");
    const ScriptRun rebound = run(std::string(kOntoTheKeysPanel) + R"script(click Key_Accelerate_1
expect-text KeysMessage "PRESS A KEY FOR ACCELERATE (ESCAPE: CANCEL)"
key K
expect-text Key_Accelerate_1 K
expect-pref Keys_Accelerate "K W"
click Key_Brake_1
key W
expect-text KeysMessage "W IS ALREADY USED FOR ACCELERATE: NOT CHANGED"
expect-text Key_Brake_1 DOWN
key Escape
expect-inactive Keys_Page
expect-active Setting_Page
click btn_home
wait 5
)script" + hw::test::kMenuToGarage + hw::test::kGarageToCity + "dump " + before + "\nhold-key K 4\ndump " + after + "\n");
    ASSERT_EQ(rebound.exitCode, 0) << rebound.lastLine;
    // The dumps are written by the script's last lines, so a script that stopped early would leave
    // nothing to compare.
    ASSERT_EQ(rebound.script(), "ok") << rebound.error();
    const auto a = truckPosition(readDump(before)), b = truckPosition(readDump(after));
    ASSERT_TRUE(a && b);
    // The distance takes in all three axes: a move of (2, 0, 2.5) gives about 3.2 and passes. The
    // bound is well above what a truck settling on its wheels would cover.
    EXPECT_GT(distance(*a, *b), 3.0) << "K works the accelerator";

    // The next start reads the binding back; reset gives Up and W to Accelerate again.
    const ScriptRun reset = run(std::string(kOntoTheKeysPanel) + R"(expect-text Key_Accelerate_1 K
click btn_resetKeys
expect-text Key_Accelerate_1 UP
expect-text Key_Accelerate_2 W
expect-text KeysMessage "EVERY KEY IS BACK TO ITS DEFAULT"
expect-pref Keys_Accelerate "Up W"
)");
    ASSERT_EQ(reset.exitCode, 0) << reset.lastLine;
    EXPECT_EQ(reset.script(), "ok") << reset.error();
}

// Three presses of Escape undo one layer each: the pending question, then the keys panel, then the
// settings page. The binding and an empty message are checked after the first.
TEST_F(SettingsRunTest, EscapeWhileAKeyIsAskedForCancelsTheQuestionOnlyAndTheNextClosesThePanel) {
    const ScriptRun r = run(std::string(kOntoTheKeysPanel) + R"(click Pad_Pause
key Escape
expect-active Keys_Page
expect-text Pad_Pause START
expect-text KeysMessage ""
key Escape
expect-inactive Keys_Page
expect-active Setting_Page
key Escape
wait 1
expect-active Menu_Page
)");
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.script(), "ok") << r.error();
}

// A new store starts at MEDIUM, and two clicks lead through HIGH to LOW. Ending on a preset other
// than the first matters: a lost setting would show as MEDIUM in the second run.
TEST_F(SettingsRunTest, TheGraphicsButtonGoesRoundThePresetsAndTheChoiceSurvivesARestart) {
    const std::string onTheSettingsPage = "wait-scene Splash 5\nkey Space\nwait-scene MenuScene 20\nwait 5\nclick btn_settings\nwait 3\n";
    const ScriptRun first = run(onTheSettingsPage + R"(expect-text btn_graphics "GRAPHICS: MEDIUM"
click btn_graphics
expect-text btn_graphics "GRAPHICS: HIGH"
click btn_graphics
expect-text btn_graphics "GRAPHICS: LOW"
expect-text Fps "AIMS AT 120 FPS"
expect-pref GraphicsPreset low
)");
    ASSERT_EQ(first.exitCode, 0) << first.lastLine;
    ASSERT_EQ(first.script(), "ok") << first.error();
    const ScriptRun again = run(onTheSettingsPage + "expect-text btn_graphics \"GRAPHICS: LOW\"\n");
    EXPECT_EQ(again.script(), "ok") << again.error();
}

// The width and height a PNG file's header gives; 0 x 0 when it cannot be read.
std::pair<int, int> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A PNG begins with an 8-byte signature, then the header chunk's length and type in 4 bytes
    // each, so the width is at byte 16 and the height at byte 20. A file shorter than these 24
    // bytes counts as unreadable.
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return {0, 0};
    // Joins four bytes, highest first: 00 00 03 20 gives 3 * 256 + 32 = 800. The bytes are
    // unsigned so that values from 128 up do not turn negative.
    auto be = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
    return {be(16), be(20)};
}

TEST_F(SettingsRunTest, TheWindowOpensNextTimeWithTheSizeItHadAndAStoredPlaceOffEveryDisplayIsCentred) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display to open a window on";
    const std::string first = dir + "/first.png", second = dir + "/second.png";
    // Calls runHaulway directly because the fixture's runArgs adds --headless, and this test needs
    // a real window.
    hw::test::runHaulway("--data-dir " + dir + " --window 800x600 --screenshot " + first + " --at 0.3");
    ASSERT_EQ(pngSize(first), (std::pair<int, int>{800, 600}));
    {
        auto stored = hw::PrefStore::openFile(hw::prefs::storePathIn(dir));
        EXPECT_EQ(stored->getInt("WindowWidth"), 800);
        EXPECT_EQ(stored->getInt("WindowHeight"), 600);
        // Only the horizontal place is changed, far to the left; the stored size stays, so the
        // next run has to keep the size while giving up the place.
        stored->setInt("WindowX", -40000);
    }
    // The log is asked for here because the message about the window's place goes to stderr, which
    // is dropped by default.
    const hw::test::ProcessRun again =
        hw::test::runHaulway("--data-dir " + dir + " --screenshot " + second + " --at 0.3", true);
    EXPECT_EQ(pngSize(second), (std::pair<int, int>{800, 600})) << "no --window: the size of last time";
    EXPECT_NE(again.output.find("off every display: opening it centred"), std::string::npos) << again.output;
}

} // namespace
