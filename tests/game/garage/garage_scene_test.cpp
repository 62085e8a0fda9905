// The garage scene as a player meets it: its controls pressed like a finger would, the trucks on
// show without physics, the video controls counted through the ad service.
#include "content/scenes/garage_scene.h"
#include "content/sounds/game_sounds.h"
#include "content/sprites/game_sprites.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/prefs/pref_forms.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/ads/ad_manager.h"
#include "game/core/game_statics.h"
#include "game/core/static_variables.h"
#include "game/ui/frontend/truck_selection.h"
#include "game/vehicle/car_controller.h"

#include <gtest/gtest.h>

#include <string>

using namespace hw;

namespace {

// Builds the real garage scene, presses its controls by screen position, and reads the results
// from the named objects, the stored values and the active scene. Each test opens the garage after
// setting any cash it needs, then clicks through it; the Loading and MenuScene stubs exist only to
// be arrived at. Where videos matter, withAds adds a surviving AdManager whose wrapper counts
// requests, and the test itself reports the reward. Truck numbers and flags count from 0, while
// object names and video keys count from 1.
constexpr float kFrame = 1.f / 60.f;

// Stands in for the ad service: it counts requests for rewarded videos and reports nothing back,
// so a test decides when, and how often, a reward arrives.
class CountingAds : public AdWrapper {
public:
    int rewarded = 0;
    void ShowInterstitial() override {}
    void ShowRewardedVideo() override { ++rewarded; }
    void ShowBanner() override {}
    void DestroyBanner() override {}
};

class GarageSceneTest : public ::testing::Test {
protected:
    CountingAds ads;

    void SetUp() override {
        registerGameSounds();
        registerGameSprites();
        Engine::get().reset();
        prefs::install(PrefStore::openMemory());
        resetGameStatics();
        Engine& e = Engine::get();
        // Added first and therefore scene 0, the index open() loads.
        e.addScene("Garage_Select", buildGarageScene);
        e.addScene("Loading", [](SceneBuild&) {});
        e.addScene("MenuScene", [](SceneBuild&) {});
        // The name of the scene that starting a level hands to Loading; the buying test expects to
        // find it there.
        StaticVariables::sv_themeSelected = "City";
    }
    void TearDown() override {
        // The wrapper is a member of this fixture, so the static pointer is cleared before the
        // fixture goes away.
        AdWrapper::Instance = nullptr;
        Engine::get().reset();
        prefs::install(nullptr);
    }

    static void frame(int n = 1) {
        for (int i = 0; i < n; ++i) Engine::get().frame(kFrame);
    }
    static std::string scene() { return Engine::get().activeScene()->name(); }
    static TruckSelectionManager* garage() { return TruckSelectionManager::static_truckManager; }
    static std::string text(const char* name) {
        Text* t = getComponentOf<Text>(findObject(name));
        // A missing object or text gives a readable marker that fails the comparison, instead of a
        // crash.
        return t ? t->text : "<none>";
    }
    static bool shown(const char* name) {
        GameObject* o = findObject(name);
        // Looks at the whole parent chain, so an active object under a hidden parent counts as not
        // shown.
        return o && o->activeInHierarchy();
    }

    void open() {
        Engine::get().loadSceneNow(0);
        frame();
    }
    // An AdManager that outlives the garage, reporting to the counting wrapper.
    AdManager* withAds() {
        GameObject* o = createObject("AdManager");
        auto* manager = o->addComponent<AdManager>();
        // Keeps the service through the change to Loading, which the test of a late reward depends
        // on.
        Engine::get().dontDestroyOnLoad(o);
        frame();
        // After its first frame the manager is stopped, so nothing it started or scheduled can
        // request a video and disturb the count.
        manager->stopAllRoutines();
        manager->cancelAllSchedules();
        AdWrapper::Instance = &ads;
        return manager;
    }

    // Presses and releases at the centre of the named element, if a finger there would reach it.
    static ::testing::AssertionResult click(const char* name) {
        GameObject* o = findObject(name);
        if (!o) return ::testing::AssertionFailure() << name << " is not shown";
        const auto at = ui::screenPointOf(o);
        if (!at) return ::testing::AssertionFailure() << name << " is on no canvas";
        // The topmost element at that point must be this one. A disabled or covered control
        // therefore fails the click, just as a finger would miss it.
        if (ui::hitTest(*at) != o) return ::testing::AssertionFailure() << name << " is covered or not pressable";
        // Press and release are fed in separate frames, so the interface sees first a finger down
        // and then a finger up.
        Input::feedMouseButton(0, true, *at);
        frame();
        Input::feedMouseButton(0, false, *at);
        frame();
        return ::testing::AssertionSuccess();
    }
};

TEST_F(GarageSceneTest, HasEveryNamedPieceAndTrucksThatStandStill) {
    open();
    for (const char* name : {"Btn_Next", "Btn_Play", "btn_Back", "mtext_locks", "panel_text", "Cash_Avail", "MoveCam_Sound",
                             "Bg_Sound", "Rain_Sound", "T1", "T2", "T3", "T4", "T5", "Truck1_CamPos", "Truck5_CamPos"})
        EXPECT_TRUE(shown(name)) << name;
    // On T1 the arrow object stays active and only its Image is disabled, so shown() wouldn't
    // notice the difference.
    EXPECT_FALSE(getComponentOf<Image>(findObject("Btn_Prev"))->enabled()) << "hidden on T1";
    for (const char* name : {"watchvideo2btn", "watchvideo3btn", "watchvideo4btn", "watchvideo5btn"})
        EXPECT_FALSE(shown(name)) << name;
    EXPECT_NE(CamForTS::Instance, nullptr);
    EXPECT_EQ(text("mtext_locks"), "这辆卡车可用");
    EXPECT_EQ(text("Cash_Avail"), "现金：100");
    EXPECT_EQ(text("TruckName"), "卡车 T1");

    EXPECT_TRUE(Engine::get().findObjectsOfType<Rigidbody>().empty());
    EXPECT_TRUE(Engine::get().findObjectsOfType<WheelCollider>().empty());
    EXPECT_EQ(CarController::Instance, nullptr) << "no truck controller runs in the garage";
}

TEST_F(GarageSceneTest, TheArrowsBrowseAndShowTheVideoControlOfATruckThatVideosCanOpen) {
    open();
    ASSERT_TRUE(click("Btn_Next"));
    // The number counts from 0, so 1 means T2, whose control is watchvideo2btn.
    EXPECT_EQ(TruckSelectionManager::mi_truckNumber, 1);
    EXPECT_EQ(text("TruckName"), "卡车 T2");
    EXPECT_EQ(text("TruckPrice"), "5000");
    EXPECT_EQ(text("mtext_locks"), "解锁卡车需要 5000 现金");
    EXPECT_TRUE(shown("watchvideo2btn"));
    EXPECT_EQ(text("VideoCount"), "2");
    ASSERT_TRUE(click("Btn_Next"));
    EXPECT_FALSE(shown("watchvideo2btn"));
    EXPECT_TRUE(shown("watchvideo3btn"));
    ASSERT_TRUE(click("Btn_Prev"));
    ASSERT_TRUE(click("Btn_Prev"));
    EXPECT_EQ(TruckSelectionManager::mi_truckNumber, 0);
    EXPECT_FALSE(shown("watchvideo2btn")) << "T1 has no video control";
    EXPECT_FALSE(click("Btn_Prev")) << "the hidden arrow cannot be pressed";

    // A truck opened by videos, or bought, shows no video control.
    prefs::store().setInt("truckvideo3", 0);
    setIntArray("IngameTrucks", {0, 1, 0, 0, 0});
    ASSERT_TRUE(click("Btn_Next"));
    EXPECT_FALSE(shown("watchvideo2btn"));
    ASSERT_TRUE(click("Btn_Next"));
    EXPECT_FALSE(shown("watchvideo3btn"));
}

TEST_F(GarageSceneTest, BuyingWithExactlyTheCashChangesTheStartPictureAndTheNextPressStarts) {
    // Exactly the price of T2, so the comparison must accept equality and leave 0 cash.
    prefs::store().setInt("IngameCash", 5000);
    open();
    auto* play = getComponentOf<Image>(findObject("Btn_Play"));
    const SpriteRef owned = play->sprite;
    ASSERT_TRUE(click("Btn_Next"));
    const SpriteRef buy = play->sprite;
    EXPECT_NE(buy, owned);
    // The first press only buys and stays in the garage; the picture returns to the owned one. The
    // second press then finds an owned truck and starts the level.
    ASSERT_TRUE(click("Btn_Play"));
    EXPECT_EQ(scene(), "Garage_Select");
    EXPECT_EQ(play->sprite, owned);
    EXPECT_EQ(text("Cash_Avail"), "现金：0");
    ASSERT_TRUE(click("Btn_Play"));
    EXPECT_EQ(scene(), "Loading");
    EXPECT_EQ(StaticVariables::sv_truckSelected, "T2");
    EXPECT_EQ(StaticVariables::sv_LoadScene, "City");
}

TEST_F(GarageSceneTest, BackOpensTheLevelPageThroughLoading) {
    open();
    ASSERT_TRUE(click("btn_Back"));
    EXPECT_EQ(scene(), "Loading");
    EXPECT_TRUE(StaticVariables::sv_goToLvl);
    EXPECT_EQ(StaticVariables::sv_LoadScene, "MenuScene");
}

TEST_F(GarageSceneTest, EachRewardedVideoCountsOnceAndTheLastOpensTheTruck) {
    open();
    AdManager* service = withAds();
    ASSERT_TRUE(click("Btn_Next"));
    ASSERT_TRUE(click("Btn_Next"));
    for (int watched = 1; watched <= 3; ++watched) {
        ASSERT_TRUE(click("watchvideo3btn")) << watched;
        EXPECT_EQ(ads.rewarded, watched);
        // T3 starts at 3 videos. In the first round the count is still 3 after the click, since 4
        // - 1 = 3, and drops to 2 only with the reward.
        EXPECT_EQ(prefs::store().getInt("truckvideo3", -1), 4 - watched) << "nothing counts before the reward";
        service->OnRewardedEarned();
        // The repeated report must not count: the value stays at 3 - watched, so one video can't
        // pay twice.
        service->OnRewardedEarned();  // a second report of the same video
        EXPECT_EQ(prefs::store().getInt("truckvideo3", -1), 3 - watched);
    }
    EXPECT_EQ(TruckSelectionManager::readTruckFlags()[2], 1);
    EXPECT_FALSE(shown("watchvideo3btn"));
    // Read through the manager's own reference, which works whether or not the message object is
    // still active.
    EXPECT_EQ(garage()->mtext_locks->text, "这辆卡车可用");
    EXPECT_EQ(TruckSelectionManager::readTruckFlags()[1], 0);
}

TEST_F(GarageSceneTest, ARewardThatComesAfterTheGarageIsGoneChangesNothing) {
    open();
    AdManager* service = withAds();
    ASSERT_TRUE(click("Btn_Next"));
    ASSERT_TRUE(click("watchvideo2btn"));
    // Leaves with a video requested but not yet rewarded. The service outlives the garage, so its
    // report arrives with no garage to credit and the count stays at 2.
    ASSERT_TRUE(click("btn_Back"));
    ASSERT_EQ(scene(), "Loading");
    service->OnRewardedEarned();
    EXPECT_EQ(prefs::store().getInt("truckvideo2", -1), 2);
}

TEST_F(GarageSceneTest, WithoutAnAdServiceAVideoControlOnlyRemembersItsTruck) {
    open();
    ASSERT_TRUE(click("Btn_Next"));
    ASSERT_TRUE(click("watchvideo2btn"));
    // Index 1 is T2. The choice is remembered, but without a service no reward follows and the
    // count is untouched.
    EXPECT_EQ(TruckSelectionManager::currentButton, 1);
    EXPECT_EQ(prefs::store().getInt("truckvideo2", -1), 2);
}

} // namespace
