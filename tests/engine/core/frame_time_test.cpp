// Frame-time filters and the physics lag: what a replay uses to play frames as they were.
#include "engine/core/engine.h"
#include "engine/core/time.h"

#include <gtest/gtest.h>

using namespace hw;

namespace {

struct StepCounter : Behaviour {
    int steps = 0;
    void onPhysicsStep() override { ++steps; }
};

class FrameTimeTest : public ::testing::Test {
protected:
    // The engine is one shared instance, so filters and objects are cleared on both sides of a
    // test.
    void SetUp() override { Engine::get().reset(); }
    void TearDown() override { Engine::get().reset(); }
};

TEST_F(FrameTimeTest, FiltersChainInTheOrderAddedUntilRemoved) {
    Engine& e = Engine::get();
    // The two filters give different results when swapped: doubling first makes 0.01 * 2 + 0.01 =
    // 0.03, while adding first would make 0.04.
    const int twice = e.addFrameTimeFilter([](float dt) { return dt * 2.f; });
    e.addFrameTimeFilter([](float dt) { return dt + 0.01f; });
    e.frame(0.01f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.03f);
    e.removeFrameTimeFilter(twice);
    e.frame(0.01f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.02f);
    e.reset();
    e.frame(0.01f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.01f) << "reset drops them";
}

TEST_F(FrameTimeTest, ThePhysicsLagDecidesWhereTheStepsFall) {
    struct Case {
        double lag;
        int steps;  // in a frame of 0.01 s
    };
    // The lag is time already owed to the physics: 0.015 + 0.01 = 0.025 s reaches one step, 0.01 s
    // alone does not. Out-of-range lags are clamped, so -1 acts as 0 and 5 gives one step, not
    // hundreds.
    for (const Case c : {Case{0.0, 0}, Case{0.015, 1}, Case{-1.0, 0}, Case{5.0, 1}}) {
        Engine::get().reset();
        auto* counter = createObject("Counter")->addComponent<StepCounter>();
        // A frame of zero length takes in the new object without adding time of its own.
        Engine::get().frame(0.f);
        Engine::get().setPhysicsLag(c.lag);
        Engine::get().frame(0.01f);
        EXPECT_EQ(counter->steps, c.steps) << c.lag;
        EXPECT_GE(Engine::get().physicsLag(), 0.0);
        EXPECT_LE(Engine::get().physicsLag(), Time::fixedDeltaTime);
    }
}

} // namespace
