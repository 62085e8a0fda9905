// Ads end to end: the boot scene's AdManager and wrapper over the local house-ad service, the
// cards a player sees, and the store links.
#include "content/scenes/flow_scenes.h"
#include "content/sprites/game_sprites.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/render/screen.h"
#include "engine/services/ad_service.h"
#include "engine/services/browser.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "game/ads/ad_manager.h"
#include "game/ads/ad_wrapper.h"
#include "game/ads/local_ad_service.h"
#include "game/core/game_statics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace hw;

namespace {

// Plays the ad flow as a player meets it, in fixed sixtieth-of-a-second frames, so a test can stop
// just before or just after a deadline. A test boots, asks AdManager for an ad, moves time on with
// run(), and reads the result from the card that LocalAdService holds. Presses go in as touches
// through Input and meet the same hit test as a real finger. The engine, the preference store, the
// game statics and the link opener are global, so SetUp puts them all back to a known state.
// Preferences that the boot is meant to read have to be written between SetUp and boot().
constexpr float kFrame = 1.f / 60.f;

// Tests that loop over cases call SetUp again to begin each one afresh. That replaces the engine
// state, the store and the statics, but not the fixture's own fields, so a looping test has to
// empty `opened` and set `browserWorks` itself.
class AdsTest : public ::testing::Test {
protected:
    std::vector<std::string> opened;  // links handed to the browser
    bool browserWorks = true;
    LogCapture quiet;  // the ad events every test causes

    // The engine is reset before the scenes are registered, and the empty store is in place before
    // any scene is built, because the boot scene reads its counts from there.
    void SetUp() override {
        registerGameSprites();
        Engine::get().reset();
        prefs::install(PrefStore::openMemory());
        resetGameStatics();
        // The opener holds a pointer to this fixture, so TearDown has to take it out before the
        // fixture is gone.
        setUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return browserWorks;
        });
        Engine& e = Engine::get();
        // Boot has to be registered first: boot() and two of the tests load it by index 0.
        e.addScene("Boot", buildBootScene);
        e.addScene("First", [](SceneBuild&) { createObject("FirstThing"); });
        e.addScene("Other", [](SceneBuild&) { createObject("OtherThing"); });
    }
    void TearDown() override {
        Input::clear();
        Engine::get().reset();
        resetGameStatics();
        setUrlOpener(nullptr);
        prefs::install(nullptr);
    }

    // Boots, and waits until the boot has handed over to the first scene and the first loads
    // are done.
    static void boot() {
        // 1.2 seconds is 72 frames. A failed ASSERT in here returns from boot() only, so the
        // calling test goes on and may fail again further down.
        Engine::get().loadSceneNow(0);
        run(1.2f);
        ASSERT_EQ(scene(), "First");
    }
    // Rounds to the nearest whole frame instead of cutting off, so a division that lands just
    // under a whole number loses no frame: run(2.5f) is 150 frames and run(kFrame) is one.
    static void run(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) Engine::get().frame(kFrame);
    }
    static std::string scene() { return Engine::get().activeScene()->name(); }
    // Null when there is no service or it is of another type; card(), and through it cardText()
    // and adClose(), pass that on instead of dereferencing it.
    static LocalAdService* service() { return dynamic_cast<LocalAdService*>(adService()); }
    static GameObject* card() { return service() ? service()->card() : nullptr; }
    static std::string cardText(const char* path) {
        GameObject* c = card();
        Transform* t = c ? c->transform().find(path) : nullptr;
        Text* text = t ? t->gameObject().getComponent<Text>() : nullptr;
        return text ? text->text : "<none>";
    }
    static GameObject* adClose() {
        GameObject* c = card();
        Transform* t = c ? c->transform().find("Card/AdClose") : nullptr;
        return t ? &t->gameObject() : nullptr;
    }
    // A finger down and up at the centre of `element`, as a player would press it.
    static void press(GameObject* element) {
        // Only the position comes from `element`; whatever lies on top at that point receives the
        // touch. A press takes two frames, one for each phase, and these count towards any running
        // countdown.
        auto at = ui::screenPointOf(element);
        ASSERT_TRUE(at.has_value());
        Input::feedTouch(1, PointerPhase::Began, *at);
        Engine::get().frame(kFrame);
        Input::feedTouch(1, PointerPhase::Ended, *at);
        Engine::get().frame(kFrame);
    }
};

TEST_F(AdsTest, StartsCountedFromTheStoredCount) {
    struct Case {
        int storedSessions;  // -1: never stored
        int storedRateclick;
        int sessions;
        int rateclick;
    };
    const Case cases[] = {{9, 0, 10, 0}, {3, 1, 4, 1}};
    for (const Case& c : cases) {
        SetUp();
        // Written after SetUp, which installs an empty store, and before boot(), which adds one to
        // the session count (9 becomes 10) and leaves Rateclick as it was.
        prefs::store().setInt("sessioncount", c.storedSessions);
        prefs::store().setInt("Rateclick", c.storedRateclick);
        boot();
        EXPECT_EQ(prefs::store().getInt("sessioncount"), c.sessions) << "stored " << c.storedSessions;
        EXPECT_EQ(prefs::store().getInt("Rateclick"), c.rateclick) << "stored " << c.storedSessions;
    }
}

TEST_F(AdsTest, ARewardVideoReportsOnceAfterFiveRealSecondsWhileTheGameStandsStill) {
    boot();
    // With the time scale at zero, game time stands still, so only a countdown on real time can
    // reach the reward.
    Time::setTimeScale(0.f);
    int rewards = 0;
    AdManager::instance()->ShowRewarded([&] { ++rewards; });
    run(kFrame);
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(cardText("Card/RewardCountdown"), "Reward in 5");
    // The label rounds up: 151 frames are about 2.52 seconds, which leaves 2.48 and shows 3. The
    // next 2.4 seconds end at about 4.92, just short of the reward, and the 0.2 after that cross
    // five.
    run(2.5f);
    EXPECT_EQ(cardText("Card/RewardCountdown"), "Reward in 3");
    run(2.4f);
    EXPECT_EQ(rewards, 0) << "reported before its five seconds";
    ASSERT_NE(card(), nullptr);
    run(0.2f);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(card(), nullptr) << "the reward card takes itself down";
    // Longer than a whole video, so a second report from the same request would show up in the
    // count.
    run(6.f);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdsTest, ARewardForAnEarlierRequestThatShowedNothingIsNotGrantedByALaterVideo) {
    // Loads the scene directly because boot() would run long enough for a video to load, and this
    // test needs the first request to come too early.
    Engine::get().loadSceneNow(0);
    run(kFrame);
    // No video has loaded yet: the level control's request shows nothing.
    int levelRewards = 0;
    AdManager::instance()->ShowRewarded([&] { ++levelRewards; });
    run(kFrame);
    EXPECT_EQ(card(), nullptr);
    run(1.2f);
    // A later video asked for by a control that grants nothing of its own.
    AdManager::instance()->ShowRewarded();
    // Runs past the five seconds of a video. A callback kept from the first request would be
    // called here and raise levelRewards.
    run(5.2f);
    EXPECT_EQ(card(), nullptr);
    EXPECT_EQ(levelRewards, 0);
}

TEST_F(AdsTest, RewardNumberFourteenSendsThePlayerBackToTheFirstSceneAfterTheVideo) {
    struct Case {
        int rewardnum;
        const char* sceneAfter;
        bool pictureShown;
    };
    // 13 and 15 sit on either side of 14, so a range check in place of an exact match would fail.
    const Case cases[] = {{14, "First", true}, {0, "Other", false}, {13, "Other", false}, {15, "Other", false}};
    for (const Case& c : cases) {
        SetUp();
        boot();
        AdManager* manager = AdManager::instance();
        manager->rewardnum = c.rewardnum;
        GameObject* picture = createObject("LoadingPicture");
        // The picture has to outlive the load of Other below, as the manager still points to it
        // when the video ends.
        Engine::get().dontDestroyOnLoad(picture);
        picture->setActive(false);
        manager->loadingimage = picture;
        // The boot ends in First, so the test moves away before the video; otherwise a return to
        // First could not be told from staying there.
        Engine::get().loadScene("Other");
        run(kFrame);
        ASSERT_EQ(scene(), "Other");

        manager->ShowRewarded();
        // 5.1 seconds is just past the end of the video: the picture is already up but the scene
        // has not changed. The further 1.1 seconds cover the one-second wait before the load.
        run(5.1f);
        EXPECT_EQ(picture->activeSelf(), c.pictureShown) << "rewardnum " << c.rewardnum;
        EXPECT_EQ(scene(), "Other") << "rewardnum " << c.rewardnum << ": the scene waits a second";
        run(1.1f);
        EXPECT_EQ(scene(), c.sceneAfter) << "rewardnum " << c.rewardnum;
    }
}

TEST_F(AdsTest, AdCloseRefusesForTwoSecondsThenClosesTheCard) {
    boot();
    AdManager::instance()->ShowInterstitial();
    run(kFrame);
    ASSERT_NE(card(), nullptr);
    GameObject* close = adClose();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(cardText("Card/AdClose/Count"), "2");
    run(1.f);
    EXPECT_EQ(cardText("Card/AdClose/Count"), "1");
    press(close);
    // Calls the button directly as well as touching it, so the refusal has to hold in the close
    // button's own state and not only in how touches are routed.
    close->getComponent<Button>()->click();
    run(kFrame);
    EXPECT_NE(card(), nullptr) << "closed before two seconds";

    // The frames so far, including the two of the press, add up to 64; 60 more make about 2.07
    // seconds, just past the refusal.
    run(1.f);
    EXPECT_EQ(cardText("Card/AdClose/Count"), "");
    EXPECT_TRUE(close->getComponent<Button>()->interactable);
    // Started only now, so the line looked for below can come only from the press that closes the
    // card.
    LogCapture log;
    press(close);
    EXPECT_EQ(card(), nullptr);
    EXPECT_TRUE(log.contains("interstitial closed"));
}

TEST_F(AdsTest, AnInterstitialAskedForWhenNoneIsLoadedShowsNothingAndOneLoadsASecondLater) {
    boot();
    AdManager* manager = AdManager::instance();
    manager->ShowInterstitial();
    // Waits out the close button's two seconds, so the press takes the card down and uses up the
    // loaded interstitial.
    run(2.2f);
    press(adClose());
    ASSERT_EQ(card(), nullptr);

    manager->ShowInterstitial();
    run(kFrame);
    EXPECT_EQ(card(), nullptr) << "shown without a loaded interstitial";
    // The load starts one second after the request and takes half a second.
    run(1.3f);
    EXPECT_FALSE(service()->isInterstitialReady());
    manager->ShowInterstitial();  // a request meanwhile starts no second load and shows nothing
    // Ends about 1.62 seconds after the request, with the load due at 1.5. Had the request in
    // between started the wait over, nothing would be ready yet.
    run(0.3f);
    EXPECT_TRUE(service()->isInterstitialReady());
    EXPECT_EQ(card(), nullptr);
    manager->ShowInterstitial();
    run(kFrame);
    EXPECT_NE(card(), nullptr);
}

TEST_F(AdsTest, CardsStayUpAcrossSceneLoadsAndKeepCounting) {
    boot();
    int rewards = 0;
    AdManager::instance()->ShowRewarded([&] { ++rewards; });
    run(2.f);
    // A Ref tests false once its object is destroyed, which the last check relies on; a plain
    // pointer would be left dangling.
    Ref<GameObject> shown = card();
    ASSERT_TRUE(shown);
    Engine::get().loadScene("Other");
    run(kFrame);
    ASSERT_EQ(scene(), "Other");
    EXPECT_EQ(card(), shown.get());
    EXPECT_TRUE(shown->activeInHierarchy());
    // With the two seconds and the one frame before it, this reaches about 5.12 seconds. A
    // countdown begun again by the scene load would still have some two seconds to go.
    run(3.1f);
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(shown) << "the card is destroyed once done";
}

TEST_F(AdsTest, WhileTheAppIsInTheBackgroundTheCountDownHolds) {
    boot();
    int rewards = 0;
    AdManager::instance()->ShowRewarded([&] { ++rewards; });
    run(1.5f);
    Engine::get().setAppPaused(true);
    // Ten seconds of frames run while paused, twice what the video needs, yet the label still
    // shows 4 for the 3.5 seconds left. After the pause, 3.4 seconds stop at 4.9 in total and 0.2
    // more finish it.
    run(10.f);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(cardText("Card/RewardCountdown"), "Reward in 4");
    Engine::get().setAppPaused(false);
    run(3.4f);
    EXPECT_EQ(rewards, 0);
    run(0.2f);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdsTest, ACardCatchesEveryPressMeantForTheButtonsUnderIt) {
    boot();
    int clicks = 0;
    GameObject* canvas = &ui::makeCanvas("GameCanvas", {1280.f, 720.f}, 0.5f, 100)->gameObject();
    Button* button = ui::makeButton(canvas, "btn_playGame", Placement::centered({0.f, 0.f}, {300.f, 120.f}), "PLAY",
                                    [&] { ++clicks; });
    GameObject* target = &button->gameObject();
    run(kFrame);
    // Taken while the button is on top, so the same point can be tested before, under and after
    // the card.
    const glm::vec2 at = *ui::screenPointOf(target);
    ASSERT_EQ(ui::hitTest(at), target);

    AdManager::instance()->ShowInterstitial();
    run(kFrame);
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(ui::hitTest(at), card());
    EXPECT_EQ(ui::hitTest({2.f, 2.f}), card()) << "the card covers the whole screen";
    // Aims at the game button but goes through the hit test, so the card gets the touch and the
    // click count stays at zero.
    press(target);
    EXPECT_EQ(clicks, 0);

    run(2.f);
    press(adClose());
    run(kFrame);
    EXPECT_EQ(ui::hitTest(at), target);
    press(target);
    EXPECT_EQ(clicks, 1);
}

TEST_F(AdsTest, TheBannerIsAStripAtTheBottomThatLeavesTheRestOfTheScreenAlone) {
    boot();
    GameObject* canvas = &ui::makeCanvas("GameCanvas")->gameObject();
    GameObject* button = &ui::makeButton(canvas, "btn_playGame", Placement::centered({0.f, 0.f}, {300.f, 120.f}), "PLAY")
                              ->gameObject();
    AdManager* manager = AdManager::instance();
    manager->Showbanner();
    run(kFrame);
    GameObject* banner = service()->banner();
    ASSERT_NE(banner, nullptr);
    const auto strip = ui::layoutOf(banner->transform().find("Strip")->gameObject());
    ASSERT_TRUE(strip.has_value());
    // Turns the strip's corners into screen pixels. Screen y grows upwards, so a strip at the
    // bottom edge has its low corner near zero.
    const glm::vec2 low = strip->screenPoint(strip->rect.min), high = strip->screenPoint(strip->rect.max);
    EXPECT_NEAR(low.y, 0.f, 1.f);
    EXPECT_NEAR((low.x + high.x) * 0.5f, Screen::width() * 0.5f, 1.f);
    EXPECT_LT(high.y, Screen::height() * 0.2f);
    EXPECT_EQ(ui::hitTest(strip->screenCenter()), banner);
    // The banner may catch touches on its strip only; a press in the middle of the screen must
    // still reach the game's button.
    EXPECT_EQ(ui::hitTest(*ui::screenPointOf(button)), button);

    // Only Hidebanner takes it down; the next one shows once it has loaded again.
    run(3.f);
    EXPECT_EQ(service()->banner(), banner);
    manager->Hidebanner();
    run(kFrame);
    EXPECT_EQ(service()->banner(), nullptr);
    // The hidden banner is used up, so a request straight after hiding finds none loaded. 0.6
    // seconds later another request shows one.
    manager->Showbanner();
    run(kFrame);
    EXPECT_EQ(service()->banner(), nullptr);
    run(0.6f);
    manager->Showbanner();
    run(kFrame);
    EXPECT_NE(service()->banner(), nullptr);
}

// The third case checks that the package name is escaped before it goes into the link: the space
// becomes %20, & becomes %26 and = becomes %3D, so the name cannot add a parameter of its own.
TEST_F(AdsTest, RateUsOpensTheListingAndRemembersTheClickEvenWithoutABrowser) {
    struct Case {
        const char* packageName;
        bool browserWorks;
        const char* url;
    };
    const Case cases[] = {
        {"com.haulway.cargotruck", true, "https://play.google.com/store/apps/details?id=com.haulway.cargotruck"},
        {"com.haulway.cargotruck", false, "https://play.google.com/store/apps/details?id=com.haulway.cargotruck"},
        {"com.odd name&x=1", true, "https://play.google.com/store/apps/details?id=com.odd%20name%26x%3D1"},
    };
    for (const Case& c : cases) {
        SetUp();
        browserWorks = c.browserWorks;
        boot();
        AdManager* manager = AdManager::instance();
        manager->PackageName = c.packageName;
        // The fallback of -1 differs from the expected 0, so this passes only if the boot really
        // stored the key.
        ASSERT_EQ(prefs::store().getInt("Rateclick", -1), 0);
        // True even in the case where the browser fails, so the return value does not tell whether
        // the page opened.
        EXPECT_TRUE(manager->callOperation("RateUS"));
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened.back(), c.url);
        EXPECT_EQ(prefs::store().getInt("Rateclick"), 1) << c.packageName << (c.browserWorks ? "" : " without a browser");
        opened.clear();
    }
}

TEST_F(AdsTest, MoreGamesOpensTheMakersPage) {
    boot();
    EXPECT_TRUE(AdManager::instance()->callOperation("MoreGames"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.back(), "https://play.google.com/store/apps/developer?id=Haulway%20Games");
    // Only the rating link marks the click; opening the maker's page must leave it at zero.
    EXPECT_EQ(prefs::store().getInt("Rateclick"), 0);
}

TEST_F(AdsTest, EnteringTheBootSceneAgainKeepsTheFirstWrapperServiceAndCard) {
    boot();
    AdManager::instance()->ShowInterstitial();
    run(kFrame);
    AdService* first = adService();
    Ref<GameObject> shown = card();
    ASSERT_TRUE(shown);
    // Builds the boot scene a second time. The two seconds that follow cover both its hand-over to
    // First and the card's close delay, so the press below is accepted.
    Engine::get().loadScene(0);
    run(2.f);
    EXPECT_EQ(scene(), "First");
    EXPECT_EQ(adService(), first);
    EXPECT_EQ(Engine::get().findObjectsOfType<AdServiceWrapper>().size(), 1u);
    EXPECT_EQ(card(), shown.get());
    // The first wrapper still hears the service: the card closes and the next request loads.
    press(adClose());
    EXPECT_FALSE(shown);
}

} // namespace
