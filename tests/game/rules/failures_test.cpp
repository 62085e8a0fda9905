/*
 * Tests the ways a level is lost through contact, falling or danger zones, and the desert level's
 * countdown. The contact tests drive the fixture's truck into a tagged box or move triggers over
 * each other, run the engine for a moment, and then read the loss flag, the reason kept by the
 * level controller and the log. Tests with a case table rebuild the whole level for each row, so
 * no flag, sound or log line carries over. The desert tests set the timer by hand and step it a
 * quarter second at a time.
 */
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_library.h"
#include "engine/ui/text.h"
#include "game/rules/failures.h"
#include "rules_fixture.h"

#include <string>
#include <vector>

using hw::GameObject;

namespace {

using FailuresTest = RulesTest;

// A static box at z = 3 in the path of `mover`, which sets off along +z at 5 m/s.
GameObject* driveInto(GameObject* mover, const std::string& name, const std::string& tag) {
    // The near face is at z = 2.5. At 5 m/s the truck's centre gets there in 0.5 s, so its front
    // has touched the box within the time the callers run.
    GameObject* target = hw::createObject(name);
    target->tag = tag;
    target->transform().setPosition({0, 0, 3});
    target->addComponent<hw::BoxCollider>()->size = {2, 2, 1};
    mover->transform().setPosition({0, 0, 0});
    mover->getComponent<hw::Rigidbody>()->setVelocity({0, 0, 5});
    return target;
}

// The object's name is what the test compares with the expected sound; the clip name only picks
// what is played.
hw::AudioSource* makeSound(const std::string& name, const char* clip) {
    auto* source = hw::createObject(name)->addComponent<hw::AudioSource>();
    source->clip = hw::findClip(clip);
    return source;
}

TEST_F(FailuresTest, TruckContactKnocksThingsAwayByTagAndOnlyAnObstacleLoses) {
    struct Case {
        const char* tag;
        float mass;  // < 0: no body added
        float angularDrag;
        bool thrown;  // light enough for the push to throw it up
        const char* sound;  // "" none
        bool lost;
    };
    const std::vector<Case> cases = {
        {"FallObjects", 0.1f, 0.f, true, "DrumHit_Sound", false},
        {"Container", 0.1f, 0.f, true, "Container_Hit_Sound", false},
        {"Drum", 0.1f, 0.f, true, "DrumHit_Sound", false},
        {"AICars", 0.3f, 0.05f, true, "CarHit_Sound", false},
        {"Obstacle", 50.f, 0.05f, false, "CarHit_Sound", true},
        {"LoadMachine", -1.f, 0.f, false, "CarHit_Sound", false},
        {"Untagged", -1.f, 0.f, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // The test framework has already called SetUp once, so each row first tears that level
        // down and builds its own. The last row's level is left for the framework's TearDown.
        // Pointers such as truck and gm change here and must not be kept from one row to the next.
        TearDown();
        SetUp();
        truck->addComponent<TruckCollide>();
        hw::AudioSource* sounds[] = {makeSound("DrumHit_Sound", "hit_drum"),
                                     makeSound("Container_Hit_Sound", "hit_container"),
                                     makeSound("CarHit_Sound", "hit_metal")};
        // Gives the new components a few frames before the contact. The truck still stands at z =
        // 50, away from the target's place.
        run(0.1f);
        GameObject* target = driveInto(truck, "Thing", c.tag);
        run(0.5f);
        auto* body = target->getComponent<hw::Rigidbody>();
        // Checks both directions: a row with a negative mass must leave the target without a body,
        // and the others must have been given one. A mismatch ends the test, since the mass checks
        // below would not apply.
        ASSERT_EQ(body != nullptr, c.mass >= 0.f);
        if (body) {
            EXPECT_FLOAT_EQ(body->mass, c.mass);
            EXPECT_FLOAT_EQ(body->angularDrag, c.angularDrag);
        }
        // The push comes from far below the truck (the upward modifier), so it throws upward.
        EXPECT_EQ(target->transform().position().y > 0.2f, c.thrown) << target->transform().position().y;
        // Looks at all three sources, so a wrong sound playing beside the right one fails too.
        for (hw::AudioSource* s : sounds)
            EXPECT_EQ(s->isPlaying(), s->gameObject().name == c.sound) << s->gameObject().name;
        EXPECT_EQ(StaticVariables::sv_levelFailed, c.lost);
        EXPECT_EQ(gm->failReason, c.lost ? FailReason::RoadBlock : FailReason::None);
    }
}

TEST_F(FailuresTest, TrailerAndFallContactsLoseByTagOrName) {
    struct Case {
        bool trailer;  // TrailerHit, else LF_OnFallRoad
        const char* name;
        const char* tag;
        FailReason lostFor;  // None: not lost
    };
    const std::vector<Case> cases = {
        {true, "Barrier", "Obstacle", FailReason::RoadBlock},    {true, "Road", "ground", FailReason::TrailerOver},
        {true, "Car", "AICars", FailReason::None},               {false, "DownCollider", "Untagged", FailReason::FellOff},
        {false, "colliderCheck", "Untagged", FailReason::FellOff}, {false, "Road", "ground", FailReason::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.tag);
        TearDown();
        SetUp();
        // One behaviour per row: with both on the truck, a loss could not be put down to either of
        // them.
        if (c.trailer) truck->addComponent<TrailerHit>();
        else truck->addComponent<LF_OnFallRoad>();
        run(0.1f);
        driveInto(truck, c.name, c.tag);
        run(1.f);
        const bool lost = c.lostFor != FailReason::None;
        EXPECT_EQ(StaticVariables::sv_levelFailed, lost);
        EXPECT_EQ(gm->failReason, c.lostFor);
        // Only the fall behaviour is expected to log this line; a trailer loss shows in the flag
        // and the reason alone. SetUp clears the log, so a line from an earlier row cannot satisfy
        // the check.
        EXPECT_EQ(log.contains("LevelFailed"), lost && !c.trailer);
    }
}

TEST_F(FailuresTest, ATruckFallingBelowTheMapLosesOnceAndStopsFalling) {
    auto* check = gm->gameObject().addComponent<BelowMapCheck>();
    check->mf_lowestY = -30.f;
    // The fixture switches gravity off for the truck, so this test has to turn it back on.
    truckBody->useGravity = true;
    truck->transform().setPosition({0.f, -20.f, 0.f});
    // Under ordinary gravity half a second of falling from rest is a little over 1 m, so the truck
    // is near -21 and still well above the line at -30.
    run(0.5f);
    EXPECT_FALSE(StaticVariables::sv_levelFailed) << "above the line nothing happens";
    run(3.f);
    EXPECT_TRUE(StaticVariables::sv_levelFailed);
    EXPECT_TRUE(log.contains("The truck fell below the map"));
    EXPECT_EQ(gm->failReason, FailReason::BelowMap);
    EXPECT_TRUE(truckBody->isKinematic) << "it does not fall for ever";
    const float y = truck->transform().position().y;
    run(1.f);
    EXPECT_FLOAT_EQ(truck->transform().position().y, y);
    // Unchecked, 3.5 s of falling would cover about 60 m and end near -80. Staying above -40 shows
    // that the truck was halted soon after it crossed the line.
    EXPECT_GT(y, -40.f);
}

TEST_F(FailuresTest, GroundInTheRigsVolumeShowsThePopUpEvenAfterALoss) {
    // The probe is a child of the truck, so moving the truck moves the volume as well.
    GameObject* volume = hw::createObject("GroundProbe", truck);
    volume->transform().setLocalPosition({0, 0, 0});
    auto* box = volume->addComponent<hw::BoxCollider>();
    box->isTrigger = true;
    volume->addComponent<ObstacleHit>();
    GameObject* ground = hw::createObject("Road");
    ground->tag = "ground";
    ground->transform().setPosition({0, 0, 3});
    ground->addComponent<hw::BoxCollider>()->isTrigger = true;
    GameObject* other = makeMarker("Kerb");
    run(0.1f);
    ASSERT_FALSE(popUp->activeSelf());
    // The untagged marker is set right on the probe, so the overlap is real and only the tag can
    // keep the pop-up hidden.
    place(other, truck->transform().position());
    run(0.2f);
    EXPECT_FALSE(popUp->activeSelf()) << "only the ground counts";
    truck->transform().setPosition({0, 0, 3});
    run(0.2f);
    EXPECT_TRUE(popUp->activeSelf());
    EXPECT_EQ(gm->preFailReason, FailReason::TruckOver);
    // Losing the level closes the pop-up, which gives the second entry a hidden pop-up to start
    // from.
    gm->LevelFail();
    EXPECT_FALSE(popUp->activeSelf());
    // The truck has to leave the ground and spend some frames away, so that coming back is a new
    // entry and not the same overlap continuing.
    truck->transform().setPosition({0, 0, 50});
    run(0.2f);
    truck->transform().setPosition({0, 0, 3});
    run(0.2f);
    EXPECT_TRUE(popUp->activeSelf());
}

TEST_F(FailuresTest, DangerZoneShowsThePopUpForARearMarkerWhileTheLevelIsNotLost) {
    struct Case {
        const char* marker;
        bool lostBefore;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"CarBack", false, true},
        {"TrailerBack", false, true},
        {"CarFront", false, false},
        {"CarBack", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.marker) + (c.lostBefore ? " after a loss" : ""));
        TearDown();
        SetUp();
        makeZone<Danger_Cold>("Danger", {0, 0, 0});
        GameObject* marker = makeMarker(c.marker);
        run(0.1f);
        // The loss comes before the marker enters, so the zone meets a level that is already lost.
        // LevelFail is called directly and does not set the pre-fail reason, which is why that row
        // still expects None.
        if (c.lostBefore) gm->LevelFail();
        place(marker, {0, 0, 0});
        run(0.1f);
        EXPECT_EQ(popUp->activeSelf(), c.shown);
        EXPECT_EQ(gm->preFailReason, c.shown ? FailReason::DangerZone : FailReason::None);
        EXPECT_EQ(StaticVariables::sv_levelFailed, c.lostBefore) << "the pop-up is not a loss";
    }
}

// Adds a countdown and the text it writes to on top of the rule level. Tests set mf_timerSet
// themselves before stepping, so no starting value matters.
class DesertTest : public RulesTest {
protected:
    void SetUp() override {
        // The base goes first because it resets the engine; objects created before that would be
        // lost.
        RulesTest::SetUp();
        display = hw::createObject("Time")->addComponent<hw::Text>();
        timer = hw::createObject("Level")->addComponent<DesertTimeLevel>();
        timer->mtext_timeDisplay = display;
    }
    // One frame of a quarter second (a step the float sums keep exact).
    static void quarter() { hw::Engine::get().frame(0.25f); }
    hw::Text* display = nullptr;
    DesertTimeLevel* timer = nullptr;
};

TEST_F(DesertTest, ShowsMinutesAndTwoDigitSeconds) {
    struct Case {
        float secondsLeft;
        const char* shown;
    };
    for (const Case& c : std::vector<Case>{{125.f, "2:05"}, {119.7f, "1:59"}, {60.f, "1:00"}, {0.5f, "0:00"},
                                           {725.f, "12:05"}}) {
        // The frame takes its quarter second off before the text is written, so the quarter is
        // added in advance. 125.25 becomes 125 and reads 2:05, while 119.95 becomes 119.7 and
        // reads 1:59, as fractions are dropped and not rounded.
        timer->mf_timerSet = c.secondsLeft + 0.25f;
        quarter();
        EXPECT_EQ(display->text, c.shown) << c.secondsLeft;
    }
}

TEST_F(DesertTest, AtZeroTheLastTextStays) {
    // 60.3 less a quarter is 60.05, which shows 1:00 and leaves a known text on the display.
    timer->mf_timerSet = 60.3f;
    quarter();
    ASSERT_EQ(display->text, "1:00");
    // One step takes 0.2 to -0.05, below zero. The text must then keep its earlier 1:00 and not
    // turn into 0:00 or a negative time.
    timer->mf_timerSet = 0.2f;
    quarter();
    quarter();
    EXPECT_EQ(display->text, "1:00");
    EXPECT_LT(timer->mf_timerSet, 0.f);
}

TEST_F(DesertTest, WarehousesListedAreHiddenBeforeTheFirstFrame) {
    GameObject* a = hw::createObject("WareHouseA");
    GameObject* b = hw::createObject("WareHouseB");
    // The list is filled before any frame has run, because the timer hides its entries by the end
    // of the first one.
    timer->wareHousedFalse = {a, b};
    quarter();
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
}

} // namespace
