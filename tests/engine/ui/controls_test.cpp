/*
 * Drives the on-screen controls with simulated pointer input and checks their values, their
 * listeners and what they show. The fixture supplies the canvas root, the frame step and the
 * pointer calls, and px() turns canvas units into window pixels, here two for one. A frame runs
 * after a control is built and before it is touched. The steering wheel and joystick tests also
 * check how a control returns to rest once it is let go.
 */
#include "tests/engine/ui/ui_fixture.h"

#include <cmath>
#include <string>
#include <vector>

using namespace hw;
using hw::test::UiTest;

namespace {

class Clicker : public Behaviour {
public:
    int presses = 0;
    void PlayPressed() { ++presses; }
    HW_OPERATIONS(Clicker, PlayPressed)
};

class ButtonTest : public UiTest {
protected:
    Button* button = nullptr;
    int clicks = 0;
    // The base class goes first because the button needs the root that it prepares.
    void SetUp() override {
        UiTest::SetUp();
        // Canvas [540..740] x [320..400].
        button = ui::makeButton(root(), "Btn_Play", Placement::centered({0, 0}, {200, 80}), "PLAY", [this] { ++clicks; });
        frame();
    }
};

// A click needs both the press and the release on the button. The points in the table are canvas
// units, and the label counts as part of the button.
TEST_F(ButtonTest, ClicksOnlyWhenReleasedOverItselfAfterPressingIt) {
    struct Case {
        const char* what;
        glm::vec2 downAt, upAt;
        bool interactable;
        int clicks;
    };
    const std::vector<Case> cases = {
        {"press and release on it", {640, 360}, {640, 360}, true, 1},
        {"pressed near its edge, released on its label", {545, 325}, {640, 370}, true, 1},
        {"dragged off before release", {640, 360}, {900, 360}, true, 0},
        {"pressed beside, released on it", {900, 360}, {640, 360}, true, 0},
        {"not interactable", {640, 360}, {640, 360}, false, 0},
    };
    int feedback = 0;
    // The hook is shared by all buttons and refers to a local counter, so it has to be cleared
    // before this test returns.
    Button::pointerClickFeedback = [&feedback] { ++feedback; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicks = feedback = 0;
        button->interactable = c.interactable;
        down(px(c.downAt));
        up(px(c.upAt));
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(feedback, c.clicks) << "the click feedback comes with pointer clicks only";
    }
    button->interactable = true;
    button->click();
    EXPECT_EQ(feedback, 0) << "a click from code is silent";
    Button::pointerClickFeedback = nullptr;
}

TEST_F(ButtonTest, PressedTintShowsWhileHeld) {
    auto* img = button->gameObject().getComponent<Image>();
    down(px({640, 360}));
    EXPECT_TRUE(button->pressed());
    EXPECT_EQ(img->stateTint, button->pressedColor);
    EXPECT_EQ(img->color, ui::colors::sky) << "the tint never overwrites the colour fades act on";
    up(px({640, 360}));
    EXPECT_EQ(img->stateTint, button->normalColor);
}

TEST_F(ButtonTest, ScriptPressesANamedButtonLikeAFinger) {
    auto* target = createObject("Handler")->addComponent<Clicker>();
    button->addOnClick(target, "PlayPressed");
    frame();
    std::optional<glm::vec2> at = ui::screenPointOf(findObject("Btn_Play"));
    ASSERT_TRUE(at.has_value());
    // The label lies over this point, yet the hit must resolve to the button itself.
    EXPECT_EQ(ui::hitTest(*at), &button->gameObject());
    tap(*at, 7);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(target->presses, 1);
    // A destroyed target is skipped, the other listeners still run.
    destroy(&target->gameObject());
    frame();
    tap(*at, 7);
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, SliderSnapsToWholeStepsUnderThePointer) {
    // 400 wide, 40 high: the handle slides over the middle 360 units, canvas x 460..820.
    Slider* s = ui::makeSlider(root(), "Steps", Placement::centered({0, 0}, {400, 40}), 0.f, 4.f, true);
    std::vector<float> changes;
    s->addOnValueChanged([&](float v) { changes.push_back(v); });
    frame();
    struct Case {
        float x;
        float value;
    };
    // Four steps over 360 units make 90 units a step. At 496 the pointer is 0.4 of a step along
    // and rounds to 0; at 507 it is 0.52 along and rounds to 1. 838 is past the end of travel and
    // stays at 4.
    const std::vector<Case> cases = {{460, 0}, {496, 0}, {507, 1}, {640, 2}, {816, 4}, {838, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        tap(px({c.x, 360}));
        EXPECT_EQ(s->value(), c.value);
    }
    down(px({816, 360}));
    move(px({100, 360}));
    up(px({100, 360}));
    EXPECT_EQ(s->value(), 0.f) << "dragged past the start";
    // Taps that leave the value as it was, such as the first two and the one at 838, add nothing.
    EXPECT_EQ(changes, (std::vector<float>{1, 2, 4, 0})) << "a listener hears each change once";
    s->setValue(2.6f);
    EXPECT_EQ(s->value(), 3.f);
    s->setValueWithoutNotify(1.f);
    // 3 came from setValue, which rounded 2.6 and notified; the silent change to 1 is missing from
    // the list.
    EXPECT_EQ(changes.back(), 3.f);
}

TEST_F(UiTest, VerticalGearSliderFollowsADrag) {
    Slider* gear = ui::makeSlider(root(), "GearBox", Placement::centered({0, 0}, {60, 300}), 0.f, 1.f, true,
                                  SlideDirection::BottomToTop);
    frame();
    down(px({640, 240}));
    EXPECT_EQ(gear->value(), 0.f);
    move(px({640, 480}));
    EXPECT_EQ(gear->value(), 1.f);
    auto* handle = gear->handleRect.get();
    EXPECT_EQ(handle->anchorMin.y, 1.f) << "the handle sits at the value";
    // x = 700 is outside the slider, which spans 610 to 670, while y = 300 is in its lower half
    // and so snaps to 0.
    move(px({700, 300}));
    EXPECT_EQ(gear->value(), 0.f) << "the drag goes on off the slider";
    up(px({700, 300}));
}

TEST_F(UiTest, ScrollbarDragsItsHandleAndScrollsContent) {
    RectTransform* view = ui::makeElement(root(), "Viewport", Placement::centered({0, 100}, {400, 100}));
    RectTransform* content =
        ui::makeElement(&view->gameObject(), "Content", Placement::at({0, 0.5f}, {0, 0}, {1000, 100}));
    Scrollbar* bar = ui::makeScrollbar(root(), "Bar", Placement::centered({0, 0}, {406, 30}), SlideDirection::LeftToRight, 0.25f);
    bar->content = content;
    float heard = -1.f;
    bar->addOnValueChanged([&](float v) { heard = v; });
    frame();
    // Track: canvas x 440..840 (400 long); the handle (100 long) starts at 440..540.
    down(px({490, 360}));
    move(px({640, 360}));
    // The handle fills a quarter of the 400-unit track and has 300 units left to move in, so a
    // drag of 150 gives 0.5.
    EXPECT_NEAR(bar->value(), 0.5f, 1e-5f);
    EXPECT_NEAR(heard, 0.5f, 1e-5f);
    move(px({2000, 360}));
    EXPECT_EQ(bar->value(), 1.f);
    up(px({2000, 360}));
    // The content is 1000 wide in a view of 400, so the full value shifts it left by the 600 that
    // do not fit.
    EXPECT_NEAR(content->anchoredPosition().x, -600.f, 1e-3f);
    bar->numberOfSteps = 3;
    bar->setValue(0.3f);
    // Three steps allow 0, 0.5 and 1, and 0.3 is nearest to 0.5.
    EXPECT_EQ(bar->value(), 0.5f);
}

class WheelTest : public UiTest {
protected:
    SteeringWheel* wheel = nullptr;
    // Already in window pixels, so the wheel tests pass it to the pointer calls without px().
    glm::vec2 c{1280, 720};  // window centre of the wheel
    void SetUp() override {
        UiTest::SetUp();
        wheel = ui::makeSteeringWheel(root(), "SteeringWheel", Placement::centered({0, 0}, {200, 200}));
        frame();
    }
    // A drag around the centre along these angles (degrees counter-clockwise from +x).
    void dragAlong(std::vector<float> degrees) {
        auto at = [&](float d) { return c + 150.f * glm::vec2(std::cos(glm::radians(d)), std::sin(glm::radians(d))); };
        down(at(degrees.front()));
        for (size_t i = 1; i < degrees.size(); ++i) move(at(degrees[i]));
    }
};

TEST_F(WheelTest, ClockwiseDragTurnsRightAndClampsAtMaxAngle) {
    dragAlong({0, -45, -90});
    EXPECT_NEAR(wheel->angle(), 90.f, 1e-3f);
    EXPECT_NEAR(wheel->value(), 90.f / wheel->maxAngle, 1e-5f);
    EXPECT_NEAR(wheel->transform().localEulerAngles().z, 270.f, 1e-2f) << "the picture turns clockwise";
    for (float d : {-135.f, -180.f, -225.f, -270.f, -315.f}) move(c + 150.f * glm::vec2(std::cos(glm::radians(d)), std::sin(glm::radians(d))));
    EXPECT_EQ(wheel->value(), 1.f) << "held past the stop";
    move(c + 150.f * glm::vec2(std::cos(glm::radians(-270.f)), std::sin(glm::radians(-270.f))));
    // The drag went 315 degrees but the angle stopped at 200. Going back 45 gives 155 at once,
    // because the excess is not remembered; otherwise 270 would still be past the stop.
    EXPECT_NEAR(wheel->angle(), 155.f, 1e-2f) << "turning back leaves the stop at once";
    EXPECT_TRUE(wheel->held());
}

TEST_F(WheelTest, SpringsBackToCentreWhenReleased) {
    dragAlong({90, 135, 180});
    EXPECT_NEAR(wheel->value(), -90.f / wheel->maxAngle, 1e-5f) << "counter-clockwise is left";
    up(c);
    frame(0.1f);
    // After a tenth of a second it is on its way back, neither still held nor already centred.
    EXPECT_LT(wheel->angle(), 0.f);
    EXPECT_GT(wheel->angle(), -90.f);
    for (int i = 0; i < 10; ++i) frame(0.1f);
    EXPECT_EQ(wheel->value(), 0.f);
    EXPECT_FALSE(wheel->held());
}

TEST_F(WheelTest, KeysTurnItThroughTurn) {
    wheel->turn(1.f);
    frame(0.1f);
    EXPECT_NEAR(wheel->angle(), wheel->turnSpeed * 0.1f, 1e-3f);
    // turn() has to be repeated before each frame, as its effect does not last beyond one.
    for (int i = 0; i < 20; ++i) {
        wheel->turn(1.f);
        frame(0.1f);
    }
    EXPECT_EQ(wheel->value(), 1.f);
    for (int i = 0; i < 3; ++i) frame(0.3f);
    EXPECT_EQ(wheel->value(), 0.f) << "without turn() it springs back";
}

TEST_F(UiTest, JoystickWritesTheVirtualAxes) {
    Joystick* stick = ui::makeJoystick(root(), "Joystick", Placement::centered({0, 0}, {200, 200}));
    frame();
    // The offsets below are worked out from this radius, so the test ends here if it differs.
    ASSERT_FLOAT_EQ(stick->radius, 68.f);
    struct Case {
        glm::vec2 offset;  // canvas units from the centre
        glm::vec2 axes;
    };
    const float d = std::sqrt(0.5f);
    // An offset is divided by 68, and its length is then limited to one. (34, 0) gives 0.5, while
    // (100, 100) is too long and keeps just its direction, about 0.707 on both axes.
    const std::vector<Case> cases = {
        {{34, 0}, {0.5f, 0}}, {{0, -68}, {0, -1}}, {{200, 0}, {1, 0}}, {{100, 100}, {d, d}}, {{-17, 34}, {-0.25f, 0.5f}}};
    const glm::vec2 centre = px({640, 360});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y);
        down(centre);
        move(centre + px(c.offset));
        EXPECT_NEAR(Input::getAxis("Horizontal"), c.axes.x, 1e-4f);
        EXPECT_NEAR(Input::getAxis("Vertical"), c.axes.y, 1e-4f);
        EXPECT_NEAR(glm::length(stick->knob->anchoredPosition() - c.axes * 68.f), 0.f, 1e-3f);
        up(centre + px(c.offset));
        EXPECT_EQ(Input::getAxis("Horizontal"), 0.f);
        EXPECT_EQ(Input::getAxis("Vertical"), 0.f);
    }
    // A press away from the centre counts at once, without a move.
    down(centre + px({68, 0}));
    EXPECT_EQ(Input::getAxis("Horizontal"), 1.f);
    stick->gameObject().setActive(false);
    EXPECT_EQ(Input::getAxis("Horizontal"), 0.f) << "a hidden stick holds no axis";
}

} // namespace
