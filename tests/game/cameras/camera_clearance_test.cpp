// Where the camera may stand: in front of a wall between it and the truck, along the same line;
// outside the rig's boxes; and not held back by a crate the look-at point itself is in.
#include "engine/physics/physics.h"
#include "game/cameras/camera_clearance.h"
#include "tests/support/game_fixture.h"

#include <gtest/gtest.h>

namespace {

// Asks clearSpot for a camera place with a kinematic rig, 2 by 3 by 6, at the origin, and checks
// the answer against the scene's boxes. The look-at point lies inside the rig's box, so the rig
// itself must not count as a wall on the line.
class CameraClearanceTest : public GameTest {
protected:
    hw::GameObject* rig = nullptr;
    void SetUp() override {
        GameTest::SetUp();
        rig = hw::createObject("Rig");
        rig->addComponent<hw::BoxCollider>()->size = {2.f, 3.f, 6.f};
        rig->addComponent<hw::Rigidbody>()->isKinematic = true;
    }
    static hw::GameObject* box(const char* name, glm::vec3 at, glm::vec3 size) {
        hw::GameObject* o = hw::createObject(name);
        o->transform().setPosition(at);
        o->addComponent<hw::BoxCollider>()->size = size;
        return o;
    }
    // Runs one frame so that the colliders just placed are in the physics world before it is
    // queried.
    static void settle() { hw::Engine::get().frame(0.02f); }
};

TEST_F(CameraClearanceTest, StandsInFrontOfAWallAlongTheSameLine) {
    box("Wall", {0.f, 0.f, -10.f}, {20.f, 20.f, 1.f});
    settle();
    const glm::vec3 from{0.f, 1.f, 0.f}, wanted{0.f, 4.f, -16.f};
    const glm::vec3 spot = CameraClearance::clearSpot(wanted, from, rig, 0.4f);
    // The wall's near face is at z = -10 + 0.5 = -9.5, and the lower limit of one metre leaves
    // room for the 0.4 clearance.
    EXPECT_GT(spot.z, -9.5f) << "on the truck's side of the wall";
    EXPECT_LT(spot.z, -8.5f) << "as far back as the wall lets it";
    const glm::vec3 a = glm::normalize(wanted - from), b = glm::normalize(spot - from);
    EXPECT_GT(glm::dot(a, b), 0.9999f) << "the view keeps its direction";
}

TEST_F(CameraClearanceTest, IsNeverInsideTheRig) {
    settle();
    // The wanted place is inside the rig's box, which reaches 1, 1.5 and 3 from its centre.
    const glm::vec3 spot = CameraClearance::clearSpot({0.5f, 0.5f, 2.f}, {0.f, 1.f, 0.f}, rig, 0.4f);
    // Slightly less than the 0.4 asked for, so a spot that just touches a box does not count as
    // overlapping.
    EXPECT_EQ(hw::Physics::overlapSphere(spot, 0.39f), nullptr) << spot.x << "," << spot.y << "," << spot.z;
    EXPECT_GE(spot.y, 0.5f) << "never pushed down into the road";
}

TEST_F(CameraClearanceTest, ACrateAtTheLookAtPointDoesNotPullTheCameraIn) {
    box("Crate", {0.f, 1.f, 0.f}, {1.f, 1.f, 1.f});
    settle();
    const glm::vec3 wanted{0.f, 5.f, -12.f};
    const glm::vec3 spot = CameraClearance::clearSpot(wanted, {0.f, 1.f, 0.f}, rig, 0.4f);
    EXPECT_LT(glm::length(spot - wanted), 1e-3f) << "nothing stands between";
}

} // namespace
