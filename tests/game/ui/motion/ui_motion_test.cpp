// The UI motions on real canvas elements: slide starts, resting coordinates and their anchors,
// the fades, the keys, the pulse, the glow and the press shrink on real time.
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/render/screen.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "game/ui/motion/ui_motion.h"
#include "tests/support/game_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

// One simulated frame. Time moves on only through the frames a test asks for, so the results do
// not depend on the machine's speed.
constexpr float kFrame = 1.f / 60.f;

// Gives each test an empty canvas at a fixed size. The expected coordinates are worked out for
// 1280 by 720, with its edges 640 and 360 from the centre, so another size would shift the
// anchored results.
class MotionTest : public GameTest {
protected:
    hw::GameObject* canvas = nullptr;

    void SetUp() override {
        GameTest::SetUp();
        hw::Screen::setSize(1280, 720);
        canvas = &hw::ui::makeCanvas("Canvas")->gameObject();
    }
    static void run(float seconds) {
        // Adding a half before the cast rounds to the nearest frame, so 0.7 s gives 42 frames even
        // if the division comes out slightly under.
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) hw::Engine::get().frame(kFrame);
    }
    // The local position serves as the anchored position here: it is measured from the element's
    // anchor, not from the canvas centre. An element at the left edge with x = 100 is therefore
    // 540 left of the centre.
    static glm::vec2 anchored(hw::GameObject* go) { return glm::vec2(go->transform().localPosition()); }
    // An image under `parent` placed by its anchor/pivot point and anchored position.
    static hw::GameObject* element(hw::GameObject* parent, glm::vec2 anchor, glm::vec2 position) {
        return &hw::ui::makeImage(parent, "Element", hw::Placement::at(anchor, position, {80.f, 40.f}), "")
                    ->gameObject();
    }
};

// Compares each axis on its own, so a failure tells which one is off, and names the phase of the
// motion in the message.
void expectNear(glm::vec2 actual, glm::vec2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
}

// One setup of MoveUIBase with the positions expected at its three stages. The results are
// anchored, while _val counts from the canvas centre, so the anchored cases include a conversion
// between the two.
struct SlideCase {
    // Also used as the ending of the test's name, so it must be unique and hold only letters,
    // digits or underscores.
    const char* name;
    glm::vec2 anchor;    // and pivot
    glm::vec2 placedAt;  // anchored position
    std::function<void(MoveUIBase&)> configure;
    glm::vec2 start;     // anchored, right after creation
    glm::vec2 rested;    // anchored, after Call
    glm::vec2 left;      // anchored, after Reverse
    // GoogleTest finds this by its name and prints the case's name in failures instead of the raw
    // bytes of the struct.
    friend void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.name; }
};

class Slide : public MotionTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(Slide, StartsOffsetRestsAndLeaves) {
    const SlideCase& c = GetParam();
    hw::GameObject* go = element(canvas, c.anchor, c.placedAt);
    auto* m = go->addComponent<MoveUIBase>();
    // Shorter than the 0.7 s run after each call, so every slide has ended when its position is
    // checked.
    m->time = 0.5f;
    // Must come before the first frame, because that is when the component reads its settings and
    // moves the element to its start.
    c.configure(*m);
    hw::Engine::get().frame(kFrame);
    expectNear(anchored(go), c.start, "start");

    m->Call();
    run(0.7f);
    expectNear(anchored(go), c.rested, "after Call");

    m->Reverse();
    run(0.7f);
    expectNear(anchored(go), c.left, "after Reverse");
}

INSTANTIATE_TEST_SUITE_P(
    MoveUIBase, Slide,
    ::testing::Values(
        // No addValue: _val is the distance.
        SlideCase{"DistanceFromVal", {0.5f, 0.5f}, {0.f, 0.f},
                  [](MoveUIBase& m) {
                      // With no addValue, the distance is 300 as well. The start is 0 + 300, the
                      // rest is at _val = 300, and leaving subtracts the distance again: 300 - 300
                      // = 0.
                      m.xDir = true;
                      m._val = 300.f;
                  },
                  {300.f, 0.f}, {300.f, 0.f}, {0.f, 0.f}},
        // The start is to the right even when leaving to the left would be false; out is _val - 200.
        SlideCase{"StartsRightLeavesByMinus", {0.5f, 0.5f}, {50.f, 20.f},
                  [](MoveUIBase& m) {
                      // Starts at 50 + 200 = 250, rests at 50 and leaves to 50 - 200 = -150. The y
                      // of 20 must not change, as only the x axis is switched on.
                      m.xDir = true;
                      m._val = 50.f;
                      m.addValue = 200.f;
                  },
                  {250.f, 20.f}, {50.f, 20.f}, {-150.f, 20.f}},
        SlideCase{"LeavesByPlusWhenLeft", {0.5f, 0.5f}, {50.f, 0.f},
                  [](MoveUIBase& m) {
                      // With left set the way out adds instead: 50 + 200 = 250, which is also
                      // where it started.
                      m.xDir = true;
                      m.left = true;
                      m._val = 50.f;
                      m.addValue = 200.f;
                  },
                  {250.f, 0.f}, {50.f, 0.f}, {250.f, 0.f}},
        // Left anchored: _val = x - 640 is a local x, 640 left of the screen's centre, so the
        // element rests where it was placed.
        SlideCase{"LeftAnchorRestsWherePlaced", {0.f, 0.5f}, {100.f, 0.f},
                  [](MoveUIBase& m) {
                      // Here _val becomes 100 - 640 = -540 from the centre, which is 100 from the
                      // left edge again. The start is 100 + 200 = 300 and the way out ends at 100
                      // - 200 = -100.
                      m.xDir = true;
                      m.leftAnchor = true;
                      m.addValue = 200.f;
                  },
                  {300.f, 0.f}, {100.f, 0.f}, {-100.f, 0.f}},
        // Right anchored: _val = 640 - x (not 640 + x), so -100 from the right edge rests at +100.
        SlideCase{"RightAnchorMirrors", {1.f, 0.5f}, {-100.f, 0.f},
                  [](MoveUIBase& m) {
                      // Here _val becomes 640 + 100 = 740 from the centre, which lies 100 beyond
                      // the right edge at 640. The start, -100 + 200 = 100, is the same point, so
                      // Call leaves the element where it is.
                      m.xDir = true;
                      m.rightAnchor = true;
                      m.addValue = 200.f;
                  },
                  {100.f, 0.f}, {100.f, 0.f}, {-100.f, 0.f}},
        // Bottom anchored with the fixed half-height 384 on a 720-high screen: rests 24 lower.
        SlideCase{"DownAnchorFixedHalfHeight", {0.5f, 0.f}, {0.f, 50.f},
                  [](MoveUIBase& m) {
                      // Here _val becomes 50 - 384 = -334 from the centre. The bottom edge is at
                      // -360, so the element rests at 26. It starts at 50 + 100 = 150 and leaves
                      // to 26 + 100 = 126.
                      m.yDir = true;
                      m.up = true;
                      m.downAnchor = true;
                      m.addValue = 100.f;
                  },
                  {0.f, 150.f}, {0.f, 26.f}, {0.f, 126.f}},
        SlideCase{"UpFalseStartsBelow", {0.5f, 0.5f}, {0.f, 0.f},
                  [](MoveUIBase& m) {
                      // Without up, both offsets are subtracted: the start is 0 - 100 = -100 and
                      // the way out ends at 10 - 100 = -90.
                      m.yDir = true;
                      m._val = 10.f;
                      m.addValue = 100.f;
                  },
                  {0.f, -100.f}, {0.f, 10.f}, {0.f, -90.f}},
        // Both axes go to _val together; neither move cancels the other.
        SlideCase{"BothAxes", {0.5f, 0.5f}, {0.f, 0.f},
                  [](MoveUIBase& m) {
                      // Each axis follows its own direction flag: on the way out x goes to 40 -
                      // 100 = -60, while y, with up set, goes to 40 + 100 = 140.
                      m.xDir = m.yDir = true;
                      m.up = true;
                      m._val = 40.f;
                      m.addValue = 100.f;
                  },
                  {100.f, 100.f}, {40.f, 40.f}, {-60.f, 140.f}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(MotionTest, SlideWaitsItsDelaysAndFadesOnTheWayOut) {
    hw::GameObject* go = element(canvas, {0.5f, 0.5f}, {0.f, 0.f});
    auto* m = go->addComponent<MoveUIBase>();
    m->xDir = true;
    m->_val = 0.f;
    m->addValue = 100.f;
    m->delay = 0.5f;
    m->revdelay = 1.f;
    m->alphaFade = true;
    // Starts the slide by itself, so the test never calls Call().
    m->directPlay = true;
    m->effectType = hw::Ease::Linear;
    hw::Engine::get().frame(kFrame);
    // Together with the frame above this stays under the delay of 0.5 s. The next run reaches
    // about 1.6 s, enough for delay and slide.
    run(0.4f);
    EXPECT_NEAR(anchored(go).x, 100.f, 0.01f) << "still in its delay";
    run(1.2f);
    EXPECT_NEAR(anchored(go).x, 0.f, 0.01f);

    m->Reverse();
    run(0.9f);
    EXPECT_NEAR(anchored(go).x, 0.f, 0.01f) << "waits revdelay";
    EXPECT_FLOAT_EQ(go->getComponent<hw::Image>()->color.a, 1.f);
    // 1.6 s after Reverse: the 1 s wait and the 0.5 s fade are over, so the image must be fully
    // clear. The position is checked half a second later, since the move may take longer than the
    // fade.
    run(0.7f);
    EXPECT_FLOAT_EQ(go->getComponent<hw::Image>()->color.a, 0.f) << "faded over 0.5 s after revdelay";
    run(0.5f);
    EXPECT_NEAR(anchored(go).x, -100.f, 0.01f);
}

TEST_F(MotionTest, CanvasSlideUsesDefaultSizesUnderAZeroSizedParent) {
    // A holder without any size gives the component nothing to measure, which is what makes it
    // fall back to its default parent size.
    hw::GameObject* holder = &hw::ui::makeElement(canvas, "Holder", hw::Placement::centered({0.f, 0.f}, {0.f, 0.f}))
                                  ->gameObject();
    hw::GameObject* go = element(holder, {0.f, 0.f}, {100.f, 60.f});
    auto* m = go->addComponent<MoveUIBaseCanvas>();
    m->left = true;
    m->down = true;
    hw::Engine::get().frame(kFrame);
    EXPECT_FLOAT_EQ(m->parentWidth, 1280.f);
    EXPECT_FLOAT_EQ(m->parentHeight, 800.f);
    // The test sets left and down only; the component works out the anchor flags itself.
    EXPECT_TRUE(m->leftAnchor && m->downAnchor);
    // Half of the default size is subtracted on each axis: 100 - 640 = -540 and 60 - 400 = -340.
    EXPECT_FLOAT_EQ(m->_valX, 100.f - 640.f);
    EXPECT_FLOAT_EQ(m->_valY, 60.f - 400.f);
    // The 400 here is the default addValue, taken off on both axes because the element comes from
    // the left and from below.
    expectNear(anchored(go), {100.f - 400.f, 60.f - 400.f}, "start offset");
}

// One entry side for MoveUIBaseCanvas, with the anchored positions at its three stages.
struct CanvasCase {
    const char* name;
    glm::vec2 pivot;  // and anchor
    glm::vec2 placedAt;
    bool left, right, up, down;
    glm::vec2 start;
    glm::vec2 rested;
    glm::vec2 gone;
    friend void PrintTo(const CanvasCase& c, std::ostream* os) { *os << c.name; }
};

class CanvasSlide : public MotionTest, public ::testing::WithParamInterface<CanvasCase> {};

// Horizontal slides go through: FromLeft starts at 120 - 300 = -180 and leaves to 120 + 300 = 420,
// on the other side. Vertical ones turn back: FromTop starts at -80 + 300 = 220 and leaves to 220
// again.
TEST_P(CanvasSlide, RestsByItsPivotSideAndLeavesByAddValue) {
    const CanvasCase& c = GetParam();
    hw::GameObject* go = element(canvas, c.pivot, c.placedAt);
    auto* m = go->addComponent<MoveUIBaseCanvas>();
    m->left = c.left;
    m->right = c.right;
    m->up = c.up;
    m->down = c.down;
    m->addValue = 300.f;
    m->time = 0.5f;
    hw::Engine::get().frame(kFrame);
    expectNear(anchored(go), c.start, "start");
    m->Call();
    run(0.7f);
    expectNear(anchored(go), c.rested, "after Call");
    m->Reverse();
    run(0.7f);
    expectNear(anchored(go), c.gone, "after Reverse");
}

// On the 1280 x 720 canvas: a left-pivot element rests where it was placed, a right-pivot one
// mirrored (W/2 - x), a top-pivot one H/2 + y from the centre, a centred one at the centre.
INSTANTIATE_TEST_SUITE_P(
    Sides, CanvasSlide,
    ::testing::Values(CanvasCase{"FromLeft", {0.f, 0.5f}, {120.f, 0.f}, true, false, false, false, {-180.f, 0.f},
                                 {120.f, 0.f}, {420.f, 0.f}},
                      CanvasCase{"FromRight", {1.f, 0.5f}, {-120.f, 0.f}, false, true, false, false, {180.f, 0.f},
                                 {120.f, 0.f}, {-180.f, 0.f}},
                      CanvasCase{"FromTop", {0.5f, 1.f}, {0.f, -80.f}, false, false, true, false, {0.f, 220.f},
                                 {0.f, -80.f}, {0.f, 220.f}},
                      CanvasCase{"CentredRestsOnTheMiddleLine", {0.5f, 0.5f}, {200.f, 0.f}, false, false, false, true,
                                 {200.f, -300.f}, {200.f, 0.f}, {200.f, -300.f}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(MotionTest, CanvasFadeStartsClearAndFadesInAfterItsDelay) {
    hw::GameObject* go = element(canvas, {0.f, 0.5f}, {0.f, 0.f});
    auto* m = go->addComponent<MoveUIBaseCanvas>();
    m->left = true;
    m->alphaFade = true;
    // One second of linear fade after half a second of delay makes the alpha easy to work out at
    // any moment.
    m->time = 1.f;
    m->delay = 0.5f;
    m->revdelay = 2.f;
    m->effectType = hw::Ease::Linear;
    hw::Engine::get().frame(kFrame);
    hw::Image* image = go->getComponent<hw::Image>();
    // The first frame must already make the image clear, or it would flash at full strength before
    // Call.
    EXPECT_EQ(image->color, glm::vec4(1.f, 1.f, 1.f, 0.f));

    m->Call();
    run(0.4f);
    EXPECT_FLOAT_EQ(image->color.a, 0.f);
    // One second after Call, so half a second into the fade, which gives an alpha of 0.5. The
    // slack of 0.05 equals three frames of it.
    run(0.6f);
    EXPECT_NEAR(image->color.a, 0.5f, 0.05f);
    run(0.6f);
    EXPECT_FLOAT_EQ(image->color.a, 1.f);

    // The fade out waits `delay`, the move `revdelay`.
    m->Reverse();
    // The fade has ended after 0.5 + 1 = 1.5 s, while the move starts only at 2 s. At 1.6 s the
    // image is therefore clear but has not moved.
    run(1.6f);
    EXPECT_FLOAT_EQ(image->color.a, 0.f);
    EXPECT_NEAR(anchored(go).x, 0.f, 0.01f) << "the move still waits";
}

TEST_F(MotionTest, KeysRAndCRunReverseAndCall) {
    hw::GameObject* go = element(canvas, {0.f, 0.5f}, {100.f, 0.f});
    auto* m = go->addComponent<MoveUIBaseCanvas>();
    m->left = true;
    m->time = 0.2f;
    hw::Engine::get().frame(kFrame);
    // Runs the same motion as Call(). The 0.4 s after each key is twice the slide's time, so the
    // end position has been reached.
    hw::Input::feedKey(hw::Key::C, true);
    run(0.4f);
    EXPECT_NEAR(anchored(go).x, 100.f, 0.01f);
    // C is released before R goes down, so the two opposite requests are never held together.
    hw::Input::feedKey(hw::Key::C, false);
    hw::Input::feedKey(hw::Key::R, true);
    run(0.4f);
    // The rest position of 100 plus the default addValue of 400.
    EXPECT_NEAR(anchored(go).x, 100.f + 400.f, 0.01f);
}

TEST_F(MotionTest, PulseScalesFromTheCreationScaleAndRestoresIt) {
    hw::GameObject* go = element(canvas, {0.5f, 0.5f}, {0.f, 0.f});
    // An uneven scale set before the component is added. The pulse has to multiply it, axis by
    // axis, and not replace it.
    go->transform().setLocalScale({2.f, 1.f, 1.f});
    // Any colour other than white would do; the component must overwrite it when it is enabled.
    // Blue is checked because the pulse towards red takes that channel away.
    go->getComponent<hw::Image>()->color = hw::ui::colors::grape;
    auto* loop = go->addComponent<TweenLoop>();
    loop->_time = 0.5f;
    loop->needColor = true;
    loop->colr = {1.f, 0.f, 0.f, 1.f};
    hw::Engine::get().frame(kFrame);
    EXPECT_NEAR(go->getComponent<hw::Image>()->color.b, 1.f, 0.02f) << "white once enabled";
    run(0.5f);
    // One leg of 0.5 s ends at 1.1 times the creation scale: 2 becomes 2.2 and 1 becomes 1.1.
    EXPECT_NEAR(go->transform().localScale().x, 2.2f, 0.01f);
    EXPECT_NEAR(go->transform().localScale().y, 1.1f, 0.01f);
    run(0.5f);
    EXPECT_NEAR(go->transform().localScale().x, 2.f, 0.01f) << "and back: ping-pong";
    // Halfway through the third leg, so a pulse that went out and back just once would have
    // stopped by now.
    run(0.25f);
    EXPECT_TRUE(hw::Tween::isTweening(go)) << "for ever";

    // Disabled in the middle of a leg, when the scale lies between its ends. Scale and colour must
    // both return exactly, the colour to white and not to the grape it had before.
    loop->setEnabled(false);
    EXPECT_EQ(go->transform().localScale(), glm::vec3(2.f, 1.f, 1.f));
    EXPECT_EQ(go->getComponent<hw::Image>()->color, glm::vec4(1.f));
}

TEST_F(MotionTest, GlowSwapsPicturesEveryHalfSecond) {
    auto glowPicture = std::make_shared<hw::Sprite>(hw::Sprite{"glow", 1, 1, {1, 1, 1, 1}});
    hw::Image* image = hw::ui::makeImage(canvas, "Glowing", hw::Placement::centered({0, 0}, {50, 50}), "ui/button");
    // Kept before the component starts swapping, so that the checks can tell the button's own
    // picture from the glow.
    const hw::SpriteRef normal = image->sprite;
    auto* glow = image->gameObject().addComponent<ButtonGlow>();
    // Set before the first frame, as this is when the component starts and remembers the normal
    // picture.
    glow->sprite_Glow = glowPicture;
    hw::Engine::get().frame(kFrame);
    EXPECT_EQ(glow->normalSprite, normal);
    // The samples fall at about 0.47, 0.57, 1.07 and 1.57 s. Each of the later three comes just
    // after a swap is due, so a drifting interval would soon show the wrong picture.
    run(0.45f);
    EXPECT_EQ(image->sprite, normal);
    run(0.1f);
    EXPECT_EQ(image->sprite, glowPicture);
    run(0.5f);
    EXPECT_EQ(image->sprite, normal);
    run(0.5f);
    EXPECT_EQ(image->sprite, glowPicture);
}

TEST_F(MotionTest, GlowWithAdStopHidesTheButton) {
    hw::Image* image = hw::ui::makeImage(canvas, "Glowing", hw::Placement::centered({0, 0}, {50, 50}), "ui/button");
    auto* glow = image->gameObject().addComponent<ButtonGlow>();
    // With this set the first frame must switch the image off instead of starting to glow.
    glow->mb_adStop = true;
    hw::Engine::get().frame(kFrame);
    EXPECT_FALSE(image->enabled());
}

TEST_F(MotionTest, PressShrinksOnRealTimeWhilePaused) {
    hw::Button* button = hw::ui::makeButton(canvas, "Btn", hw::Placement::centered({100, 50}, {200, 80}), "GO");
    hw::GameObject* go = &button->gameObject();
    go->addComponent<ButtonAnimation>()->effectType = hw::Ease::Linear;
    // Runs before time is stopped, so the button has started and been laid out and its screen
    // point can be asked for.
    hw::Engine::get().frame(kFrame);
    hw::Time::setTimeScale(0.f);

    const glm::vec2 at = *hw::ui::screenPointOf(go);
    // Sent as a mouse press at the button's position, so the whole way from input through hit
    // testing to the component is covered.
    hw::Input::feedMouseButton(0, true, at);
    run(0.2f);
    // Shrinks to nine tenths on x and y although scaled time stands still, which is what keeps
    // buttons responsive in a pause menu.
    EXPECT_NEAR(go->transform().localScale().x, 0.9f, 1e-4f);
    EXPECT_NEAR(go->transform().localScale().y, 0.9f, 1e-4f);
    EXPECT_FLOAT_EQ(go->transform().localScale().z, 1.f);

    hw::Input::feedMouseButton(0, false, at);
    // Two frames are enough for the release to be noticed and the scale to be back at exactly 1.
    run(2.f * kFrame);
    EXPECT_EQ(go->transform().localScale(), glm::vec3(1.f));
    // The time scale is global, so it is put back for whatever runs next.
    hw::Time::setTimeScale(1.f);
}

} // namespace
