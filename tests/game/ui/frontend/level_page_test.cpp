// The level page: counters and locks, choosing a level, counting watched videos, the marker
// animations, the pop, scrolling, and the theme level scenes.
#include "menu_fixture.h"

#include "engine/core/random.h"
#include "game/ads/ad_manager.h"
#include "game/setpieces/props.h"

#include <set>

namespace {

// Level numbers count from 1, while the page's Lock_lvl, texts and WatchVideos count from 0, so
// level n is read at index n - 1. A test that needs a saved counter writes it before
// openLevelPage(), so that the page finds it on opening.
class LevelPageTest : public MenuTest {
protected:
    // The menu opened straight on the level page of `theme`, its locks shown.
    void openLevelPage(const char* theme = "City") {
        StaticVariables::sv_themeSelected = theme;
        StaticVariables::sv_goToLvl = true;
        openMenu();
        frame();
    }
    // A level counts as open only when its lock, counter and video button are all gone. On a fresh
    // page levels 2 to 5 have no video button in the first place, so for them the lock and the
    // counter decide.
    static bool shownOpen(int level) {
        LevelSelectionManager* l = levels();
        return !l->Lock_lvl[level - 1]->enabled() && !l->texts[level - 1]->gameObject().activeSelf() &&
               !l->WatchVideos[level - 1]->gameObject().activeSelf();
    }
};

TEST_F(LevelPageTest, AFreshInstallCountsThreeToElevenVideosAndOpensOnlyLevelOne) {
    openLevelPage();
    LevelSelectionManager* l = levels();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(LevelSelectionManager::static_levelmgr, l);
    EXPECT_FALSE(store().hasKey(key(1)));
    EXPECT_FALSE(l->Lock_lvl[0]->enabled());
    for (int n = 2; n <= 10; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(store().getInt(key(n)), n + 1);
        EXPECT_EQ(l->texts[n - 1]->text, std::to_string(n + 1));
        EXPECT_TRUE(l->texts[n - 1]->gameObject().activeSelf());
        EXPECT_TRUE(l->Lock_lvl[n - 1]->enabled());
        EXPECT_EQ(l->WatchVideos[n - 1]->gameObject().activeSelf(), n >= 6) << "levels 2 to 5 open by winning only";
    }
}

TEST_F(LevelPageTest, StoredCountersAreShownAsTheyAre) {
    // Zero and below both mean open. The -2 must come back unchanged, which shows that the page
    // neither resets a counter that exists nor lifts a negative one to zero.
    store().setInt(key(3), 0);
    store().setInt(key(7), -2);
    store().setInt(key(8), 5);
    openLevelPage();
    EXPECT_TRUE(shownOpen(3));
    EXPECT_TRUE(shownOpen(7));
    EXPECT_EQ(store().getInt(key(7)), -2);
    EXPECT_FALSE(shownOpen(8));
    EXPECT_EQ(levels()->texts[7]->text, "5");
}

TEST_F(LevelPageTest, ALockedLevelOnlyWritesALine) {
    openLevelPage();
    hw::LogCapture log;
    button("btn_lvl2")->click();
    frame();
    // The number at the end is the counter, not the level: level 2 starts at 3.
    EXPECT_TRUE(log.contains("Locked this level3"));
    EXPECT_EQ(scene(), "MenuScene");
    EXPECT_EQ(StaticVariables::sv_LoadScene, "");
    EXPECT_EQ(StaticVariables::sv_levelSelected, "");
}

struct OpenCase {
    int level;
    int stored;  // "levelvideo" + level before the page starts; -99: none
};

class OpenLevel : public LevelPageTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenLevel, GoesToTheGarageThroughTheLoadingScreen) {
    const OpenCase& c = GetParam();
    // -99 leaves the key out, because 0 and negative numbers are real counters that the cases use.
    if (c.stored != -99) store().setInt(key(c.level), c.stored);
    openLevelPage("Desert");
    StaticVariables::sv_containerType = 0;
    hw::LogCapture log;
    button(("btn_lvl" + std::to_string(c.level)).c_str())->click();
    EXPECT_EQ(StaticVariables::sv_containerType, 2);
    EXPECT_EQ(StaticVariables::sv_levelSelected, "Level" + std::to_string(c.level));
    EXPECT_EQ(StaticVariables::sv_LoadScene, "Garage_Select");
    EXPECT_EQ(StaticVariables::sv_themeSelected, "Desert");
    EXPECT_TRUE(log.contains("load::2"));
    // The click fills the statics at once, but the scene changes in the next frame, so its name is
    // read after that.
    frame();
    EXPECT_EQ(scene(), "Loading");
}

TEST_F(LevelPageTest, StartingALevelPicksItsSkyAtRandomFromTheFirstTwo) {
    openLevelPage("Snow");
    std::set<int> worlds;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        hw::Random::seed(seed);
        // 3 lies outside the expected set, so a call that left the sky alone would put 3 into
        // worlds and fail the comparison.
        skibokschange::world = 3;
        // Level 1 is open on a fresh install, so the call takes the starting path. No frame runs
        // inside the loop, so the requested load does not take the page away between seeds.
        LevelSelectionManager::static_levelmgr->checkLevelStatus(1);
        worlds.insert(skibokschange::world);
    }
    EXPECT_EQ(worlds, (std::set<int>{1, 2}));
}

INSTANTIATE_TEST_SUITE_P(Levels, OpenLevel, ::testing::Values(OpenCase{1, -99}, OpenCase{6, 0}, OpenCase{5, -3}),
                         [](const auto& tp) { return "Level" + std::to_string(tp.param.level); });

// The gate is "no video left to watch": one still to go keeps the level shut.
struct GateCase {
    int stored;
    bool opens;
};

class LevelGate : public LevelPageTest, public ::testing::WithParamInterface<GateCase> {};

// The look of the page and the click are checked separately, since a level could look open and
// still refuse the click.
TEST_P(LevelGate, OpensOnlyWithNoVideoLeft) {
    const GateCase& c = GetParam();
    store().setInt(key(6), c.stored);
    openLevelPage();
    EXPECT_EQ(shownOpen(6), c.opens);
    hw::LogCapture log;
    button("btn_lvl6")->click();
    EXPECT_EQ(StaticVariables::sv_LoadScene, c.opens ? "Garage_Select" : "");
    EXPECT_EQ(StaticVariables::sv_levelSelected, c.opens ? "Level6" : "");
    // The refusal line must be there exactly when the level is shut: with 1 stored, the click
    // writes "Locked this level1".
    EXPECT_EQ(log.contains("Locked this level" + std::to_string(c.stored)), !c.opens);
}

INSTANTIATE_TEST_SUITE_P(Counts, LevelGate,
                         ::testing::Values(GateCase{2, false}, GateCase{1, false}, GateCase{0, true}, GateCase{-1, true}),
                         [](const auto& tp) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the sign is spelled out: -1 becomes Minus1.
                             return (tp.param.stored < 0 ? "Minus" : "") + std::to_string(std::abs(tp.param.stored));
                         });

class WonLevel : public LevelPageTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WonLevel, OpensTheNextLevelNumberInEveryTheme) {
    // Winning "Level3" anywhere opens level 4.
    LevelSelectionManager::UnlockNextLevel(4);
    // The counter is written before the page exists. Its key holds a level number and no theme, so
    // each theme's page must show the same level open.
    openLevelPage(GetParam());
    EXPECT_TRUE(shownOpen(4));
    EXPECT_FALSE(shownOpen(5));
}

INSTANTIATE_TEST_SUITE_P(Themes, WonLevel, ::testing::Values("Snow", "City", "Desert"));

TEST_F(LevelPageTest, WinningLevelTenWritesACounterNoPageShows) {
    LevelSelectionManager::UnlockNextLevel(11);
    EXPECT_TRUE(store().hasKey(key(11)));
    // The fallback -1 tells a stored 0 from a missing key.
    EXPECT_EQ(store().getInt(key(11), -1), 0);
    openLevelPage();
    EXPECT_EQ(store().getInt(key(10)), 11);
}

struct LevelVideoCase {
    int before;
    int after;
    bool open;
};

class WatchedVideo : public LevelPageTest, public ::testing::WithParamInterface<LevelVideoCase> {};

TEST_P(WatchedVideo, CountsDownAndShowsTheLevelOpenAtOnce) {
    const LevelVideoCase& c = GetParam();
    store().setInt(key(7), c.before);
    openLevelPage();
    // The level is named first, because checkVideoStatus() takes no level itself. No frame runs
    // before the checks, so the new state must already be on the page.
    levels()->WatchVideolevelOn(7);
    levels()->checkVideoStatus();
    EXPECT_EQ(store().getInt(key(7)), c.after);
    EXPECT_EQ(shownOpen(7), c.open);
    if (!c.open) {
        EXPECT_EQ(levels()->texts[6]->text, std::to_string(c.after));
    }
}

// A counter at 0 goes on to -1: the count does not stop at zero, and the level stays open.
INSTANTIATE_TEST_SUITE_P(Counts, WatchedVideo,
                         ::testing::Values(LevelVideoCase{1, 0, true}, LevelVideoCase{3, 2, false}, LevelVideoCase{0, -1, true}),
                         [](const auto& tp) { return "Count" + std::to_string(tp.param.before); });

TEST_F(LevelPageTest, AVideoWatchedFromALevelsVideoButtonCountsForThatLevel) {
    openLevelPage();
    auto* ads = hw::createObject("AdManager")->addComponent<AdManager>();
    frame();
    // Its hand-over to build position 1 is not what this test looks at.
    ads->stopAllRoutines();
    // Index 7 is level 8, whose counter starts at 9. The click only notes the level; the reward
    // then takes 9 to 8.
    levels()->WatchVideos[7]->gameObject().getComponent<hw::Button>()->click();
    EXPECT_EQ(levels()->currrentWatchVideoLevel, 8);
    EXPECT_EQ(store().getInt(key(8)), 9) << "nothing counts before the reward";
    ads->OnRewardedEarned();
    EXPECT_EQ(store().getInt(key(8)), 8);
    EXPECT_EQ(levels()->texts[7]->text, "8");
}

TEST_F(LevelPageTest, UnlockingAllLevelsVisuallyShowsEveryCounterGone) {
    openLevelPage();
    levels()->UnLockAllLevelsVisually();
    for (int n = 2; n <= 10; ++n) {
        EXPECT_EQ(store().getInt(key(n), -1), 0);
        EXPECT_TRUE(shownOpen(n)) << n;
    }
}

struct MarkerCase {
    const char* theme;
    const std::string* progressKey;
    int progress;
    int animated;
    glm::vec2 scale;
    float checkAt;  // seconds after the page opened
};

class MarkerAnimation : public LevelPageTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerAnimation, GrowsTheReachedMarkersOfTheTheme) {
    const MarkerCase& c = GetParam();
    store().setInt(*c.progressKey, c.progress);
    openLevelPage(c.theme);
    run(c.checkAt);
    const std::vector<hw::Ref<hw::GameObject>>& markers = levels()->mg_lvlShow;
    for (int i = 0; i < c.animated; ++i) {
        EXPECT_NEAR(scaleOf(markers[i]).x, c.scale.x, 1e-3f) << i;
        EXPECT_NEAR(scaleOf(markers[i]).y, c.scale.y, 1e-3f) << i;
    }
    // The marker after the last grown one must be untouched: with three grown, markers[3] still
    // has its 6.4. The City case grows ten and skips this check.
    if (c.animated < 5) {
        EXPECT_NEAR(scaleOf(markers[c.animated]).x, 6.4f, 1e-3f) << "left as the page set it";
    }
    // The pop sits on the last grown marker, so progress 3 in Snow picks markers[2].
    EXPECT_EQ(levels()->mg_lvlPopEffect.get(), markers[c.animated - 1].get());
}

// The number of grown markers does not simply follow the stored progress: Snow at 7 grows one,
// Desert at 0 still grows one, and City at 7 grows ten.
INSTANTIATE_TEST_SUITE_P(
    Themes, MarkerAnimation,
    ::testing::Values(MarkerCase{"Snow", &GameSaveData::prefs_snowLvl, 7, 1, {1.5f, 1.75f}, 2.5f},
                      MarkerCase{"Snow", &GameSaveData::prefs_snowLvl, 3, 3, {1.5f, 1.75f}, 2.5f},
                      MarkerCase{"Desert", &GameSaveData::prefs_desertLvl, 4, 4, {1.f, 1.f}, 3.5f},
                      MarkerCase{"Desert", &GameSaveData::prefs_desertLvl, 0, 1, {1.f, 1.f}, 3.5f},
                      MarkerCase{"City", &GameSaveData::prefs_cityLvl, 7, 10, {6.3f, 2.2f}, 2.5f}),
    [](const auto& tp) { return std::string(tp.param.theme) + std::to_string(tp.param.progress); });

TEST_F(LevelPageTest, CityShowsTheLocksSmaller) {
    openLevelPage();
    run(0.5f);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(scaleOf(&levels()->Lock_lvl[i]->gameObject()).x, 0.72f, 1e-3f) << i;
}

TEST_F(LevelPageTest, TwoSnowAnimationsWithinThreeSecondsPopOnce) {
    openLevelPage();
    run(1.5f);
    hw::LogCapture log;
    levels()->SnowShow(2);
    run(1.f);
    // This call comes 1 s after the first, and the log then runs 4 s longer, so a second pop three
    // seconds after this call would be counted too.
    levels()->SnowShow(2);
    run(4.f);
    EXPECT_EQ(log.count("ItweenPOP executed"), 1);
    EXPECT_TRUE(hw::Tween::isTweeningNamed("PopEffect"));
    EXPECT_EQ(levels()->mg_lvlPopEffect.get(), levels()->mg_lvlShow[1].get());
}

TEST_F(LevelPageTest, LeavingForTheMainPageHidesTheLevelItems) {
    openLevelPage("Snow");
    run(4.f);
    menu()->GameTitle();
    run(0.5f);
    EXPECT_FALSE(active(menu()->LevelSelection_Page));
    // The static pointer is already cleared, yet levels() still reaches the page object, so the
    // markers can be read after leaving.
    EXPECT_EQ(LevelSelectionManager::static_levelmgr, nullptr);
    for (const auto& item : levels()->mg_lvlShow) EXPECT_FLOAT_EQ(scaleOf(item).x, 0.f);
}

struct ScrollCase {
    bool allOpen;
    float end;
    const char* line;  // expected diagnostic line, or "" for none
};

class ScrollToLocked : public LevelPageTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollToLocked, EndsAtTheFirstLockedLevel) {
    const ScrollCase& c = GetParam();
    openLevelPage();
    if (c.allOpen) LevelSelectionManager::UnLockAllLevels();
    const float restX = menu()->LS_ViewPort->transform().localPosition().x;
    hw::LogCapture log;
    levels()->ShowCurrentUnlockedLevel();
    run(0.6f);
    EXPECT_NEAR(levels()->levelsHorizontalScrollbar->value(), c.end, 1e-4f);
    // An empty line means that no message with this prefix may appear, whatever level it names.
    if (*c.line) {
        EXPECT_TRUE(log.contains(c.line));
    } else {
        EXPECT_FALSE(log.contains("UNLOCKE LEVEL"));
    }
    EXPECT_LT(menu()->LS_ViewPort->transform().localPosition().x, restX) << "the strip follows its bar";
}

// On a fresh install level 2 is the first locked one, and the bar ends at 0.09. With nothing
// locked it still moves, to 0.495, but writes no such line.
INSTANTIATE_TEST_SUITE_P(Counters, ScrollToLocked,
                         ::testing::Values(ScrollCase{false, 0.09f, "UNLOCKE LEVEL2"}, ScrollCase{true, 0.495f, ""}),
                         [](const auto& tp) { return std::string(tp.param.allOpen ? "AllOpen" : "Fresh"); });

TEST_F(LevelPageTest, TheStripShowsWhereThePlayerDragsItsBar) {
    openLevelPage();
    hw::Scrollbar* bar = levels()->levelsHorizontalScrollbar;
    // A reference, so it follows the strip, while rest and half are copies taken at their moment.
    // The frame after each setValue() lets the strip catch up with the bar.
    const hw::Transform& strip = menu()->LS_ViewPort->transform();
    const float rest = strip.localPosition().x;
    bar->setValue(0.5f);
    frame();
    const float half = strip.localPosition().x;
    EXPECT_LT(half, rest);
    bar->setValue(1.f);
    frame();
    EXPECT_NEAR(strip.localPosition().x - half, half - rest, 0.5f) << "even travel";
    bar->setValue(0.f);
    frame();
    EXPECT_NEAR(strip.localPosition().x, rest, 0.01f);
}

class ThemeLevelsSceneTest : public MenuTest {
protected:
    // The build index is looked up by name, so the scene's place in the list does not matter. Two
    // frames follow so that the page has started before a test reads it.
    void open(const char* theme) {
        hw::Engine& e = hw::Engine::get();
        e.addScene("ThemePage", themeLevelsScene(theme));
        e.loadSceneNow(e.buildIndexOf("ThemePage"));
        frame();
        frame();
    }
};

TEST_F(ThemeLevelsSceneTest, ALevelChoiceThereGoesTheSameWayForThatTheme) {
    open("Snow");
    LevelSelectionManager* page = LevelSelectionManager::static_levelmgr;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->totalLevels, 5);
    EXPECT_EQ(hw::findObject("btn_lvl6"), nullptr);
    EXPECT_TRUE(page->Lock_lvl[4]->enabled());
    EXPECT_EQ(store().getInt(key(10)), 11) << "every counter exists once a page has shown";

    hw::LogCapture log;
    button("btn_lvl2")->click();
    EXPECT_TRUE(log.contains("Locked this level3"));
    button("btn_lvl1")->click();
    EXPECT_EQ(StaticVariables::sv_themeSelected, "Snow");
    EXPECT_EQ(StaticVariables::sv_levelSelected, "Level1");
    EXPECT_EQ(StaticVariables::sv_LoadScene, "Garage_Select");
    frame();
    EXPECT_EQ(scene(), "Loading");
}

TEST_F(ThemeLevelsSceneTest, ItsBackButtonReturnsToTheFirstScene) {
    open("City");
    EXPECT_NE(hw::findObject("btn_lvl10"), nullptr);
    button("btn_Back")->click();
    frame();
    EXPECT_EQ(scene(), "Boot");
}

} // namespace
