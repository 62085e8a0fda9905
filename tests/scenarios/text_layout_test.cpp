// No text leaves its box, in either language, on the screens a player meets: each screen is
// dumped on its way through the game and every active text's drawn size (measured with the
// game's own font) is held against its rect.
#include "tests/scenarios/script_fixture.h"

#include <string>
#include <vector>

namespace {

using hw::test::ScriptRun;
using nlohmann::json;

// The texts of a dump that stand out of their rects, one line each; `measured` counts the texts
// that had a drawn size at all.
std::vector<std::string> overflowing(const json& dump, int& measured) {
    std::vector<std::string> out;
    if (!dump.is_object()) return {"the dump cannot be read"};
    for (const json& scene : dump["scenes"])
        for (const json& o : scene["objects"]) {
            if (o["active"] != true) continue;
            const json* rect = nullptr;
            for (const json& c : o["components"])
                if (c.contains("screen_rect")) rect = &c["screen_rect"];
            for (const json& c : o["components"]) {
                if (c["kind"] != "Text" || !c.contains("text_size") || !rect) continue;
                // Collapsed to nothing by a scale tween: nothing is drawn.
                if (c["drawn_font_size"].get<int>() < 4) continue;
                ++measured;
                const json& r = *rect;
                const double boxW = r[2].get<double>() - r[0].get<double>(), boxH = r[3].get<double>() - r[1].get<double>();
                const double w = c["text_size"][0].get<double>(), h = c["text_size"][1].get<double>();
                if (w <= boxW + 1.0 && h <= boxH + 1.0) continue;
                out.push_back(o["path"].get<std::string>() + " \"" + c["text"].get<std::string>() + "\": " +
                              std::to_string(int(w)) + "x" + std::to_string(int(h)) + " in " + std::to_string(int(boxW)) +
                              "x" + std::to_string(int(boxH)));
            }
        }
    return out;
}

class TextLayoutTest : public hw::test::ScriptTest {
protected:
    std::string dumpAt(const std::string& name) const { return "dump " + dir + "/" + name + ".json\n"; }
};

TEST_F(TextLayoutTest, EveryTextFitsItsBoxInBothLanguagesAtBothSizes) {
    const char* const screens[] = {"menu", "settings", "levels", "loading", "garage", "hud", "pause", "win",
                                   "prefail", "fail"};
    // From the title card through every page into City Level 1 (with its tutorial), paused and
    // then won; then City Level 2 into its danger zone, given up and lost.
    const std::string aWin = "wait-scene Splash 5\nkey Space\nwait-scene MenuScene 20\nwait 5\n" + dumpAt("menu") +
                             "click btn_settings\nwait 3\n" + dumpAt("settings") +
                             "click btn_home\nwait 5\nclick btn_playGame\nwait 3\n" + dumpAt("levels") +
                             "click btn_lvl1\nwait-scene Loading 5\n" + dumpAt("loading") +
                             "wait-scene Garage_Select 30\nwait 3\n" + dumpAt("garage") +
                             "click Btn_Play\nwait-scene City 30\nwait 4\n" + dumpAt("hud") + "key P\nwait 1\n" +
                             dumpAt("pause") + "key P\nautopilot on\nwait-outcome 300\nwait 8\n" + dumpAt("win");
    const std::string aLoss = "wait-scene City\nautopilot on\nwait 8\nautopilot off\nhold-key Left 0.7\nwait 0.6\n"
                              "hold-key Right 0.6\nwait 5\nexpect-active LevelFailPrePopUpUI\n" +
                              dumpAt("prefail") + "click closebtn\nwait 3\nexpect-active LevelFailUI\n" + dumpAt("fail");
    const struct {
        const char* locale;
        const char* window;
    } cases[] = {
        {"LC_ALL=zh_CN.UTF-8", "1280x720"},
        {"LC_ALL=zh_CN.UTF-8", "1920x1080"},
        {"LC_ALL=en_US.UTF-8", "1280x720"},
        {"LC_ALL=en_US.UTF-8", "1920x1080"},
    };
    for (const auto& c : cases) {
        const std::string where = std::string(c.locale) + " at " + c.window;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        locale = c.locale;
        const ScriptRun won = run(aWin, std::string("--window ") + c.window);
        ASSERT_EQ(won.script(), "ok") << where << ": " << won.lastLine;
        const ScriptRun lost = run(aLoss, std::string("--window ") + c.window + " --play City:Level2");
        ASSERT_EQ(lost.script(), "ok") << where << ": " << lost.lastLine;
        for (const char* screen : screens) {
            int measured = 0;
            const std::vector<std::string> faults = overflowing(readDump(dir + "/" + screen + ".json"), measured);
            if (measured == 0 && faults.empty()) GTEST_SKIP() << "no font to measure texts with";
            EXPECT_GT(measured, 0) << where << ", " << screen;
            for (const std::string& f : faults) ADD_FAILURE() << where << ", " << screen << ": " << f;
        }
    }
}

} // namespace
