// The garage's rules on a small garage made in code: what a fresh garage stores and shows,
// browsing, buying with cash, starting a level, the video counters, a damaged flag array, the
// garage camera, and the simple truck chooser.
#include "content/sounds/game_sounds.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/prefs/pref_forms.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/game_statics.h"
#include "game/core/static_variables.h"
#include "game/ui/frontend/truck_selection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace hw;

namespace {

// Assembles a small garage by hand and calls TruckSelectionManager and CamForTS directly, so the
// rules can be checked without the real scene's layout. SetUp prepares an empty store and stub
// scenes; a test then stores cash, flags or counts, and only after that calls buildGarage, whose
// first frame starts the manager with those values. Browsing, buying and video unlocks share the
// static truck number, the IngameTrucks flags and the truckvideo counts. Tables cover the edges of
// prices, gates and counts. The end of the file tests the separate TruckSelection chooser, which
// reads its number when its scene starts.
constexpr float kFrame = 1.f / 60.f;
const char* const kOwned = "这辆卡车可用";
// Differs from kOwned only by the trailing space. A direct UnlockTextChange leaves this text,
// while stepping to an owned truck leaves the other, so comparisons must use the right one.
const char* const kOwnedAfterBrowsing = "这辆卡车可用 ";

// Reads the stored array itself and not through readTruckFlags, so a test sees what a purchase
// really wrote.
std::vector<int> storedFlags() { return getIntArray("IngameTrucks", -1, 5); }

class GarageTest : public ::testing::Test {
protected:
    TruckSelectionManager* manager = nullptr;
    CamForTS* cam = nullptr;
    std::vector<GameObject*> trucks, stands;
    Text* message = nullptr;
    Image* panel = nullptr;
    Text* cash = nullptr;
    Image *next = nullptr, *prev = nullptr, *play = nullptr;
    // Since 5 isn't a pointer, these braces choose the count-and-value constructor and give five
    // null entries, not a list of two. Entry 0 stays null because T1 has no video control.
    std::vector<Image*> icons{5, nullptr};
    std::vector<Text*> counters{5, nullptr};
    AudioSource *moveSound = nullptr, *bgSound = nullptr, *rainSound = nullptr;
    std::shared_ptr<Sprite> buyPicture = std::make_shared<Sprite>(), playPicture = std::make_shared<Sprite>();

    void SetUp() override {
        registerGameSounds();
        Engine::get().reset();
        prefs::install(PrefStore::openMemory());
        resetGameStatics();
        Engine& e = Engine::get();
        e.addScene("Garage_Select", [](SceneBuild&) {});
        e.addScene("Loading", [](SceneBuild&) {});
        e.addScene("MenuScene", [](SceneBuild&) {});
        // Loaded at once, so the objects a test creates afterwards belong to the garage scene.
        e.loadSceneNow(0);
        buyPicture->name = "buy";
        playPicture->name = "play";
        StaticVariables::sv_themeSelected = "Desert";
    }
    void TearDown() override {
        Engine::get().reset();
        prefs::install(nullptr);
    }

    static void frame(int n = 1) {
        for (int i = 0; i < n; ++i) Engine::get().frame(kFrame);
    }
    static std::string scene() { return Engine::get().activeScene()->name(); }

    static AudioSource* sound(const char* name, const char* clip) {
        auto* s = createObject(name)->addComponent<AudioSource>();
        s->clip = findClip(clip);
        // Starts silent, so a later volume above 0 must come from the manager's fade.
        s->volume = 0.f;
        return s;
    }

    // The garage's objects, its camera on five stands 10 m apart, then the first frame.
    void buildGarage() {
        for (int i = 0; i < 5; ++i) {
            GameObject* t = createObject("T" + std::to_string(i + 1));
            // All trucks start hidden, so the manager itself has to show T1.
            t->setActive(false);
            trucks.push_back(t);
            GameObject* s = createObject("Truck" + std::to_string(i + 1) + "_CamPos");
            // Stands lie at x 0, 10, 20, 30 and 40 with the heading growing by 15 degrees, so each
            // has its own position and rotation and a wrong stand can't pass.
            s->transform().setPosition({10.f * static_cast<float>(i), 3.f, 12.f});
            s->transform().setEulerAngles({10.f, 180.f + 15.f * static_cast<float>(i), 0.f});
            stands.push_back(s);
        }
        GameObject* eye = createObject("Main Camera");
        eye->tag = "MainCamera";
        eye->addComponent<Camera>();
        cam = eye->addComponent<CamForTS>();
        cam->Truck1_CamPos = stands[0];
        cam->Truck2_CamPos = stands[1];
        cam->Truck3_CamPos = stands[2];
        cam->Truck4_CamPos = stands[3];
        cam->Truck5_CamPos = stands[4];

        panel = createObject("panel_text")->addComponent<Image>();
        // The message is a child of the panel, so hiding the panel hides the message with it.
        message = createObject("mtext_locks", &panel->gameObject())->addComponent<Text>();
        cash = createObject("Cash_Avail")->addComponent<Text>();
        next = createObject("Btn_Next")->addComponent<Image>();
        prev = createObject("Btn_Prev")->addComponent<Image>();
        play = createObject("Btn_Play")->addComponent<Image>();
        for (int i = 1; i < 5; ++i) {
            icons[i] = createObject("watchvideo" + std::to_string(i + 1) + "btn")->addComponent<Image>();
            counters[i] = createObject("Count", &icons[i]->gameObject())->addComponent<Text>();
        }
        moveSound = sound("MoveCam_Sound", "whoosh");
        bgSound = sound("Bg_Sound", "music_menu");
        rainSound = sound("Rain_Sound", "rain");

        // Created last, and every reference below is filled in before the frame at the end,
        // because the manager uses them when it starts.
        manager = createObject("TruckSelectionManager")->addComponent<TruckSelectionManager>();
        for (GameObject* t : trucks) manager->mg_truckArray.emplace_back(t);
        manager->mtext_locks = message;
        manager->panel_text = panel;
        manager->Cash_Avail = cash;
        manager->Btn_Next = next;
        manager->Btn_Prev = prev;
        manager->Btn_Play = play;
        // The order matters: entry 0 is the picture for a truck still to be bought, entry 1 the
        // one for a truck that can be played.
        manager->Btn_Buy = {buyPicture, playPicture};
        for (int i = 0; i < 5; ++i) {
            // Entry 0 is passed on as null, which keeps the list index equal to the truck index.
            manager->WatchVideos.emplace_back(icons[i]);
            manager->texts.emplace_back(counters[i]);
        }
        frame();
    }

    // Steps one truck at a time, as the arrows do, so each truck on the way runs its own update.
    // The index must lie in 0 to 4: NextTruck and PrevTruck stop at the ends, and a target beyond
    // them would loop forever.
    void browseTo(int index) {
        while (TruckSelectionManager::mi_truckNumber < index) manager->NextTruck();
        while (TruckSelectionManager::mi_truckNumber > index) manager->PrevTruck();
    }
    bool videoControlShown(int i) const {
        // Icon and counter are checked separately, since the counter has an active state of its
        // own besides its parent's.
        return icons[i]->gameObject().activeInHierarchy() && counters[i]->gameObject().activeInHierarchy();
    }
};

TEST_F(GarageTest, AFreshGarageCreatesTheVideoCountsAndShowsTruckOneAsAvailable) {
    prefs::store().setInt("truckvideo3", 0);  // an earlier garage's count is kept
    // These three values feed mi_unlockedTrucks, which is their sum less 3: here 1 + 4 + 2 - 3 =
    // 4.
    prefs::store().setInt("a", 1);
    prefs::store().setInt("b", 4);
    prefs::store().setInt("c", 2);
    // The number is static and outlives a garage, so starting a new one has to set it back to 0.
    TruckSelectionManager::mi_truckNumber = 3;  // left over from an earlier garage
    buildGarage();

    EXPECT_EQ(TruckSelectionManager::static_truckManager, manager);
    EXPECT_EQ(TruckSelectionManager::mi_truckNumber, 0);
    EXPECT_EQ(manager->mi_unlockedTrucks, 1 + 4 + 2 - 3);
    // A missing count starts at the truck's own number, giving 2, 4 and 5, while the 0 stored for
    // T3 is kept. Entry 0 is unused.
    const int counts[] = {0, 2, 0, 4, 5};
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(prefs::store().getInt("truckvideo" + std::to_string(i + 1), -1), counts[i]) << i;
        EXPECT_EQ(counters[i]->text, std::to_string(counts[i])) << i;
        EXPECT_FALSE(videoControlShown(i)) << i;
    }
    EXPECT_TRUE(trucks[0]->activeSelf());
    EXPECT_EQ(message->text, kOwned);
    EXPECT_EQ(cash->text, "现金：100");
    EXPECT_TRUE(next->enabled());
    EXPECT_FALSE(prev->enabled());
    EXPECT_FALSE(prefs::store().hasKey("IngameTrucks")) << "looking buys nothing";

    EXPECT_TRUE(bgSound->isPlaying());
    EXPECT_TRUE(rainSound->isPlaying());
    // 190 frames make about 3.17 s, enough for both fades to finish at their end volumes.
    frame(190);  // a little over 3 s
    EXPECT_FLOAT_EQ(bgSound->volume, 0.7f);
    EXPECT_FLOAT_EQ(rainSound->volume, 0.5f);
    EXPECT_FALSE(moveSound->isPlaying());
}

struct BrowseRow {
    int index;
    bool nextShown, prevShown;
    const char* message;  // with nothing owned but T1
};

TEST_F(GarageTest, BrowsingMovesArrowsCameraAndMessageWithTheTruckShown) {
    buildGarage();
    // Each row is one step from the one before, up to T5 and back to T1, so every truck but the
    // last is reached from both sides.
    const BrowseRow rows[] = {
        {1, true, true, "解锁卡车需要 5000 现金"},  {2, true, true, "解锁卡车需要 10000 现金"},
        {3, true, true, "解锁卡车需要 20000 现金"}, {4, false, true, "解锁卡车需要 50000 现金"},
        {3, true, true, "解锁卡车需要 20000 现金"}, {2, true, true, "解锁卡车需要 10000 现金"},
        {1, true, true, "解锁卡车需要 5000 现金"},  {0, true, false, kOwned},
    };
    for (const BrowseRow& r : rows) {
        // Whatever the scene showed before, only the new truck's video control may stay.
        for (int i = 1; i < 5; ++i) {
            // Turning all controls on before the step proves that browsing hides the others
            // itself, and doesn't just find them hidden already.
            icons[i]->gameObject().setActive(true);
            counters[i]->gameObject().setActive(true);
        }
        browseTo(r.index);
        EXPECT_EQ(next->enabled(), r.nextShown) << r.index;
        EXPECT_EQ(prev->enabled(), r.prevShown) << r.index;
        EXPECT_EQ(cam->camPos.get(), stands[static_cast<size_t>(r.index)]) << r.index;
        EXPECT_EQ(message->text, r.message) << r.index;
        // Only T1 is available here, so it alone has the play picture.
        EXPECT_EQ(play->sprite.get(), r.index == 0 ? playPicture.get() : buyPicture.get()) << r.index;
        if (r.index > 0) {
            EXPECT_TRUE(panel->gameObject().activeSelf()) << "a truck with videos left shows its message";
        }
        for (int i = 1; i < 5; ++i) EXPECT_EQ(videoControlShown(i), i == r.index) << r.index << " " << i;
    }
}

TEST_F(GarageTest, StepsPlayTheMoveSoundLaterAndStepsPastTheEndsDoNothing) {
    buildGarage();
    manager->PrevTruck();
    EXPECT_EQ(TruckSelectionManager::mi_truckNumber, 0);
    // At the first truck the step is refused before the sound is scheduled, so nothing can be
    // heard later either.
    EXPECT_FALSE(manager->isScheduled(&TruckSelectionManager::De_Lay_Sound));

    manager->NextTruck();
    // The sound is delayed: 18 frames (0.3 s) are too early, and 4 more, about 0.37 s in all, are
    // enough.
    frame(18);  // 0.3 s
    EXPECT_FALSE(moveSound->isPlaying());
    frame(4);
    EXPECT_TRUE(moveSound->isPlaying());

    browseTo(4);
    // Two seconds let the sounds from browsing end. Without that wait, the check after the refused
    // step couldn't tell an old sound from a new one.
    frame(120);
    ASSERT_FALSE(moveSound->isPlaying());
    const std::string before = message->text;
    manager->NextTruck();
    frame(60);
    EXPECT_EQ(TruckSelectionManager::mi_truckNumber, 4);
    EXPECT_FALSE(moveSound->isPlaying()) << "next on T5 plays no sound";
    EXPECT_EQ(message->text, before);
    EXPECT_EQ(cam->camPos.get(), stands[4]);
}

TEST_F(GarageTest, SteppingBackFromFourToThreeShowsThePriceOfThree) {
    buildGarage();
    browseTo(3);
    // Going back must use the price of the truck arrived at, index 2 and 10000, not that of the
    // truck being left, which is 20000.
    manager->PrevTruck();
    EXPECT_EQ(message->text, "解锁卡车需要 10000 现金");
}

TEST_F(GarageTest, AnOwnedTruckShowsAsAvailableWithThePlayPicture) {
    // Stored before the garage is built; index 2 is T3, so T2 on the way there still shows the buy
    // picture.
    setIntArray("IngameTrucks", {0, 0, 1, 0, 0});
    buildGarage();
    manager->NextTruck();
    EXPECT_EQ(play->sprite.get(), buyPicture.get());
    manager->NextTruck();
    EXPECT_EQ(message->text, kOwned);
    EXPECT_EQ(play->sprite.get(), playPicture.get());
    manager->UnlockTextChange();
    EXPECT_EQ(message->text, kOwnedAfterBrowsing);
}

TEST_F(GarageTest, StartOnTruckOneStartsTheThemeSceneWithT1) {
    LogCapture log;
    buildGarage();
    manager->TruckToStart();
    // The scene change is checked after a frame has run, not straight after the call.
    frame();
    EXPECT_EQ(scene(), "Loading");
    EXPECT_EQ(StaticVariables::sv_truckSelected, "T1");
    EXPECT_EQ(StaticVariables::sv_LoadScene, "Desert");
    EXPECT_TRUE(log.contains("go to lvl with truck 1"));
    // The captured log must hold T1 exactly once, so any added log line that contains the name
    // breaks this count.
    EXPECT_EQ(log.count("T1"), 1);
}

struct BuyCase {
    int cash;
    bool bought;
    int cashAfter;
};

class Buying : public GarageTest, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(Buying, BuysTruckTwoOnlyWhenTheCashSufficesAndNeverStartsTheLevelAtOnce) {
    const BuyCase& c = GetParam();
    prefs::store().setInt("IngameCash", c.cash);
    buildGarage();
    manager->NextTruck();
    ASSERT_EQ(play->sprite.get(), buyPicture.get());
    LogCapture log;
    manager->TruckToStart();
    EXPECT_TRUE(log.contains("Exists in purchase 0"));
    frame();

    EXPECT_EQ(prefs::store().getInt("IngameCash", -1), c.cashAfter);
    // Neither outcome starts a level on this press: a purchase stays in the garage, and too little
    // cash leads away to the menu.
    EXPECT_TRUE(StaticVariables::sv_truckSelected.empty());
    if (!c.bought) {
        EXPECT_EQ(scene(), "Loading");
        EXPECT_EQ(StaticVariables::sv_LoadScene, "MenuScene");
        EXPECT_FALSE(StaticVariables::sv_goToLvl) << "short of cash leads to the main page";
        // A refused purchase leaves no flag array behind, not even one full of zeros.
        EXPECT_FALSE(prefs::store().hasKey("IngameTrucks"));
        return;
    }
    EXPECT_EQ(scene(), "Garage_Select");
    // Only index 1 is set. T1's flag stays 0, although that truck can always be played.
    EXPECT_EQ(storedFlags(), (std::vector<int>{0, 1, 0, 0, 0}));
    EXPECT_EQ(play->sprite.get(), playPicture.get());
    EXPECT_EQ(message->text, kOwned);
    EXPECT_EQ(cash->text, "现金：" + std::to_string(c.cashAfter));

    // The second press finds T2 owned, so it starts the level and takes no more cash.
    manager->TruckToStart();
    frame();
    EXPECT_EQ(scene(), "Loading");
    EXPECT_EQ(StaticVariables::sv_truckSelected, "T2");
    EXPECT_EQ(StaticVariables::sv_LoadScene, "Desert");
    EXPECT_EQ(prefs::store().getInt("IngameCash", -1), c.cashAfter) << "an owned truck costs nothing more";
}

// 4999 and 5000 lie on either side of the price. With 7250 the remaining 2250 shows that the price
// is subtracted and the rest kept.
INSTANTIATE_TEST_SUITE_P(Cash, Buying,
                         ::testing::Values(BuyCase{100, false, 100}, BuyCase{4999, false, 4999},
                                           BuyCase{5000, true, 0}, BuyCase{7250, true, 2250}));

struct GateCase {
    int truck;
    int unlockedTrucks;
    const char* started;  // "" for none
};

class Gate : public GarageTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(Gate, FurtherProcessStartsOnlyWhereTheGateAllows) {
    const GateCase& c = GetParam();
    buildGarage();
    browseTo(c.truck);
    // Overwrites the number the garage worked out at its start, so the gate can be tested apart
    // from the stored values.
    manager->mi_unlockedTrucks = c.unlockedTrucks;
    manager->FurtherProcess();
    frame();
    EXPECT_EQ(StaticVariables::sv_truckSelected, c.started);
    // The first character of started tells whether a start is expected: it is the terminating zero
    // for an empty string.
    EXPECT_EQ(scene(), *c.started ? "Loading" : "Garage_Select");
    EXPECT_EQ(StaticVariables::sv_LoadScene, *c.started ? "Desert" : "");
}

// T1 starts even with -100. T2 needs at least 2, so 1 fails while 2 and 9 pass. The later trucks
// pass at their own number (3, 4 and 5) and are refused one above it, so a higher count doesn't
// open them.
INSTANTIATE_TEST_SUITE_P(Table, Gate,
                         ::testing::Values(GateCase{0, -100, "T1"}, GateCase{1, 1, ""}, GateCase{1, 2, "T2"},
                                           GateCase{1, 9, "T2"}, GateCase{2, 3, "T3"}, GateCase{2, 4, ""},
                                           GateCase{3, 4, "T4"}, GateCase{3, 5, ""}, GateCase{4, 5, "T5"},
                                           GateCase{4, 6, ""}));

TEST_F(GarageTest, FurtherProcessRewritesTheMessageWhetherItStartsOrNot) {
    buildGarage();
    browseTo(2);
    manager->mi_unlockedTrucks = 7;
    // A text the manager wouldn't write itself, so the check below can only pass if the call
    // replaced it.
    message->text = "stale";
    manager->FurtherProcess();
    EXPECT_EQ(message->text, "解锁卡车需要 10000 现金");
}

TEST_F(GarageTest, BackGoesToTheMenusLevelPageThroughLoading) {
    buildGarage();
    manager->BackToLevelSelection();
    frame();
    EXPECT_EQ(scene(), "Loading");
    // This flag is what sets Back apart from running short of cash: both pass through Loading to
    // MenuScene, but only Back asks for the level page.
    EXPECT_TRUE(StaticVariables::sv_goToLvl);
    EXPECT_EQ(StaticVariables::sv_LoadScene, "MenuScene");
}

struct VideoCase {
    int truck;        // index 1..4
    int startCount;
    int watched;      // checkWatchVideoUnlock(false) calls
    bool immediately; // then one checkWatchVideoUnlock(true)
    int countAfter;
    bool owned;
};

class Videos : public GarageTest, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(Videos, ACountThatReachesExactlyZeroOwnsTheTruck) {
    const VideoCase& c = GetParam();
    // Stored before the build, which keeps an existing count and creates only missing ones.
    prefs::store().setInt("truckvideo" + std::to_string(c.truck + 1), c.startCount);
    buildGarage();
    browseTo(c.truck);
    // Called by the control's name, the way a button reaches it. This chooses the truck that the
    // unlock calls below apply to.
    ASSERT_TRUE(manager->callOperation("watchvideo" + std::to_string(c.truck + 1) + "btn"));
    EXPECT_EQ(TruckSelectionManager::currentButton, c.truck);
    for (int i = 0; i < c.watched; ++i) manager->checkWatchVideoUnlock(false);
    if (c.immediately) manager->checkWatchVideoUnlock(true);

    // The fallback of -99 matches no row's result, so a missing key can't pass for a count.
    EXPECT_EQ(prefs::store().getInt("truckvideo" + std::to_string(c.truck + 1), -99), c.countAfter);
    EXPECT_EQ(counters[c.truck]->text, std::to_string(c.countAfter));
    std::vector<int> expected{0, 0, 0, 0, 0};
    expected[static_cast<size_t>(c.truck)] = c.owned ? 1 : 0;
    EXPECT_EQ(TruckSelectionManager::readTruckFlags(), expected);
    EXPECT_EQ(play->sprite.get(), c.owned ? playPicture.get() : buyPicture.get());
    // Leaves out the row that ends at -1: that truck is owned as well, but the state of its
    // message and control after the extra call isn't checked.
    if (c.owned && c.countAfter == 0) {
        EXPECT_EQ(message->text, kOwned);
        EXPECT_FALSE(videoControlShown(c.truck));
        EXPECT_FALSE(panel->gameObject().activeSelf());
        EXPECT_FALSE(message->gameObject().activeSelf());
    }
}

// The row {3, 4, 2, true} counts 4 down to 2 with two videos, then the immediate unlock takes it
// straight to 0 and T4 is owned. In {1, 1, 2, false} the first video reaches 0 and unlocks, the
// second only lowers the count to -1.
INSTANTIATE_TEST_SUITE_P(Counts, Videos,
                         ::testing::Values(VideoCase{1, 2, 1, false, 1, false}, VideoCase{1, 2, 2, false, 0, true},
                                           VideoCase{2, 3, 3, false, 0, true}, VideoCase{4, 5, 0, true, 0, true},
                                           VideoCase{3, 4, 2, true, 0, true},
                                           // Below zero nothing more happens: the unlock came at 0.
                                           VideoCase{1, 1, 2, false, -1, true},
                                           // A negative count never unlocks.
                                           VideoCase{2, -2, 1, false, -3, false}));

TEST_F(GarageTest, VideoUnlocksWithNoControlChosenChangeNothing) {
    buildGarage();
    // With nothing chosen, the remembered index still points at T1, which has no video count. The
    // call must not create one or write any flags.
    manager->checkWatchVideoUnlock(true);
    EXPECT_FALSE(prefs::store().hasKey("truckvideo1"));
    EXPECT_FALSE(prefs::store().hasKey("IngameTrucks"));
}

TEST_F(GarageTest, UnlockingAllOwnsEveryTruckAndZeroesEveryCount) {
    buildGarage();
    // Chooses T3 first, so the 0 checked after the unlock shows that the choice was cleared.
    manager->watchvideo3btn();
    manager->unlockAllTrucksVisually();
    EXPECT_EQ(TruckSelectionManager::currentButton, 0);
    // T1's flag stays 0 even here, because T1 is available without one.
    EXPECT_EQ(TruckSelectionManager::readTruckFlags(), (std::vector<int>{0, 1, 1, 1, 1}));
    for (int i = 1; i < 5; ++i) EXPECT_EQ(counters[i]->text, "0");

    // A new empty store shows that the static version writes all flags and counts by itself,
    // without relying on values from the garage above.
    prefs::install(PrefStore::openMemory());
    TruckSelectionManager::unlockAllTrucks();
    EXPECT_EQ(storedFlags(), (std::vector<int>{0, 1, 1, 1, 1}));
    for (int k = 2; k <= 5; ++k) EXPECT_EQ(prefs::store().getInt("truckvideo" + std::to_string(k), -1), 0);
}

struct DamagedCase {
    const char* stored;
    const char* what;
};

class DamagedFlags : public GarageTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFlags, ReadAsMissingElementsAndAPurchaseStoresAllFive) {
    const DamagedCase& c = GetParam();
    prefs::store().setString("IngameTrucks", c.stored);
    // Enough for T3 at 10000, with 10000 left over to prove that exactly one purchase was paid.
    prefs::store().setInt("IngameCash", 20000);
    LogCapture log;
    buildGarage();
    // Goes to the last truck and back, so every flag index is read from the damaged value before
    // anything is bought.
    browseTo(4);
    browseTo(2);
    EXPECT_EQ(message->text, "解锁卡车需要 10000 现金") << c.what;
    manager->TruckToStart();
    frame();
    EXPECT_EQ(scene(), "Garage_Select") << c.what;
    EXPECT_EQ(prefs::store().getInt("IngameCash", -1), 10000) << c.what;
    const std::vector<int> flags = storedFlags();
    // Asserted because the flags are indexed below. The purchase must have replaced the damaged
    // value with a full array of five.
    ASSERT_EQ(flags.size(), 5u) << c.what;
    EXPECT_EQ(flags[2], 1) << c.what;
    // Sets the chosen truck directly and writes a second flag, which shows that the array stored
    // by the purchase can be updated again.
    manager->currentButton = 4;
    manager->checkWatchVideoUnlock(true);
    EXPECT_EQ(storedFlags()[4], 1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Values, DamagedFlags,
                         ::testing::Values(DamagedCase{"AQEAAAA=", "one element"}, DamagedCase{"", "empty"},
                                           DamagedCase{"not base64!", "not Base64"},
                                           DamagedCase{"AwEAAAA=", "a string's type byte"},
                                           DamagedCase{"AQEAAA==", "a broken element"}));

TEST_F(GarageTest, OnlyTheFirstEnabledGarageRegisters) {
    buildGarage();
    auto* second = createObject("Second")->addComponent<TruckSelectionManager>();
    frame();
    EXPECT_EQ(TruckSelectionManager::static_truckManager, manager);
    // Switching the registered garage off leaves the pointer null. The second garage doesn't step
    // in by itself, since it registers only when it is enabled.
    manager->gameObject().setActive(false);
    EXPECT_EQ(TruckSelectionManager::static_truckManager, nullptr);
    // The second was enabled all along, so it has to be switched off and on again to register.
    second->setEnabled(false);
    second->setEnabled(true);
    EXPECT_EQ(TruckSelectionManager::static_truckManager, second);
}

TEST_F(GarageTest, CameraGlidesToEachStandButStaysHalfAMetreToItsRight) {
    buildGarage();
    EXPECT_EQ(CamForTS::Instance, cam);
    const Key keys[] = {Key::U, Key::O, Key::Y, Key::I, Key::P};
    const int standOf[] = {2, 4, 1, 3, 0};
    for (int k = 0; k < 5; ++k) {
        Input::feedKey(keys[k], true);
        frame();
        Input::feedKey(keys[k], false);
        ASSERT_EQ(cam->camPos.get(), stands[static_cast<size_t>(standOf[k])]) << k;
        const Transform& stand = stands[static_cast<size_t>(standOf[k])]->transform();
        // Ten seconds of frames. The camera covers a share of the remaining way in each frame, so
        // it closes in on its goal and needs time to come within a millimetre.
        frame(600);
        const glm::vec3 at = cam->transform().position();
        // The resting place is 0.5 m beyond the stand in x, while y, z and the rotation match it.
        // For stand 2 at x 20 the camera ends at 20.5.
        EXPECT_NEAR(at.x, stand.position().x + 0.5f, 1e-3f) << k;
        EXPECT_GT(std::abs(at.x - stand.position().x), 0.49f) << k;
        EXPECT_NEAR(at.y, stand.position().y, 1e-3f) << k;
        EXPECT_NEAR(at.z, stand.position().z, 1e-3f) << k;
        EXPECT_NEAR(std::abs(glm::dot(cam->transform().rotation(), stand.rotation())), 1.f, 1e-4f) << k;
    }
}

TEST_F(GarageTest, OneFrameMovesTheCameraTwiceTheFrameTimeOfTheWay) {
    buildGarage();
    // Starts 60 m from the stand in z and 20 m from the resting x of 20.5, which gives round
    // numbers for one step.
    cam->transform().setPosition({0.5f, 3.f, 72.f});
    cam->At_ThirdTruck();
    frame();
    // From 72 toward 12 on z by 2/60 of the remaining 60 m, and from 0.5 toward 20.5 on x.
    EXPECT_NEAR(cam->transform().position().z, 72.f - 60.f * 2.f * kFrame, 1e-3f);
    // A thirtieth of the way in one frame: z drops by 2 to 70, and x grows by about 0.667 to
    // 1.167.
    EXPECT_NEAR(cam->transform().position().x, 0.5f + 20.f * 2.f * kFrame, 1e-3f);
}

TEST_F(GarageTest, APointerRayOnANamedArrowObjectLogsAndChangesNothing) {
    buildGarage();
    // Without a goal the camera stays where it is put, so the ray through the screen centre keeps
    // pointing at the box 20 m ahead.
    cam->camPos.reset();
    cam->transform().setPosition({0.f, 0.f, 0.f});
    cam->transform().setEulerAngles({0.f, 0.f, 0.f});
    const char* names[] = {"Nextbtn", "Previewbtn", "Wall"};
    const bool logs[] = {true, true, false};
    for (int i = 0; i < 3; ++i) {
        GameObject* target = createObject(names[i]);
        target->transform().setPosition({0.f, 0.f, 20.f});
        target->addComponent<BoxCollider>()->size = glm::vec3(4.f);
        frame();
        LogCapture log;
        const glm::vec2 centre(640.f, 360.f);
        Input::feedMouseButton(0, true, centre);
        frame();
        Input::feedMouseButton(0, false, centre);
        frame();
        EXPECT_EQ(log.count("clicked"), logs[i] ? 1 : 0) << names[i];
        // The hit is kept for the wall too; the object's name decides only whether a line is
        // logged.
        EXPECT_EQ(cam->hit.gameObject(), target) << names[i];
        EXPECT_EQ(TruckSelectionManager::mi_truckNumber, 0);
        // Removed, with a frame to follow, so the next target isn't standing in the same place as
        // the last one.
        destroy(target);
        frame();
    }
}

// The simple chooser, on a list of three trucks.
class ChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::get().reset();
        prefs::install(PrefStore::openMemory());
        resetGameStatics();
        // The builder runs on every load, so each load gets a new chooser and three newly created
        // trucks.
        Engine::get().addScene("Showroom", [](SceneBuild&) {
            auto* chooser = createObject("TruckSelection")->addComponent<TruckSelection>();
            for (int i = 0; i < 3; ++i) chooser->mg_truckArray.emplace_back(createObject("Truck" + std::to_string(i)));
        });
    }
    void TearDown() override {
        Engine::get().reset();
        prefs::install(nullptr);
    }
    static std::vector<bool> shown() {
        std::vector<bool> out;
        // Looks the chooser up on each call, because a pointer kept from before a reload would
        // refer to a destroyed object.
        for (const auto& t : Engine::get().findObjectOfType<TruckSelection>()->mg_truckArray) out.push_back(t->activeSelf());
        return out;
    }
};

TEST_F(ChooserTest, ShowsOnlyTheChosenTruckAndIgnoresNumbersOutsideOneToEight) {
    struct Row {
        int number;
        std::vector<bool> shown;
    };
    // Numbers outside 1 to 8 leave the trucks as they were created, all visible. 8 is accepted, so
    // the trucks are hidden first, but the list of three has no eighth truck to show.
    const Row rows[] = {
        {0, {true, true, true}},   {-1, {true, true, true}},  {9, {true, true, true}},
        {1, {true, false, false}}, {3, {false, false, true}},
        {8, {false, false, false}},  // within 1..8 but past the list: all hidden
    };
    for (const Row& r : rows) {
        // Set before the load, because the chooser reads the number when it starts.
        StaticVariables::sv_truckNumber = r.number;
        LogCapture log;
        Engine::get().loadSceneNow(0);
        Engine::get().frame(kFrame);
        EXPECT_EQ(shown(), r.shown) << r.number;
        EXPECT_TRUE(log.contains("selected truck at Start: " + std::to_string(r.number)));
        EXPECT_TRUE(log.contains("Truck Choice called: " + std::to_string(r.number)));
        const bool inRange = r.number >= 1 && r.number <= 8;
        EXPECT_EQ(log.contains("Remove called"), inRange) << r.number;
        // One line is logged for each truck hidden, so three for an accepted number, and none when
        // the number is turned away first.
        EXPECT_EQ(log.count("Rmove:"), inRange ? 3 : 0) << r.number;
    }
}

TEST_F(ChooserTest, ChoosingATruckReloadsTheSceneWithIt) {
    Engine::get().loadSceneNow(0);
    Engine::get().frame(kFrame);
    // Opened after the first start, so the line about starting with 2 can only come from the
    // rebuilt scene.
    LogCapture log;
    // Truck numbers count from 1 here, so 2 shows the middle entry. The static number survives the
    // reload and tells the new chooser what to show.
    Engine::get().findObjectOfType<TruckSelection>()->Truck(2);
    Engine::get().frame(kFrame);
    Engine::get().frame(kFrame);
    EXPECT_EQ(StaticVariables::sv_truckNumber, 2);
    EXPECT_TRUE(log.contains("selected truck: 2"));
    EXPECT_TRUE(log.contains("selected truck at Start: 2")) << "the scene was built again";
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
}

} // namespace
