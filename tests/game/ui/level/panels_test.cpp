// The win, fail and pre-fail panels as the prefabs build them: collapse and show sequences, the
// title choice, the texts, and the pre-fail pop-up's offers and fill.
#include "tests/support/level_fixture.h"

#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/store_manager_zeth.h"

namespace {

// The tolerance covers both axes together, since it bounds the length of the difference. Eased
// scales end on computed floats, so the checks need this small slack instead of exact equality.
bool nearXY(glm::vec2 a, glm::vec2 b) { return glm::distance(a, b) < 1e-3f; }

// Looks up a text by its slash-separated path of child names below root. A path that matches
// nothing gives nullptr, and the tests use the result at once, so the paths must follow the
// panel's hierarchy exactly.
hw::Text* label(hw::GameObject* root, const char* path) {
    hw::Transform* t = root->transform().find(path);
    return t ? t->gameObject().getComponent<hw::Text>() : nullptr;
}

// Checks the collapsed state before any outcome is called, so the zero scales must come from
// building and starting the level and not from LevelWin. The same elements are then sampled twice,
// one frame after the win and again once all delays and growth are over.
TEST_F(LevelSceneTest, WinElementsStartCollapsedAndGrowFromNothing) {
    startLevel("City", "Level2");
    LevelWinAnimation* win = built.panels.levelWinUI->getComponent<LevelWinAnimation>();
    const std::vector<hw::GameObject*> elements = {
        win->mg_Panel, win->mg_title, win->game_win_tit, win->mg_share, win->mg_next, win->mg_retry,
        win->mg_home,  win->mg_moreGames, win->up_panel, win->strip_up, win->strip_down};
    for (hw::GameObject* e : elements) {
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(nearXY(scaleXY(e), {0.f, 0.f})) << e->name;
    }

    built.gm->LevelWin();
    EXPECT_EQ(LevelWinAnimation::staticscript_levelWin, win);
    frame();
    // One frame into the sequence the panel may have begun to grow but must still be small, which
    // rules out setting the final scale at once.
    EXPECT_LT(scaleXY(win->mg_Panel).x, 0.5f) << "grows, does not jump";
    EXPECT_TRUE(nearXY(scaleXY(win->mg_next), {0.f, 0.f})) << "still in its delay";
    run(2.f);
    // Both titles are missing from this list because which of them grows depends on the stored
    // progress; the WinTitle cases check that. The up_panel is checked apart, as it ends at its
    // own uneven scale of 0.9 by 0.88.
    for (hw::GameObject* e : {win->mg_Panel.get(), win->mg_next.get(), win->mg_retry.get(), win->mg_share.get(),
                              win->mg_home.get(), win->mg_moreGames.get(), win->strip_up.get(), win->strip_down.get()})
        EXPECT_TRUE(nearXY(scaleXY(e), {1.f, 1.f})) << e->name;
    EXPECT_TRUE(nearXY(scaleXY(win->up_panel), {0.9f, 0.88f}));
    // The scaleXY comparisons say nothing about depth, so z is checked separately. Collapsing must
    // zero x and y alone.
    EXPECT_FLOAT_EQ(win->mg_Panel->transform().localScale().z, 1.f) << "z is left alone";
}

// One row of stored progress and theme, with the title that must appear for it.
struct TitleCase {
    const char* theme;
    int cityProgress;  // -1: key absent
    bool champion;
};

class WinTitle : public LevelSceneTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(WinTitle, ChampionTitleOnceEveryCityLevelIsReached) {
    const TitleCase& c = GetParam();
    // The key goes in before the level starts, so whatever reads it during the start or the win
    // finds it. A progress of -1 skips the write and so tests the default for a missing key.
    if (c.cityProgress >= 0) hw::prefs::store().setInt("b", c.cityProgress);
    startLevel(c.theme, "Level1");
    LevelWinAnimation* win = built.panels.levelWinUI->getComponent<LevelWinAnimation>();
    built.gm->LevelWin();
    run(1.5f);
    // The two titles exclude each other: the expected one must reach full scale while the other
    // stays at zero. Checking both catches a win that shows the two on top of each other.
    hw::GameObject* shown = c.champion ? win->game_win_tit.get() : win->mg_title.get();
    hw::GameObject* hidden = c.champion ? win->mg_title.get() : win->game_win_tit.get();
    EXPECT_TRUE(nearXY(scaleXY(shown), {1.f, 1.f}));
    EXPECT_TRUE(nearXY(scaleXY(hidden), {0.f, 0.f}));
}

// The rows sit on both sides of the limit: 19 still gives the ordinary title and 20 gives the
// champion one. Playing Snow with 20 also earns it, so the theme being played does not matter,
// only the stored city progress.
INSTANTIATE_TEST_SUITE_P(Progress, WinTitle,
                         ::testing::Values(TitleCase{"City", -1, false}, TitleCase{"City", 19, false},
                                           TitleCase{"City", 20, true}, TitleCase{"Snow", 20, true},
                                           TitleCase{"Desert", 19, false}));

// The total adds the stored score to the two scores of this level: 3000 + 1000 + 500 = 4500. The
// prefs are filled before the level starts so that the win works from known amounts.
TEST_F(LevelSceneTest, WinPanelWritesScoresCashAndMessage) {
    hw::prefs::store().setInt("KORVAHAUL", 3000);
    hw::prefs::store().setInt("IngameCash", 250);
    startLevel("City", "Level2");
    // Has to exist before LevelWin, because the score lines checked below are logged during that
    // call.
    hw::LogCapture log;
    built.gm->LevelWin();
    hw::GameObject* root = built.panels.levelWinUI;
    EXPECT_EQ(label(root, "mg_Panel/Row_lscore/lscore")->text, "1000");
    EXPECT_EQ(label(root, "mg_Panel/Row_gscore/gscore")->text, "500");
    EXPECT_EQ(label(root, "mg_Panel/Row_tscore/tscore")->text, "4500");
    EXPECT_EQ(label(root, "mg_Panel/Matter_Blank")->text, "YOU DRIVED AWESOME!");
    // Read back after the win instead of assuming 250, since winning pays cash into the same key.
    // The label must show the balance with that payment included.
    const int balance = hw::prefs::store().getInt("IngameCash");
    EXPECT_EQ(label(root, "mg_Panel/CashPill/Cash_Avail")->text, "现金：" + std::to_string(balance));
    EXPECT_TRUE(log.contains("LScore:1000"));
    EXPECT_TRUE(log.contains("Tscore:4500"));

    // A second Show_Score must read the store again and print a zero balance as a digit, not as an
    // empty text.
    hw::prefs::store().setInt("IngameCash", 0);
    LevelWinAnimation::staticscript_levelWin->Show_Score();
    EXPECT_EQ(label(root, "mg_Panel/CashPill/Cash_Avail")->text, "现金：0");
}

TEST_F(LevelSceneTest, OutcomesWithoutTheirPanelStillCount) {
    startLevel("City", "Level2");
    // The manager's reference is dropped before the object is destroyed, and the frame afterwards
    // lets the destruction take effect. By then the static pointer must be null too, or later
    // callers would reach a dead panel.
    built.gm->levelWinUI.reset();
    hw::destroy(built.panels.levelWinUI);
    frame();
    EXPECT_EQ(LevelWinAnimation::staticscript_levelWin, nullptr);
    // The fallback of 100 applies only if the key has not been written yet. The check afterwards
    // asks for an increase and leaves the size of the reward open.
    const int before = hw::prefs::store().getInt("IngameCash", 100);
    built.gm->LevelWin();
    EXPECT_GT(hw::prefs::store().getInt("IngameCash"), before);
    EXPECT_TRUE(StaticVariables::sv_levelComplete);
}

TEST_F(LevelSceneTest, FailPanelTitleLeadsThePanelAndEveryElementArrives) {
    startLevel("City", "Level2");
    LevelFailAnimation* fail = built.panels.levelFailUI->getComponent<LevelFailAnimation>();
    // Two losses in a row: the second call must not overwrite the reason text or restart the
    // outcome.
    built.gm->LevelFail(FailReason::RedLight);
    built.gm->LevelFail(FailReason::HitCar);
    EXPECT_EQ(LevelFailAnimation::staticscript_levelFail, fail);
    EXPECT_EQ(fail->mtext_reason->text, "You ran a red light") << "the first loss names the reason";
    // 0.65 s falls between the two start times, after the title's 0.5 s and before the panel's 0.7
    // s, so a change to either delay or to their order shows up here.
    run(0.65f);
    EXPECT_GT(scaleXY(fail->mg_title).x, 0.f) << "the title starts at 0.5 s";
    EXPECT_TRUE(nearXY(scaleXY(fail->mg_Panel), {0.f, 0.f})) << "the panel waits until 0.7 s";
    run(1.5f);
    // Panel and title stop at 0.8, while the buttons and strips below go to full scale.
    EXPECT_TRUE(nearXY(scaleXY(fail->mg_Panel), {0.8f, 0.8f}));
    EXPECT_TRUE(nearXY(scaleXY(fail->mg_title), {0.8f, 0.8f}));
    for (hw::GameObject* e : {fail->mg_retry.get(), fail->mg_home.get(), fail->mg_moreGames.get(),
                              fail->up_panel2.get(), fail->up_strip2.get()})
        EXPECT_TRUE(nearXY(scaleXY(e), {1.f, 1.f})) << e->name;
}

// One stored value of unlimitedResumes and the three offer buttons it must switch on or off.
struct ResumeOfferCase {
    int unlimitedResumes;  // -1: key absent
    bool resumeNow, video, unlimited;
};

class PreFailOffers : public LevelSceneTest, public ::testing::WithParamInterface<ResumeOfferCase> {};

TEST_P(PreFailOffers, UnlimitedResumesOfferOnlyTheResumeButton) {
    const ResumeOfferCase& c = GetParam();
    // Written before the pop-up is activated, because activation is when the offers are chosen.
    if (c.unlimitedResumes >= 0) hw::prefs::store().setInt("unlimitedResumes", c.unlimitedResumes);
    startLevel("City", "Level2");
    // No frame runs between the activation and the checks, so the static instance and the buttons
    // must be set within setActive itself. The close button stays available in each case.
    built.panels.levelFailPrePopUpUI->setActive(true);
    auto* popUp = built.panels.levelFailPrePopUpUI->getComponent<LevelFailPrepopUpAnim>();
    EXPECT_EQ(LevelFailPrepopUpAnim::Instance_lfprepopUp, popUp);
    EXPECT_EQ(popUp->resumeNow->activeSelf(), c.resumeNow);
    EXPECT_EQ(popUp->WatchVideotoReplay->activeSelf(), c.video);
    EXPECT_EQ(popUp->watchUnlimitedResumes->activeSelf(), c.unlimited);
    EXPECT_TRUE(popUp->closebtn->activeSelf());
}

// Only the exact value 1 counts as owning unlimited resumes. A stored 2 gives the same offers as 0
// or a missing key, so the test is for equality, not for a positive number.
INSTANTIATE_TEST_SUITE_P(Store, PreFailOffers,
                         ::testing::Values(ResumeOfferCase{-1, false, true, true}, ResumeOfferCase{0, false, true, true},
                                           ResumeOfferCase{1, true, false, false},
                                           ResumeOfferCase{2, false, true, true}));

// Follows one countdown from start to loss. The samples fall after one frame, then at about 0.8 s,
// 2.3 s, and finally mf_answerSeconds later, when the bar must be full.
TEST_F(LevelSceneTest, PreFailCountdownFillsTheBarGrowsTheButtonsAndLosesTheLevelWhenFull) {
    startLevel("City", "Level2");
    // Stored before the pop-up opens. When the bar runs out this reason must become failReason,
    // which the end of the test checks.
    built.gm->preFailReason = FailReason::DangerZone;
    built.panels.levelFailPrePopUpUI->setActive(true);
    auto* popUp = built.panels.levelFailPrePopUpUI->getComponent<LevelFailPrepopUpAnim>();
    // Collapsed by hand, so that the later scale can only come from the button's own growth.
    popUp->WatchVideotoReplay->transform().setLocalScale({0.f, 0.f, 1.f});
    hw::LogCapture log;
    popUp->LfPrePopUpAnimCall();
    EXPECT_TRUE(log.contains("-->> LfPrePopUpAnimCall"));
    frame();
    const float early = popUp->youAreDead->fillAmount;
    EXPECT_LT(early, 0.5f);
    run(0.8f);
    EXPECT_GT(popUp->youAreDead->fillAmount, early);
    EXPECT_TRUE(nearXY(scaleXY(popUp->WatchVideotoReplay), {0.f, 0.f})) << "waits 1.55 s";
    run(1.5f);
    // The button starts after 1.55 s, and about 2.3 s have passed here, so its growth must be
    // complete. The uneven target scales are the buttons' intended resting scales.
    EXPECT_TRUE(nearXY(scaleXY(popUp->WatchVideotoReplay), {0.33f, 1.5f}));
    EXPECT_TRUE(nearXY(scaleXY(popUp->closebtn), {0.08f, 1.f}));
    EXPECT_LT(popUp->youAreDead->fillAmount, 1.f) << "the player has time to answer";
    EXPECT_FALSE(StaticVariables::sv_levelFailed);
    run(popUp->mf_answerSeconds);
    EXPECT_FLOAT_EQ(popUp->youAreDead->fillAmount, 1.f);
    // Running out does three things together: the pop-up closes, the level counts as lost and the
    // fail panel opens.
    EXPECT_FALSE(built.panels.levelFailPrePopUpUI->activeSelf());
    EXPECT_TRUE(StaticVariables::sv_levelFailed) << "a full bar loses the level";
    EXPECT_EQ(built.gm->failReason, FailReason::DangerZone) << "for what showed the pop-up";
    EXPECT_TRUE(built.panels.levelFailUI->activeSelf());
}

// A level may end while time stands still (a tutorial hint, a pause): the panels grow in, the
// pop-up's bar runs and its buttons can be reached all the same.
TEST_F(LevelSceneTest, PanelsAnimateWhileTheTimeScaleIsZero) {
    startLevel("City", "Level2");
    hw::Time::setTimeScale(0.f);
    built.panels.levelFailPrePopUpUI->setActive(true);
    auto* popUp = built.panels.levelFailPrePopUpUI->getComponent<LevelFailPrepopUpAnim>();
    popUp->LfPrePopUpAnimCall();
    run(1.f);
    // A low bar is enough, because the point is only that the fill moves at all while scaled time
    // stands still.
    EXPECT_GT(popUp->youAreDead->fillAmount, 0.05f);
    LevelFailAnimation* fail = built.panels.levelFailUI->getComponent<LevelFailAnimation>();
    built.gm->LevelFail();
    run(2.f);
    for (hw::GameObject* e : {fail->mg_retry.get(), fail->mg_home.get(), fail->mg_moreGames.get()})
        EXPECT_TRUE(nearXY(scaleXY(e), {1.f, 1.f})) << e->name;
    LevelWinAnimation* win = built.panels.levelWinUI->getComponent<LevelWinAnimation>();
    // One level plays both outcomes here, so the mark left by the loss is cleared before LevelWin
    // is asked to count as a win.
    StaticVariables::sv_levelFailed = false;
    built.gm->LevelWin();
    run(2.f);
    for (hw::GameObject* e : {win->mg_next.get(), win->mg_retry.get(), win->mg_home.get()})
        EXPECT_TRUE(nearXY(scaleXY(e), {1.f, 1.f})) << e->name;
}

} // namespace
