// The in-level buttons: where each one leads, what it restores first, which ad it asks for, the
// pre-fail pop-up's give-up and resume paths, and the coins pop-up.
#include "tests/support/level_fixture.h"

#include "engine/core/log.h"
#include "engine/services/browser.h"
#include "engine/ui/button.h"
#include "game/ads/ad_manager.h"

#include <string>
#include <vector>

namespace {

// Counts what the AdManager passes on.
class RecordingAds : public AdWrapper {
public:
    int interstitials = 0, rewarded = 0, banners = 0, bannersDestroyed = 0;
    void ShowInterstitial() override { ++interstitials; }
    void ShowRewardedVideo() override { ++rewarded; }
    void ShowBanner() override { ++banners; }
    void DestroyBanner() override { ++bannersDestroyed; }
};

// Runs a level with an ad manager whose requests end in counters, so the tests can tell which kind
// of ad a button asked for.
class LevelButtonsTest : public LevelSceneTest {
protected:
    RecordingAds ads;

    // A level running with an AdManager and the recording wrapper in place.
    void startWithAds(const std::string& theme = "City", const std::string& level = "Level2") {
        // The level comes first, then the manager gets a frame to start before its routines are
        // stopped.
        startLevel(theme, level);
        AdManager* manager = hw::createObject("AdManager")->addComponent<AdManager>();
        frame();
        // Its start-up hand-over to build position 1 is not what these tests look at.
        manager->stopAllRoutines();
        // The wrapper goes in last, so that requests made during start-up are not counted.
        AdWrapper::Instance = &ads;
    }
    // The static pointer refers to a member of this fixture, so it has to be cleared before the
    // fixture is destroyed.
    void TearDown() override {
        AdWrapper::Instance = nullptr;
        LevelSceneTest::TearDown();
    }
    // The service reports that the video asked for last has paid its reward.
    static void watchTheVideoToTheEnd() {
        if (AdManager* manager = AdManager::instance()) manager->OnRewardedEarned();
    }
    // The path is a chain of child names below the panel, joined by slashes. The result is null
    // when no such child exists or when it carries no button.
    static hw::Button* button(hw::GameObject* panel, const char* path) {
        hw::Transform* t = panel->transform().find(path);
        return t ? t->gameObject().getComponent<hw::Button>() : nullptr;
    }
};

// One operation that leaves the level, with the scene, flags and ad count expected after it. The
// goToLvl value is compared only when loadScene is not empty.
struct LeaveCase {
    const char* operation;
    const char* scene;     // active after the frame
    const char* loadScene; // sv_LoadScene afterwards ("" untouched)
    bool goToLvl;
    int interstitials;
    bool restores;  // puts time scale and listener volume back to 1 (next is never pressed while paused)
};

class LeavingButtons : public LevelButtonsTest, public ::testing::WithParamInterface<LeaveCase> {};

// Home and next pass through the Loading scene and leave the real target in sv_LoadScene. The two
// retry operations load the theme scene directly and leave that variable alone.
TEST_P(LeavingButtons, RestoreTimeAndSoundAndGoWhereTheyLead) {
    const LeaveCase& c = GetParam();
    startWithAds();
    // Starting from the opposite value makes the check prove that the button wrote the flag.
    StaticVariables::sv_goToLvl = !c.goToLvl;
    // Pausing first gives the restore checks something to undo.
    built.gm->PauseUI();
    // The reference turns false once its object is destroyed. Retry needs this, because the active
    // scene is called City both before and after the reload.
    hw::Ref<GameManager> before = built.gm;

    ASSERT_TRUE(built.buttons->callOperation(c.operation));
    frame();

    EXPECT_EQ(activeScene(), c.scene);
    EXPECT_FALSE(before) << "the level scene is gone";
    EXPECT_EQ(StaticVariables::sv_LoadScene, c.loadScene);
    if (*c.loadScene) {
        EXPECT_EQ(StaticVariables::sv_goToLvl, c.goToLvl);
    }
    if (c.restores) {
        EXPECT_FLOAT_EQ(hw::Time::timeScale(), 1.f);
        EXPECT_FLOAT_EQ(hw::AudioListener::volume(), 1.f);
    }
    EXPECT_EQ(ads.interstitials, c.interstitials);
    EXPECT_EQ(ads.rewarded, 0);
}

// A retry costs an interstitial, but the retry that follows a watched video does not ask for
// another ad.
INSTANTIATE_TEST_SUITE_P(Buttons, LeavingButtons,
                         ::testing::Values(LeaveCase{"HomePressed", "Loading", "MenuScene", false, 1, true},
                                           LeaveCase{"NextPressed", "Loading", "MenuScene", true, 1, false},
                                           LeaveCase{"RetryPressed", "City", "", false, 1, true},
                                           LeaveCase{"loadSceneAfterWatchVideo", "City", "", false, 0, true}));

// The unknown theme still restores the time scale and still asks for an ad, so the two retries add
// up to 2 interstitials. Only the scene load is skipped.
TEST_F(LevelButtonsTest, ThemeSceneButtonsLoadTheChosenThemeAndNothingForAnUnknownOne) {
    startWithAds("Desert", "Level3");
    built.buttons->RetryPressed();
    frame();
    EXPECT_EQ(activeScene(), "Desert");

    StaticVariables::sv_themeSelected = "Forest";
    hw::Ref<GameManager> before = built.gm;
    built.gm->PauseUI();
    built.buttons->RetryPressed();
    frame();
    EXPECT_TRUE(before) << "nothing loaded";
    EXPECT_FLOAT_EQ(hw::Time::timeScale(), 1.f);
    EXPECT_EQ(ads.interstitials, 2);
}

struct WiringCase {
    int panel;  // 0 win, 1 fail
    const char* path;
    const char* scene;
};

class PanelWiring : public LevelButtonsTest, public ::testing::WithParamInterface<WiringCase> {};

// This goes through the buttons on the panels instead of calling the operations by name, so it
// catches a button that is wired to the wrong one.
TEST_P(PanelWiring, PanelButtonsReachTheirOperations) {
    const WiringCase& c = GetParam();
    startWithAds();
    if (c.panel == 0) built.gm->LevelWin();
    else built.gm->LevelFail();
    hw::GameObject* root = c.panel == 0 ? built.panels.levelWinUI : built.panels.levelFailUI;
    hw::Button* b = button(root, c.path);
    ASSERT_NE(b, nullptr) << c.path;
    b->click();
    frame();
    EXPECT_EQ(activeScene(), c.scene);
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelWiring,
                         ::testing::Values(WiringCase{0, "mg_next", "Loading"}, WiringCase{0, "mg_home", "Loading"},
                                           WiringCase{0, "mg_retry", "City"}, WiringCase{1, "mg_home", "Loading"},
                                           WiringCase{1, "mg_retry", "City"}));

// Asking for the video is not enough to resume. The pop-up stays open and the level is neither
// lost nor resumed until the reward is reported.
TEST_F(LevelButtonsTest, WatchVideoOnThePopUpOnlyAsksForARewardVideo) {
    startWithAds();
    built.panels.levelFailPrePopUpUI->setActive(true);
    button(built.panels.levelFailPrePopUpUI, "PopUpPanel/WatchVideotoReplay")->click();
    frame();
    EXPECT_EQ(ads.rewarded, 1);
    EXPECT_TRUE(built.panels.levelFailPrePopUpUI->activeSelf());
    EXPECT_FALSE(StaticVariables::sv_levelFailed);
    EXPECT_FALSE(CarController::canResetNow);
}

// One second of the countdown passes before the click and the full answer time after it, so a
// countdown that kept running would have expired and lost the level.
TEST_F(LevelButtonsTest, TheVideosRewardResumesTheLevelAndTheCountdownWaitsForIt) {
    startWithAds();
    built.panels.levelFailPrePopUpUI->setActive(true);
    auto* popUp = built.panels.levelFailPrePopUpUI->getComponent<LevelFailPrepopUpAnim>();
    popUp->LfPrePopUpAnimCall();
    run(1.f);
    button(built.panels.levelFailPrePopUpUI, "PopUpPanel/WatchVideotoReplay")->click();
    run(popUp->mf_answerSeconds);
    EXPECT_TRUE(built.panels.levelFailPrePopUpUI->activeSelf()) << "no time runs out while the video plays";
    EXPECT_FALSE(StaticVariables::sv_levelFailed);
    hw::Ref<GameManager> before = built.gm;
    watchTheVideoToTheEnd();
    // The reward raises the flag at once, while the reload is seen only after the next frame.
    EXPECT_TRUE(CarController::canResetNow);
    frame();
    EXPECT_FALSE(before) << "the level is loaded again, the truck at its last good position";
    EXPECT_EQ(activeScene(), "City");
}

// Closing the pop-up gives the level up while the video is still pending. The late reward must not
// undo that loss.
TEST_F(LevelButtonsTest, ARewardThatComesAfterThePopUpIsGoneResumesNothing) {
    startWithAds();
    built.panels.levelFailPrePopUpUI->setActive(true);
    button(built.panels.levelFailPrePopUpUI, "PopUpPanel/WatchVideotoReplay")->click();
    button(built.panels.levelFailPrePopUpUI, "PopUpPanel/closebtn")->click();
    watchTheVideoToTheEnd();
    EXPECT_FALSE(CarController::canResetNow);
    EXPECT_TRUE(StaticVariables::sv_levelFailed);
}

TEST_F(LevelButtonsTest, MoreGamesOnTheWinAndFailPanelsOpensTheMakersPage) {
    std::vector<std::string> opened;
    // The opener holds a reference to the local list, so it has to be removed before the list goes
    // out of scope. It also keeps a real browser from opening.
    hw::setUrlOpener([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    startWithAds();
    built.gm->LevelWin();
    button(built.panels.levelWinUI, "mg_moreGames")->click();
    button(built.panels.levelFailUI, "mg_moreGames")->click();
    hw::setUrlOpener(nullptr);
    ASSERT_EQ(opened.size(), 2u);
    // Only the fixed part of the address is compared, so the developer's id may change without
    // breaking the test.
    for (const std::string& url : opened) EXPECT_NE(url.find("/store/apps/developer?id="), std::string::npos) << url;
}

// Started without startWithAds(), so there is no manager to take the request. The next button must
// still lead to the Loading scene.
TEST_F(LevelButtonsTest, AdRequestsWithoutAWrapperOrManagerDoNothing) {
    startLevel("City", "Level2");
    built.buttons->watchvideoretry();
    built.buttons->NextPressed();
    frame();
    EXPECT_EQ(activeScene(), "Loading");
}

// The close button ends the level through the ordinary failure: the flag is set and the fail panel
// takes the pop-up's place.
TEST_F(LevelButtonsTest, GivingUpOnThePopUpLosesTheLevel) {
    startWithAds();
    built.panels.levelFailPrePopUpUI->setActive(true);
    button(built.panels.levelFailPrePopUpUI, "PopUpPanel/closebtn")->click();
    EXPECT_FALSE(built.panels.levelFailPrePopUpUI->activeSelf());
    EXPECT_TRUE(StaticVariables::sv_levelFailed);
    EXPECT_TRUE(built.panels.levelFailUI->activeSelf());
}

TEST_F(LevelButtonsTest, ResumeWithoutAHandlerOnlyRaisesTheFlag) {
    startWithAds();
    // Without the handler instance there is nothing to reload the level, so only canResetNow
    // changes and the old game manager survives the frame.
    ButtonEventHandler::instance_buttonEventH = nullptr;
    hw::Ref<GameManager> before = built.gm;
    built.buttons->ResumeNow();
    frame();
    EXPECT_TRUE(CarController::canResetNow);
    EXPECT_TRUE(before) << "nothing loaded";
}

// The click only asks for the video. The reward then stores the setting and resumes the level in
// one step.
TEST_F(LevelButtonsTest, UnlimitedResumesAreRememberedAndOfferedByTheNextPopUp) {
    startWithAds();
    built.panels.levelFailPrePopUpUI->setActive(true);
    button(built.panels.levelFailPrePopUpUI, "PopUpPanel/watchUnlimitedResumes")->click();
    EXPECT_FALSE(hw::prefs::store().hasKey("unlimitedResumes")) << "not before the video has paid";
    EXPECT_FALSE(CarController::canResetNow);
    watchTheVideoToTheEnd();
    EXPECT_EQ(hw::prefs::store().getInt("unlimitedResumes"), 1);
    EXPECT_TRUE(CarController::canResetNow) << "and resumes at once";
    frame();
    frame();
    // The pop-up is looked up again after the reload, because the one clicked before belonged to
    // the destroyed level.
    auto* popUp = built.panels.levelFailPrePopUpUI->getComponent<LevelFailPrepopUpAnim>();
    // Activating the pop-up is enough to choose its offers: with the stored setting, the direct
    // resume replaces both video buttons.
    built.panels.levelFailPrePopUpUI->setActive(true);
    EXPECT_TRUE(popUp->resumeNow->activeSelf());
    EXPECT_FALSE(popUp->WatchVideotoReplay->activeSelf());
    EXPECT_FALSE(popUp->watchUnlimitedResumes->activeSelf());
}

// With real trucks: the reload puts the rig at the start point, then the new truck's controller
// moves it to the older of its two recorded good positions.
TEST_F(LevelButtonsTest, ResumeNowReloadsWithTheTruckAtTheOlderGoodPosition) {
    // Set before startLevel() so that the level is built with real trucks.
    realTrucks = true;
    hw::prefs::store().setInt("unlimitedResumes", 1);
    startLevel("City", "Level2");
    // The two positions lie about 11 units apart, so the tolerance of 0.05 below clearly tells
    // which one was used.
    const glm::vec3 older{40.f, 3.f, 60.f}, newer{45.f, 3.f, 70.f};
    const glm::quat olderAngle = hw::quatFromEuler({0.f, 75.f, 0.f});
    // Index 0 is the older record and index 1 the newer, for positions and angles alike.
    CarController::myLastGoodPos = {older, newer};
    CarController::myLastAngle = {olderAngle, glm::quat(1, 0, 0, 0)};

    built.panels.levelFailPrePopUpUI->setActive(true);
    button(built.panels.levelFailPrePopUpUI, "PopUpPanel/resumeNow")->click();
    hw::Ref<GameManager> before = built.gm;
    // The first frame replaces the level. The second lets the new truck's controller move the
    // truck and clear the flag.
    frame();
    EXPECT_FALSE(before);
    frame();
    ASSERT_NE(truck(), nullptr);
    EXPECT_FALSE(CarController::canResetNow);
    EXPECT_LT(glm::distance(truck()->transform().position(), older), 0.05f);
    // A quaternion and its negative describe the same rotation, hence the absolute value. Above
    // 0.999 the angles differ by about 5 degrees at most, while the newer, unrotated angle would
    // give about 0.79.
    EXPECT_GT(std::abs(glm::dot(truck()->transform().rotation(), olderAngle)), 0.999f);
    EXPECT_TRUE(built.levels[1]->activeSelf());
}

// The pop-up closes itself on its first frame, so it must be activated again before the offer can
// be tried.
TEST_F(LevelButtonsTest, CoinsPopUpStartsClosedAndClosesAfterItsOffer) {
    startLevel("City", "Level2");
    hw::GameObject* popUp = hw::createObject("WatchVideoPop");
    auto* pop = popUp->addComponent<WatchVideoPop>();
    frame();
    EXPECT_EQ(WatchVideoPop::Instance, pop);
    EXPECT_FALSE(popUp->activeSelf());
    popUp->setActive(true);
    hw::LogCapture log;
    pop->WatchAndEarn4000();
    EXPECT_TRUE(log.contains("Watch video And Earn 4000 Coins :: InGame "));
    EXPECT_FALSE(popUp->activeSelf());
}

} // namespace
