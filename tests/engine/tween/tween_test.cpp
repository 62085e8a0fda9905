/*
 * Runs tweens on real engine objects and compares what the objects hold after a counted number of
 * frames. A test requests a tween, chains its settings onto the returned handle, steps the engine
 * by fixed frames and then reads transforms, components or callback counters. Time comes from
 * those steps and not from a clock, so frame counts are exact. The engine is a shared singleton,
 * which is why the fixture resets it before and after a test. Small components defined here stand
 * in for colour and volume targets and for listeners called by name.
 */
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/tween_targets.h"
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace hw;

namespace {

// Sixty frames make one second, so frames(30) is half a second wherever it appears below.
constexpr float kDt = 1.f / 60.f;

// The three colour channels start out different, so a fade that wrote to the wrong one would show.
struct Tint : Component, ColorTweenTarget {
    glm::vec4 colour{1.f, 0.5f, 0.25f, 1.f};
    glm::vec4 tweenColor() const override { return colour; }
    void setTweenColor(glm::vec4 rgba) override { colour = rgba; }
};

struct Loudness : Component, VolumeTweenTarget {
    float volume = 0.f;
    float tweenVolume() const override { return volume; }
    void setTweenVolume(float v) override { volume = v; }
};

// Swings its object between two poses, each step chaining to the next by name.
struct Swing : Behaviour {
    // Game time at the end of each swing, used to measure drift.
    std::vector<double> arrivals;
    // The first swing ends in Left, Left's swing ends in Right, and Right's ends in Left again.
    // Each new rotation is therefore requested from inside the completion of the one before it.
    void onStart() override { Tween::rotateTo(&gameObject(), {0.f, 90.f, 0.f}, 2.5f).local().ease(Ease::Linear).onComplete(this, "Left"); }
    void Left() {
        arrivals.push_back(Time::time());
        Tween::rotateTo(&gameObject(), {0.f, 0.f, 0.f}, 2.5f).local().ease(Ease::Linear).onComplete(this, "Right");
    }
    void Right() {
        arrivals.push_back(Time::time());
        Tween::rotateTo(&gameObject(), {0.f, 90.f, 0.f}, 2.5f).local().ease(Ease::Linear).onComplete(this, "Left");
    }
    // Lists the methods that onComplete can find by name.
    HW_OPERATIONS(Swing, Left, Right)
};

struct Counter : Behaviour {
    int done = 0;
    void Done() { ++done; }
    HW_OPERATIONS(Counter, Done)
};

void near(glm::vec4 actual, glm::vec4 expected, float tolerance = 1e-4f) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::get().reset();
        obj = createObject("obj");
        Engine::get().flushCreation();
    }
    void TearDown() override { Engine::get().reset(); }
    // Steps without sleeping, so a test of several seconds takes little real time.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) Engine::get().frame(kDt);
    }
    GameObject* obj = nullptr;
};

// --- Every kind: start, half way (linear) and the exact end, at the frame its time is up ---

float g_value = 0.f;

// One row of the table: prepare the object, request the tween, then read the same quantity at
// three moments. The request leaves the easing out, because the test adds Linear to make half the
// time mean half the way.
struct KindCase {
    const char* name;
    std::function<void(GameObject&)> setUp;
    std::function<Tween(GameObject*)> request;
    // Every kind is read as four numbers so that one comparison serves them all; unused components
    // are zero.
    std::function<glm::vec4(GameObject&)> read;
    // The start is compared before any frame has run. That is why the value row starts at 0, from
    // its setUp, although its tween runs from 2 to 4: the setter has not been called yet.
    glm::vec4 start, half, end;
};

glm::vec4 v4(glm::vec3 v) { return {v, 0.f}; }

// The rows pick cases where a wrong space or path gives other numbers. Under a parent at x = 10,
// the world move to (0, 0, 4) passes (5, 0, 2), while the local one keeps x at 10. With a yaw of
// 90 degrees, the object's own z axis is world x, so moveBy (0, 0, 2) ends at (2, 0, 0). A whole
// turn begins and ends in the same pose, so just the half-way reading, facing backwards, proves
// that it turned at all.
const KindCase kKinds[] = {
    {"moveTo world under a moved parent",
     [](GameObject& o) { o.transform().setParent(&createObject("parent")->transform()); o.transform().parent()->setPosition({10, 0, 0}); },
     [](GameObject* o) { return Tween::moveTo(o, {0, 0, 4}); },
     [](GameObject& o) { return v4(o.transform().position()); },
     {10, 0, 0, 0}, {5, 0, 2, 0}, {0, 0, 4, 0}},
    {"moveTo local",
     [](GameObject& o) { o.transform().setParent(&createObject("parent")->transform()); o.transform().parent()->setPosition({10, 0, 0}); },
     [](GameObject* o) { return Tween::moveTo(o, {0, 2, 0}).local(); },
     [](GameObject& o) { return v4(o.transform().position()); },
     {10, 0, 0, 0}, {10, 1, 0, 0}, {10, 2, 0, 0}},
    {"moveTo x only",
     [](GameObject& o) { o.transform().setPosition({1, 2, 3}); },
     [](GameObject* o) { return Tween::moveTo(o, {5, 9, 9}).axes(Axes::X); },
     [](GameObject& o) { return v4(o.transform().position()); },
     {1, 2, 3, 0}, {3, 2, 3, 0}, {5, 2, 3, 0}},
    {"moveBy along its own axes",
     [](GameObject& o) { o.transform().setLocalEulerAngles({0, 90, 0}); },
     [](GameObject* o) { return Tween::moveBy(o, {0, 0, 2}); },
     [](GameObject& o) { return v4(o.transform().position()); },
     {0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}},
    {"moveBy along world axes",
     [](GameObject& o) { o.transform().setLocalEulerAngles({0, 90, 0}); },
     [](GameObject* o) { return Tween::moveBy(o, {0, 0, 2}).world(); },
     [](GameObject& o) { return v4(o.transform().position()); },
     {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 2, 0}},
    {"scaleTo",
     [](GameObject&) {},
     [](GameObject* o) { return Tween::scaleTo(o, {2, 3, 4}); },
     [](GameObject& o) { return v4(o.transform().localScale()); },
     {1, 1, 1, 0}, {1.5f, 2, 2.5f, 0}, {2, 3, 4, 0}},
    {"scaleXY keeps z",
     [](GameObject& o) { o.transform().setLocalScale({1, 1, 0.5f}); },
     [](GameObject* o) { return Tween::scaleXY(o, {2, 3}); },
     [](GameObject& o) { return v4(o.transform().localScale()); },
     {1, 1, 0.5f, 0}, {1.5f, 2, 0.5f, 0}, {2, 3, 0.5f, 0}},
    {"rotateTo local under a turned parent",
     [](GameObject& o) { o.transform().setParent(&createObject("parent")->transform()); o.transform().parent()->setLocalEulerAngles({0, 30, 0}); },
     [](GameObject* o) { return Tween::rotateTo(o, {0, 90, 0}).local(); },
     [](GameObject& o) { return v4(o.transform().localEulerAngles()); },
     {0, 0, 0, 0}, {0, 45, 0, 0}, {0, 90, 0, 0}},
    {"rotateTo world under a turned parent",
     [](GameObject& o) { o.transform().setParent(&createObject("parent")->transform()); o.transform().parent()->setLocalEulerAngles({0, 30, 0}); },
     [](GameObject* o) { return Tween::rotateTo(o, {0, 90, 0}); },
     [](GameObject& o) { return v4(o.transform().eulerAngles()); },
     {0, 30, 0, 0}, {0, 60, 0, 0}, {0, 90, 0, 0}},
    {"rotateBy a whole turn goes all the way round",
     [](GameObject&) {},
     [](GameObject* o) { return Tween::rotateBy(o, {0, 1, 0}, 360.f); },
     [](GameObject& o) { return v4(o.transform().forward()); },
     {0, 0, 1, 0}, {0, 0, -1, 0}, {0, 0, 1, 0}},
    {"fadeTo leaves rgb alone",
     [](GameObject& o) { o.addComponent<Tint>(); },
     [](GameObject* o) { return Tween::fadeTo(o, 0.f); },
     [](GameObject& o) { return o.getComponent<Tint>()->colour; },
     {1, 0.5f, 0.25f, 1}, {1, 0.5f, 0.25f, 0.5f}, {1, 0.5f, 0.25f, 0}},
    {"colorTo",
     [](GameObject& o) { o.addComponent<Tint>(); },
     [](GameObject* o) { return Tween::colorTo(o, {0, 1, 1, 1}); },
     [](GameObject& o) { return o.getComponent<Tint>()->colour; },
     {1, 0.5f, 0.25f, 1}, {0.5f, 0.75f, 0.625f, 1}, {0, 1, 1, 1}},
    {"volumeTo",
     [](GameObject& o) { o.addComponent<Loudness>(); },
     [](GameObject* o) { return Tween::volumeTo(o, 0.75f); },
     [](GameObject& o) { return glm::vec4(o.getComponent<Loudness>()->volume, 0, 0, 0); },
     {0, 0, 0, 0}, {0.375f, 0, 0, 0}, {0.75f, 0, 0, 0}},
    {"value",
     [](GameObject&) { g_value = 0.f; },
     [](GameObject* o) { return Tween::value(o, 2.f, 4.f, 1.f, [](float v) { g_value = v; }); },
     [](GameObject&) { return glm::vec4(g_value, 0, 0, 0); },
     {0, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}},
};

TEST_F(TweenTest, EveryKindGoesFromItsStartToItsTargetInItsTime) {
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        // Rows share one test, so the engine is cleared between them, and each row works on its
        // own object instead of the fixture's.
        Engine::get().reset();
        GameObject* o = createObject("o");
        c.setUp(*o);
        Engine::get().flushCreation();
        int completions = 0;
        Tween t = c.request(o).ease(Ease::Linear).onComplete([&] { ++completions; });
        near(c.read(*o), c.start);
        frames(30);
        near(c.read(*o), c.half);
        // This is frame 59, one short of the second that a tween takes when no time is given.
        // Together with the single frame below it pins the end to frame 60, neither early nor
        // late.
        frames(29);
        EXPECT_TRUE(t.active());
        EXPECT_EQ(completions, 0);
        frames(1);
        near(c.read(*o), c.end);
        EXPECT_FALSE(t.active());
        EXPECT_EQ(completions, 1);
        // Further frames must not repeat the completion.
        frames(10);
        EXPECT_EQ(completions, 1);
    }
}

// --- Timing settings ---

TEST_F(TweenTest, DelayHoldsTheValueAndTheStartIsReadWhenTheDelayEnds) {
    Tween::moveTo(obj, {10, 0, 0}, 1.f).delay(0.5f).ease(Ease::Linear);
    frames(15);
    EXPECT_EQ(obj->transform().position(), glm::vec3(0.f));
    // Moved by something else while the tween waits: the tween starts from here.
    obj->transform().setPosition({4, 0, 0});
    // Fifteen frames use up the delay and thirty cover half of the one-second move, from 4 to 10,
    // which gives 7. A start read at the request would have given 5.
    frames(15 + 30);
    near(v4(obj->transform().position()), {7, 0, 0, 0}, 1e-3f);
}

// With no time to divide by, the end must be applied directly, and the spring's overshoot must not
// show. The change still waits for an update, so the scale is untouched right after the request.
TEST_F(TweenTest, ZeroTimeAppliesTheEndOnTheNextUpdate) {
    int completions = 0;
    Tween::scaleXY(obj, {0.f, 0.f}, 0.f).ease(Ease::Spring).onComplete([&] { ++completions; });
    EXPECT_EQ(obj->transform().localScale(), glm::vec3(1.f));
    frames(1);
    EXPECT_EQ(obj->transform().localScale(), glm::vec3(0.f, 0.f, 1.f));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, PingPongReturnsToTheStartAndLoopRestarts) {
    GameObject* other = createObject("other");
    int turns = 0, completions = 0;
    // A ping-pong count is a count of round trips: two trips are four passes of half a second, 120
    // frames in all.
    Tween::moveTo(obj, {2, 0, 0}, 0.5f).ease(Ease::Linear).loop(LoopKind::PingPong, 2)
        .onLoop([&] { ++turns; }).onComplete([&] { ++completions; });
    Tween::moveTo(other, {2, 0, 0}, 0.5f).ease(Ease::Linear).loop(LoopKind::Loop);
    frames(45);  // 0.75 s: on the way back, and the loop on its second pass
    EXPECT_NEAR(obj->transform().position().x, 1.f, 1e-3f);
    EXPECT_NEAR(other->transform().position().x, 1.f, 1e-3f);
    frames(15);
    EXPECT_NEAR(obj->transform().position().x, 0.f, 1e-3f);
    EXPECT_EQ(completions, 0);
    frames(60);  // the second trip there and back
    EXPECT_EQ(obj->transform().position(), glm::vec3(0.f));
    // onLoop runs at the turns between passes. Four passes have three of them, and the last end
    // reports through onComplete instead.
    EXPECT_EQ(turns, 3);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(Tween::isTweening(obj));
    EXPECT_TRUE(Tween::isTweening(other));  // loops for ever
}

TEST_F(TweenTest, RealTimeAdvancesAtTimeScaleZeroAndGameTimeStandsStill) {
    GameObject* paused = createObject("paused");
    Tween::scaleTo(obj, {2, 2, 2}, 1.f).ease(Ease::Linear).realTime();
    Tween::scaleTo(paused, {2, 2, 2}, 1.f).ease(Ease::Linear);
    // Engine frames go on at scale zero, so half a second of real time passes while game time
    // gains nothing.
    Time::setTimeScale(0.f);
    frames(30);
    EXPECT_NEAR(obj->transform().localScale().x, 1.5f, 1e-3f);
    EXPECT_EQ(paused->transform().localScale().x, 1.f);
    Time::setTimeScale(1.f);
    frames(30);
    EXPECT_EQ(obj->transform().localScale().x, 2.f);
    // The paused tween neither lost its start nor caught up: it is at its own half way, 30 frames
    // after time resumed.
    EXPECT_NEAR(paused->transform().localScale().x, 1.5f, 1e-3f);
}

TEST_F(TweenTest, SpeedSetsTheTimeFromTheDistanceAtTheStart) {
    obj->transform().setPosition({0, 0, -12});
    // Speed overrides the given five seconds: 16 units at 8 per second take 2 seconds, or 120
    // frames.
    Tween::moveTo(obj, {0, 0, 4}, 5.f).speed(8.f).ease(Ease::Linear);
    frames(119);
    EXPECT_LT(obj->transform().position().z, 4.f);
    frames(1);
    EXPECT_EQ(obj->transform().position().z, 4.f);
}

TEST_F(TweenTest, ChainedStepsKeepTimeWithoutDrift) {
    auto* swing = obj->addComponent<Swing>();
    // Four swings take 10 seconds; five spare frames leave room for the last arrival.
    frames(60 * 10 + 5);
    ASSERT_EQ(swing->arrivals.size(), 4u);
    // The tolerance is against absolute time. If each step lost a frame, the fourth arrival would
    // be outside 1.5 frames.
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(swing->arrivals[i], 2.5 * (i + 1), 1.5 * kDt) << i;
}

// --- Stopping, replacing, dropping ---

TEST_F(TweenTest, StopByNameLeavesOtherTweensRunning) {
    GameObject* body2 = createObject("body2");
    int completions = 0;
    // Without a count, a ping-pong goes on until it is stopped.
    Tween::rotateTo(obj, {2, 0, 0}, 0.35f).local().loop(LoopKind::PingPong).name("Body1");
    Tween::rotateTo(body2, {2, 0, 0}, 0.35f).local().loop(LoopKind::PingPong).name("Body2");
    Tween::scaleTo(obj, {2, 2, 2}, 0.5f).name("Grow").onComplete([&] { ++completions; });
    frames(5);
    Tween::stopByName("Body1");
    EXPECT_FALSE(Tween::isTweeningNamed("Body1"));
    EXPECT_TRUE(Tween::isTweeningNamed("Body2"));
    // A stop leaves the value where it was, so this pose must neither finish nor return to its
    // start.
    const glm::quat held = obj->transform().localRotation();
    frames(40);
    EXPECT_EQ(obj->transform().localRotation(), held);
    // One round trip is 42 frames and this is frame 45, so the body is 3 frames into its second
    // trip. A total of 42 would find it back at its start pose and fail.
    EXPECT_NE(body2->transform().localRotation(), glm::quat(1, 0, 0, 0));
    // Grow belongs to the same object as Body1 but has another name, so it outlives the stop.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(obj->transform().localScale(), glm::vec3(2.f));
}

TEST_F(TweenTest, StopAllAndPauseActOnOneObjectOnly) {
    GameObject* other = createObject("other");
    bool completed = false;
    Tween::moveTo(obj, {1, 0, 0}).onComplete([&] { completed = true; });
    Tween::scaleTo(obj, {2, 2, 2}).delay(0.5f);
    Tween::moveTo(other, {1, 0, 0}).ease(Ease::Linear);
    frames(10);
    Tween::pauseAll(other);
    Tween::stopAll(obj);  // the scale still in its delay too
    EXPECT_FALSE(Tween::isTweening(obj));
    EXPECT_TRUE(Tween::isTweening(other));
    const glm::vec3 heldAt = other->transform().position();
    // Without the pause, these 40 frames would have carried the object most of the way.
    frames(40);
    EXPECT_EQ(other->transform().position(), heldAt);
    Tween::resumeAll(other);
    frames(60);
    // Stopping is not completing, so the callback stays silent.
    EXPECT_FALSE(completed);
    EXPECT_EQ(obj->transform().localScale(), glm::vec3(1.f));
    EXPECT_EQ(other->transform().position(), glm::vec3(1, 0, 0));
}

// Kind and object decide what is replaced: the second move ends the first without its callback,
// while the scale on the same object runs on. The order in done follows from the times, frame 40
// for the second move and frame 60 for the scale.
TEST_F(TweenTest, ANewTweenOfTheSameKindReplacesTheRunningOne) {
    std::vector<std::string> done;
    Tween::moveTo(obj, {10, 0, 0}).onComplete([&] { done.push_back("first"); });
    Tween::scaleTo(obj, {2, 2, 2}).onComplete([&] { done.push_back("scale"); });
    frames(10);
    Tween::moveTo(obj, {0, 5, 0}, 0.5f).ease(Ease::Linear).onComplete([&] { done.push_back("second"); });
    frames(60);
    EXPECT_EQ(done, (std::vector<std::string>{"second", "scale"}));
    EXPECT_EQ(obj->transform().position().y, 5.f);
    EXPECT_EQ(obj->transform().position().x, 0.f);
}

TEST_F(TweenTest, AnIdenticalRequestWhileOneRunsIsDropped) {
    int completions = 0;
    // Each call makes a fresh callback, so a request counts as identical by its motion settings
    // even though it brings its own completion.
    auto bounce = [&] { return Tween::moveTo(obj, {0, 2, 0}, 1.f).local().ease(Ease::InBounce).onComplete([&] { ++completions; }); };
    bounce();
    frames(30);
    Tween again = bounce();
    // The request is judged at an update and not when it is made, since settings can still be
    // chained to it until then.
    frames(1);
    EXPECT_FALSE(again.active());
    frames(29);  // the first one ends in its own time, not 0.5 s later
    EXPECT_EQ(obj->transform().localPosition().y, 2.f);
    EXPECT_EQ(completions, 1);
    // A request that differs in its time alone replaces the running one.
    obj->transform().setLocalPosition({0, 0, 0});
    bounce();
    frames(30);
    // The time changes after bounce() has returned, so the comparison has to see the finished
    // chain.
    bounce().time(0.5f);
    frames(30);
    EXPECT_EQ(obj->transform().localPosition().y, 2.f);
    // One completion comes from the first part and one from the shorter replacement; the replaced
    // tween adds none.
    EXPECT_EQ(completions, 2);
    frames(60);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, ADelayedTweenReplacesOnlyWhenItStarts) {
    // Collapse at once, then grow after a delay: both requested in the same frame.
    Tween::scaleXY(obj, {0, 0}, 0.f).ease(Ease::Spring);
    // The growth waits until frame 60 and takes 30 more, so it is full at frame 90, which is 1 +
    // 58 + 31. Had it replaced the collapse when requested, the object would not have shrunk in
    // the first frame.
    Tween::scaleXY(obj, {1, 1}, 0.5f).delay(1.f).ease(Ease::Spring);
    frames(1);
    EXPECT_EQ(obj->transform().localScale(), glm::vec3(0, 0, 1));
    frames(58);
    EXPECT_EQ(obj->transform().localScale(), glm::vec3(0, 0, 1));
    frames(31);
    EXPECT_EQ(obj->transform().localScale(), glm::vec3(1, 1, 1));
}

// --- Callbacks and lifetimes ---

TEST_F(TweenTest, CompletionByOperationNameCallsItOrLogsItsAbsence) {
    auto* counter = obj->addComponent<Counter>();
    auto* gone = createObject("gone")->addComponent<Counter>();
    Engine::get().flushCreation();
    LogCapture log;
    // An empty setter is allowed: the tween then serves as a plain timer.
    Tween::value(obj, 0, 1, 0.1f, {}).onComplete(counter, "Done");
    // The object has no colour target, yet the fade reaches its end, and the unknown name is
    // logged there.
    Tween::fadeTo(obj, 0.f, 0.1f).onComplete(counter, "Missing");
    Tween::scaleTo(obj, {2, 2, 2}, 0.1f).onComplete(gone, "Done");
    destroy(&gone->gameObject());
    frames(6);
    EXPECT_EQ(counter->done, 1);
    EXPECT_EQ(log.count("Missing"), 1);
    // One line in total: a listener that was destroyed before the tween ended is passed over
    // without a message.
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(TweenTest, ADestroyedObjectEndsItsTweenQuietly) {
    int calls = 0;
    Tween t = Tween::moveTo(obj, {1, 0, 0}).onComplete([&] { ++calls; });
    // Still in its delay when the object goes, so waiting tweens are covered as well as running
    // ones.
    Tween::value(obj, 0, 1, 1.f, [&](float) { ++calls; }).delay(0.5f);
    frames(10);
    const int before = calls;
    LogCapture log;
    destroy(obj);
    frames(100);
    EXPECT_EQ(calls, before);
    EXPECT_FALSE(t.active());
    // Both tweens have left the system, not merely stopped calling back.
    EXPECT_EQ(TweenSystem::get().count(), 0);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(TweenTest, AMissingObjectOrTargetDoesNotCrash) {
    LogCapture log;
    // The returned handle is inactive, but the calls chained to it must still work.
    Tween t = Tween::moveTo(nullptr, {1, 0, 0}).delay(1.f).name("x");
    EXPECT_FALSE(t.active());
    EXPECT_EQ(log.count("missing object"), 1);
    // No colour or volume target: the tween still runs its time and completes.
    int completions = 0;
    Tween::fadeTo(obj, 0.f, 0.5f).onComplete([&] { ++completions; });
    Tween::volumeTo(obj, 1.f, 0.5f).onComplete([&] { ++completions; });
    frames(30);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, AFadeActsOnTheFirstColourTargetTheObjectHasAtEachStep) {
    GameObject* late = createObject("late");
    Engine::get().flushCreation();
    // Both fades are requested before their objects have a target. obj gains its two before the
    // first step, while late stays without one.
    Tween::fadeTo(obj, 0.f, 1.f).ease(Ease::Linear);
    Tween::fadeTo(late, 0.f, 1.f).ease(Ease::Linear);
    auto* first = obj->addComponent<Tint>();
    auto* second = obj->addComponent<Tint>();
    frames(30);
    EXPECT_NEAR(first->colour.a, 0.5f, 0.02f);
    // Just the first target is written, so the second keeps full alpha until the first is
    // destroyed.
    EXPECT_EQ(second->colour.a, 1.f);
    Engine::get().destroy(first);
    auto* added = late->addComponent<Tint>();
    // At frame 45 the fade has a quarter left, so the second target drops from 1 straight to about
    // 0.25 instead of beginning a fade of its own.
    frames(15);
    EXPECT_NEAR(second->colour.a, 0.25f, 0.02f) << "the next target takes over where the fade is";
    // Started without a target, that fade goes from its target value to its target value.
    EXPECT_EQ(added->colour.a, 0.f) << "a target added while the fade runs is found";
}

// The callback runs during the update, so the set of tweens changes while it is being worked
// through. The new move also has the same object and kind as the one just finishing, and must
// survive that one's removal.
TEST_F(TweenTest, CallbacksMayStartAndStopTweens) {
    GameObject* other = createObject("other");
    Tween::moveTo(obj, {1, 0, 0}, 0.5f).onComplete([&] {
        Tween::stopAll(other);
        Tween::moveTo(obj, {0, 0, 0}, 0.5f).ease(Ease::Linear);
    });
    Tween::moveTo(other, {1, 0, 0}, 2.f);
    frames(30);
    EXPECT_FALSE(Tween::isTweening(other));
    EXPECT_TRUE(Tween::isTweening(obj));
    frames(30);
    EXPECT_EQ(obj->transform().position(), glm::vec3(0.f));
}

} // namespace
