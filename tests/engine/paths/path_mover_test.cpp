/*
 * Drives PathMover through whole engine frames and checks where it stands, which way it faces and
 * which state it reports. A helper turns seconds into a number of fixed frames, and another
 * supplies a mover at the origin with a 20 m path at 5 m/s, so a second means 5 m unless a test
 * changes the speed. Tests adjust the mover's public fields before it starts, either in the first
 * frame or by an explicit call. The last tests cover objects carried along, by physics contact or
 * as listed riders.
 */
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/paths/path_mover.h"
#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <vector>

using namespace hw;

namespace {

// At the default 5 m/s a frame of this length covers 0.1 m, and a second is 50 frames.
constexpr float kStep = 0.02f;

void expectNear(glm::vec3 got, glm::vec3 want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

class PathMoverTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::get().reset(); }
    void TearDown() override { Engine::get().reset(); }

    static void run(float seconds) {
        // Adding 0.5 rounds to the nearest frame count. The step has no exact float value, so a
        // quotient such as 29.999998 would otherwise be cut to 29 frames.
        for (int i = 0, n = static_cast<int>(seconds / kStep + 0.5f); i < n; ++i) Engine::get().frame(kStep);
    }
    // An L-shaped path from the origin: 10 m along +x, then 10 m along +z.
    static PathMover* makeMover(bool startOnEnable = true) {
        GameObject* o = createObject("mover");
        auto* m = o->addComponent<PathMover>();
        m->points = {{10, 0, 0}, {10, 0, 10}};
        m->speed = 5.f;
        // This is set after addComponent and still takes effect, so the automatic start waits for
        // a frame. Tests rely on that when they replace the points or the speed of the mover they
        // get back.
        m->startOnEnable = startOnEnable;
        return m;
    }
};

TEST_F(PathMoverTest, MovesAlongThePointsAtItsSpeedAndEndsAtTheLast) {
    PathMover* m = makeMover();
    struct Case {
        float untilSeconds;
        glm::vec3 position;
        PathMover::State state;
    };
    // Times count from the start, so each pass below runs only the difference. At 3 s the mover
    // has done 15 m: the first leg of 10 m and 5 m of the second. At 4 s it has done exactly the
    // 20 m of the path, and it must stay there afterwards.
    const std::vector<Case> cases = {
        {1.f, {5, 0, 0}, PathMover::State::Running},
        {3.f, {10, 0, 5}, PathMover::State::Running},
        {4.f, {10, 0, 10}, PathMover::State::Finished},
        {6.f, {10, 0, 10}, PathMover::State::Finished},
    };
    float elapsed = 0.f;
    for (const Case& c : cases) {
        run(c.untilSeconds - elapsed);
        elapsed = c.untilSeconds;
        SCOPED_TRACE(c.untilSeconds);
        expectNear(m->transform().position(), c.position);
        EXPECT_EQ(m->state(), c.state);
    }
}

TEST_F(PathMoverTest, FacesAlongThePathAndTurnsBeforeACorner) {
    PathMover* m = makeMover();
    m->lookAhead = 2.f;
    run(1.f);
    expectNear(m->transform().forward(), {1, 0, 0});
    // 1 m before the corner the look-ahead point is already 1 m up the second leg.
    run(0.8f);
    // After 1.8 s the mover is at (9, 0, 0) and the point 2 m ahead along the path is (10, 0, 1).
    // The direction between them is (1, 0, 1), hence equal x and z.
    const glm::vec3 f = m->transform().forward();
    EXPECT_NEAR(f.x, f.z, 1e-3f) << "half way round: 45 degrees";
    // At 12 m both the mover and its look-ahead point are on the second leg.
    run(0.6f);
    expectNear(m->transform().forward(), {0, 0, 1});
}

TEST_F(PathMoverTest, StaysUprightOnAClimbUnlessToldOtherwise) {
    for (bool upright : {true, false}) {
        // SetUp runs once per test, not once per pass, so each pass clears the previous mover
        // itself.
        Engine::get().reset();
        PathMover* m = makeMover();
        m->points = {{10, 10, 0}};
        m->stayUpright = upright;
        run(0.5f);
        SCOPED_TRACE(upright);
        const float rise = m->transform().forward().y;
        // The path climbs at 45 degrees, so a forward vector that follows it has y = sin 45 =
        // 0.7071, while an upright one stays level.
        EXPECT_NEAR(rise, upright ? 0.f : 0.7071f, 1e-3f);
    }
}

TEST_F(PathMoverTest, LoopGoesFromTheLastPointBackToTheFirstAndRound) {
    PathMover* m = makeMover();
    // A 10 m square; the mover stands on its last corner, 10 m before the first point.
    m->points = {{10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 0}};
    m->loop = true;
    run(9.f);  // 45 m: the lead-in and 35 m of the first round, half way along the closing leg
    // The round starts at (10, 0, 0); 30 m of it lead to (0, 0, 0), and 5 m more towards the first
    // point give (5, 0, 0). The wider tolerance leaves room for rounding that adds up over
    // hundreds of frames.
    expectNear(m->transform().position(), {5, 0, 0}, 1e-2f);
    expectNear(m->transform().forward(), {1, 0, 0});
    run(24.f);  // three more rounds
    expectNear(m->transform().position(), {5, 0, 0}, 1e-2f);
    EXPECT_TRUE(m->isRunning());
    // By now 165 m have been driven. The reported distance must have wrapped, staying within the
    // 10 m lead-in, which is travelled once, plus one round of 40 m.
    EXPECT_LT(m->distanceTravelled(), 10.f + 40.f + 1e-3f) << "kept within one round";
}

TEST_F(PathMoverTest, PauseHoldsAndResumeContinuesFromThere) {
    PathMover* m = makeMover();
    run(1.f);
    m->pause();
    run(2.f);
    expectNear(m->transform().position(), {5, 0, 0});
    EXPECT_TRUE(m->isPaused());
    m->resume();
    run(1.f);
    expectNear(m->transform().position(), {10, 0, 0});
}

TEST_F(PathMoverTest, PauseOrResumeNeverStartsAMoverThatIsNotRunning) {
    PathMover* idle = makeMover(false);
    PathMover* done = makeMover();
    // One metre at 5 m/s takes 0.2 s, so this mover has finished well within the run below.
    done->points = {{1, 0, 0}};
    run(1.f);
    ASSERT_TRUE(done->isFinished());
    // A resume that set the running state without looking at the current one would send the idle
    // mover off along its path, which the position check after the next run would show.
    for (PathMover* m : {idle, done}) {
        m->pause();
        m->resume();
    }
    run(1.f);
    EXPECT_EQ(idle->state(), PathMover::State::Idle);
    expectNear(idle->transform().position(), {0, 0, 0});
    EXPECT_EQ(done->state(), PathMover::State::Finished);
    expectNear(done->transform().position(), {1, 0, 0});
}

TEST_F(PathMoverTest, StartsOnlyAtTheFirstEnableAndReEnablingARunningMoverChangesNothing) {
    PathMover* m = makeMover();
    // Disabled before its first frame, the mover has not started yet, so the later enabling is its
    // first.
    m->setEnabled(false);
    run(1.f);
    expectNear(m->transform().position(), {0, 0, 0});
    m->setEnabled(true);
    run(1.f);
    expectNear(m->transform().position(), {5, 0, 0});
    m->setEnabled(false);
    run(1.f);
    SCOPED_TRACE("a disabled mover holds still");
    expectNear(m->transform().position(), {5, 0, 0});
    m->setEnabled(true);
    run(1.f);
    SCOPED_TRACE("re-enabled, not restarted");
    expectNear(m->transform().position(), {10, 0, 0});
}

TEST_F(PathMoverTest, StopForgetsThePathAndStartSetsOffFromWhereTheObjectStands) {
    PathMover* m = makeMover();
    run(1.f);
    m->stop();
    run(1.f);
    expectNear(m->transform().position(), {5, 0, 0});
    m->transform().setPosition({0, 0, 10});
    m->start();
    run(1.f);
    // Straight towards the first point: (0,0,10) -> (10,0,0), 5 m along the diagonal.
    expectNear(m->transform().position(), {5.f / std::sqrt(2.f), 0, 10 - 5.f / std::sqrt(2.f)});
}

TEST_F(PathMoverTest, ChildrenOfThePathRootAreThePointsReadAtStart) {
    GameObject* root = createObject("path");
    createObject("a", root)->transform().setPosition({0, 0, 4});
    createObject("b", root)->transform().setPosition({4, 0, 4});
    PathMover* m = makeMover();
    m->pathRoot = root;
    // The root's children replace the points from makeMover. At 4 m/s the first second ends on a
    // and the second on b.
    m->speed = 4.f;
    run(1.f);
    // The point is moved while the mover is on its way to it. Arriving at the old place (4, 0, 4)
    // shows that the positions were taken at the start.
    root->transform().child(1)->setPosition({-100, 0, 0});
    run(1.f);
    expectNear(m->transform().position(), {4, 0, 4});
}

TEST_F(PathMoverTest, AnEmptyPathIsLoggedAndNotStarted) {
    // The capture has to exist before the frame in which the start is refused, or the line would
    // be missed.
    LogCapture log;
    PathMover* m = makeMover();
    m->points.clear();
    run(0.5f);
    EXPECT_EQ(m->state(), PathMover::State::Idle);
    EXPECT_TRUE(log.contains("PathMover on mover: the path has no points"));
}

TEST_F(PathMoverTest, AFrozenPlatformMovedInPhysicsStepsCarriesWhatStandsOnIt) {
    PathMover* m = makeMover(false);
    GameObject* platform = &m->gameObject();
    platform->addComponent<BoxCollider>()->size = {4, 0.5f, 4};
    platform->addComponent<Rigidbody>()->isKinematic = true;
    m->points = {{6, 0, 0}};
    m->speed = 1.5f;
    // Without this the platform would turn towards +x under the crate.
    m->faceAlongPath = false;
    m->usePhysicsSteps = true;
    GameObject* crate = createObject("crate");
    // The platform's top is at 0.25 and half the crate is 0.5, so the crate starts just resting on
    // it.
    crate->transform().setPosition({0, 0.75f, 0});
    crate->addComponent<BoxCollider>()->size = {1, 1, 1};
    crate->addComponent<Rigidbody>()->mass = 50.f;
    run(1.f);
    m->start();
    // 6 m at 1.5 m/s take 4 s; the rest is spare time.
    run(5.f);
    ASSERT_TRUE(m->isFinished());
    EXPECT_NEAR(crate->transform().position().x, 6.f, 0.3f) << "the crate rode along";
    EXPECT_NEAR(crate->transform().position().y, 0.75f, 0.1f);
}

TEST_F(PathMoverTest, RidersKeepTheirPoseRelativeToTheMoverThroughTurns) {
    PathMover* m = makeMover();
    GameObject* rider = createObject("rider");
    rider->transform().setPosition({1, 2, 3});
    m->riders.push_back(rider);
    // Taken before the first frame, while the mover is still in its starting pose.
    const glm::vec3 offset = m->transform().inverseTransformPoint(rider->transform().position());
    // The stops are at 2.5 m on the first leg, 12.5 m past the corner and 20 m at the end, so the
    // pose is checked before and after the turn.
    for (float seconds : {0.5f, 2.f, 1.5f}) {
        run(seconds);
        SCOPED_TRACE(m->distanceTravelled());
        expectNear(m->transform().inverseTransformPoint(rider->transform().position()), offset);
        expectNear(rider->transform().forward(), m->transform().forward());
    }
}

} // namespace
