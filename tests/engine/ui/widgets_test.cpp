/*
 * Exercises the ready-made widgets in a running engine and the painter that draws their skins. The
 * widget tests change a value or start a slide, step frames by hand and read the elements back.
 * The sprite tests work on pixels directly: a Painter collects fills, pixel() reads one blended
 * result, and toSprite() hands the fills to a sprite that paints them at first need. Painter rows
 * and sprite bytes are addressed separately, with four bytes a pixel in the sprite.
 */
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/sprite_painter.h"
#include "tests/engine/ui/ui_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace hw;
using hw::test::UiTest;

namespace {

TEST_F(UiTest, BarFollowsValuePassedWithinItsOwnRange) {
    BarWidget* bar = ui::makeBar(root(), "ParkBar", Placement::centered({0, 0}, {300, 40}));
    bar->minValue = 20.f;
    bar->maxValue = 80.f;
    struct Case {
        int passed;
        float value;
        const char* label;
    };
    // Values outside the range of 20 to 80 are held at its ends, so 0 shows as 20 and 85 as 80.
    const std::vector<Case> cases = {{45, 45.f, "45%"}, {0, 20.f, "20%"}, {85, 80.f, "80%"}, {50, 50.f, "50%"}};
    for (const Case& c : cases) {
        BarWidget::ValuePassed = c.passed;
        frame();
        EXPECT_EQ(bar->value(), c.value);
        // The fill is the share of the range, while the label shows the value itself: 50 fills
        // half the bar and reads 50%.
        EXPECT_FLOAT_EQ(bar->fillImage->fillAmount, (c.value - 20.f) / 60.f);
        EXPECT_EQ(bar->label->text, c.label);
    }
    Engine::get().reset();
    EXPECT_EQ(BarWidget::ValuePassed, 0) << "process state goes back with the engine";
}

TEST_F(UiTest, PanelsSlideOutToTheEdgeAndBackHome) {
    RectTransform* page = ui::makeElement(root(), "MainPage", Placement::centered({0, 0}, {600, 400}));
    RectTransform* strip = ui::makeElement(root(), "Strip", Placement::centered({0, -300}, {1280, 80}));
    // The animator lives on an object of its own, so switching off the panels does not switch it
    // off too.
    auto* slide = createObject("MenuSlide")->addComponent<PanelSlideAnimator>();
    slide->panels = {&page->gameObject(), &strip->gameObject()};
    slide->edge = PanelSlideAnimator::Edge::Left;
    slide->realTime = true;
    int outs = 0;
    slide->onSlideOutDone = [&] { ++outs; };
    frame();
    Time::setTimeScale(0.f);  // menus slide while the game is paused
    slide->slideOut();
    // A tenth of a second is partway through the slide; the ten frames after it are enough to end
    // it.
    frame(0.1f);
    EXPECT_TRUE(slide->animating());
    EXPECT_LT(page->anchoredPosition().x, 0.f);
    for (int i = 0; i < 10; ++i) frame(0.1f);
    EXPECT_FALSE(slide->animating());
    // Two panels moved, but the callback runs once for the whole slide.
    EXPECT_EQ(outs, 1);
    EXPECT_FALSE(page->gameObject().activeSelf());
    // The page would be out of view at -940, half the canvas plus half its width. It goes past
    // -1280, the distance the full-width strip needs.
    EXPECT_LT(page->anchoredPosition().x, -1280.f);
    EXPECT_FALSE(ui::screenPointOf(&page->gameObject()).value().x > 0.f) << "out of view";
    slide->slideIn();
    // The page is switched on by slideIn itself, before any frame has run.
    EXPECT_TRUE(page->gameObject().activeSelf());
    for (int i = 0; i < 10; ++i) frame(0.1f);
    // Compared exactly: the panels must end on their home positions, not merely near them.
    EXPECT_EQ(page->anchoredPosition(), glm::vec2(0, 0));
    EXPECT_EQ(strip->anchoredPosition(), glm::vec2(0, -300));
    EXPECT_TRUE(slide->shown());
    // Puts back the time scale that the pause above changed.
    Time::setTimeScale(1.f);
}

TEST_F(UiTest, HiddenAnimatorOnItsOwnPageStartsOutOfViewAndSlidesIn) {
    Image* page = ui::makePanel(root(), "Settings", Placement::centered({100, 0}, {400, 300}));
    // Here the animator sits on the page it hides, so slideIn has to work while its own object is
    // inactive.
    auto* slide = page->gameObject().addComponent<PanelSlideAnimator>();
    slide->edge = PanelSlideAnimator::Edge::Top;
    slide->startHidden = true;
    frame();
    EXPECT_FALSE(page->gameObject().activeSelf());
    slide->slideIn();
    for (int i = 0; i < 30; ++i) frame(0.05f);
    EXPECT_TRUE(page->gameObject().activeSelf());
    // The home position is the one the page had before it was moved out at the start.
    EXPECT_EQ(page->transform().localPosition(), glm::vec3(100, 0, 0));
}

TEST(UiSprites, EveryWidgetSkinIsRegisteredAndNotBlank) {
    // These tests run without the fixture, so the sprites are registered here.
    ui::registerUiSprites();
    ASSERT_FALSE(ui::uiSpriteNames().empty());
    for (const std::string& name : ui::uiSpriteNames()) {
        SpriteRef s = findSprite(name);
        ASSERT_TRUE(s) << name;
        const std::vector<uint8_t>& rgba = s->pixels();
        // The loop below steps through whole pixels of four bytes, so a wrong size stops the test
        // first.
        ASSERT_EQ(rgba.size(), static_cast<size_t>(s->width * s->height * 4)) << name;
        int opaque = 0, clear = 0;
        // Starts at byte 3 and steps by 4, which visits the alpha of each pixel.
        for (size_t i = 3; i < rgba.size(); i += 4) {
            opaque += rgba[i] > 200;
            clear += rgba[i] == 0;
        }
        EXPECT_GT(opaque, 0) << name << " draws nothing";
        EXPECT_GT(clear, 0) << name << " has no transparent surround";
    }
}

TEST_F(UiTest, EveryWidgetFindsItsSkinInTheEngineAlone) {
    // Has to exist before the first widget is made, or a missing sprite would be reported unseen.
    LogCapture log;
    ui::makePanel(root(), "Panel", Placement::centered({0, 0}, {200, 100}));
    ui::makeButton(root(), "Button", Placement::centered({0, 0}, {200, 80}), "OK");
    ui::makeIconButton(root(), "IconButton", Placement::centered({0, 0}, {80, 80}), "ui/circle");
    ui::makeSlider(root(), "Slider", Placement::centered({0, 0}, {300, 40}), 0.f, 1.f);
    ui::makeScrollbar(root(), "Scrollbar", Placement::centered({0, 0}, {20, 300}));
    ui::makeSteeringWheel(root(), "Wheel", Placement::centered({0, 0}, {200, 200}));
    ui::makeJoystick(root(), "Joystick", Placement::centered({0, 0}, {200, 200}));
    ui::makeBar(root(), "Bar", Placement::centered({0, 0}, {300, 40}));
    // The first log line is shown only if there is one, since front() needs a list that is not
    // empty.
    EXPECT_EQ(log.count("no sprite"), 0) << (log.lines.empty() ? "" : log.lines.front());
}

TEST(UiSprites, PainterCoversShapesWithSoftEdges) {
    paint::Painter p(16, 16);
    // The centre (8.5, 8.5) is the middle of pixel (8, 8). With radius 4 the edge crosses x =
    // 12.5, the middle of pixel 12.
    p.fill(paint::circle({8.5f, 8.5f}, 4), paint::solid({1, 0, 0, 1}));
    EXPECT_EQ(p.pixel(8, 8), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(p.pixel(0, 0).a, 0.f);
    // A pixel centre exactly on the edge is half covered.
    EXPECT_NEAR(p.pixel(12, 8).a, 0.5f, 0.02f);
    std::shared_ptr<Sprite> s = p.toSprite("t");
    EXPECT_EQ(s->pixels()[(15 * 16 + 8) * 4 + 3], 0) << "rows go from the top";
}

TEST(UiSprites, PainterReachesEveryPixelOfWideSoftEdgesOnOddSizedCanvases) {
    // The edge of a wide glow spreads far past the shape; every pixel it reaches must be
    // blended exactly as a pixel-by-pixel fill would, right up to the canvas border.
    const paint::Shape dot = paint::circle({3.f, 20.f}, 2.f);
    for (float softness : {1.f, 9.f, 30.f}) {
        paint::Painter p(37, 23);
        p.fill(dot, paint::solid({1, 1, 1, 1}), softness);
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) {
                // The shape gives the distance to its edge, negative inside. At 6 pixels outside,
                // a softness of 30 leaves 0.5 - 0.2 = 0.3, while a softness of 9 falls below zero
                // and is clamped to clear.
                const float want = std::clamp(0.5f - dot({x + 0.5f, y + 0.5f}) / softness, 0.f, 1.f);
                ASSERT_FLOAT_EQ(p.pixel(x, y).a, want) << softness << " at " << x << "," << y;
            }
    }
}

TEST(UiSprites, PaintedSpriteKnowsItsSizeAtOnceAndItsPixelsAtFirstNeed) {
    int paints = 0;
    paint::Painter p(20, 10);
    // Counts its calls through a reference, and the sprite calls it later, so paints must live
    // until the pixels are made.
    p.fill(paint::roundRect({10, 5}, {8, 3}, 2), [&](glm::vec2) {
        ++paints;
        return glm::vec4(0, 0, 1, 1);
    });
    std::shared_ptr<Sprite> s = p.toSprite("t");
    EXPECT_EQ(s->width, 20);
    EXPECT_EQ(s->height, 10);
    EXPECT_FALSE(s->painted());
    EXPECT_EQ(paints, 0) << "nothing is painted before the pixels are needed";

    // Fills after toSprite belong to the painter only.
    p.fill(paint::circle({10, 5}, 50), paint::solid({1, 0, 0, 1}));
    const std::vector<uint8_t>& px = s->pixels();
    EXPECT_TRUE(s->painted());
    // Asking again must neither paint nor move the buffer, because px still refers to it.
    const int once = paints;
    EXPECT_GT(once, 0);
    EXPECT_EQ(&s->pixels(), &px);
    EXPECT_EQ(paints, once) << "painted once";
    ASSERT_EQ(px.size(), 20u * 10u * 4u);
    const uint8_t* centre = &px[(5 * 20 + 10) * 4];
    // Blue with no red shows that the later red circle, which covers the whole canvas, did not
    // reach the sprite.
    EXPECT_EQ(centre[0], 0);
    EXPECT_EQ(centre[2], 255);
    EXPECT_EQ(centre[3], 255);
    EXPECT_EQ(px[3], 0) << "the corner stays clear";
    EXPECT_EQ(p.pixel(0, 0), glm::vec4(1, 0, 0, 1)) << "the painter went on with its own fills";
}

} // namespace
