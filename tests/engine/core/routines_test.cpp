/*
 * Checks routines, the coroutines a behaviour starts, by stepping the engine frame by frame with a
 * chosen frame length. The test behaviours write to a log or a counter when they pass a wait,
 * which tells the tests in which frame a routine resumed. A routine needs an active object, so the
 * tests create the object and flush its creation or run a frame before relying on it. The engine
 * and the time scale are shared by all tests and are put back after each one.
 */
#include "engine/core/engine.h"
#include "engine/core/time.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

using namespace hw;

namespace {

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::get().reset(); }
    void TearDown() override {
        // One test sets the global time scale to 0; left there, game-time waits in later tests
        // would never end.
        Time::setTimeScale(1.f);
        Engine::get().reset();
    }
    static void frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) Engine::get().frame(dt);
    }
};

struct Waiter : Behaviour {
    std::vector<std::string> log;
    bool flag = false;
    Routine gameWait(float s) {
        log.push_back("begin");
        co_await waitSeconds(s);
        log.push_back("game");
    }
    Routine realWait(float s) {
        co_await waitRealSeconds(s);
        log.push_back("real");
    }
    Routine frameWait() {
        co_await nextFrame();
        log.push_back("frame");
    }
    Routine stepWait() {
        co_await nextPhysicsStep();
        log.push_back("step");
    }
    Routine condWait() {
        co_await waitUntil([this] { return flag; });
        log.push_back("cond");
    }
    // Never returns by itself, so only something outside can end it; with frames of 0.1 s it logs
    // one tick a frame.
    Routine loop() {
        for (;;) {
            co_await waitSeconds(0.1f);
            log.push_back("tick");
        }
    }
};

Waiter* makeWaiter() {
    auto* w = createObject("w")->addComponent<Waiter>();
    // Flushing takes in the new object without spending a frame, so the time a test counts begins
    // at startRoutine.
    Engine::get().flushCreation();
    return w;
}

TEST_F(RoutineTest, RunsToItsFirstWaitAtOnceAndResumesAfterGameTime) {
    Waiter* w = makeWaiter();
    w->startRoutine(w->gameWait(0.5f));
    EXPECT_EQ(w->log, (std::vector<std::string>{"begin"}));
    frames(4);  // 0.4 s
    EXPECT_EQ(w->log.size(), 1u);
    // The fifth frame of 0.1 s completes the 0.5 s.
    frames(1);
    EXPECT_EQ(w->log.back(), "game");
}

TEST_F(RoutineTest, GameTimeWaitsStandStillAtTimeScaleZeroButRealTimeWaitsDoNot) {
    Waiter* w = makeWaiter();
    w->startRoutine(w->gameWait(0.2f));
    w->startRoutine(w->realWait(0.2f));
    Time::setTimeScale(0.f);
    // Ten frames are 1 s of real time but no game time at scale 0, so only the real-time wait of
    // 0.2 s can end.
    frames(10);
    EXPECT_EQ(w->log, (std::vector<std::string>{"begin", "real"}));
    Time::setTimeScale(1.f);
    frames(2);
    EXPECT_EQ(w->log.back(), "game");
}

TEST_F(RoutineTest, FrameStepAndConditionWaits) {
    Waiter* w = makeWaiter();
    w->startRoutine(w->frameWait());
    w->startRoutine(w->condWait());
    EXPECT_TRUE(w->log.empty());
    frames(1, 0.005f);  // less than a physics step
    EXPECT_EQ(w->log, (std::vector<std::string>{"frame"}));
    w->startRoutine(w->stepWait());
    // Time towards a physics step adds up over frames: 0.015 s have passed after these two, still
    // too few, and 0.025 s after the next two, enough for one step.
    frames(2, 0.005f);
    EXPECT_EQ(w->log.size(), 1u) << "no physics step has run yet";
    frames(2, 0.005f);
    EXPECT_EQ(w->log.back(), "step");
    w->flag = true;
    frames(1, 0.01f);
    EXPECT_EQ(w->log.back(), "cond");
}

// A wait for the next frame begun inside a frame (from a behaviour's frame hook, as game code
// does) resumes in the frame after, never later in the same one.
struct FrameHookWaiter : Behaviour {
    // A list and not a single number, so that a second resumption would show.
    std::vector<int64_t> resumedIn;
    int64_t startedIn = -1;
    void onFrame() override {
        // The hook runs every frame; without this check each frame would start another wait.
        if (startedIn >= 0) return;
        startedIn = Time::frameCount();
        startRoutine(wait());
    }
    Routine wait() {
        co_await nextFrame();
        resumedIn.push_back(Time::frameCount());
    }
};

TEST_F(RoutineTest, ANextFrameWaitBegunInAFrameResumesInTheNextFrame) {
    auto* w = createObject("w")->addComponent<FrameHookWaiter>();
    frames(1);
    ASSERT_GE(w->startedIn, 0);
    EXPECT_TRUE(w->resumedIn.empty()) << "resumed in the frame it began in";
    frames(1);
    ASSERT_EQ(w->resumedIn.size(), 1u);
    EXPECT_EQ(w->resumedIn[0], w->startedIn + 1);
}

TEST_F(RoutineTest, RoutineEndsWhenStoppedDeactivatedOrDestroyed) {
    struct Case {
        const char* how;
        void (*end)(Waiter&, RoutineId);
    };
    const Case cases[] = {
        {"stopped", [](Waiter& w, RoutineId id) { w.stopRoutine(id); }},
        {"stopped all", [](Waiter& w, RoutineId) { w.stopAllRoutines(); }},
        {"deactivated", [](Waiter& w, RoutineId) { w.gameObject().setActive(false); }},
        {"destroyed", [](Waiter& w, RoutineId) { destroy(&w.gameObject()); }},
    };
    for (const Case& c : cases) {
        Engine::get().reset();
        Waiter* w = makeWaiter();
        // The reference turns null when the object is destroyed. After `end` only it is used,
        // since `w` may then point to freed memory.
        Ref<Waiter> ref = w;
        const RoutineId id = w->startRoutine(w->loop());
        frames(1);
        ASSERT_EQ(w->log.size(), 1u) << c.how;
        c.end(*w, id);
        frames(1);
        if (Waiter* alive = ref.get()) {
            // Reactivating tells an ended routine from a paused one: a paused loop would add ticks
            // in these three frames, so the log must stay at one entry.
            alive->gameObject().setActive(true);
            frames(3);
            EXPECT_EQ(alive->log.size(), 1u) << c.how << ": the routine must not come back";
        }
    }
}

TEST_F(RoutineTest, ARoutineCanDeactivateItsOwnObject) {
    struct SelfStopper : Behaviour {
        int after = 0;
        Routine run() {
            co_await nextFrame();
            gameObject().setActive(false);
            ++after;  // still runs: the routine ends at its next wait
            co_await nextFrame();
            ++after;
        }
    };
    auto* s = createObject("s")->addComponent<SelfStopper>();
    Engine::get().flushCreation();
    s->startRoutine(s->run());
    // The first frame resumes the routine, which deactivates its object and counts 1; the other
    // two would bring the count to 2 if it were still alive.
    frames(3);
    EXPECT_EQ(s->after, 1);
}

TEST_F(RoutineTest, StoppingAWaitOnAnOwningConditionReleasesWhatItHeld) {
    struct Holder : Behaviour {
        Routine wait(std::shared_ptr<int> shared) {
            // The wait is a named local, so the condition and the shared pointer it captured live
            // in the coroutine's own storage and go only when that is freed.
            auto done = waitUntil([shared] { return *shared > 0; });
            co_await done;
        }
    };
    auto shared = std::make_shared<int>(0);
    auto* h = createObject("h")->addComponent<Holder>();
    Engine::get().flushCreation();
    h->startRoutine(h->wait(shared));
    frames(2);
    EXPECT_GT(shared.use_count(), 1);
    // The destruction is queued, and the next frame carries it out.
    destroy(&h->gameObject());
    frames(1);
    // A count above 1 would mean a leaked copy, so the exact value matters here, while above it is
    // enough that something is held.
    EXPECT_EQ(shared.use_count(), 1) << "the stopped routine let go of exactly what it held";
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
    Waiter* w = makeWaiter();
    w->gameObject().setActive(false);
    // 0 is the id that stands for no routine. gameWait logs "begin" ahead of its first wait, so
    // the empty log proves that its body never started.
    EXPECT_EQ(w->startRoutine(w->gameWait(0.1f)), 0u);
    EXPECT_TRUE(w->log.empty());
}

} // namespace
