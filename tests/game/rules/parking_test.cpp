/*
 * Puts marker boxes into trigger zones and steps time to check the delayed rules for delivery,
 * hand-over, load drop and lift. The markers act for the two ends of the rig: zones react to their
 * names, yet freeze and release the body of the truck object, which mostly stays at z = 50.
 * Results are read from static state (level flags, camera view, bar value), from isKinematic and
 * from the zone's own object. Delays count from a marker's entry, so checks sit just before and
 * just after a deadline, and changing one run length shifts the later ones too.
 */
#include "engine/paths/path_mover.h"
#include "engine/ui/bar_widget.h"
#include "game/cameras/camera_follow.h"
#include "game/rules/parking.h"
#include "rules_fixture.h"

#include <vector>

using hw::GameObject;

namespace {

using DeliveryTest = RulesTest;

// A marker going into (true) or out of (false) the delivery zone, then some seconds passing.
struct Move {
    const char* marker;
    bool inside;
    // Zero runs no frame, so the next move takes effect in the same instant.
    float thenSeconds;
};

TEST_F(DeliveryTest, WonOnlyOnceBothRearMarkersHaveEnteredAtSomeTime) {
    struct Case {
        const char* what;
        std::vector<Move> moves;
        bool won;
    };
    // A win needs 2 s until the check and 6 s more, so the winning rows end with 9 s. In the row
    // where both leave early, the truck enters at 0 s, the trailer at 0.5 s and both go at 1 s;
    // the win must still come, since an entry counts even after the marker has left.
    const std::vector<Case> cases = {
        {"truck only, standing there", {{"CarBack", true, 30.f}}, false},
        {"trailer only", {{"TrailerBack", true, 30.f}}, false},
        {"trailer in and out, then the truck in",
         {{"TrailerBack", true, 1.f}, {"TrailerBack", false, 5.f}, {"CarBack", true, 9.f}}, true},
        {"both in, then both out before the check",
         {{"CarBack", true, 0.5f}, {"TrailerBack", true, 0.5f}, {"CarBack", false, 0.f}, {"TrailerBack", false, 9.f}},
         true},
        {"a front marker does not count", {{"CarFront", true, 0.f}, {"CarBack", true, 30.f}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        auto* zone = makeZone<ParkArea>("Delivery", {0, 0, 0}, {6, 4, 18});
        GameObject* markers[] = {makeMarker("CarBack"), makeMarker("TrailerBack"), makeMarker("CarFront")};
        run(0.1f);
        for (const Move& m : c.moves) {
            // The move names its marker, and only that one is placed; the others keep their last
            // position.
            for (GameObject* marker : markers)
                if (marker->name == m.marker) place(marker, m.inside ? glm::vec3(0, 0, 0) : kAway);
            run(m.thenSeconds);
        }
        EXPECT_EQ(StaticVariables::sv_levelComplete, c.won);
        EXPECT_EQ(truckBody->isKinematic, c.won);
        // Both flags together must match the win. A row with a single rear marker may set one of
        // them, which is not enough.
        EXPECT_EQ(zone->truckBack && zone->truckFront, c.won);
    }
}

TEST_F(DeliveryTest, CheckTwoSecondsAfterTheEntryFreezesAndWinsSixSecondsLater) {
    auto* zone = makeZone<ParkArea>("Delivery", {0, 0, 0}, {6, 4, 18});
    GameObject* back = makeMarker("CarBack");
    GameObject* trailer = makeMarker("TrailerBack");
    const int cash = StoreManager_zeth::GetCash();
    run(0.1f);
    CameraFollow::camviewvalue = 1;
    place(trailer, {0, 0, -6});
    // The trailer waits 3 s alone, longer than the 2 s delay, so a check that finds only the
    // trailer must not freeze the truck. The freeze below can therefore only follow from the
    // truck's own entry.
    run(3.f);
    place(back, {0, 0, 4});
    run(1.9f);
    EXPECT_FALSE(truckBody->isKinematic) << "the check runs 2 s after the entry, not before";
    run(0.2f);
    EXPECT_TRUE(truckBody->isKinematic);
    EXPECT_EQ(CameraFollow::camviewvalue, 0);
    auto* box = zone->gameObject().getComponent<hw::BoxCollider>();
    EXPECT_FALSE(box->enabled());
    EXPECT_FALSE(box->isTrigger);
    // By now 1.9 + 0.2 + 5.8 = 7.9 s have passed since the truck marker entered, just short of 2 +
    // 6 = 8. The next 0.2 s cross that point.
    run(5.8f);
    EXPECT_FALSE(StaticVariables::sv_levelComplete);
    run(0.2f);
    EXPECT_TRUE(StaticVariables::sv_levelComplete);
    run(10.f);
    EXPECT_GE(StoreManager_zeth::GetCash() - cash, 1000);
    EXPECT_LE(StoreManager_zeth::GetCash() - cash, 2500) << "paid once, however many checks ran";
}

TEST_F(DeliveryTest, AFailureBeforeTheWinKeepsTheLevelLost) {
    makeZone<ParkArea>("Delivery", {0, 0, 0}, {6, 4, 18});
    GameObject* back = makeMarker("CarBack");
    GameObject* trailer = makeMarker("TrailerBack");
    const int cash = StoreManager_zeth::GetCash();
    run(0.1f);
    place(back, {0, 0, 4});
    place(trailer, {0, 0, -6});
    // Four seconds lie between the freeze at 2 s and the win at 8 s, so the win is already pending
    // when the level is failed. The 6 s afterwards run past its due time, and neither the flag nor
    // the cash may change.
    run(4.f);
    gm->LevelFail();
    run(6.f);
    EXPECT_TRUE(StaticVariables::sv_levelFailed);
    EXPECT_FALSE(StaticVariables::sv_levelComplete);
    EXPECT_EQ(StoreManager_zeth::GetCash(), cash);
}

// The hand-over zone with ContainerManager on "GameManager" and a truck with two trailers.
class HandOverTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        first = hw::createObject("Trailer", truck);
        second = hw::createObject("TankerTrailer", truck);
        for (GameObject* t : {first, second}) {
            auto* body = t->addComponent<hw::Rigidbody>();
            body->useGravity = false;
            // Both trailers start frozen so that a test can see them unfrozen by the time SetUp
            // has run its first frames.
            body->isKinematic = true;
        }
        second->setActive(false);
        containers = hw::findObject("GameManager")->addComponent<ContainerManager>();
        zone = makeZone<ParkingTrigger>("HandOver", {0, 0, 0}, {4, 4, 10});
        front = makeMarker("CarFront");
        back = makeMarker("CarBack");
        // The markers are still far away during these frames, so the behaviours start up with
        // nobody in the zone.
        run(0.1f);
    }
    GameObject* first = nullptr;
    GameObject* second = nullptr;
    ContainerManager* containers = nullptr;
    ParkingTrigger* zone = nullptr;
    GameObject* front = nullptr;
    GameObject* back = nullptr;
};

TEST_F(HandOverTest, BarValueFollowsTheMarkers) {
    struct Case {
        bool frontInside, backInside;
        int value;
    };
    // The values do not add up: 25 for the front and 45 for the back become 85 for both, not 70.
    // Each row starts from the markers of the row before, so the order also tests falling back,
    // such as 85 to 25 when the back leaves.
    const std::vector<Case> steps = {
        {true, false, 25}, {false, false, 0}, {false, true, 45}, {false, false, 0},
        {true, false, 25}, {true, true, 85},  {true, false, 25}, {false, true, 45},
    };
    for (const Case& s : steps) {
        place(front, s.frontInside ? glm::vec3(0, 0, 3) : kAway);
        place(back, s.backInside ? glm::vec3(0, 0, -3) : kAway);
        run(0.1f);
        SCOPED_TRACE(testing::Message() << "front " << s.frontInside << " back " << s.backInside);
        EXPECT_EQ(hw::BarWidget::ValuePassed, s.value);
    }
    // Both markers were inside for only one step of 0.1 s, less than the one-second countdown.
    // Waiting 2 s more shows that leaving really stopped it.
    run(2.f);
    EXPECT_TRUE(zone->gameObject().activeSelf()) << "a marker left during the countdown: no hand-over";
}

TEST_F(HandOverTest, BothMarkersInsideFreezeTheTruckAndHandOverOneSecondLater) {
    StaticVariables::sv_containerType = 2;
    EXPECT_FALSE(first->getComponent<hw::Rigidbody>()->isKinematic) << "trailers unfrozen before the first frame";
    place(front, {0, 0, 3});
    place(back, {0, 0, -3});
    run(0.1f);
    EXPECT_EQ(hw::BarWidget::ValuePassed, 85);
    EXPECT_TRUE(truckBody->isKinematic);
    // The zone is checked at 0.9 s and again at 1.1 s after the entry, on either side of the
    // one-second delay.
    run(0.8f);
    EXPECT_TRUE(zone->gameObject().activeSelf());
    run(0.2f);
    EXPECT_FALSE(zone->gameObject().activeSelf());
    EXPECT_FALSE(truckBody->isKinematic) << "the truck can drive on";
    EXPECT_EQ(CameraFollow::camviewvalue, 4);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_TRUE(second->activeSelf()) << "the oil tank rides on the second trailer";
    EXPECT_FALSE(second->getComponent<hw::Rigidbody>()->isKinematic);
}

TEST_F(HandOverTest, CargoTypeChoosesTheTrailerShown) {
    struct Case {
        int type;
        bool firstActive, secondActive;
    };
    // Types 2 and 3 select the second trailer; the others, including the out-of-range 7, fall back
    // to the first.
    for (const Case& c : std::vector<Case>{{0, true, false}, {1, true, false}, {2, false, true}, {3, false, true},
                                           {7, true, false}}) {
        SCOPED_TRACE(c.type);
        // The rows share one level, so both trailers are put back to the starting state before the
        // message is sent.
        first->setActive(true);
        second->setActive(false);
        StaticVariables::sv_containerType = c.type;
        // The method is reached by its name as a string, so renaming it must be matched here.
        hw::Behaviour::sendMessage(&containers->gameObject(), "Be_Active_Trailer");
        EXPECT_EQ(first->activeSelf(), c.firstActive);
        EXPECT_EQ(second->activeSelf(), c.secondActive);
    }
}

TEST_F(RulesTest, LoadDropZoneDropsTheLoadsOntoTheStoppedTruckAndReleasesIt) {
    auto* zone = makeZone<TrigLoadFall>("LoadDrop", {0, 0, 0}, {4, 4, 10});
    GameObject* load = hw::createObject("Load");
    load->transform().setPosition({0, 8, 0});
    load->addComponent<hw::BoxCollider>();
    auto* loadBody = load->addComponent<hw::Rigidbody>();
    loadBody->mass = 20.f;
    // The load is listed before the first frame, so the zone can freeze it before it has time to
    // fall from 8 m.
    zone->Loads.push_back(load);
    GameObject* front = makeMarker("CarFront");
    GameObject* back = makeMarker("CarBack");
    run(0.5f);
    EXPECT_NEAR(load->transform().position().y, 8.f, 1e-4f) << "hanging loads are frozen";
    place(front, {0, 0, 3});
    place(back, {0, 0, -3});
    // The truck is still free at 0.4 s and frozen at 0.6 s, which brackets the start of the drop.
    // The load changes the other way round, from frozen to loose, and its mass goes from 20 to
    // 0.1.
    run(0.4f);
    EXPECT_FALSE(truckBody->isKinematic);
    EXPECT_TRUE(loadBody->isKinematic);
    run(0.2f);
    EXPECT_TRUE(truckBody->isKinematic);
    EXPECT_FALSE(loadBody->isKinematic);
    EXPECT_FLOAT_EQ(loadBody->mass, 0.1f);
    EXPECT_FALSE(zone->gameObject().getComponent<hw::BoxCollider>()->enabled());
    run(0.5f);
    EXPECT_LT(load->transform().position().y, 7.f) << "the load falls";
    // This is 0.4 + 0.2 + 0.5 + 1.6 = 2.7 s after the entry, just past the drop countdown of about
    // half a second plus 2 s.
    run(1.6f);
    EXPECT_FALSE(truckBody->isKinematic) << "released 2 s after the drop countdown";
}

TEST_F(RulesTest, LiftZoneCarriesTheFrozenTruckAlongTheLiftPathAndReleasesItOnArrival) {
    GameObject* platform = hw::createObject("Lift");
    platform->addComponent<hw::BoxCollider>()->size = {6, 0.5f, 12};
    platform->addComponent<hw::Rigidbody>()->isKinematic = true;
    auto* mover = platform->addComponent<hw::PathMover>();
    // The path is a single point 5 m up. At 2.5 m/s the ride takes 2 s, and the truck, which
    // starts at y = 1, must end at y = 6.
    mover->points = {{0, 5, 0}};
    mover->speed = 2.5f;
    mover->faceAlongPath = false;
    mover->usePhysicsSteps = true;
    auto* zone = makeZone<TrigCrossLift>("LiftZone", {0, 1, 0}, {4, 2, 10});
    zone->_Lift = mover;
    truck->transform().setPosition({0, 1, 0});
    GameObject* front = makeMarker("CarFront");
    GameObject* back = makeMarker("CarBack");
    run(0.5f);
    EXPECT_FALSE(mover->enabled());
    EXPECT_NEAR(platform->transform().position().y, 0.f, 1e-4f);
    // A known view is set first, so that the 6 while riding and the 1 after the release are both
    // visible changes.
    CameraFollow::camviewvalue = 1;
    place(front, {0, 1, 3});
    place(back, {0, 1, -3});
    run(0.1f);
    EXPECT_EQ(CameraFollow::camviewvalue, 6);
    run(1.f);
    EXPECT_TRUE(mover->enabled());
    EXPECT_TRUE(truckBody->isKinematic);
    EXPECT_FALSE(zone->CarFront1 || zone->CarBack1);
    // The mover was running by 1.1 s after the entry, so 2.5 s more leave room for the 2 s ride.
    run(2.5f);
    EXPECT_TRUE(mover->isFinished());
    EXPECT_NEAR(truck->transform().position().y, 6.f, 1e-3f) << "carried up with the platform";
    run(0.6f);
    EXPECT_FALSE(truckBody->isKinematic);
    EXPECT_EQ(CameraFollow::camviewvalue, 1);
}

} // namespace
