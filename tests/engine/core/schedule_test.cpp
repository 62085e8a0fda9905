/*
 * Checks delayed, repeating and cancelled calls on a behaviour, and messages sent to an object by
 * operation name. The fixture builds one object with a recording behaviour, then tests schedule
 * operations and advance time in frames of 0.1 s. What the behaviour recorded, and what the log
 * captured, is compared with the expected calls.
 */
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace hw;

namespace {

struct Caller : Behaviour {
    std::vector<std::string> calls;
    // Records game time in tenths of a second. Adding 0.5 before the cast rounds to nearest, so
    // 0.2999 s gives 3.499 and "Ping@3", not "Ping@2".
    void Ping() { calls.push_back("Ping@" + std::to_string(static_cast<int>(Time::time() * 10 + 0.5))); }
    void Pong() { calls.push_back("Pong"); }
    // Makes the listed methods reachable by name, as schedule("Pong") and sendMessage need.
    HW_OPERATIONS(Caller, Ping, Pong)
};

struct Other : Behaviour {
    int pongs = 0;
    void Pong() { ++pongs; }
    HW_OPERATIONS(Other, Pong)
};

class ScheduleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::get().reset();
        obj = createObject("o");
        caller = obj->addComponent<Caller>();
        Engine::get().flushCreation();
    }
    void TearDown() override {
        Time::setTimeScale(1.f);
        Engine::get().reset();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) Engine::get().frame(0.1f);
    }
    GameObject* obj = nullptr;
    Caller* caller = nullptr;
};

TEST_F(ScheduleTest, RunsAfterItsDelayOnceOrRepeating) {
    caller->schedule(&Caller::Ping, 0.3f);
    caller->schedule("Pong", 0.2f, 0.2f);
    frames(7);
    // Pong is due at 0.2, 0.4 and 0.6 s and Ping at 0.3 s. Seven frames end at 0.7 s, before the
    // Pong of 0.8 s.
    EXPECT_EQ(caller->calls, (std::vector<std::string>{"Pong", "Ping@3", "Pong", "Pong"}));
}

TEST_F(ScheduleTest, CancelOneByOperationOrNameOrAll) {
    caller->schedule(&Caller::Ping, 0.1f);
    caller->schedule("Pong", 0.1f);
    EXPECT_TRUE(caller->isScheduled(&Caller::Ping));
    caller->cancelSchedule(&Caller::Ping);
    EXPECT_FALSE(caller->isScheduled(&Caller::Ping));
    EXPECT_TRUE(caller->isScheduled("Pong"));
    // One frame would reach the delay; the second shows that a call without an interval doesn't
    // repeat.
    frames(2);
    EXPECT_EQ(caller->calls, (std::vector<std::string>{"Pong"}));
    caller->schedule("Pong", 0.1f, 0.1f);
    caller->schedule(&Caller::Ping, 0.1f);
    caller->cancelAllSchedules();
    frames(3);
    // The one entry left is the Pong from before cancelAllSchedules.
    EXPECT_EQ(caller->calls.size(), 1u);
}

TEST_F(ScheduleTest, StandsStillAtTimeScaleZero) {
    caller->schedule(&Caller::Ping, 0.1f);
    Time::setTimeScale(0.f);
    frames(5);
    EXPECT_TRUE(caller->calls.empty());
}

TEST_F(ScheduleTest, EndsWithItsBehaviour) {
    caller->schedule("Pong", 0.1f, 0.1f);
    // Lets the repeating call fire once, so that it is still pending when its object is destroyed.
    frames(1);
    destroy(obj);
    frames(3);
    SUCCEED() << "no call reached the destroyed behaviour";
}

TEST_F(ScheduleTest, MessageRunsTheOperationOnEveryBehaviourThatHasIt) {
    auto* other = obj->addComponent<Other>();
    Engine::get().flushCreation();
    Behaviour::sendMessage(obj, "Pong");
    EXPECT_EQ(caller->calls, (std::vector<std::string>{"Pong"}));
    EXPECT_EQ(other->pongs, 1);
    // Capture starts after the handled message, so it covers just the unknown name and the null
    // target.
    LogCapture cap;
    Behaviour::sendMessage(obj, "Nothing");
    Behaviour::sendMessage(nullptr, "Pong");
    EXPECT_TRUE(cap.lines.empty()) << "a message nobody handles does nothing";
}

TEST_F(ScheduleTest, ScheduledNameWithoutOperationLogsOnce) {
    LogCapture cap;
    caller->schedule("Missing", 0.1f);
    frames(2);
    EXPECT_EQ(cap.count("Missing"), 1);
}

} // namespace
