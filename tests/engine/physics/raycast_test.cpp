/*
 * Asks the physics world what rays and spheres meet and checks the object, distance and normal
 * that come back. The scenes are unit boxes on the z axis unless sized otherwise, so an expected
 * distance is the box's centre less half its depth, and less the sphere's radius for a sweep.
 * Several checks change a flag, layer, parent or position between queries to see that the next
 * answer follows the change, in some cases without a step in between.
 */
#include "physics_fixture.h"

using namespace hw;
using hw::test::PhysicsTest;

namespace {

using RaycastTest = PhysicsTest;

TEST_F(RaycastTest, RaycastReturnsTheNearestColliderItsObjectAndBody) {
    ground();
    Rigidbody* crate = box("Crate", glm::vec3(0.f, 0.5f, 5.f));
    // Kinematic, so the crate stays exactly where it was put and the distances hold.
    crate->isKinematic = true;
    GameObject* sensor = createObject("Sensor");
    sensor->transform().setPosition(glm::vec3(0.f, 0.5f, 2.f));
    auto* t = sensor->addComponent<BoxCollider>();
    t->isTrigger = true;
    step();

    RaycastHit hit;
    // The crate's near face is at 5 - 0.5 = 4.5 m and its normal points back along the ray. The
    // sensor at 2 m is nearer but does not count.
    ASSERT_TRUE(Physics::raycast(glm::vec3(0.f, 0.5f, 0.f), glm::vec3(0.f, 0.f, 1.f), 100.f, hit));
    EXPECT_EQ(hit.gameObject(), &crate->gameObject()) << "triggers are skipped";
    EXPECT_EQ(hit.rigidbody, crate);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);

    // The same ray with the last argument true also takes triggers, so it ends at the sensor.
    ASSERT_TRUE(Physics::raycast(glm::vec3(0.f, 0.5f, 0.f), glm::vec3(0.f, 0.f, 1.f), 100.f, hit, allLayers, true));
    EXPECT_EQ(hit.gameObject(), sensor);

    // No step follows the change of layer, so the query must use the layer as it is now. The mask
    // has all bits but bit 3, and the ray passes the crate's top at 1 m to reach the ground.
    crate->gameObject().layer = 3;
    ASSERT_TRUE(Physics::raycast(glm::vec3(0.f, 3.f, 5.f), glm::vec3(0.f, -1.f, 0.f), 10.f, hit, ~(1 << 3)));
    EXPECT_EQ(hit.gameObject()->name, "Ground") << "the crate's layer is masked out";
    EXPECT_FALSE(Physics::raycast(glm::vec3(0.f, 3.f, 5.f), glm::vec3(0.f, 1.f, 0.f), 10.f, hit));
}

TEST_F(RaycastTest, StaticCollidersFollowMovesOfTheirObjectsAndParentsAfterQuietSteps) {
    GameObject* yard = createObject("Yard");
    GameObject* wall = createObject("Wall", yard);
    wall->transform().setLocalPosition(glm::vec3(0.f, 0.f, 10.f));
    wall->addComponent<BoxCollider>();
    // The post stands far off the ray's line; it is there to be switched off and on later.
    auto* post = createObject("Post")->addComponent<BoxCollider>();
    post->transform().setPosition(glm::vec3(50.f, 0.f, 0.f));
    // The quiet steps come first because a move after a spell without any is the case under test.
    step(10);
    const auto wallDistance = [] {
        RaycastHit hit;
        // A miss gives -1, which no hit can, so the last check below reads as "nothing met".
        return Physics::raycast(glm::vec3(0.f), glm::vec3(0.f, 0.f, 1.f), 100.f, hit) ? hit.distance : -1.f;
    };
    EXPECT_NEAR(wallDistance(), 9.5f, 1e-3f);

    // Just the parent moves: 10 + 10 - 0.5 = 19.5 m to the wall's face.
    yard->transform().setPosition(glm::vec3(0.f, 0.f, 10.f));
    step(10);
    EXPECT_NEAR(wallDistance(), 19.5f, 1e-3f) << "moved with its parent";

    // Another collider leaving and coming back must not make the wall's later moves go unseen.
    post->setEnabled(false);
    step();
    post->setEnabled(true);
    step(10);
    // The parent still stands at 10, so the face is at 10 + 5 - 0.5 = 14.5 m.
    wall->transform().setLocalPosition(glm::vec3(0.f, 0.f, 5.f));
    EXPECT_NEAR(wallDistance(), 14.5f, 1e-3f) << "moved by itself, seen by a query before the step";
    wall->getComponent<BoxCollider>()->isTrigger = true;
    step();
    EXPECT_LT(wallDistance(), 0.f) << "a trigger now, which rays pass";
}

TEST_F(RaycastTest, ASwitchOfACopiedCollidersTriggerFlagActsOnTheCopyAlone) {
    GameObject* gate = createObject("Gate");
    gate->transform().setPosition(glm::vec3(0.f, 0.f, 10.f));
    gate->addComponent<BoxCollider>()->isTrigger = true;
    // Copied while the flag is set and before any step, so both start out as triggers.
    GameObject* copy = Engine::get().instantiate(*gate);
    copy->transform().setPosition(glm::vec3(0.f, 0.f, 20.f));
    step(10);
    const auto firstSolid = [] {
        RaycastHit hit;
        return Physics::raycast(glm::vec3(0.f), glm::vec3(0.f, 0.f, 1.f), 100.f, hit) ? hit.gameObject() : nullptr;
    };
    EXPECT_EQ(firstSolid(), nullptr) << "both are triggers";
    // The gate is nearer, at 10 against 20, so if the switch reached it as well the ray would
    // return the gate.
    copy->getComponent<BoxCollider>()->isTrigger = false;
    step();
    EXPECT_EQ(firstSolid(), copy);
    EXPECT_TRUE(gate->getComponent<BoxCollider>()->isTrigger) << "the original keeps its flag";
}

// A camera's queries: a sphere swept along a line stops where it would first touch a solid the
// filter accepts (triggers never count); a sphere placed somewhere tells which solid it is in.
TEST_F(RaycastTest, SphereCastsAndOverlapsMeetSolidsTheFilterAccepts) {
    GameObject* wall = createObject("Wall");
    wall->transform().setPosition(glm::vec3(0.f, 0.f, 10.f));
    wall->addComponent<BoxCollider>()->size = glm::vec3(4.f, 4.f, 1.f);
    GameObject* truck = createObject("Truck");
    truck->transform().setPosition(glm::vec3(0.f, 0.f, 5.f));
    truck->addComponent<BoxCollider>();
    GameObject* sensor = createObject("Sensor");
    sensor->transform().setPosition(glm::vec3(0.f, 0.f, 2.f));
    auto* trigger = sensor->addComponent<BoxCollider>();
    trigger->isTrigger = true;
    step();
    const PhysicsWorld::ColliderFilter notTruck = [truck](const Collider& c) { return &c.gameObject() != truck; };

    RaycastHit hit;
    // The direction is 3 long on purpose: the distance must come back in metres, 5 - 0.5 - 0.5 =
    // 4, and not in lengths of the given vector.
    ASSERT_TRUE(Physics::sphereCast(glm::vec3(0.f), 0.5f, glm::vec3(0.f, 0.f, 3.f), 50.f, hit));
    EXPECT_EQ(hit.gameObject(), truck) << "the trigger is passed, the truck met first";
    EXPECT_NEAR(hit.distance, 4.f, 1e-2f) << "the sphere's centre stops half a metre before the truck's face";
    // With the truck refused the sweep goes on to the wall: 10 - 0.5 - 0.5 = 9 m, which is why the
    // 8 m sweep below meets nothing.
    ASSERT_TRUE(Physics::sphereCast(glm::vec3(0.f), 0.5f, glm::vec3(0.f, 0.f, 1.f), 50.f, hit, notTruck));
    EXPECT_EQ(hit.gameObject(), wall);
    EXPECT_NEAR(hit.distance, 9.f, 1e-2f);
    EXPECT_FALSE(Physics::sphereCast(glm::vec3(0.f), 0.5f, glm::vec3(0.f, 0.f, 1.f), 8.f, hit, notTruck)) << "too short";
    EXPECT_FALSE(Physics::sphereCast(glm::vec3(0.f), 0.5f, glm::vec3(0.f, 0.f, -1.f), 50.f, hit)) << "nothing behind";

    struct Case {
        glm::vec3 at;
        GameObject* in;
    };
    // The second point lies near a corner of the 4 m wall, far from its centre. The fourth is
    // inside the trigger, and the last in the gap between the truck's end at 5.5 and the wall's
    // face at 9.5.
    for (const Case c : {Case{{0.f, 0.f, 10.f}, wall}, Case{{1.8f, 1.8f, 10.f}, wall}, Case{{0.f, 0.f, 5.f}, truck},
                         Case{{0.f, 0.f, 2.f}, nullptr}, Case{{0.f, 0.f, 7.5f}, nullptr}}) {
        Collider* found = Physics::overlapSphere(c.at, 0.1f);
        EXPECT_EQ(found ? &found->gameObject() : nullptr, c.in) << c.at.x << "," << c.at.y << "," << c.at.z;
    }
    EXPECT_EQ(Physics::overlapSphere(glm::vec3(0.f, 0.f, 5.f), 0.1f, notTruck), nullptr);
}

} // namespace
