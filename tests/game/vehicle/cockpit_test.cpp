// The indicator's blinking and the speed label.
#include "tests/support/controls_fixture.h"

#include "content/level_ui/controls_panel.h"
#include "engine/ui/ui_builder.h"
#include "game/vehicle/cockpit.h"

#include <string>
#include <vector>

namespace {

class IndicatorTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        registerControlsSprites();
        off = hw::findSprite("level_ui/indicator_off");
        on = hw::findSprite("level_ui/indicator_on");
        image = hw::ui::makeImage(&hw::ui::makeCanvas("Canvas")->gameObject(), "Btn_Indicator",
                                  hw::Placement::centered({0, 0}, {160, 96}), "level_ui/indicator_off");
        indicator = image->gameObject().addComponent<Indicator>();
        indicator->indicator_On = on;
        indicator->mb_on = true;  // cleared before the first frame
        frame(kStep);
    }

    bool lit() const { return image->sprite == on; }
    // Runs until `seconds` after the press, in 0.05 s frames.
    void runTo(double seconds) {
        while (hw::Time::time() - pressedAt < seconds - 1e-6) frame(kStep);
    }
    void press() {
        indicator->indicatorPressed();
        pressedAt = hw::Time::time();
    }

    static constexpr float kStep = 0.05f;
    hw::SpriteRef off, on;
    hw::Image* image = nullptr;
    Indicator* indicator = nullptr;
    double pressedAt = 0.0;
};

TEST_F(IndicatorTest, BlinksEveryHalfSecondStartingLit) {
    ASSERT_FALSE(indicator->mb_on);
    ASSERT_EQ(indicator->indicator_Off, off) << "the unlit picture is the image's own";
    press();
    EXPECT_TRUE(lit());
    // (seconds after the press, lit?) just either side of each half-period.
    const std::vector<std::pair<double, bool>> timeline = {
        {0.45, true}, {0.55, false}, {0.95, false}, {1.05, true}, {1.45, true}, {1.55, false}, {2.05, true}};
    for (const auto& [t, expectLit] : timeline) {
        runTo(t);
        EXPECT_EQ(lit(), expectLit) << "at " << t << " s";
    }
}

TEST_F(IndicatorTest, PressedTwiceWithinHalfASecondStaysUnlit) {
    press();
    runTo(0.25);
    indicator->indicatorPressed();
    EXPECT_FALSE(lit());
    EXPECT_FALSE(indicator->mb_on);
    for (double t : {0.55, 1.05, 1.55, 2.05}) {
        runTo(t);
        EXPECT_FALSE(lit()) << "at " << t << " s";
    }
}

TEST_F(IndicatorTest, StopThisIndicatorEndsAtTheNextUnlitStep) {
    press();
    runTo(0.75);  // unlit, waiting to light again
    indicator->StopThisIndicator();
    runTo(1.05);
    EXPECT_TRUE(lit()) << "the running blink still lights once";
    runTo(1.55);
    EXPECT_FALSE(lit());
    runTo(3.05);
    EXPECT_FALSE(lit()) << "and then ends unlit";
}

TEST_F(IndicatorTest, SwitchedOnAgainAfterAStopBlinksInStep) {
    press();
    runTo(0.25);
    indicator->StopThisIndicator();
    indicator->indicatorPressed();  // on again while the old blink is still waiting
    pressedAt = hw::Time::time();
    for (const auto& [t, expectLit] : std::vector<std::pair<double, bool>>{{0.45, true}, {0.55, false}, {1.05, true}}) {
        runTo(t);
        EXPECT_EQ(lit(), expectLit) << "at " << t << " s after the second press";
    }
}

struct SpeedCase {
    glm::vec3 velocity;
    const char* label;
};

class SpeedLabelTest : public ControlsTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedLabelTest, ShowsTenTimesTheBodySpeed) {
    Truck truck = standInTruck();
    hw::Text* text = hw::ui::makeText(&hw::ui::makeCanvas("Canvas")->gameObject(), "Txt_Speed",
                                      hw::Placement::centered({0, 0}, {200, 60}), "0 MPH");
    text->gameObject().addComponent<SpeedDisplay>();
    truck.body->setVelocity(GetParam().velocity);
    frame();
    EXPECT_EQ(text->text, GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpeedLabelTest,
                         ::testing::Values(SpeedCase{{0.f, 0.f, 2.4f}, "24 MPH"}, SpeedCase{{0.f, 0.f, 0.f}, "0 MPH"},
                                           SpeedCase{{1.2f, 0.f, -1.6f}, "20 MPH"},
                                           SpeedCase{{0.f, 0.f, -0.06f}, "1 MPH"},
                                           SpeedCase{{0.f, 0.f, 13.04f}, "130 MPH"}),
                         [](const auto& tp) {
                             std::string s = tp.param.label;
                             return s.substr(0, s.find(' '));
                         });

TEST_F(ControlsTest, SpeedLabelWithoutATruckKeepsItsText) {
    hw::Text* text = hw::ui::makeText(&hw::ui::makeCanvas("Canvas")->gameObject(), "Txt_Speed",
                                      hw::Placement::centered({0, 0}, {200, 60}), "0 MPH");
    text->gameObject().addComponent<SpeedDisplay>();
    frames(3);
    EXPECT_EQ(text->text, "0 MPH");
}

} // namespace
