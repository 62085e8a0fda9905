/*
 * Builds small scenes around a hinge or a coupling, steps the engine and compares the joint's
 * angle, speed and joined state, or the bodies' positions, with values worked out by hand. One
 * helper hangs a bar on the world, the other links two boxes, and the tests then change settings,
 * push bodies or switch them off. Both helpers add to the engine's current world, so a test that
 * builds a second scene resets the engine first.
 */
#include "physics_fixture.h"

#include "engine/core/log.h"

using namespace hw;
using hw::test::PhysicsTest;

namespace {

using JointsTest = PhysicsTest;

// A 2 m bar hinged to the world at its left end about z, free of gravity.
HingeJoint* gateArm(float stiffness, float damper, float target) {
    // The bar's centre is at x = 1 and the anchor lies 1 m to its left, so the hinge point is the
    // world origin and the free end, local x = +1, starts 2 m from it. No connected body is set,
    // which leaves the bar hinged to the world.
    GameObject* arm = createObject("Barrier");
    arm->transform().setPosition(glm::vec3(1.f, 0.f, 0.f));
    arm->addComponent<BoxCollider>()->size = glm::vec3(2.f, 0.1f, 0.1f);
    auto* rb = arm->addComponent<Rigidbody>();
    rb->mass = 5.f;
    rb->useGravity = false;
    auto* hinge = arm->addComponent<HingeJoint>();
    hinge->anchor = glm::vec3(-1.f, 0.f, 0.f);
    hinge->axis = glm::vec3(0.f, 0.f, 1.f);
    hinge->useSpring = true;
    hinge->spring = {stiffness, damper, target};
    return hinge;
}

TEST_F(JointsTest, HingeSpringSwingsTheArmToItsTargetAboutTheAnchor) {
    // One target on either side of zero, so a swapped sign of the angle or axis fails. The reset
    // drops the previous bar, and the new one starts from angle 0 again.
    for (const float target : {60.f, -45.f}) {
        Engine::get().reset();
        HingeJoint* hinge = gateArm(200.f, 40.f, target);
        seconds(5.f);
        EXPECT_NEAR(hinge->angle(), target, 1.f);
        EXPECT_NEAR(hinge->velocity(), 0.f, 1.f);
        // The free end sits on the circle about the anchor, at the target angle (right hand about +z).
        const glm::vec3 end = hinge->transform().transformPoint(glm::vec3(1.f, 0.f, 0.f));
        // For 60 degrees the end should be at (1.0, 1.73), for -45 degrees at (1.41, -1.41).
        EXPECT_NEAR(end.x, 2.f * std::cos(glm::radians(target)), 0.03f);
        EXPECT_NEAR(end.y, 2.f * std::sin(glm::radians(target)), 0.03f);
    }
}

TEST_F(JointsTest, NewSpringTargetWakesAnArmAtRest) {
    // The target equals the starting pose, so the spring has nothing to move and the bar can fall
    // asleep.
    HingeJoint* hinge = gateArm(200.f, 40.f, 0.f);
    seconds(5.f);
    ASSERT_TRUE(hinge->body()->isSleeping()) << "the arm came to rest and slept";
    // Just a field is written and nothing here wakes the body, so the change itself has to be
    // noticed while the bar sleeps.
    hinge->spring.targetPosition = 70.f;
    seconds(4.f);
    EXPECT_NEAR(hinge->angle(), 70.f, 1.f);
}

TEST_F(JointsTest, HingeLimitsStopTheSwing) {
    // The target of 80 degrees lies beyond the upper limit of 30, so the spring keeps pressing the
    // bar against its stop.
    HingeJoint* hinge = gateArm(200.f, 40.f, 80.f);
    hinge->useLimits = true;
    hinge->limits = {-10.f, 30.f};
    seconds(3.f);
    EXPECT_NEAR(hinge->angle(), 30.f, 1.5f);
}

TEST_F(JointsTest, HingeToABodyCarriesItAlong) {
    Rigidbody* base = box("Base", glm::vec3(0.f), glm::vec3(1.f), 50.f);
    base->useGravity = false;
    HingeJoint* hinge = gateArm(0.f, 0.f, 0.f);
    hinge->useSpring = false;
    hinge->connectedBody = base;
    step();
    base->setVelocity(glm::vec3(0.f, 0.f, 2.f));
    // The two bodies share the momentum: 50 kg at 2 m/s spread over 55 kg gives about 1.8 m/s,
    // hence 1.5 m as the bound after one second.
    seconds(1.f);
    // The base's centre started on the anchor, so the distance between them is the joint's drift.
    const glm::vec3 onArm = hinge->transform().transformPoint(hinge->anchor);
    EXPECT_LT(glm::length(onArm - base->transform().position()), 0.01f);
    EXPECT_GT(base->transform().position().z, 1.5f);
}

// Tractor and trailer boxes joined by a coupling at the tractor's rear, side by side in a line.
struct Rig {
    Rigidbody* tractor;
    Rigidbody* trailer;
    CouplingJoint* coupling;
};

Rig makeRig() {
    Rig rig;
    // The tractor's rear face is at z = 0 - 2 and the trailer's front face at z = -5 + 3, so both
    // meet at z = -2, where the anchor also falls. Gravity is off because nothing carries the
    // boxes.
    rig.tractor = PhysicsTest::box("Tractor", glm::vec3(0.f, 0.f, 0.f), glm::vec3(2.f, 1.f, 4.f), 2000.f);
    rig.trailer = PhysicsTest::box("Trailer", glm::vec3(0.f, 0.f, -5.f), glm::vec3(2.f, 1.f, 6.f), 4000.f);
    rig.tractor->useGravity = rig.trailer->useGravity = false;
    rig.coupling = rig.trailer->gameObject().addComponent<CouplingJoint>();
    rig.coupling->connectedBody = rig.tractor;
    rig.coupling->anchor = glm::vec3(0.f, 0.f, 3.f);  // trailer front = tractor rear face + 0.5 m
    return rig;
}

TEST_F(JointsTest, CouplingLetsTheTrailerYawAndPitchButKeepsThePointTogether) {
    Rig rig = makeRig();
    step();
    ASSERT_TRUE(rig.coupling->isJoined());
    // A yaw of 1 rad/s for half a second would be about 29 degrees if nothing slowed it; the
    // tractor takes part of the motion, so 10 are asked for.
    rig.trailer->setAngularVelocity(glm::vec3(0.3f, 1.f, 0.f));
    seconds(0.5f);
    EXPECT_GT(std::abs(rig.coupling->yaw()), 10.f);
    const glm::vec3 onTrailer = rig.trailer->transform().transformPoint(glm::vec3(0.f, 0.f, 3.f));
    const glm::vec3 onTractor = rig.tractor->transform().transformPoint(glm::vec3(0.f, 0.f, -2.f));
    EXPECT_LT(glm::length(onTrailer - onTractor), 0.02f);
    EXPECT_GT(rig.tractor->transform().forward().z, std::cos(glm::radians(30.f))) << "the tractor turns far less";
}

TEST_F(JointsTest, CouplingStopsTheTrailerFoldingPastItsYawLimit) {
    Rig rig = makeRig();
    rig.coupling->yawLimit = 60.f;
    step();
    // At 4 rad/s a free trailer would pass 60 degrees after about 13 steps, so the 100 steps cover
    // the blow against the stop and the time after it. The stop may give by 3 degrees.
    rig.trailer->setAngularVelocity(glm::vec3(0.f, 4.f, 0.f));
    for (int i = 0; i < 100; ++i) {
        step();
        ASSERT_LT(std::abs(rig.coupling->yaw()), 63.f) << "step " << i;
    }
}

// Folded against its yaw stop, the trailer still rolls about its own length no further than the
// roll limit (the limits belong to the trailer's own axes, whatever its yaw).
TEST_F(JointsTest, CouplingKeepsTheRollLimitOfAFoldedTrailer) {
    Rig rig = makeRig();
    rig.coupling->yawLimit = 70.f;
    rig.coupling->rollLimit = 10.f;
    step();
    rig.trailer->setAngularVelocity(glm::vec3(0.f, 3.f, 0.f));
    seconds(1.f);
    // Makes sure the trailer really is folded, or the roll check below would prove nothing about a
    // folded one.
    ASSERT_GT(std::abs(rig.coupling->yaw()), 60.f);
    float worstRoll = 0.f;
    for (int i = 0; i < 50; ++i) {
        // Set anew before each step, so the trailer keeps being driven into its roll stop: 2 rad/s
        // over 50 steps would be about 115 degrees without one.
        rig.trailer->setAngularVelocity(rig.trailer->transform().forward() * 2.f);
        step();
        // The dot product is the sine of the lean. Yaw about the tractor's up axis leaves it at
        // zero, so the fold does not count as roll; the clamp keeps rounding from pushing asin out
        // of its range.
        const float lean = glm::dot(rig.trailer->transform().right(), rig.tractor->transform().up());
        worstRoll = std::max(worstRoll, glm::degrees(std::asin(std::clamp(std::abs(lean), 0.f, 1.f))));
    }
    EXPECT_LT(worstRoll, 12.f);
}

TEST_F(JointsTest, JointWaitingForABodyOutsideTheWorldSaysSoOnce) {
    LogCapture log;
    Rig rig = makeRig();
    // Switched off before the first step, so the coupling finds no body to join from the start.
    // Five steps then give it five chances to repeat the message.
    rig.tractor->setEnabled(false);
    step(5);
    EXPECT_FALSE(rig.coupling->isJoined());
    EXPECT_EQ(log.count("waits for its connected body Tractor"), 1);
}

TEST_F(JointsTest, JointComesBackWhenItsBodyReturns) {
    Rig rig = makeRig();
    step();
    ASSERT_TRUE(rig.coupling->isJoined());
    rig.tractor->setEnabled(false);
    step();
    EXPECT_FALSE(rig.coupling->isJoined());
    // The coupling itself is not touched; one step after the body's return has to be enough to
    // join it again.
    rig.tractor->setEnabled(true);
    step();
    EXPECT_TRUE(rig.coupling->isJoined());
}

} // namespace
