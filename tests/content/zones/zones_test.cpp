// The prefabs with a real rig from the truck prefab: the zones' sizes and names must fit the
// rig's markers, and the rule handlers must be where the rig's contacts and triggers reach them.
#include "content/trucks/truck_prefab.h"
#include "content/zones/zones.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/paths/path_mover.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tween.h"
#include "engine/ui/bar_widget.h"
#include "game/cameras/camera_follow.h"
#include "game/core/game_manager.h"
#include "game/core/static_variables.h"
#include "game/rules/parking.h"
#include "game/rules/save_points.h"
#include "tests/support/game_fixture.h"

#include <gtest/gtest.h>

#include <vector>

using hw::GameObject;

namespace {

// Stands up a small world for one zone and one rig: flat ground, a GameManager wired to a pop-up,
// and an empty level that the zones are built under. Tests place a zone, call rig(), let time pass
// with run(), then read the static flags and the truck's state.
class ZonesTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        GameObject* ground = hw::createObject("Ground");
        ground->tag = "ground";
        // Half the box's 1 m height below zero puts the road surface at y = 0, the height the
        // zones are placed at.
        ground->transform().setPosition({0.f, -0.5f, 0.f});
        ground->addComponent<hw::BoxCollider>()->size = {300.f, 1.f, 300.f};
        GameObject* gmObject = hw::createObject("GameManager");
        popUp = hw::createObject("PrePopUp");
        gm = gmObject->addComponent<GameManager>();
        gm->levelFailPrePopUpUI = popUp;
        gmObject->addComponent<ContainerManager>();
        level = hw::createObject("Level1");
    }
    // T1 with its rule handlers, tractor root at `position` facing +z.
    GameObject* rig(glm::vec3 position) {
        truck = makeTruck(0);
        addRigRules(truck);
        truck->transform().setPosition(position);
        return truck;
    }
    // Steps whole frames of 0.02 s. Adding 0.5 rounds instead of truncating, so 0.1 s is 5 frames
    // even if the product falls just under 5.
    static void run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 50.f + 0.5f); i < n; ++i) hw::Engine::get().frame(0.02f);
    }
    hw::Rigidbody* truckBody() const { return truck->getComponent<hw::Rigidbody>(); }
    GameObject* trailer(int i) const { return &truck->transform().child(i)->gameObject(); }

    hw::LogCapture log;
    GameManager* gm = nullptr;
    GameObject* popUp = nullptr;
    GameObject* level = nullptr;
    // Set by rig() and null before it, so truckBody() and trailer() may be called only afterwards.
    GameObject* truck = nullptr;
};

TEST_F(ZonesTest, DecorationsMoveOnlyWhileTheirZoneIsActive) {
    // Built under a level that is not being played: nothing of it animates.
    level->setActive(false);
    GameObject* zone = makeDeliveryZone(level, {0.f, 0.f, 10.f}, 0.f);
    run(0.1f);
    hw::Transform* markerAt = zone->transform().find("Marker");
    hw::Transform* outlineAt = zone->transform().find("BayOutline");
    ASSERT_NE(markerAt, nullptr);
    ASSERT_NE(outlineAt, nullptr);
    GameObject* marker = &markerAt->gameObject();
    GameObject* outline = &outlineAt->gameObject();
    // Taken before the marker has ever been active, so it is the place the marker was built at.
    const glm::vec3 rest = marker->transform().localPosition();
    EXPECT_FALSE(hw::Tween::isTweening(marker));
    EXPECT_FALSE(hw::Tween::isTweening(outline));

    level->setActive(true);
    run(0.5f);
    EXPECT_TRUE(hw::Tween::isTweening(marker));
    EXPECT_TRUE(hw::Tween::isTweening(outline));
    EXPECT_GT(glm::distance(marker->transform().localPosition(), rest), 0.05f) << "the marker bobs";

    // Stopping must also undo the bob; otherwise the marker could drift a little each time the
    // level is hidden and shown.
    level->setActive(false);
    run(0.1f);
    EXPECT_FALSE(hw::Tween::isTweening(marker));
    EXPECT_FALSE(hw::Tween::isTweening(outline));
    EXPECT_LT(glm::distance(marker->transform().localPosition(), rest), 1e-4f) << "back where it was built";
}

TEST_F(ZonesTest, DeliveryBayHoldsTheWholeRigAndAHalfParkedRigDoesNotWin) {
    struct Case {
        float tractorZ;
        bool won;
    };
    for (const Case& c : std::vector<Case>{{4.f, true}, {-5.f, false}}) {
        SCOPED_TRACE(c.tractorZ);
        // Each case needs a fresh world, or a win in the first would leave its flag and its rig
        // behind for the second. gtest has already run SetUp() once, so TearDown() comes first.
        TearDown();
        SetUp();
        makeDeliveryZone(level, {0.f, 0.f, 0.f}, 0.f);
        rig({0.f, 0.f, c.tractorZ});
        run(9.f);
        EXPECT_EQ(StaticVariables::sv_levelComplete, c.won);
        // A win holds the rig by making its body kinematic; a rig that has not won must stay free
        // to drive on.
        EXPECT_EQ(truckBody()->isKinematic, c.won);
    }
}

TEST_F(ZonesTest, HandOverBaySwapsToTheTankerTrailerForAnOilTank) {
    StaticVariables::sv_containerType = 2;
    GameObject* zone = makeHandOverZone(level, {0.f, 0.f, 0.f}, 0.f);
    auto* bar = zone->transform().find("HandOverCanvas/Panel/ParkingBar")->gameObject().getComponent<hw::BarWidget>();
    rig({0.f, 0.f, 0.f});
    run(0.5f);
    // ValuePassed is static and shared by all bars, so the bar found in this zone is read as well.
    EXPECT_EQ(hw::BarWidget::ValuePassed, 85);
    EXPECT_FLOAT_EQ(bar->value(), 85.f);
    EXPECT_TRUE(truckBody()->isKinematic);
    // The swap comes after the hold: by 1.5 s in all, the first trailer is off, the tanker is on,
    // the truck is released and the zone has hidden itself.
    run(1.f);
    EXPECT_FALSE(zone->activeSelf());
    EXPECT_FALSE(truckBody()->isKinematic);
    EXPECT_FALSE(trailer(0)->activeSelf());
    EXPECT_TRUE(trailer(1)->activeSelf());
}

TEST_F(ZonesTest, RammingARoadBlockLosesTheLevel) {
    GameObject* block = makeObstacle(level, {0.f, 0.f, 6.f}, 0.f);
    rig({0.f, 0.f, 0.f});
    run(0.5f);
    ASSERT_FALSE(StaticVariables::sv_levelFailed);
    // Tractor and trailer are separate bodies; starting both at 6 m/s keeps the coupling from
    // pulling the tractor back. In 1.5 s that speed would cover 9 m, enough to reach the block
    // centred 6 m ahead.
    truckBody()->setVelocity({0.f, 0.f, 6.f});
    trailer(0)->getComponent<hw::Rigidbody>()->setVelocity({0.f, 0.f, 6.f});
    run(1.5f);
    EXPECT_TRUE(StaticVariables::sv_levelFailed);
    auto* knocked = block->getComponent<hw::Rigidbody>();
    ASSERT_NE(knocked, nullptr);
    EXPECT_FLOAT_EQ(knocked->mass, 50.f);
}

TEST_F(ZonesTest, ARolledOverCabTouchesTheGroundWithItsProbe) {
    rig({0.f, 4.5f, 0.f});
    // Without the trailers the tractor falls alone, upside down after the 180 degree turn about x,
    // and no trailer can prop it up.
    for (int i : {0, 1}) trailer(i)->setActive(false);
    truck->transform().setEulerAngles({180.f, 0.f, 0.f});
    run(3.f);
    EXPECT_TRUE(popUp->activeSelf());
    EXPECT_FALSE(StaticVariables::sv_levelFailed) << "the pop-up is not yet a loss";
}

TEST_F(ZonesTest, DangerZoneShowsThePopUpWhenTheRigBacksIn) {
    makeDangerZone(level, {0.f, 0.f, -14.f}, 0.f);
    // The rig is given no speed: standing in the zone is enough to set it off. The zone's centre
    // lies 14 m behind the tractor's origin, so it is the trailer that reaches it.
    rig({0.f, 0.f, 0.f});
    run(0.5f);
    EXPECT_TRUE(popUp->activeSelf()) << "the trailer's rear reaches into the zone";
}

TEST_F(ZonesTest, SavePointRecordsTruckAndTrailerAsTheyPass) {
    makeSavePointHandler();
    GameObject* point = makeSavePoint(level, {0.f, 0.f, 0.f}, 0.f);
    rig({0.f, 0.f, -2.2f});  // the cab's camera point 2.2 m ahead of the tractor's centre
    run(0.5f);
    SavePointHandler* handler = SavePointHandler::_instance;
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->LastSavePointTransform.get(), point) << "the cab's camera point passed";
    // Moving the tractor to z = 7 brings the trailer behind it to the save point at z = 0. Truck
    // and trailer are recorded in separate fields, so each passage has its own check.
    truck->transform().setPosition({0.f, 0.f, 7.f});
    run(0.5f);
    EXPECT_EQ(handler->LastSavePointTransformTrailer.get(), point) << "the trailer bed passed";
    EXPECT_EQ(hw::findObject("SavePointGate")->transform().position().y, 0.f) << "the gate stays put";
}

TEST_F(ZonesTest, LoadDropLandsTheCratesOnTheTrailerWhereverTheTractorStopsInTheBay) {
    struct Case {
        float bayLength, tractorZ;
    };
    // The 26 m case must stay last. The captured log belongs to the fixture object and is not
    // emptied between cases, so the shortening message would still be found by a later 10 m case,
    // which expects none.
    for (const Case& c : std::vector<Case>{{10.f, -1.9f}, {10.f, 1.9f}, {26.f, 1.9f}}) {
        SCOPED_TRACE(testing::Message() << c.bayLength << " m bay, tractor at " << c.tractorZ);
        TearDown();
        SetUp();
        GameObject* zone = makeLoadDropZone(level, {0.f, 0.f, 0.f}, 0.f, 4, {5.f, c.bayLength});
        EXPECT_EQ(log.contains("is made 10.0 m"), c.bayLength > 10.f) << "a bay too long is shortened, and says so";
        rig({0.f, 0.f, c.tractorZ});
        run(4.f);
        const glm::vec3 bed = trailer(0)->transform().position();
        for (int i = 1; i <= 4; ++i) {
            hw::Transform* load = zone->transform().find("Load" + std::to_string(i));
            SCOPED_TRACE(i);
            EXPECT_FALSE(load->gameObject().getComponent<hw::Rigidbody>()->isKinematic) << "dropped";
            EXPECT_GT(load->position().y, 1.5f) << "resting on the trailer, not on the road";
            EXPECT_LT(load->position().y, 4.5f);
            EXPECT_NEAR(load->position().x, bed.x, 1.3f);
        }
    }
}

TEST_F(ZonesTest, LoadDropHoldsTheTruckWhileTheCratesFall) {
    makeLoadDropZone(level, {0.f, 0.f, 0.f}, 0.f, 3);
    rig({0.f, 0.f, 0.f});
    run(1.f);
    EXPECT_TRUE(truckBody()->isKinematic) << "held while the crates drop";
    run(3.f);
    EXPECT_FALSE(truckBody()->isKinematic);
}

TEST_F(ZonesTest, LiftRaisesTheWholeRig) {
    GameObject* lift = makeLiftZone(level, {0.f, 0.f, 0.f}, 0.f, 6.f);
    // Tractor at the front end of the deck, in the lift's bay.
    rig({0.f, 0.f, 5.f});
    run(0.5f);
    // Taken after half a second so that the rig has had time to settle. The trailer's rise is then
    // a difference, while the tractor starts at y = 0 and is compared with 6 directly.
    const float trailerY = trailer(0)->transform().position().y;
    run(4.f);
    EXPECT_TRUE(lift->transform().find("LiftPlatform")->gameObject().getComponent<hw::PathMover>()->isFinished());
    EXPECT_NEAR(truck->transform().position().y, 6.f, 0.1f);
    EXPECT_NEAR(trailer(0)->transform().position().y - trailerY, 6.f, 0.3f);
    EXPECT_FALSE(truckBody()->isKinematic);
    EXPECT_EQ(CameraFollow::camviewvalue, 1);
}

} // namespace
