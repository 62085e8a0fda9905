// The driving tutorial through the real executable: City Level 1 on a fresh store teaches each
// control in turn, keys and on-screen presses alike, with the pointer on the control it names,
// once completed it does not come back, and the settings page plays it again.
#include "tests/scenarios/script_fixture.h"

#include <string>
#include <vector>

namespace {

using hw::test::ScriptRun;
using nlohmann::json;

class TutorialRunTest : public hw::test::ScriptTest {
protected:
    std::string dumpAt(int i) const { return dir + "/step" + std::to_string(i) + ".json"; }

    // The screen rect of `name`'s RectTransform in a dump: x0, y0, x1, y1.
    static std::vector<double> rectOf(const json& dump, const std::string& name) {
        const json* rt = dumpedComponent(dumpedObject(dump, name), "RectTransform");
        if (!rt) return {};
        return (*rt)["screen_rect"].get<std::vector<double>>();
    }
    static bool overlap(const std::vector<double>& a, const std::vector<double>& b) {
        return a.size() == 4 && b.size() == 4 && a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
    }
    static std::string textOf(const json& dump, const std::string& name) {
        const json* t = dumpedComponent(dumpedObject(dump, name), "Text");
        return t ? (*t)["text"].get<std::string>() : std::string("<no text>");
    }
};

TEST_F(TutorialRunTest, FirstLevelTeachesEachControlInTurnAndNotAgainOnceDone) {
    // Each step: the actions, then a dump of what the player sees.
    struct Step {
        std::string actions;
        const char* sentence;  // "" once the tutorial is over
        const char* control;   // the one the pointer is on
    };
    const std::vector<Step> steps = {
        {"wait-scene City 30\nwait 2\n", "Tap and Hold\n the acceleration paddle\n to move forward\n while the gear is on Drive", "Btn_Accelerate"},
        // Let go a frame before the second's hold is up (59 frames of 1/60 s): nothing moves on.
        {"hold Btn_Accelerate 0.9833\nwait 0.5\n", "Tap and Hold\n the acceleration paddle\n to move forward\n while the gear is on Drive",
         "Btn_Accelerate"},
        {"hold-key Up 1.3\nwait 0.5\n", "Slide down the gear handle\n to go to Reverse", "Gear_Slider"},
        {"key R\nwait 1\n", "Tap and Hold\n the acceleration paddle\n to move Backward\n while the gear is on Reverse",
         "Btn_Accelerate"},
        {"hold Btn_Accelerate 1.3\nwait 0.5\n", "Tap and Hold\n the brake paddle\n to deccelerate", "Btn_Brake"},
        {"hold Btn_Brake 1.3\nwait 0.5\n", "Slide up the gear handle\n to go to Drive", "Gear_Slider"},
        {"key F\nwait 1\n", "Tap on the indicator to Switch\n it On or Off", "Btn_Indicator"},
        {"click Btn_Indicator\nwait 0.5\n", "Tap and Hold\n the acceleration paddle\n to move forward\n while the gear is on Drive",
         "Btn_Accelerate"},
        {"hold Btn_Accelerate 1.3\nwait 1\n", "Swipe your finger\n around the steering wheel\n to steer the vehicle",
         "Steer_Control"},
        {"hold-key Left 0.8\nwait 1\n", "", ""},
    };
    std::string script;
    for (size_t i = 0; i < steps.size(); ++i) script += steps[i].actions + "dump " + dumpAt(static_cast<int>(i)) + "\n";
    const ScriptRun first = run(script, "--play City:Level1");
    ASSERT_EQ(first.exitCode, 0) << first.lastLine;

    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        const json dump = readDump(dumpAt(static_cast<int>(i)));
        ASSERT_TRUE(dump.is_object()) << "step " << i;
        if (i == 0) {
            // The route turns right soon after the start: its hint finger is up from the first frames.
            const json* finger = dumpedObject(dump, "Finger_TurnRight");
            ASSERT_TRUE(finger);
            EXPECT_TRUE((*finger)["active"].get<bool>());
        }
        const json* pointer = dumpedObject(dump, "Tutorial_Pointer");
        ASSERT_TRUE(pointer) << "step " << i;
        if (*s.sentence) {
            EXPECT_EQ(textOf(dump, "Txt_Instruction"), s.sentence) << "step " << i;
            EXPECT_TRUE(overlap(rectOf(dump, "Tutorial_Pointer"), rectOf(dump, s.control)))
                << "step " << i << ": the pointer is not on " << s.control;
        } else {
            const json* image = dumpedComponent(pointer, "Image");
            ASSERT_TRUE(image);
            EXPECT_FALSE((*image)["enabled"].get<bool>()) << "the pointer is gone";
            const std::vector<double> panel = rectOf(dump, "Tutorial_Panel");
            ASSERT_EQ(panel.size(), 4u);
            EXPECT_LT(panel[2] - panel[0], 2.0) << "the panel has shrunk away";
        }
    }

    // The next start of City Level 1 drives without the lesson.
    const ScriptRun second = run("wait-scene City 30\nwait 2\ndump " + dir + "/again.json\n", "--play City:Level1");
    ASSERT_EQ(second.exitCode, 0) << second.lastLine;
    const json again = readDump(dir + "/again.json");
    ASSERT_TRUE(again.is_object());
    EXPECT_FALSE(dumpedObject(again, "Tutorial_Pointer"));
    EXPECT_FALSE(dumpedObject(again, "HelpPopup"));
    EXPECT_TRUE(dumpedObject(again, "Btn_Accelerate"));

    // The settings page plays it again.
    const ScriptRun replay = run("wait-scene MenuScene 20\nwait 5\nclick btn_settings\nwait 2\nclick btn_replayTutorial\n"
                                 "wait-scene City 30\nwait 2\ndump " + dir + "/replay.json\n");
    ASSERT_EQ(replay.exitCode, 0) << replay.lastLine;
    const json replayed = readDump(dir + "/replay.json");
    EXPECT_EQ(textOf(replayed, "Txt_Instruction"), steps[0].sentence);
    EXPECT_EQ(replay.result.value("level", std::string()), "Level1");
}

TEST_F(TutorialRunTest, AutopilotWinsTheFirstLevelWithTheTutorialRunning) {
    const ScriptRun r = runArgs("--play City:Level1 --autopilot");
    EXPECT_EQ(r.result.value("outcome", std::string()), "won") << r.lastLine;
}

} // namespace
