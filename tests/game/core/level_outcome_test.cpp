// Level outcome: the first outcome counts, what a win pays and opens, the music change, pause and
// resume, and the resume from a save point.
#include "tests/support/level_fixture.h"

#include "game/core/store_manager_zeth.h"
#include "game/rules/save_points.h"

#include <set>

namespace {

// Falls back to 100, the balance of a fresh start, so that differences come out right before any
// cash is stored.
int cash() { return hw::prefs::store().getInt("IngameCash", 100); }
bool isReward(int amount) { return amount == 1000 || amount == 1500 || amount == 2000 || amount == 2500; }

struct OutcomeCase {
    const char* calls;  // 'W' LevelWin, 'F' LevelFail, in order
    bool won;           // the first call was a win
};

// Each case plays a string of calls on a freshly started level and expects the result of the first
// one alone.
class OutcomeGuard : public LevelSceneTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(OutcomeGuard, OnlyTheFirstOutcomeCounts) {
    const OutcomeCase& c = GetParam();
    startLevel("City", "Level3");
    const int cashBefore = cash();
    // The calls follow each other with no frame between them, so the first must block the others
    // at once and not at the next update.
    for (const char* call = c.calls; *call; ++call) {
        if (*call == 'W') GameManager::staticscript_GM->LevelWin();
        else GameManager::staticscript_GM->LevelFail();
    }
    frame();

    EXPECT_EQ(StaticVariables::sv_levelComplete, c.won);
    EXPECT_EQ(StaticVariables::sv_levelFailed, !c.won);
    EXPECT_EQ(built.panels.levelWinUI->activeSelf(), c.won);
    EXPECT_EQ(built.panels.levelFailUI->activeSelf(), !c.won);
    EXPECT_FALSE(built.controls->activeSelf());
    if (c.won) {
        EXPECT_TRUE(isReward(cash() - cashBefore)) << "paid once: " << cash() - cashBefore;
        // The reward varies but the score does not, so exactly 1500 shows that a second win was
        // not counted.
        EXPECT_EQ(hw::prefs::store().getInt("KORVAHAUL"), 1500);
        // Winning Level3 opens number 4. An opened level is stored as 0, so the fallback of -1
        // tells it from a missing key.
        EXPECT_EQ(hw::prefs::store().getInt("levelvideo4", -1), 0);
    } else {
        EXPECT_EQ(cash(), cashBefore);
        EXPECT_EQ(hw::prefs::store().getInt("KORVAHAUL"), 0);
        EXPECT_EQ(GameManager::TOTALSCORE, 0);
        EXPECT_FALSE(hw::prefs::store().hasKey("levelvideo4"));
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, OutcomeGuard,
                         ::testing::Values(OutcomeCase{"W", true}, OutcomeCase{"WW", true}, OutcomeCase{"WF", true},
                                           OutcomeCase{"F", false}, OutcomeCase{"FW", false},
                                           OutcomeCase{"FF", false}));

TEST_F(LevelSceneTest, EveryWinPaysOneOfTheFourRewardsAndAddsFifteenHundredToTheSavedScore) {
    hw::prefs::store().setInt("KORVAHAUL", 700);
    startLevel("City", "Level1");
    EXPECT_EQ(GameManager::TOTALSCORE, 700) << "loaded at creation";
    std::set<int> seen;
    for (int i = 1; i <= 200; ++i) {
        // Clearing the flag lifts the rule that only the first outcome counts, so one loaded level
        // can be won 200 times.
        StaticVariables::sv_levelComplete = false;
        const int before = cash();
        GameManager::staticscript_GM->LevelWin();
        const int reward = cash() - before;
        ASSERT_TRUE(isReward(reward)) << reward;
        seen.insert(reward);
        // The score grows by the same amount whatever the reward was: after three wins it is 700 +
        // 4500 = 5200.
        ASSERT_EQ(hw::prefs::store().getInt("KORVAHAUL"), 700 + 1500 * i);
    }
    EXPECT_EQ(seen.size(), 4u) << "all four amounts come up";
    // These two parts make up the 1500 that each win adds.
    EXPECT_EQ(GameManager::LEVELSCORE, 1000);
    EXPECT_EQ(GameManager::GOODSSCORE, 500);
}

// Another copy of the game on the same store wins meanwhile: both wins count.
TEST_F(LevelSceneTest, AWinAddsItsScoreToWhatTheStoreHoldsThen) {
    hw::prefs::store().setInt("KORVAHAUL", 700);
    startLevel("City", "Level1");
    // TOTALSCORE still holds the 700 loaded with the level. Adding to that would store 2200 and
    // lose the other win; reading the store again gives 3700.
    hw::prefs::store().setInt("KORVAHAUL", 700 + 1500);
    GameManager::staticscript_GM->LevelWin();
    EXPECT_EQ(hw::prefs::store().getInt("KORVAHAUL"), 700 + 2 * 1500);
    EXPECT_EQ(GameManager::TOTALSCORE, 700 + 2 * 1500);
}

struct UnlockCase {
    const char* theme;
    const char* level;
    const char* opened;
};

// The stored key carries the level number but no theme: Level1 opens levelvideo2 in City and in
// Snow alike.
class NextLevelUnlock : public LevelSceneTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(NextLevelUnlock, WinningLevelNOpensLevelNPlusOneInEveryTheme) {
    // Preset to a value that is neither 0 nor the fallback, so the win has to overwrite the entry,
    // not merely create it when missing.
    hw::prefs::store().setInt(GetParam().opened, 7);
    startLevel(GetParam().theme, GetParam().level);
    GameManager::staticscript_GM->LevelWin();
    EXPECT_EQ(hw::prefs::store().getInt(GetParam().opened, -1), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, NextLevelUnlock,
                         ::testing::Values(UnlockCase{"City", "Level1", "levelvideo2"},
                                           UnlockCase{"City", "Level10", "levelvideo11"},
                                           UnlockCase{"City", "Level20", "levelvideo21"},
                                           UnlockCase{"Desert", "Level6", "levelvideo7"},
                                           UnlockCase{"Snow", "Level1", "levelvideo2"}));

TEST_F(LevelSceneTest, OutcomesSwapTheDrivingMusicForTheirOwn) {
    for (const bool win : {true, false}) {
        // The win of the first pass would otherwise block the fail of the second.
        resetAll();
        startLevel("City", "Level2");
        GameManager* gm = built.gm;
        // Gives the driving music time to be playing before the outcome has to stop it.
        run(1.f);
        if (win) gm->LevelWin();
        else gm->LevelFail();
        hw::AudioSource* outcome = win ? gm->LC_BG.get() : gm->LF_BG.get();
        hw::AudioSource* other = win ? gm->LF_BG.get() : gm->LC_BG.get();
        EXPECT_FALSE(gm->Play_BG->isPlaying());
        // Only the driving music gives way; the ambience plays on under either outcome.
        EXPECT_TRUE(gm->Ambi_BG->isPlaying());
        EXPECT_TRUE(outcome->isPlaying());
        EXPECT_FALSE(other->isPlaying());
        run(2.6f);
        EXPECT_NEAR(outcome->volume, 0.75f, 1e-3f);
    }
}

TEST_F(LevelSceneTest, PauseStopsGameTimeAndSoundAndSwapsThePanelForTheControls) {
    startLevel("City", "Level2");
    GameManager* gm = built.gm;
    gm->PauseUI();
    EXPECT_FLOAT_EQ(hw::Time::timeScale(), 0.f);
    EXPECT_FLOAT_EQ(hw::AudioListener::volume(), 0.f);
    EXPECT_TRUE(built.panels.mg_pauseUI->activeSelf());
    EXPECT_FALSE(built.controls->activeSelf());
    // The music is silenced through the listener's volume, which is why its gain is read here.
    EXPECT_FLOAT_EQ(gm->Play_BG->effectiveGain(), 0.f);
    const double gameTime = hw::Time::time();
    // Frames still run during a pause, but game time must not advance at all.
    run(1.f);
    EXPECT_DOUBLE_EQ(hw::Time::time(), gameTime);
    EXPECT_FALSE(StaticVariables::sv_levelComplete || StaticVariables::sv_levelFailed) << "pausing is no outcome";

    // The pause panel's own resume button.
    hw::Transform* resume = built.panels.mg_pauseUI->transform().find("PausePanel/Btn_Resume");
    ASSERT_NE(resume, nullptr);
    // Goes through the button, so that its connection to the resume is tested along with the
    // resume itself.
    resume->gameObject().getComponent<hw::Button>()->click();
    EXPECT_FLOAT_EQ(hw::Time::timeScale(), 1.f);
    EXPECT_FLOAT_EQ(hw::AudioListener::volume(), 1.f);
    EXPECT_FALSE(built.panels.mg_pauseUI->activeSelf());
    EXPECT_TRUE(built.controls->activeSelf());
    run(0.5f);
    // Half a second is run, and the bound of 0.4 leaves some slack.
    EXPECT_GT(hw::Time::time(), gameTime + 0.4);
}

TEST_F(LevelSceneTest, LosingFocusWhileDrivingPausesSoThePausePanelAwaitsTheReturn) {
    startLevel("City", "Level2");
    run(1.f);
    ASSERT_TRUE(built.controls->activeInHierarchy());
    hw::Engine::get().setAppPaused(true);
    // Getting the focus back must not resume the game: the pause panel stays up with time and
    // sound still at 0.
    hw::Engine::get().setAppPaused(false);
    run(0.5f);
    EXPECT_TRUE(built.panels.mg_pauseUI->activeSelf());
    EXPECT_FLOAT_EQ(hw::Time::timeScale(), 0.f);
    EXPECT_FLOAT_EQ(hw::AudioListener::volume(), 0.f);

    // Under a panel of its own a level is not driven: focus leaves the panel as it is.
    built.gm->ResumeUI();
    // Failing puts up its own panel and, as after any outcome, hides the controls, so the level no
    // longer counts as being driven.
    built.gm->LevelFail();
    run(0.5f);
    hw::Engine::get().setAppPaused(true);
    EXPECT_FALSE(built.panels.mg_pauseUI->activeSelf());
    EXPECT_TRUE(built.panels.levelFailUI->activeSelf());
}

// A save point under a moved parent, so that its local and world poses differ.
hw::GameObject* savePoint(const char* name, glm::vec3 parentAt, glm::vec3 local, float yaw) {
    hw::GameObject* holder = hw::createObject(std::string(name) + "Holder");
    holder->transform().setPosition(parentAt);
    // The quarter turn makes local and world rotation differ, not just the positions.
    holder->transform().setRotation(hw::quatFromEuler({0.f, 90.f, 0.f}));
    hw::GameObject* point = hw::createObject(name, holder);
    point->transform().setLocalPosition(local);
    point->transform().setLocalRotation(hw::quatFromEuler({0.f, yaw, 0.f}));
    return point;
}

TEST_F(LevelSceneTest, ResumeFromSavePointUsesTheTrailersPointWorldPoseElseTheTrucksLocalPose) {
    // The truck's point is set in both passes, so the second also shows that the trailer's point
    // takes precedence when both are there.
    for (const bool withTrailer : {false, true}) {
        resetAll();
        startLevel("City", "Level2");
        auto* handler = hw::createObject("SavePoints")->addComponent<SavePointHandler>();
        hw::GameObject* truckPoint = savePoint("TruckPoint", {100.f, 0.f, 0.f}, {3.f, 1.f, 4.f}, 20.f);
        hw::GameObject* trailerPoint = savePoint("TrailerPoint", {0.f, 0.f, 200.f}, {5.f, 2.f, 6.f}, 40.f);
        frame();
        handler->LastSavePointTransform = truckPoint;
        if (withTrailer) handler->LastSavePointTransformTrailer = trailerPoint;

        GameManager::staticscript_GM->WatchVideoToResumePreFail();
        const hw::Transform& t = truck()->transform();
        if (withTrailer) {
            EXPECT_NEAR(glm::distance(t.position(), trailerPoint->transform().position()), 0.f, 1e-3f);
            // A quaternion and its negative are the same rotation, hence the absolute value. The
            // bound allows about half a degree.
            EXPECT_GT(std::abs(glm::dot(t.rotation(), trailerPoint->transform().rotation())), 1.f - 1e-5f);
        } else {
            // The local numbers are used as a world position, although the point itself stands
            // near x = 100.
            EXPECT_NEAR(glm::distance(t.position(), glm::vec3(3.f, 1.f, 4.f)), 0.f, 1e-3f);
            EXPECT_GT(std::abs(glm::dot(t.rotation(), truckPoint->transform().localRotation())), 1.f - 1e-5f);
        }
        EXPECT_EQ(activeScene(), "City");
        EXPECT_FALSE(StaticVariables::sv_levelFailed);
    }
}

TEST_F(LevelSceneTest, ResumeFromSavePointWithNoneReachedReloadsTheLevel) {
    startLevel("City", "Level2");
    // The handler exists but has no point recorded, which is what leads to the reload.
    hw::createObject("SavePoints")->addComponent<SavePointHandler>();
    frame();
    // This reference turns null once its object is destroyed, so it tells a real reload from a
    // truck merely moved back.
    hw::Ref<GameManager> before = built.gm;
    GameManager::staticscript_GM->WatchVideoToResumePreFail();
    frame();
    EXPECT_FALSE(before) << "the scene was loaded again";
    frame();
    EXPECT_EQ(activeScene(), "City");
    // Levels are counted from 0 here, so Level2 is entry 1 and its start is startPosition(1).
    EXPECT_TRUE(built.levels[1]->activeSelf());
    EXPECT_NEAR(glm::distance(truck()->transform().position(), startPosition(1)), 0.f, 1e-3f);
}

TEST_F(LevelSceneTest, RatingAnswerIsRememberedAndWinsStillPayWithIt) {
    startLevel("City", "Level2");
    // Sets the flag before the win, to show that the answer holds back neither the reward nor the
    // win panel.
    built.gm->RemoveRateUs();
    EXPECT_TRUE(StaticVariables::sv_rateNO);
    const int before = cash();
    built.gm->LevelWin();
    EXPECT_TRUE(isReward(cash() - before));
    EXPECT_TRUE(built.panels.levelWinUI->activeSelf());
}

} // namespace
