// The indicator's blinking and the speed label.
#include "tests/support/controls_fixture.h"

#include "content/level_ui/controls_panel.h"
#include "engine/ui/ui_builder.h"
#include "game/vehicle/cockpit.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Puts an Indicator on an image showing the unlit sprite and lets time pass in fixed frames. Only
// the lit sprite is handed over; the first frame has to pick up the unlit one from the image and
// clear mb_on, which is set beforehand to prove it.
class IndicatorTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The sprites have to be registered before findSprite can look them up by name.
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
    // The time is noted for runTo, which measures from the last call of press. The press itself
    // takes effect without a frame.
    void press() {
        indicator->indicatorPressed();
        pressedAt = hw::Time::time();
    }

    // Ten frames make one half-period, so checks at 0.45 and 0.55 s fall one frame before and
    // after a change. The 1e-6 in runTo absorbs rounding in the summed time, which could otherwise
    // cost an extra frame.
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
    // Called directly and not through press(), so the times below still count from the first
    // press. The blink begun there is waiting for its change at 0.5 s and must not light the lamp
    // again.
    indicator->indicatorPressed();
    EXPECT_FALSE(lit());
    EXPECT_FALSE(indicator->mb_on);
    for (double t : {0.55, 1.05, 1.55, 2.05}) {
        runTo(t);
        EXPECT_FALSE(lit()) << "at " << t << " s";
    }
}

// A stop does not change the picture at once. Stopped at 0.75 s, the blink still lights at 1.0 and
// goes dark at 1.5, where it ends. At 3.05 s a blink still running would be lit, so that check
// proves the end.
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

// The second press comes 0.25 s after the first and must start a fresh rhythm. At 0.45 s after it
// the old blink, 0.70 s old, would be in its unlit half, so a lit lamp there shows that the old
// one no longer has a say.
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

// A body velocity in metres per second, the unit and the text the label must show.
struct SpeedCase {
    glm::vec3 velocity;
    const char* unit;  // the saved choice
    const char* label;
};

class SpeedLabelTest : public ControlsTest, public ::testing::WithParamInterface<SpeedCase> {};

// The label takes the length of the velocity, whatever its direction, and rounds to the nearest
// whole number: (1.2, 0, -1.6) is 2 m/s or 4.47 mph, shown as 4, and 0.3 m/s is 0.67 mph, shown as
// 1.
TEST_P(SpeedLabelTest, ShowsTheBodysSpeedInThePlayersUnit) {
    Truck truck = standInTruck();
    hw::prefs::store().setString(SpeedDisplay::kUnitKey, GetParam().unit);
    hw::Text* text = hw::ui::makeText(&hw::ui::makeCanvas("Canvas")->gameObject(), "Txt_Speed",
                                      hw::Placement::centered({0, 0}, {200, 60}), "0 MPH");
    text->gameObject().addComponent<SpeedDisplay>();
    truck.body->setVelocity(GetParam().velocity);
    frame();
    EXPECT_EQ(text->text, GetParam().label);
}

// 10.7 m/s is 24 mph (it used to read "107 MPH") and 39 km/h.
INSTANTIATE_TEST_SUITE_P(Cases, SpeedLabelTest,
                         ::testing::Values(SpeedCase{{0.f, 0.f, 10.7f}, "mph", "24 MPH"},
                                           SpeedCase{{0.f, 0.f, 0.f}, "mph", "0 MPH"},
                                           SpeedCase{{1.2f, 0.f, -1.6f}, "mph", "4 MPH"},
                                           SpeedCase{{0.f, 0.f, -0.3f}, "mph", "1 MPH"},
                                           SpeedCase{{0.f, 0.f, 10.7f}, "km/h", "39 KM/H"},
                                           SpeedCase{{0.f, 0.f, 0.f}, "km/h", "0 KM/H"}),
                         [](const auto& tp) {
                             // Test names may hold only letters, digits and underscores, so "39
                             // KM/H" becomes 39_KM_H. Labels must differ between cases, as they
                             // are the names.
                             std::string s = tp.param.label;
                             for (char& ch : s)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return s;
                         });

// The region decides, not the language: en_GB gets miles and fr_CA kilometres, while C and POSIX
// count as miles. UsesMiles must read the environment afresh at each call, and no unit may be
// saved yet when the loop runs.
TEST_F(ControlsTest, SpeedUnitFollowsTheLocaleUntilThePlayerChooses) {
    struct Case {
        const char* lang;
        bool miles;
    };
    const Case cases[] = {{"en_US.UTF-8", true}, {"en_GB.UTF-8", true}, {"de_DE.UTF-8", false},
                          {"fr_CA", false},      {"C.UTF-8", true},     {"POSIX", true}};
    const char* lcAll = std::getenv("LC_ALL");
    // The text is copied because setenv may invalidate the pointer getenv returned. The pointer
    // itself is still used later to tell an unset variable from an empty one.
    const std::string keptLcAll = lcAll ? lcAll : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        setenv("LC_ALL", c.lang, 1);
        EXPECT_EQ(SpeedDisplay::UsesMiles(), c.miles);
    }
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    SpeedDisplay::SwitchUnit();
    EXPECT_TRUE(SpeedDisplay::UsesMiles()) << "the player's choice beats the locale";
    SpeedDisplay::SwitchUnit();
    EXPECT_FALSE(SpeedDisplay::UsesMiles());
    // The environment belongs to the whole process, so it is put back for later tests. An ASSERT
    // added above would return early and skip this.
    if (lcAll)
        setenv("LC_ALL", keptLcAll.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST_F(ControlsTest, SpeedLabelWithoutATruckKeepsItsText) {
    hw::Text* text = hw::ui::makeText(&hw::ui::makeCanvas("Canvas")->gameObject(), "Txt_Speed",
                                      hw::Placement::centered({0, 0}, {200, 60}), "0 MPH");
    text->gameObject().addComponent<SpeedDisplay>();
    frames(3);
    EXPECT_EQ(text->text, "0 MPH");
}

} // namespace
