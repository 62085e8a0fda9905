/*
 * Sends a cab marker and a trailer marker through two save points and checks which point the
 * shared handler remembers for each. The handler keeps separate records for truck and trailer,
 * while a point also moves itself to the height of the marker that it records. Later tests use
 * these records to resume the truck, and destroy the point or the handler to see that the
 * references read empty. Markers have to enter and leave again through pass, with frames in
 * between.
 */
#include "game/rules/save_points.h"
#include "rules_fixture.h"

using hw::GameObject;

namespace {

class SavePointTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        handler = hw::createObject("SavePointHandler")->addComponent<SavePointHandler>();
        first = makeZone<SavePoint>("SavePoint1", {0, 0, 0});
        second = makeZone<SavePoint>("SavePoint2", {0, 0, 40});
        // Turned a quarter about y, this point faces +x. The resume test relies on it to tell a
        // copied rotation from the truck's original facing along +z.
        second->transform().setEulerAngles({0, 90, 0});
        cab = makeMarker("CameraLc", "CameraLc");
        bed = makeMarker("TrailerBed", "TruckTrailer");
        run(0.1f);
    }
    // Puts the marker into the zone at height y for a moment, then takes it away again.
    static void pass(GameObject* marker, glm::vec3 at) {
        place(marker, at);
        run(0.1f);
        place(marker, kAway);
        run(0.1f);
    }
    SavePointHandler* handler = nullptr;
    SavePoint* first = nullptr;
    SavePoint* second = nullptr;
    GameObject* cab = nullptr;
    GameObject* bed = nullptr;
};

TEST_F(SavePointTest, EachSavePointRecordsTheTruckOnceAndTheTrailerOnce) {
    ASSERT_EQ(SavePointHandler::_instance, handler);
    EXPECT_FALSE(handler->LastSavePointTransform);

    // The point was built at y = 0 and rises to the marker's 3.2, and the same rise is kept in
    // YDisplacementCompensation.
    pass(cab, {0, 3.2f, 0});
    EXPECT_EQ(handler->LastSavePointTransform.get(), &first->gameObject());
    EXPECT_FALSE(handler->LastSavePointTransformTrailer);
    EXPECT_FLOAT_EQ(first->transform().position().y, 3.2f);
    EXPECT_EQ(first->YDisplacementCompensation, glm::vec3(0, 3.2f, 0));

    pass(cab, {0, 2.f, 0});
    EXPECT_FLOAT_EQ(first->transform().position().y, 3.2f) << "a second pass of the truck records nothing";

    // The trailer's first pass is recorded separately from the truck's, so it still moves the
    // point, from 3.2 down to 1.4. The second pass at 0.5 changes nothing.
    pass(bed, {0, 1.4f, 0});
    EXPECT_EQ(handler->LastSavePointTransformTrailer.get(), &first->gameObject());
    EXPECT_FLOAT_EQ(first->transform().position().y, 1.4f) << "both records point at the save point itself";
    pass(bed, {0, 0.5f, 0});
    EXPECT_FLOAT_EQ(first->transform().position().y, 1.4f);

    // Only the truck's record moves on to the second point; the trailer has not passed it and
    // keeps the first.
    pass(cab, {0, 3.f, 40});
    EXPECT_EQ(handler->LastSavePointTransform.get(), &second->gameObject());
    EXPECT_EQ(handler->LastSavePointTransformTrailer.get(), &first->gameObject());
}

TEST_F(SavePointTest, ResumePutsTheTruckOnTheTrucksSavePointWhileTheTrailerHasNotPassed) {
    gm->mg_playerTruck = truck;
    pass(cab, {0, 3.f, 40});
    gm->WatchVideoToResumePreFail();
    EXPECT_EQ(truck->transform().position(), glm::vec3(0, 3.f, 40));
    const glm::vec3 facing = truck->transform().forward();
    EXPECT_NEAR(facing.x, 1.f, 1e-4f) << "facing along the save point";
}

TEST_F(SavePointTest, RecordsReadEmptyOnceTheirObjectsAreGone) {
    pass(cab, {0, 3.f, 0});
    hw::destroy(&first->gameObject());
    // The frames let the destruction take effect before the record is read.
    run(0.1f);
    EXPECT_FALSE(handler->LastSavePointTransform);
    hw::destroy(&handler->gameObject());
    run(0.1f);
    EXPECT_EQ(SavePointHandler::_instance, nullptr);
    pass(cab, {0, 3.f, 40});
    EXPECT_FLOAT_EQ(second->transform().position().y, 3.f) << "with no handler the save point still follows";
}

} // namespace
