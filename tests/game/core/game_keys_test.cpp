/*
 * Checks how key and pad bindings pass between the preference store and the engine's live table.
 * The tests write entries named after an action, call GameKeys::Load, and read the result back
 * from hw::Bindings; entries must be stored before Load to count. An unreadable entry costs only
 * itself, while one key shared by two actions drops all the stored bindings.
 */
#include "game/core/game_keys.h"

#include "engine/core/log.h"
#include "engine/input/bindings.h"
#include "engine/prefs/prefs.h"
#include "tests/support/game_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using hw::GamepadButton;
using hw::Key;

class GameKeysTest : public GameTest {
protected:
    static hw::PrefStore& store() { return hw::prefs::store(); }
    // The engine's table is indexed by plain int, and the action's enum value is that index.
    static const hw::Binding& binding(GameAction a) { return hw::Bindings::binding(static_cast<int>(a)); }
};

TEST_F(GameKeysTest, StoredBindingsReplaceTheDefaultsAndARebindingIsStoredAtOnce) {
    store().setString("Keys_Accelerate", "K");
    store().setString("Pad_Brake", "A");
    store().setString("Pad_Pause", "");
    GameKeys::Load();
    // A stored list replaces both slots: the single K leaves the second slot empty instead of
    // keeping the default W.
    EXPECT_EQ(binding(GameAction::Accelerate).keys, (std::array<Key, 2>{Key::K, Key::Unknown}));
    EXPECT_EQ(binding(GameAction::Accelerate).pad, GamepadButton::RightTrigger) << "its pad button was not stored";
    EXPECT_EQ(binding(GameAction::Brake).pad, GamepadButton::A);
    EXPECT_FALSE(binding(GameAction::Pause).pad.has_value()) << "an empty pad entry means no button";

    // SetKey returns nothing on success, or else the action that already holds the key. K has been
    // Accelerate's since Load, so the second call is refused.
    EXPECT_EQ(GameKeys::SetKey(GameAction::HandBrake, 1, Key::B), std::nullopt);
    EXPECT_EQ(store().getString("Keys_HandBrake"), "Space B");
    EXPECT_EQ(GameKeys::SetKey(GameAction::HandBrake, 0, Key::K), GameAction::Accelerate);
    EXPECT_EQ(store().getString("Keys_HandBrake"), "Space B") << "a refused key is not stored";
    GameKeys::ResetToDefaults();
    EXPECT_EQ(store().getString("Keys_Accelerate"), "Up W");
    EXPECT_EQ(store().getString("Pad_Accelerate"), "RightTrigger");
}

TEST_F(GameKeysTest, AnUnreadableStoredBindingIsLeftOutWithALineAndItsDefaultsHold) {
    // An unknown key name, three keys where two fit, a value of the wrong type, and an unknown
    // button.
    const struct {
        const char* key;
        const char* text;  // null: an int is stored there
        const char* logged;
    } cases[] = {
        {"Keys_Brake", "Hyper", "Keys_Brake \"Hyper\" is not a list of keys"},
        {"Keys_Brake", "Down S W", "Keys_Brake \"Down S W\" is not a list of keys"},
        {"Keys_Brake", nullptr, "Keys_Brake"},
        {"Pad_Brake", "Turbo", "Pad_Brake \"Turbo\" is not a pad button"},
    };
    for (const auto& c : cases) {
        // Each case needs default bindings and an empty store, or the previous bad entry would
        // still be there.
        resetGame();
        hw::prefs::install(hw::PrefStore::openMemory());
        if (c.text)
            store().setString(c.key, c.text);
        else
            store().setInt(c.key, 5);
        store().setString("Keys_Abs", "J");
        hw::LogCapture log;
        GameKeys::Load();
        EXPECT_TRUE(log.contains(c.logged)) << c.key;
        EXPECT_EQ(binding(GameAction::Brake), (hw::Binding{{Key::Down, Key::S}, GamepadButton::LeftTrigger})) << c.key;
        EXPECT_EQ(binding(GameAction::Abs).keys[0], Key::J) << "the readable ones still count";
    }
}

TEST_F(GameKeysTest, StoredBindingsThatGiveOneKeyToTwoActionsAreAllDropped) {
    // W is Accelerate's second default key, so a stored entry can clash with a default as well.
    // Abs falls back to E although J was valid.
    store().setString("Keys_Brake", "W");
    store().setString("Keys_Abs", "J");
    hw::LogCapture log;
    GameKeys::Load();
    EXPECT_TRUE(log.contains("defaults restored"));
    EXPECT_EQ(binding(GameAction::Brake).keys[0], Key::Down);
    EXPECT_EQ(binding(GameAction::Abs).keys[0], Key::E);
}

} // namespace
