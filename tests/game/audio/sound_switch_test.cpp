// The global sound switch: first-run set-up, applying and toggling the saved choice, and the
// per-frame toggle of the sound button.
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "game/audio/sound_switch.h"
#include "tests/support/game_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace {

// Each test stores a sound choice, starts a SoundOnOff through one engine frame, then calls it
// directly or feeds input and runs further frames. The outcome is read from four places: the
// stored "Sound" text, the global listener volume, the picture on the button and the captured log.
// Order matters throughout: stored values must be in place before the switch starts, and the
// listener volume is preset to a telltale number before the step under test.
constexpr float kFrame = 1.f / 60.f;

class SoundSwitchTest : public GameTest {
protected:
    hw::SpriteRef onPicture = std::make_shared<hw::Sprite>(hw::Sprite{"on", 1, 1, {255, 255, 255, 255}});
    hw::SpriteRef offPicture = std::make_shared<hw::Sprite>(hw::Sprite{"off", 1, 1, {0, 0, 0, 255}});

    static hw::PrefStore& store() { return hw::prefs::store(); }
    // A later start: the first-run set-up has run and `sound` is stored (nothing when absent).
    static void laterStart(std::optional<std::string> sound) {
        store().setInt("OneTimeSoundCheck", 1);
        if (sound) store().setString("Sound", *sound);
    }
    // A switch on an object of that name, showing its picture on its own image, started.
    SoundOnOff* makeSwitch(const char* name = "Btn_Sound") {
        hw::GameObject* go = hw::createObject(name);
        auto* image = go->addComponent<hw::Image>();
        auto* s = go->addComponent<SoundOnOff>();
        s->OnOff_Btns = {onPicture, offPicture};
        s->Btn_Sound = image;
        // The frame lets the component start before the helper returns, so whatever a test sets or
        // feeds afterwards cannot be mixed up with the first-run set-up.
        hw::Engine::get().frame(kFrame);
        return s;
    }
    static hw::SpriteRef shown(SoundOnOff* s) { return s->Btn_Sound->sprite; }
};

TEST_F(SoundSwitchTest, FreshInstallStoresOnAndFullVolume) {
    // Starting from silence means the 1 checked below can only come from the set-up. The test also
    // needs a store without the OneTimeSoundCheck flag, which is why laterStart is not called.
    hw::AudioListener::setVolume(0.f);
    hw::LogCapture log;
    makeSwitch();
    EXPECT_EQ(store().getString("Sound"), "On");
    EXPECT_EQ(store().getInt("OneTimeSoundCheck"), 1);
    EXPECT_FLOAT_EQ(hw::AudioListener::volume(), 1.f);
    EXPECT_EQ(log.count("SoundOn"), 1);
}

TEST_F(SoundSwitchTest, LaterStartsLeaveTheChoiceAlone) {
    laterStart("Off");
    // 0.4 is neither the on value (1) nor the off value (0), so a start that applied the stored
    // choice either way would show up.
    hw::AudioListener::setVolume(0.4f);
    hw::LogCapture log;
    makeSwitch();
    EXPECT_EQ(store().getString("Sound"), "Off");
    EXPECT_FLOAT_EQ(hw::AudioListener::volume(), 0.4f);
    EXPECT_EQ(log.count("SoundOn"), 0);
}

// One stored text and whether it counts as on; an empty optional leaves the key unwritten. PrintTo
// makes a failing case print by its name.
struct StoredCase {
    const char* name;
    std::optional<std::string> stored;
    bool on;
    friend void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }
};

class StoredChoice : public SoundSwitchTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredChoice, CheckSoundAppliesOnlyAnExactOn) {
    const StoredCase& c = GetParam();
    laterStart(c.stored);
    SoundOnOff* s = makeSwitch();
    // Set after the start and halfway between off and on, so CheckSound has to write the volume in
    // both outcomes for the test to pass.
    hw::AudioListener::setVolume(0.5f);
    hw::LogCapture log;
    s->CheckSound();
    EXPECT_FLOAT_EQ(hw::AudioListener::volume(), c.on ? 1.f : 0.f);
    EXPECT_EQ(shown(s), c.on ? onPicture : offPicture);
    EXPECT_EQ(log.count("wat hapen::2"), c.on ? 1 : 0);
}

TEST_P(StoredChoice, SwitchSoundTurnsOnWhateverIsNotOn) {
    const StoredCase& c = GetParam();
    laterStart(c.stored);
    SoundOnOff* s = makeSwitch();
    // Capturing begins after the switch has started, so the comparison of all lines below proves
    // that one press logs exactly one line, the new state.
    hw::LogCapture log;
    s->SwitchSound();
    EXPECT_EQ(store().getString("Sound"), c.on ? "Off" : "On");
    EXPECT_FLOAT_EQ(hw::AudioListener::volume(), c.on ? 0.f : 1.f);
    EXPECT_EQ(shown(s), c.on ? offPicture : onPicture);
    EXPECT_EQ(log.lines, std::vector<std::string>{c.on ? "Off" : "On"});

    // The second press works from what the first one stored, not from the original text: "Maybe"
    // becomes "On" and then "Off", and never returns to "Maybe".
    s->SwitchSound();
    EXPECT_EQ(store().getString("Sound"), c.on ? "On" : "Off") << "a second press undoes the first";
}

// "on" in lower case is expected to behave as off because the match is exact. The name field
// doubles as the test name, so it must hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Values, StoredChoice,
                         ::testing::Values(StoredCase{"On", "On", true}, StoredCase{"Off", "Off", false},
                                           StoredCase{"Maybe", "Maybe", false}, StoredCase{"LowerCase", "on", false},
                                           StoredCase{"Missing", std::nullopt, false}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// objectName goes to the object that carries both the switch and its image, while scaleX is
// applied to that image's transform after the start.
struct PressCase {
    const char* name;
    const char* objectName;
    float scaleX;  // of Btn_Sound
    bool press;
    bool toggles;
    friend void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }
};

class FramePress : public SoundSwitchTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(FramePress, APressAnywhereTogglesOnlyTheFullyShownSoundButton) {
    const PressCase& c = GetParam();
    laterStart("On");
    SoundOnOff* s = makeSwitch(c.objectName);
    s->Btn_Sound->transform().setLocalScale({c.scaleX, 1.f, 1.f});
    // The position is arbitrary, as the rule looks at the press and the button's state, not at
    // where the pointer is. No release is ever fed, so the next frame sees the button still held.
    if (c.press) hw::Input::feedMouseButton(0, true, {3.f, 5.f});
    hw::Engine::get().frame(kFrame);
    EXPECT_EQ(store().getString("Sound"), c.toggles ? "Off" : "On");

    hw::Engine::get().frame(kFrame);
    EXPECT_EQ(store().getString("Sound"), c.toggles ? "Off" : "On") << "a held button toggles once";
}

INSTANTIATE_TEST_SUITE_P(Rule, FramePress,
                         ::testing::Values(PressCase{"Shown", "Btn_Sound", 1.f, true, true},
                                           PressCase{"WithinTolerance", "Btn_Sound", 1.000005f, true, true},
                                           PressCase{"StillGrowing", "Btn_Sound", 0.9999f, true, false},
                                           PressCase{"OtherObject", "btn_sound", 1.f, true, false},
                                           PressCase{"NoPress", "Btn_Sound", 1.f, false, false}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(SoundSwitchTest, ATouchIsAPrimaryPointerToo) {
    // Starting from "Off" makes the toggle end in "On", the opposite direction to the mouse cases.
    laterStart("Off");
    makeSwitch();
    hw::Input::feedTouch(0, hw::PointerPhase::Began, {40.f, 40.f});
    hw::Engine::get().frame(kFrame);
    EXPECT_EQ(store().getString("Sound"), "On");
}

} // namespace
