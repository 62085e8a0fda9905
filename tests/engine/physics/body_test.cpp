/*
 * Compares simulated bodies with outcomes that can be worked out by hand: resting heights, falls,
 * drag, blasts, freezing and teleports. The shared physics fixture supplies the ground, the boxes
 * and the stepping; tests change a body or its transform, step the world and read the result back.
 * A default box is 1 m wide and the ground's top is at 0, hence the recurring resting height of
 * 0.5. The final test is about leaving the process while bodies, joints and triggers still exist.
 */
#include "physics_fixture.h"

#include "engine/core/log.h"

using namespace hw;
using hw::test::PhysicsTest;

namespace {

using BodyTest = PhysicsTest;

TEST_F(BodyTest, FallsAndComesToRestOnTheGround) {
    ground();
    Rigidbody* rb = box("Crate", glm::vec3(0.f, 5.f, 0.f));
    // 30 steps of 0.02 s are 0.6 s, in which free fall covers about 1.8 m, so the crate should be
    // near y = 3.2, clearly under the limit.
    step(30);
    EXPECT_LT(rb->transform().position().y, 4.f) << "gravity pulls it down";
    seconds(3.f);
    EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.03f);
    EXPECT_LT(glm::length(rb->velocity()), 0.05f);
}

TEST_F(BodyTest, KinematicHoldsStillAndFallsWhenReleased) {
    ground();
    Rigidbody* rb = box("Crate", glm::vec3(0.f, 5.f, 0.f));
    rb->isKinematic = true;
    seconds(1.f);
    // Compared exactly, without a tolerance: a kinematic body must not be moved by the simulation
    // at all.
    EXPECT_EQ(rb->transform().position(), glm::vec3(0.f, 5.f, 0.f));
    rb->isKinematic = false;
    seconds(2.f);
    EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.05f);
}

TEST_F(BodyTest, FrozenPlatformMovedEveryStepCarriesWhatStandsOnIt) {
    Rigidbody* platform = box("Platform", glm::vec3(0.f), glm::vec3(4.f, 0.5f, 4.f));
    platform->isKinematic = true;
    // Half the platform's height, 0.25, plus half the crate, 0.5, puts the crate right on top. The
    // last argument is its mass.
    Rigidbody* crate = box("Crate", glm::vec3(0.f, 0.75f, 0.f), glm::vec3(1.f), 50.f);
    seconds(1.f);
    for (int i = 1; i <= 200; ++i) {
        // Steps of 0.03 m every 0.02 s amount to 1.5 m/s, and 200 of them end at x = 6. The crate
        // is moved only by its contact with the platform, so the check below allows some slip.
        platform->transform().setPosition(glm::vec3(0.03f * static_cast<float>(i), 0.f, 0.f));
        step();
    }
    EXPECT_NEAR(crate->transform().position().x, 6.f, 0.3f) << "the crate rode along";
    EXPECT_NEAR(crate->transform().position().y, 0.75f, 0.05f);
}

TEST_F(BodyTest, FreezingMidFallStopsAtOnceAndKeepsThePose) {
    Rigidbody* rb = box("Crate", glm::vec3(0.f, 50.f, 0.f));
    seconds(0.5f);
    rb->isKinematic = true;
    // The pose is read straight after freezing, with no step between, so even one further step of
    // falling would show.
    const glm::vec3 frozenAt = rb->transform().position();
    seconds(1.f);
    EXPECT_EQ(rb->transform().position(), frozenAt);
    EXPECT_EQ(rb->velocity(), glm::vec3(0.f));
}

TEST_F(BodyTest, LinearDragDividesVelocityEveryStep) {
    struct Case {
        float drag;
        float expected;  // speed after one second from 10 m/s without gravity
    };
    // Each step divides the speed by 1 + drag * 0.02, and a second has 50 steps. Drag 0.05 leaves
    // about 9.51 m/s; drag 15.05 divides by 1.301 each time and leaves about 0.00002 m/s.
    for (const Case c : {Case{0.f, 10.f}, Case{0.05f, 10.f * std::pow(1.f / (1.f + 0.05f * 0.02f), 50.f)},
                         Case{15.05f, 10.f * std::pow(1.f / (1.f + 15.05f * 0.02f), 50.f)}}) {
        // SetUp runs only once for the test, so every case starts from its own reset; otherwise
        // the pucks would pile up at the origin.
        Engine::get().reset();
        Rigidbody* rb = box("Puck", glm::vec3(0.f));
        rb->useGravity = false;
        rb->drag = c.drag;
        rb->angularDrag = 0.f;
        rb->setVelocity(glm::vec3(10.f, 0.f, 0.f));
        seconds(1.f);
        // The tolerance is relative, with a small fixed part for the strong drag, where the
        // expected speed is itself almost zero.
        EXPECT_NEAR(glm::length(rb->velocity()), c.expected, c.expected * 1e-3f + 1e-4f) << "drag " << c.drag;
    }
}

TEST_F(BodyTest, ExplosionFallsOffWithDistanceAndStopsAtTheRadius) {
    struct Case {
        float distanceToFace;  // from the centre to the near face of the box
        float share;           // expected share of the full push
    };
    const float force = 100.f, radius = 10.f;
    // The share is 1 - distance / radius, so 2.5 m of 10 m gives 0.75. Past the radius it is zero
    // and not negative, which the 10.5 m case checks.
    for (const Case c : {Case{0.f, 1.f}, Case{2.5f, 0.75f}, Case{5.f, 0.5f}, Case{9.f, 0.1f}, Case{10.5f, 0.f}}) {
        Engine::get().reset();
        // The distance counts to the near face, so the centre of the 1 m box lies half a metre
        // further out.
        Rigidbody* rb = box("Barrel", glm::vec3(c.distanceToFace + 0.5f, 0.f, 0.f), glm::vec3(1.f), 2.f);
        rb->useGravity = false;
        step();
        rb->addExplosionForce(force, glm::vec3(0.f), radius, 0.f, ForceMode::Impulse);
        // An impulse changes the velocity at once, so no step is needed before reading it. Divided
        // by the mass of 2, a share of 0.75 gives 100 * 0.75 / 2 = 37.5 m/s.
        EXPECT_NEAR(rb->velocity().x, force * c.share / 2.f, 1e-3f) << "at " << c.distanceToFace << " m";
        EXPECT_NEAR(rb->velocity().y, 0.f, 1e-4f);
    }
}

TEST_F(BodyTest, UpwardsModifierLiftsWhatAHorizontalBlastPushes) {
    Rigidbody* rb = box("Barrel", glm::vec3(3.f, 0.f, 0.f));
    rb->useGravity = false;
    step();
    // The box is level with the blast, so with a modifier of 0 the push would be purely
    // horizontal, as the test above checks. The upward part comes from the modifier of 2.
    rb->addExplosionForce(10.f, glm::vec3(0.f), 10.f, 2.f, ForceMode::Impulse);
    EXPECT_GT(rb->velocity().y, 0.f);
    EXPECT_GT(rb->velocity().x, 0.f);
}

TEST_F(BodyTest, BodyAddedAtRunTimePicksUpTheCollidersAlreadyThere) {
    ground();
    GameObject* o = createObject("Sign");
    o->transform().setPosition(glm::vec3(0.f, 3.f, 0.f));
    o->addComponent<BoxCollider>();
    seconds(0.5f);
    EXPECT_EQ(o->transform().position().y, 3.f) << "a collider alone is static";
    // The box collider was there first. The new body has to take it over, or it would have no
    // shape to land on the ground with.
    o->addComponent<Rigidbody>();
    seconds(2.f);
    EXPECT_NEAR(o->transform().position().y, 0.5f, 0.05f);
}

TEST_F(BodyTest, MovingTheTransformTeleportsTheBody) {
    ground();
    Rigidbody* rb = box("Truck", glm::vec3(0.f, 0.5f, 0.f));
    seconds(1.f);
    rb->transform().setPosition(glm::vec3(20.f, 3.f, 5.f));
    rb->transform().setEulerAngles(glm::vec3(0.f, 90.f, 0.f));
    // Only x and z are compared after this step, because the body is in the air and gravity
    // already acts on y.
    step();
    EXPECT_NEAR(rb->transform().position().x, 20.f, 1e-3f);
    EXPECT_NEAR(rb->transform().position().z, 5.f, 1e-3f);
    seconds(2.f);
    EXPECT_NEAR(rb->transform().position().x, 20.f, 0.05f);
    EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.05f);
    // A yaw of 90 degrees turns the forward axis to +x, so the dot product is 1 if the rotation
    // survived the landing.
    EXPECT_NEAR(glm::dot(rb->transform().forward(), glm::vec3(1.f, 0.f, 0.f)), 1.f, 1e-3f);
}

TEST_F(BodyTest, ChildBodyMovesWithTeleportedParentAndKeepsItsOffset) {
    ground();
    Rigidbody* tractor = box("Tractor", glm::vec3(0.f, 0.5f, 0.f));
    GameObject* trailer = createObject("Trailer", &tractor->gameObject());
    trailer->transform().setLocalPosition(glm::vec3(0.f, 0.f, -3.f));
    trailer->addComponent<BoxCollider>();
    trailer->addComponent<Rigidbody>();
    seconds(1.f);
    // Only the parent is moved. The trailer has a body of its own, whose simulated pose must
    // follow and not put the trailer back at x = 0.
    tractor->transform().setPosition(glm::vec3(50.f, 0.5f, 0.f));
    seconds(1.f);
    EXPECT_NEAR(trailer->transform().position().x, 50.f, 0.05f);
    EXPECT_NEAR(trailer->transform().position().z, -3.f, 0.05f);
}

TEST_F(BodyTest, FrozenAxesHoldTheirPositionUnderGravity) {
    Rigidbody* rb = box("Slider", glm::vec3(0.f, 5.f, 0.f));
    // Rotation is frozen along with y; x stays free, so the slider should still cover about 1 m in
    // the second.
    rb->constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation;
    rb->setVelocity(glm::vec3(1.f, 0.f, 0.f));
    seconds(1.f);
    EXPECT_NEAR(rb->transform().position().y, 5.f, 1e-4f);
    EXPECT_NEAR(rb->transform().position().x, 1.f, 0.02f);
}

TEST_F(BodyTest, MeshGroundCarriesABodyAndAMeshOnABodyIsLeftOutWithALogLine) {
    auto* mesh = createObject("Terrain")->addComponent<MeshCollider>();
    mesh->vertices = {{-10.f, 0.f, -10.f}, {10.f, 0.f, -10.f}, {10.f, 0.f, 10.f}, {-10.f, 0.f, 10.f}};
    // Two triangles share the diagonal from vertex 0 to vertex 2 and form a 20 m square. Both are
    // wound so that the cross product of their edges points up, towards the falling crate.
    mesh->indices = {0, 2, 1, 0, 3, 2};
    Rigidbody* rb = box("Crate", glm::vec3(0.f, 3.f, 0.f));
    seconds(2.f);
    EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.05f);

    LogCapture log;
    auto* onBody = rb->gameObject().addComponent<MeshCollider>();
    onBody->vertices = mesh->vertices;
    onBody->indices = mesh->indices;
    step();
    EXPECT_TRUE(log.contains("static only"));
    // The collider sits on an object that has a body, yet it must not report being attached to it.
    EXPECT_EQ(onBody->attachedRigidbody(), nullptr);

    auto* broken = createObject("Broken")->addComponent<MeshCollider>();
    broken->vertices = {{0.f, 0.f, 0.f}};
    // With a single vertex, indices 1 and 2 point outside the list, so no triangle remains.
    broken->indices = {0, 1, 2};
    step();
    EXPECT_TRUE(log.contains("no valid triangles"));
}

// EXPECT_EXIT runs the block in a child process, where std::exit destroys static objects without
// unwinding the block. A crash in that phase would end the child with something other than status
// 0. The scene mixes a joint, a wheel on a child object and a trigger, so that different kinds of
// component have a world to leave.
TEST(PhysicsTeardown, ExitWithoutAResetLeavesCleanly) {
    // At exit the scenes go without the lifecycle: every component must still leave its world.
    EXPECT_EXIT(
        {
            Engine::get().reset();
            PhysicsTest::ground();
            Rigidbody* tractor = PhysicsTest::box("Tractor", glm::vec3(0.f, 1.f, 0.f));
            Rigidbody* trailer = PhysicsTest::box("Trailer", glm::vec3(0.f, 1.f, -2.f));
            trailer->gameObject().addComponent<CouplingJoint>()->connectedBody = tractor;
            createObject("Wheel", &tractor->gameObject())->addComponent<WheelCollider>();
            auto* zone = createObject("Zone")->addComponent<SphereCollider>();
            zone->isTrigger = true;
            PhysicsTest::step(10);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
