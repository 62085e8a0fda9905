// The language through the executable: a fresh store follows the system's locale, and the
// settings page's choice is shown at once, overrides the locale and is kept for the next start.
#include "tests/scenarios/script_fixture.h"

#include <string>

namespace {

using hw::test::ScriptRun;

class LanguagesTest : public hw::test::ScriptTest {
protected:
    // From the title card to the menu, to the settings page, back, and on into the garage,
    // checking what each says on the way.
    static std::string throughTheMenu(const std::string& play, const std::string& settings, const std::string& language,
                                      const std::string& owned, const std::string& cash) {
        return R"(wait-scene Splash 5
key Space
wait-scene MenuScene 20
wait 5
expect-text btn_playGame/Face/Plate/Text ")" + play + R"("
click btn_settings
wait 3
expect-text up_panel2/Title ")" + settings + R"("
expect-text btn_language/Plate/Text ")" + language + R"("
click btn_home
wait 5
)" + hw::test::kMenuToGarage + R"(expect-text mtext_locks ")" + owned + R"("
expect-text Cash_Avail ")" + cash + R"("
)";
    }
};

TEST_F(LanguagesTest, AFreshStoreFollowsTheLocale) {
    const struct {
        const char* locale;
        const char* play;
        const char* settings;
        const char* language;
        const char* owned;
        const char* cash;
    } cases[] = {
        {"LC_ALL= LC_MESSAGES= LANG=zh_CN.UTF-8", "开始", "设置", "中文", "这辆卡车可用", "现金：100"},
        {"LC_ALL= LC_MESSAGES= LANG=en_US.UTF-8", "PLAY", "SETTINGS", "ENGLISH", "THIS TRUCK IS YOURS", "CASH: 100"},
        {"LC_ALL= LC_MESSAGES=zh_CN.UTF-8 LANG=en_US.UTF-8", "开始", "设置", "中文", "这辆卡车可用", "现金：100"},
        // No language asked for: the source strings, the game's own mix.
        {"LC_ALL=C.UTF-8", "PLAY", "SETTINGS", "DEFAULT", "这辆卡车可用", "现金：100"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        locale = c.locale;
        const ScriptRun r = run(throughTheMenu(c.play, c.settings, c.language, c.owned, c.cash));
        EXPECT_EQ(r.exitCode, 0) << c.locale << ": " << r.lastLine;
        EXPECT_EQ(r.script(), "ok") << c.locale << ": " << r.error();
    }
}

TEST_F(LanguagesTest, TheChoiceOnTheSettingsPageOverridesTheLocaleAtOnceAndAcrossARestart) {
    locale = "LC_ALL= LC_MESSAGES= LANG=zh_CN.UTF-8";
    const ScriptRun first = run(R"(wait-scene Splash 5
key Space
wait-scene MenuScene 20
wait 5
click btn_settings
wait 3
expect-text up_panel2/Title "设置"
click btn_language
expect-pref Language en
expect-text btn_language/Plate/Text "ENGLISH"
expect-text up_panel2/Title "SETTINGS"
expect-text btn_speedUnit/Plate/Text "SPEED IN KM/H"
click btn_home
wait 5
expect-text btn_playGame/Face/Plate/Text "PLAY"
)" + hw::test::kMenuToGarage + R"(expect-text mtext_locks "THIS TRUCK IS YOURS"
)");
    ASSERT_EQ(first.exitCode, 0) << first.lastLine;
    ASSERT_EQ(first.script(), "ok") << first.error();

    const ScriptRun second = run(throughTheMenu("PLAY", "SETTINGS", "ENGLISH", "THIS TRUCK IS YOURS", "CASH: 100"));
    EXPECT_EQ(second.exitCode, 0) << second.lastLine;
    EXPECT_EQ(second.script(), "ok") << second.error();

    // Round the languages on offer, and back to Chinese.
    const ScriptRun third = run(R"(wait-scene Splash 5
key Space
wait-scene MenuScene 20
wait 5
click btn_settings
wait 3
click btn_language
expect-pref Language zh_CN
expect-text btn_language/Plate/Text "中文"
expect-text up_panel2/Title "设置"
)");
    EXPECT_EQ(third.exitCode, 0) << third.lastLine;
    EXPECT_EQ(third.script(), "ok") << third.error();
}

} // namespace
