// The menu's page flow: which page the scene opens on, the title's entrance, the first-run keys,
// the back key, the settings page's delayed image, the strip position, theme numbers and the
// sound switch.
#include "menu_fixture.h"

#include "game/core/game_manager.h"
#include "game/ui/frontend/theme_selection.h"

namespace {

// The menu is sampled at three moments: right after opening for the page and the first-run keys,
// after 1 s, and after 3.8 s in all. The title is already at its place at the second sample but
// still small, and by the third it has full size and full alpha.
TEST_F(MenuTest, AFreshInstallOpensOnTheMainPageWithTheTitleGrowingOnlyAfterThreeSeconds) {
    openMenu();
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->stateMenu, EnumClass::MenuState::Main);
    EXPECT_TRUE(active(menu()->Menu_Page));
    EXPECT_FALSE(active(menu()->LevelSelection_Page));
    EXPECT_FALSE(active(menu()->Setting_Page));
    // The fallback of -1 differs from the expected 1, so a key that was never written fails here
    // and cannot pass by default.
    for (const std::string* k : {&GameSaveData::prefs_snowLvl, &GameSaveData::prefs_cityLvl,
                                 &GameSaveData::prefs_desertLvl, &GameSaveData::prefs_trucks})
        EXPECT_EQ(store().getInt(*k, -1), 1) << *k;
    EXPECT_TRUE(store().hasKey("countforlevel"));
    EXPECT_EQ(store().getInt("countforlevel", -1), 0);
    EXPECT_EQ(store().getString(GameSaveData::prefs_tutDone), "true");

    hw::GameObject* title = menu()->gameTitle;
    // This sample has to stay below the three-second mark. The later run of 2.8 s brings the total
    // to 3.8 s, which leaves room for the growth to finish.
    run(1.f);
    const glm::vec3 placed = title->transform().localPosition();
    EXPECT_NEAR(placed.x, 108.f, 0.5f);
    EXPECT_NEAR(placed.y, 234.f, 0.5f);
    EXPECT_LT(title->transform().localScale().x, 0.9f) << "still small before 3 s";
    run(2.8f);
    EXPECT_NEAR(title->transform().localScale().x, 1.f, 1e-3f);
    EXPECT_NEAR(title->getComponent<hw::CanvasGroup>()->alpha, 1.f, 1e-3f);
    ASSERT_TRUE(menu()->Menu_BG);
    EXPECT_TRUE(menu()->Menu_BG->isPlaying());
    EXPECT_NEAR(menu()->Menu_BG->volume, 0.7f, 1e-3f);
}

// The stored 9 and 4 differ from the first-run values 1 and 0, so a start that wrote its defaults
// over existing keys would show up here.
TEST_F(MenuTest, ExistingProgressKeysAreKept) {
    store().setInt(GameSaveData::prefs_cityLvl, 9);
    store().setInt("countforlevel", 4);
    openMenu();
    EXPECT_EQ(store().getInt(GameSaveData::prefs_cityLvl), 9);
    EXPECT_EQ(store().getInt("countforlevel"), 4);
}

// The request flag has to be set before openMenu(), because the opening page is chosen while the
// scene starts. The start also consumes it, so the flag is expected false afterwards.
TEST_F(MenuTest, ComingBackToPickTheNextLevelOpensTheLevelPageWithItsMusicAndNoTitle) {
    StaticVariables::sv_goToLvl = true;
    StaticVariables::sv_themeSelected = "City";
    openMenu();
    EXPECT_FALSE(StaticVariables::sv_goToLvl);
    EXPECT_EQ(menu()->stateMenu, EnumClass::MenuState::levelSelectionPage);
    EXPECT_TRUE(active(menu()->LevelSelection_Page));
    EXPECT_FALSE(active(menu()->Menu_Page));
    // After 3 s the level page's music is at its full 0.7, while the main page's music is neither
    // playing nor audible.
    run(3.f);
    EXPECT_TRUE(menu()->LS_BG->isPlaying());
    EXPECT_NEAR(menu()->LS_BG->volume, 0.7f, 1e-3f);
    EXPECT_FALSE(menu()->Menu_BG->isPlaying());
    EXPECT_NEAR(menu()->Menu_BG->volume, 0.f, 1e-4f);
}

// One press of the back key: the page it is pressed on, then the menu state and the selected theme
// expected after it.
struct BackCase {
    const char* name;
    int page;  // 0 main, 1 settings, 2 Snow level page, 3 awards, 4 ranking
    EnumClass::MenuState after;
    const char* theme;  // sv_themeSelected after the key
};

class BackKey : public MenuTest, public ::testing::WithParamInterface<BackCase> {};

// Each row opens its page through the same call the menu offers, presses the key and looks half a
// second later. The level page is the odd one out: it was opened with Snow, and the key leaves the
// player on a level page with City selected instead of going home.
TEST_P(BackKey, LeadsWhereThePageSays) {
    const BackCase& c = GetParam();
    openMenu();
    // Four seconds take the test past the title's entrance, so the pages are opened from a settled
    // main page.
    run(4.f);
    if (c.page == 1) menu()->SettingsMenu();
    if (c.page == 2) menu()->ThemeSelected(1);
    if (c.page == 3) menu()->AwardsMenu();
    if (c.page == 4) menu()->RankingMenu();
    run(1.f);
    // Only the awards and ranking rows have a board to check. One second after opening, the board
    // must have reached full size and the main page must be hidden.
    if (c.page >= 3) {
        EXPECT_TRUE(active(c.page == 3 ? menu()->Awards_Page : menu()->Ranking_Page));
        EXPECT_FALSE(active(menu()->Menu_Page));
        EXPECT_NEAR((c.page == 3 ? menu()->Awards_Board : menu()->Ranking_Board)->transform().localScale().x, 1.f, 1e-3f);
    }
    pressEscape();
    run(0.5f);
    EXPECT_EQ(menu()->stateMenu, c.after);
    EXPECT_EQ(StaticVariables::sv_themeSelected, c.theme);
    const bool levelPage = c.after == EnumClass::MenuState::levelSelectionPage;
    EXPECT_EQ(active(menu()->LevelSelection_Page), levelPage);
    EXPECT_FALSE(active(menu()->Setting_Page));
    EXPECT_FALSE(active(menu()->Awards_Page));
    EXPECT_FALSE(active(menu()->Ranking_Page));
    // On the main page the key must change nothing, so the play button is still expected at scale
    // 0.8.
    if (c.page == 0) {
        EXPECT_NEAR(menu()->btn_playGame->transform().localScale().x, 0.8f, 1e-3f) << "main page untouched";
    }
}

// The rows that never pick a theme expect an empty one. The last argument turns each row's name
// into the test's suffix, which GoogleTest requires to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Pages, BackKey,
                         ::testing::Values(BackCase{"MainIgnoresIt", 0, EnumClass::MenuState::Main, ""},
                                           BackCase{"SettingsGoHome", 1, EnumClass::MenuState::Main, ""},
                                           BackCase{"AwardsGoHome", 3, EnumClass::MenuState::Main, ""},
                                           BackCase{"RankingGoesHome", 4, EnumClass::MenuState::Main, ""},
                                           BackCase{"LevelPageReopensCity", 2,
                                                    EnumClass::MenuState::levelSelectionPage, "City"}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Two openings 0.5 s apart each run their own one-second delay. Counted from the first, the image
// is off at 0.95 s, on at 1.05 s, switched off by the test, still off at 1.45 s and on again at
// 1.55 s.
TEST_F(MenuTest, TheSettingsExtraImageShowsOneSecondAfterEachOpening) {
    openMenu();
    run(4.f);
    hw::Image* extra = menu()->integer;
    menu()->SettingsMenu();
    EXPECT_EQ(menu()->stateMenu, EnumClass::MenuState::SettingsPage);
    run(0.5f);
    // The second opening comes while the first delay is still running, and must neither cancel nor
    // restart it.
    menu()->SettingsMenu();
    run(0.45f);
    EXPECT_FALSE(extra->enabled());
    run(0.1f);
    EXPECT_TRUE(extra->enabled()) << "1 s after the first opening";
    // Without this the image would already be on, and the last check could not tell whether the
    // second delay fired.
    extra->setEnabled(false);
    run(0.4f);
    EXPECT_FALSE(extra->enabled());
    run(0.1f);
    EXPECT_TRUE(extra->enabled()) << "1 s after the second opening";
    EXPECT_TRUE(menu()->sterring->enabled());
    EXPECT_TRUE(menu()->joystick_Text->enabled());
    EXPECT_FALSE(active(menu()->Menu_Page));
}

// The joystick card stores 1 and the steering card 2. Clicking them in turn also shows that a
// later choice replaces the earlier one.
TEST_F(MenuTest, TheSettingsCardsChooseTheControlType) {
    openMenu();
    run(4.f);
    menu()->SettingsMenu();
    run(1.6f);
    ASSERT_NE(button("btn_joystick"), nullptr);
    button("btn_joystick")->click();
    EXPECT_EQ(GameManager::ChangeControls, 1);
    button("btn_sterring")->click();
    EXPECT_EQ(GameManager::ChangeControls, 2);
}

// A row gives the saved City progress and where the level strip must stand. A localX of 0 means
// that only the world position is checked.
struct StripCase {
    int cityProgress;  // -1: no key
    float worldX;
    float localX;  // checked when the row does not place the strip
};

class StripPosition : public MenuTest, public ::testing::WithParamInterface<StripCase> {};

// Progress is stored before the menu opens, because the strip is placed during the start. Progress
// 2 expects world x 8347, 7 and 8 expect 5900, 15 expects 2702, 19 and 20 expect 997. The values 0
// and 21, on either side of the 20 levels, fall back to 8347 like a missing key.
TEST_P(StripPosition, FollowsTheCityProgress) {
    const StripCase& c = GetParam();
    if (c.cityProgress >= 0) store().setInt(GameSaveData::prefs_cityLvl, c.cityProgress);
    StaticVariables::sv_goToLvl = true;
    openMenu();
    frame();
    const hw::Transform& strip = menu()->LS_ViewPort->transform();
    EXPECT_NEAR(strip.position().x, c.worldX, 0.01f);
    EXPECT_NEAR(strip.localPosition().y, -20.f, 0.01f);
    if (c.localX != 0.f) {
        EXPECT_NEAR(strip.localPosition().x, c.localX, 0.01f);
    }
}

// The strip's window stands where local x 6518 and world x 8347 are the same place.
INSTANTIATE_TEST_SUITE_P(Rows, StripPosition,
                         ::testing::Values(StripCase{-1, 8347.f, 6518.f}, StripCase{2, 8347.f, 0.f},
                                           StripCase{7, 5900.f, 0.f}, StripCase{8, 5900.f, 0.f},
                                           StripCase{15, 2702.f, 0.f}, StripCase{19, 997.f, 0.f},
                                           StripCase{20, 997.f, 0.f}, StripCase{0, 8347.f, 6518.f},
                                           StripCase{21, 8347.f, 6518.f}),
                         [](const auto& tp) {
                             // The missing-key row needs a name of its own, since "Progress-1"
                             // would put a minus sign into a test name.
                             const int v = tp.param.cityProgress;
                             return v < 0 ? std::string("NoKey") : "Progress" + std::to_string(v);
                         });

struct ThemeCase {
    int number;
    const char* theme;  // "" unchanged
    const char* scene;  // "" nothing loaded
};

class ThemeNumbers : public MenuTest, public ::testing::WithParamInterface<ThemeCase> {};

// The same number goes through two routes. ThemeSelected() stays in the menu scene and opens the
// level page, while SelectTheme() loads the theme's own scene. The numbers 0 and 4, just outside 1
// to 3, must leave theme, page and scene alone.
TEST_P(ThemeNumbers, PickTheThemeAndItsScene) {
    const ThemeCase& c = GetParam();
    openMenu();
    StaticVariables::sv_themeSelected = "";
    menu()->ThemeSelected(c.number);
    EXPECT_EQ(StaticVariables::sv_themeSelected, c.theme);
    EXPECT_EQ(menu()->stateMenu,
              *c.theme ? EnumClass::MenuState::levelSelectionPage : EnumClass::MenuState::Main);

    // Cleared again so that the second check sees what the chooser writes, not what the menu left
    // behind.
    StaticVariables::sv_themeSelected = "";
    auto* chooser = hw::createObject("Chooser")->addComponent<ThemeSelection>();
    frame();
    chooser->SelectTheme(c.number);
    EXPECT_EQ(StaticVariables::sv_themeSelected, c.theme);
    // The scene is compared only after another frame, which gives the requested load time to
    // happen.
    frame();
    EXPECT_EQ(scene(), *c.scene ? c.scene : "MenuScene");
}

// Snow's scene is IceThemeLevels, so a scene name cannot be formed by adding a suffix to the
// theme.
INSTANTIATE_TEST_SUITE_P(Numbers, ThemeNumbers,
                         ::testing::Values(ThemeCase{1, "Snow", "IceThemeLevels"},
                                           ThemeCase{2, "City", "CityThemeLevels"},
                                           ThemeCase{3, "Desert", "DesertThemeLevels"}, ThemeCase{0, "", ""},
                                           ThemeCase{4, "", ""}),
                         [](const auto& tp) { return "Theme" + std::to_string(tp.param.number); });

// The operation is called by its text name, so renaming it on the component breaks this test at
// run time and not at compile time.
TEST_F(MenuTest, BackToThemeLoadsTheFirstSceneOfTheBuild) {
    openMenu();
    auto* back = hw::createObject("Back")->addComponent<BackToTheme>();
    frame();
    ASSERT_TRUE(back->callOperation("ThemeScene"));
    frame();
    EXPECT_EQ(scene(), "Boot");
}

// One start of the menu with given stored keys, followed by one press of the sound switch.
struct SoundCase {
    const char* name;
    bool setUpDone;     // "OneTimeSoundCheck" holds 1
    const char* saved;  // "Sound" before the menu starts (null: none)
    float volume;       // listener volume once the menu is created
    bool onPicture;
    const char* afterSwitch;
};

class SoundSwitch : public MenuTest, public ::testing::WithParamInterface<SoundCase> {};

// While the set-up marker is missing, the start turns sound on, even over a saved "Off". Once it
// is stored, only the exact text "On" counts as on: "Maybe" or no value gives volume 0, and the
// switch then saves "On".
TEST_P(SoundSwitch, FollowsTheSavedSetting) {
    const SoundCase& c = GetParam();
    if (c.setUpDone) store().setInt("OneTimeSoundCheck", 1);
    if (c.saved) store().setString("Sound", c.saved);
    // Capturing begins before the menu opens, so the empty log expected at the end covers both the
    // start and the switch.
    hw::LogCapture log;
    openMenu();
    EXPECT_EQ(store().getInt("OneTimeSoundCheck"), 1);
    EXPECT_FLOAT_EQ(hw::AudioListener::volume(), c.volume);
    // Picture 0 stands for sound on and picture 1 for sound off.
    EXPECT_EQ(menu()->Btn_Sound->sprite, menu()->OnOff_Btns[c.onPicture ? 0 : 1]);

    menu()->SwitchSound();
    EXPECT_EQ(store().getString("Sound"), c.afterSwitch);
    const bool nowOn = std::string(c.afterSwitch) == "On";
    EXPECT_FLOAT_EQ(hw::AudioListener::volume(), nowOn ? 1.f : 0.f);
    EXPECT_EQ(menu()->Btn_Sound->sprite, menu()->OnOff_Btns[nowOn ? 0 : 1]);
    // GoogleTest evaluates the streamed message only on failure, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

INSTANTIATE_TEST_SUITE_P(Settings, SoundSwitch,
                         ::testing::Values(SoundCase{"FirstStartTurnsItOn", false, nullptr, 1.f, true, "Off"},
                                           SoundCase{"FirstStartOverridesAnOldOff", false, "Off", 1.f, true, "Off"},
                                           SoundCase{"OffSurvives", true, "Off", 0.f, false, "On"},
                                           SoundCase{"OnStaysOn", true, "On", 1.f, true, "Off"},
                                           SoundCase{"AnythingElseIsOff", true, "Maybe", 0.f, false, "On"},
                                           SoundCase{"NoneIsOff", true, nullptr, 0.f, false, "On"}),
                         [](const auto& tp) { return std::string(tp.param.name); });

} // namespace
