/*
 * Drives the action bindings through the real input path and checks both the queries and the
 * rebinding rules. Each fixture test resets the engine and installs a table of three actions, then
 * feeds raw keys or trigger values and runs a frame, because fed input shows only after a frame.
 * Rebinding goes straight to the table and counts without a frame. The last parts check that the
 * stored text of keys and buttons reads back to the same values and that malformed text is
 * refused.
 */
#include "engine/core/engine.h"
#include "engine/input/bindings.h"

#include <gtest/gtest.h>

#include <string>

using namespace hw;

namespace {

// The enumerators serve as indices into the list given to define, so their order must match {kGo,
// kStop, kLook}.
enum Action { Go, Stop, Look };
const Binding kGo{{Key::Up, Key::W}, GamepadButton::RightTrigger};
const Binding kStop{{Key::Down, Key::Unknown}, GamepadButton::LeftTrigger};
// Key::Unknown marks an empty key slot, and the empty braces mean that no pad button is bound.
const Binding kLook{{Key::C, Key::Unknown}, {}};

class BindingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::get().reset();
        Bindings::define({kGo, kStop, kLook});
    }
    void TearDown() override {
        // Swaps the three actions for an empty table, so tests that run later in this process do
        // not inherit them.
        Bindings::define({});
        Engine::get().reset();
    }
    static void frame() { Engine::get().frame(0.02f); }
};

TEST_F(BindingsTest, AnActionIsWorkedByEitherKeyOrItsPadButtonAndARebindingCountsAtOnce) {
    Input::feedKey(Key::W, true);
    frame();
    EXPECT_TRUE(Bindings::pressed(Go));
    EXPECT_TRUE(Bindings::held(Go));
    EXPECT_FALSE(Bindings::held(Stop));

    // Slot 1 held W, so K takes its place. The result -1 means that no other action had the key.
    EXPECT_EQ(Bindings::setKey(Go, 1, Key::K), -1);
    EXPECT_FALSE(Bindings::held(Go)) << "W no longer works Go while it is still held";
    Input::feedKey(Key::K, true);
    frame();
    EXPECT_TRUE(Bindings::pressed(Go));

    Input::feedGamepadAxis(GamepadAxis::TriggerLeft, 0.8f);
    frame();
    EXPECT_TRUE(Bindings::pressed(Stop)) << "a trigger past half-way is its button going down";
}

TEST_F(BindingsTest, AKeyOrButtonAnotherActionHasIsRefusedAndNamesThatAction) {
    const Binding stopBefore = Bindings::binding(Stop);
    // A refusal returns the index of the owner. Go is 0, so callers must compare with -1 and not
    // test the result for zero.
    EXPECT_EQ(Bindings::setKey(Stop, 0, Key::W), Go);
    EXPECT_EQ(Bindings::setPad(Stop, GamepadButton::RightTrigger), Go);
    EXPECT_EQ(Bindings::binding(Stop), stopBefore) << "a refused rebinding changes nothing";

    // The action's own other key moves to the slot asked for, so no key appears twice.
    EXPECT_EQ(Bindings::setKey(Go, 0, Key::W), -1);
    EXPECT_EQ(Bindings::binding(Go).keys[0], Key::W);
    EXPECT_EQ(Bindings::binding(Go).keys[1], Key::Unknown);
    EXPECT_FALSE(Bindings::hasClash());

    // Unlike setKey, set does not refuse a key in use: W now belongs to both Go and Look, which
    // hasClash reports.
    Bindings::set(Look, {{Key::W, Key::Unknown}, {}});
    EXPECT_TRUE(Bindings::hasClash());
    Bindings::resetAll();
    EXPECT_EQ(Bindings::binding(Go), kGo);
    EXPECT_EQ(Bindings::binding(Look), kLook);
    EXPECT_FALSE(Bindings::hasClash());
}

TEST_F(BindingsTest, StoredFormsReadBackAndAnythingElseIsRefused) {
    const Binding go = Bindings::binding(Go);
    EXPECT_EQ(Bindings::keysText(go), "Up W");
    EXPECT_EQ(Bindings::padText(go), "RightTrigger");
    EXPECT_EQ(Bindings::parseKeys("Up W"), go.keys);
    EXPECT_EQ(Bindings::parsePad("RightTrigger"), std::optional<GamepadButton>(GamepadButton::RightTrigger));

    // Empty text means no keys, case is ignored and extra spaces are skipped. A repeated key, a
    // third key, an unknown name or a comma makes the whole text unreadable.
    const struct {
        const char* text;
        bool readable;
    } keys[] = {{"", true},         {"k", true},       {"  F11   1 ", true}, {"Up Up", false},
                {"Up W S", false},  {"Hyper", false},  {"Up,W", false}};
    for (const auto& c : keys) EXPECT_EQ(Bindings::parseKeys(c.text).has_value(), c.readable) << c.text;
    EXPECT_EQ(Bindings::parseKeys("k")->at(0), Key::K);

    // The outer optional says whether the text could be read and the inner one whether it names a
    // button, so empty text is a readable "no button".
    EXPECT_EQ(Bindings::parsePad(""), std::optional<std::optional<GamepadButton>>(std::optional<GamepadButton>{}));
    for (const char* bad : {"Turbo", "A B", "7"}) EXPECT_FALSE(Bindings::parsePad(bad).has_value()) << bad;
}

TEST(KeyNames, EveryKeyAndButtonHasANameThatReadsBack) {
    // The loop takes Equals as the last key, so a key added after it would go untested until this
    // bound moves.
    for (int k = static_cast<int>(Key::Unknown) + 1; k <= static_cast<int>(Key::Equals); ++k) {
        const std::string_view name = keyName(static_cast<Key>(k));
        ASSERT_FALSE(name.empty()) << k;
        EXPECT_EQ(keyNamed(name), static_cast<Key>(k)) << name;
    }
    for (int b = 0; b <= static_cast<int>(GamepadButton::RightTrigger); ++b) {
        const std::string_view name = padButtonName(static_cast<GamepadButton>(b));
        ASSERT_FALSE(name.empty()) << b;
        EXPECT_EQ(padButtonNamed(name), static_cast<GamepadButton>(b)) << name;
    }
    EXPECT_EQ(keyNamed("escape"), Key::Escape);
    EXPECT_FALSE(keyNamed("Unknown").has_value());
}

} // namespace
