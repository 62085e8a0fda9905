/*
 * Feeds raw keyboard, mouse, touch and gamepad events and checks what the polling calls report
 * afterwards. Key, pointer and pad events wait in a queue until Engine::frame applies them, so the
 * tests alternate feeding and framing, while setAxis and a gamepad disconnect act at once. Later
 * tests cover the hooks around that queue: a source may rewrite the fed events, taps observe the
 * result, and an override has the last word before the state changes. The input state is shared by
 * the whole process, so the fixture resets the engine before and after each test.
 */
#include "engine/core/engine.h"
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace hw;

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::get().reset(); }
    void TearDown() override { Engine::get().reset(); }
    static void frame() { Engine::get().frame(0.02f); }
};

// Gathers the three key queries so that one comparison checks them together. The order is down,
// held, up, which is how the literals in the tests must be read.
struct KeyState {
    bool down, held, up;
    bool operator==(const KeyState&) const = default;
};

KeyState keyState(Key k) { return {Input::getKeyDown(k), Input::getKey(k), Input::getKeyUp(k)}; }

TEST_F(InputTest, KeyChangesShowForExactlyTheFrameAfterTheyWereFed) {
    Input::feedKey(Key::W, true);
    EXPECT_EQ(keyState(Key::W), (KeyState{false, false, false})) << "fed events wait for the next frame";
    frame();
    EXPECT_EQ(keyState(Key::W), (KeyState{true, true, false}));
    // The key is already down, so this second press changes nothing: held stays true and no new
    // down edge appears.
    Input::feedKey(Key::W, true);  // auto-repeat
    frame();
    EXPECT_EQ(keyState(Key::W), (KeyState{false, true, false}));
    Input::feedKey(Key::W, false);
    frame();
    EXPECT_EQ(keyState(Key::W), (KeyState{false, false, true}));
    frame();
    EXPECT_EQ(keyState(Key::W), (KeyState{false, false, false}));
    EXPECT_EQ(keyState(Key::S), (KeyState{false, false, false}));
}

TEST_F(InputTest, PressAndReleaseBetweenTwoFramesIsStillSeen) {
    Input::feedKey(Key::Escape, true);
    Input::feedKey(Key::Escape, false);
    frame();
    // Both edges show although the key is up again by the end of the frame. Held is false, so code
    // that polls only getKey would miss this tap.
    EXPECT_EQ(keyState(Key::Escape), (KeyState{true, false, true}));
}

TEST_F(InputTest, MouseLeftButtonIsTouchZeroThroughItsPhases) {
    // One frame of the script: feed runs first, then a frame, then the expected touch is compared.
    // The lambdas capture nothing, which is what lets them convert to a plain function pointer.
    struct Step {
        void (*feed)();
        int count;
        PointerPhase phase;
        glm::vec2 position;
    };
    // The steps build on each other and cannot be reordered. An empty feed shows what a quiet
    // frame does: after Began the touch turns Stationary, and after Ended it is gone, so the count
    // falls to 0.
    const std::vector<Step> steps = {
        {[] { Input::feedMouseButton(0, true, {10, 20}); }, 1, PointerPhase::Began, {10, 20}},
        {[] {}, 1, PointerPhase::Stationary, {10, 20}},
        {[] { Input::feedMouseMove({30, 40}); }, 1, PointerPhase::Moved, {30, 40}},
        {[] { Input::feedMouseButton(0, false, {35, 45}); }, 1, PointerPhase::Ended, {35, 45}},
        {[] {}, 0, PointerPhase::Ended, {0, 0}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].feed();
        frame();
        SCOPED_TRACE("step " + std::to_string(i));
        ASSERT_EQ(Input::touchCount(), steps[i].count);
        // With no touch left there is no phase or position to compare, so the last row's values
        // are placeholders.
        if (steps[i].count == 0) continue;
        Touch t = Input::getTouch(0);
        EXPECT_EQ(t.fingerId, 0);
        EXPECT_EQ(t.phase, steps[i].phase);
        EXPECT_EQ(t.position, steps[i].position);
    }
    // The pointer position outlives the touch and keeps the place of the release.
    EXPECT_EQ(Input::mousePosition(), glm::vec2(35, 45));
}

TEST_F(InputTest, MouseMovesWithoutAButtonAreNoTouch) {
    Input::feedMouseMove({5, 5});
    // Button 1 reads as a mouse button but makes no touch; in these tests only button 0 plays the
    // part of a finger.
    Input::feedMouseButton(1, true, {5, 5});
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(Input::pointerEvents().empty());
    EXPECT_TRUE(Input::getMouseButtonDown(1));
    EXPECT_FALSE(Input::getMouseButton(7)) << "unknown buttons read as never pressed";
}

TEST_F(InputTest, RealTouchesReplaceTheMouseAndEndTheirFrameBeforeLeaving) {
    Input::feedMouseButton(0, true, {1, 1});
    frame();
    Input::feedTouch(3, PointerPhase::Began, {100, 100});
    Input::feedTouch(4, PointerPhase::Began, {200, 200});
    // Began and Moved for finger 3 fall into the same frame. The position advances to (110, 100),
    // but the phase stays Began so that game code does not miss the start of the touch.
    Input::feedTouch(3, PointerPhase::Moved, {110, 100});
    frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(0).fingerId, 3);
    EXPECT_EQ(Input::getTouch(0).phase, PointerPhase::Began) << "a finger that began this frame stays Began";
    EXPECT_EQ(Input::getTouch(0).position, glm::vec2(110, 100));
    // The mouse pointer ended when the first finger came down, so no two pointers share id 0.
    const auto& ev = Input::pointerEvents();
    // The four events are the end of the mouse pointer and the three touch events fed above.
    // Events are kept one by one, while getTouch merges them into one state per finger.
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].fingerId, 0);
    EXPECT_EQ(ev[0].phase, PointerPhase::Ended);

    Input::feedTouch(4, PointerPhase::Ended, {200, 210});
    Input::feedTouch(9, PointerPhase::Moved, {0, 0});  // never began: ignored
    frame();
    // Finger 4 still counts in the frame in which it ended, so its Ended phase can be polled. It
    // leaves in the next frame, and the count drops to 1.
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(1).phase, PointerPhase::Ended);
    EXPECT_EQ(Input::getTouch(0).phase, PointerPhase::Stationary);
    // Only the end of finger 4 is listed: a stationary finger makes no event, and the move of
    // finger 9 was dropped.
    EXPECT_EQ(Input::pointerEvents().size(), 1u);
    frame();
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(5).phase, PointerPhase::Ended) << "out of range reads as an ended touch";
}

TEST_F(InputTest, AxesGamepadAndTilt) {
    EXPECT_EQ(Input::getAxis("Horizontal"), 0.f);
    // No frame is needed before the read. Values are clamped to the range -1 to 1, so 3 reads as 1
    // and -0.25 stays as it is.
    Input::setAxis("Horizontal", 3.f);
    Input::setAxis("Vertical", -0.25f);
    EXPECT_EQ(Input::getAxis("Horizontal"), 1.f);
    EXPECT_EQ(Input::getAxis("Vertical"), -0.25f);
    EXPECT_EQ(Input::acceleration(), glm::vec3(0.f));

    Input::setGamepadConnected(true);
    Input::feedGamepadAxis(GamepadAxis::TriggerRight, -0.5f);
    // A stick axis keeps its sign and is clamped at -1, unlike the trigger above, which stops at
    // 0.
    Input::feedGamepadAxis(GamepadAxis::LeftX, -2.f);
    Input::feedGamepadButton(GamepadButton::Start, true);
    frame();
    EXPECT_EQ(Input::gamepadAxis(GamepadAxis::TriggerRight), 0.f) << "triggers do not go below 0";
    EXPECT_EQ(Input::gamepadAxis(GamepadAxis::LeftX), -1.f);
    EXPECT_TRUE(Input::gamepadButtonDown(GamepadButton::Start));
    // Takes effect without a frame: the held Start button and the stick at -1 both read as
    // released straight away.
    Input::setGamepadConnected(false);
    EXPECT_FALSE(Input::gamepadButton(GamepadButton::Start)) << "a pad that left holds nothing down";
    EXPECT_EQ(Input::gamepadAxis(GamepadAxis::LeftX), 0.f);
}

TEST_F(InputTest, ATriggerIsAButtonDownPastHalfWayAndUpOnlyBelowAThird) {
    // The order matters, since 0.4 gives both answers: up on the way from rest, still down after
    // 0.6. Once 0.25 has released the button, 0.45 is not enough to press it again. The gap
    // between the two limits keeps a trigger resting near one value from flickering.
    const struct {
        float value;
        bool held;
    } steps[] = {{0.4f, false}, {0.6f, true}, {0.4f, true}, {0.31f, true}, {0.25f, false}, {0.45f, false}, {1.f, true}};
    for (const auto& s : steps) {
        Input::feedGamepadAxis(GamepadAxis::TriggerRight, s.value);
        frame();
        EXPECT_EQ(Input::gamepadButton(GamepadButton::RightTrigger), s.held) << s.value;
    }
    EXPECT_FALSE(Input::gamepadButton(GamepadButton::LeftTrigger)) << "each trigger is its own button";
}

TEST_F(InputTest, EngineResetReleasesEverything) {
    Input::feedKey(Key::Space, true);
    Input::feedTouch(1, PointerPhase::Began, {5, 5});
    frame();
    // Up is fed after the frame and is still queued when reset runs, while Space has already been
    // applied. The frame after the reset would bring Up to life if the queue survived.
    Input::feedKey(Key::Up, true);
    Input::setAxis("Vertical", 1.f);
    Engine::get().reset();
    frame();
    EXPECT_FALSE(Input::getKey(Key::Space));
    EXPECT_FALSE(Input::getKey(Key::Up)) << "pending events are dropped too";
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::getAxis("Vertical"), 0.f);
}

// Game code reads input in its own hooks: the key must be seen in the frame after it was fed.
class BackKeyCounter : public Behaviour {
public:
    // Counts down edges and held frames apart, so a press seen twice or lost shows up in one of
    // the two totals.
    int presses = 0, heldFrames = 0;
    void onFrame() override {
        if (Input::getKeyDown(Key::Escape)) ++presses;
        if (Input::getKey(Key::Escape)) ++heldFrames;
    }
};

TEST_F(InputTest, KeyEventsReachBehaviourFrames) {
    auto* counter = createObject("Back")->addComponent<BackKeyCounter>();
    frame();
    Input::feedKey(Key::Escape, true);
    frame();
    frame();
    Input::feedKey(Key::Escape, false);
    frame();
    Input::feedKey(Key::Escape, true);
    frame();
    EXPECT_EQ(counter->presses, 2);
    // Two frames pass during the first hold and one after the second press. The frame that applies
    // the release does not count, which gives 2 + 1 = 3.
    EXPECT_EQ(counter->heldFrames, 3);
}

// A playback: the source sees what was fed and puts the run's events in their place; every tap
// sees what the source left; the override then puts its own in place of those, unseen by the
// taps; a removed tap hears no more.
TEST_F(InputTest, AnEventSourceReplacesWhatWasFedAndTheTapsSeeWhatApplies) {
    // Each hook appends one entry per call, so the outer size tells how often it ran and the inner
    // vector what it was given.
    std::vector<std::vector<InputEvent>> firstTap, secondTap, seenBySource;
    const int first = Input::addEventTap([&](const std::vector<InputEvent>& e) { firstTap.push_back(e); });
    const int second = Input::addEventTap([&](const std::vector<InputEvent>& e) { secondTap.push_back(e); });
    InputEvent played;
    played.kind = InputEvent::Kind::Key;
    played.code = static_cast<int>(Key::Up);
    played.down = true;
    // The source receives the frame's events by reference and may replace them. Here the fed
    // Escape gives way to Up.
    Input::setEventSource([&](std::vector<InputEvent>& events) {
        seenBySource.push_back(events);
        events = {played};
    });
    InputEvent overriding = played;
    overriding.code = static_cast<int>(Key::Down);
    std::vector<std::vector<InputEvent>> seenByOverride;
    Input::setEventOverride([&](std::vector<InputEvent>& events) {
        seenByOverride.push_back(events);
        events = {overriding};
    });
    Input::feedKey(Key::Escape, true);
    // The one frame runs the whole chain: Escape goes to the source, which leaves Up; both taps
    // record Up; the override sees Up and leaves Down; only Down reaches the key state.
    frame();
    EXPECT_TRUE(Input::getKey(Key::Down)) << "the override's event applies";
    EXPECT_FALSE(Input::getKey(Key::Up));
    ASSERT_EQ(seenByOverride.size(), 1u);
    EXPECT_EQ(seenByOverride[0][0].code, static_cast<int>(Key::Up)) << "the override sees what the source left";
    // An empty function removes the override, just as it removes the source further down.
    Input::setEventOverride({});
    EXPECT_FALSE(Input::getKey(Key::Escape)) << "the live one does not";
    ASSERT_EQ(seenBySource.size(), 1u);
    ASSERT_EQ(seenBySource[0].size(), 1u);
    EXPECT_EQ(seenBySource[0][0].code, static_cast<int>(Key::Escape));
    ASSERT_EQ(firstTap.size(), 1u);
    ASSERT_EQ(firstTap[0].size(), 1u);
    EXPECT_EQ(firstTap[0][0].code, static_cast<int>(Key::Up));
    ASSERT_EQ(secondTap.size(), 1u);
    EXPECT_EQ(secondTap[0][0].code, static_cast<int>(Key::Up)) << "every tap hears the frame";

    Input::removeEventTap(first);
    // With the source gone as well, the second Escape passes unchanged to the key state and to the
    // one tap that remains.
    Input::setEventSource({});
    Input::feedKey(Key::Escape, true);
    frame();
    EXPECT_TRUE(Input::getKey(Key::Escape));
    EXPECT_EQ(firstTap.size(), 1u);
    ASSERT_EQ(secondTap.size(), 2u);
    EXPECT_EQ(secondTap[1][0].code, static_cast<int>(Key::Escape));
    // The taps write to local vectors by reference, so they must not be called once the test has
    // returned.
    Input::removeEventTap(second);
}

TEST_F(InputTest, OnlyKnownEventsAreFedOrPlayed) {
    struct Case {
        InputEvent event;
        bool known;
    };
    // Sets only the code and leaves the other fields at their defaults. The bad phase and bad kind
    // below start from it and then cast a number that names no enumerator.
    auto key = [](int code) {
        InputEvent e;
        e.code = code;
        return e;
    };
    InputEvent badPhase = key(0);
    badPhase.kind = InputEvent::Kind::Touch;
    badPhase.phase = static_cast<PointerPhase>(9);
    InputEvent badKind = key(0);
    badKind.kind = static_cast<InputEvent::Kind>(42);
    const Case cases[] = {{key(static_cast<int>(Key::W)), true}, {key(-1), false}, {key(100000), false},
                          {badPhase, false}, {badKind, false}};
    for (const Case& c : cases) EXPECT_EQ(Input::isKnownEvent(c.event), c.known) << c.event.code;
}

} // namespace
