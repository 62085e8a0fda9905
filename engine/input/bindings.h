#pragma once
// Action bindings: the game numbers its actions and gives each its default keys and pad button;
// players rebind them, and game code asks whether an action is held or went down instead of asking for
// keys, so a rebinding takes effect at the next query. Main thread only.
//
// Actions are numbered by the game (0 .. actionCount()-1, in the order define() got them). Each
// is worked by up to two keys and one pad button; a key or a pad button works at most one action.
#include "engine/input/input.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

struct Binding {
    std::array<Key, 2> keys{Key::Unknown, Key::Unknown};  // Key::Unknown: no key in that slot
    std::optional<GamepadButton> pad;

    bool operator==(const Binding&) const = default;
};

namespace Bindings {

// Replaces the action table with one action per entry, each at those defaults.
void define(std::vector<Binding> defaults);
// The action's binding now; an empty binding for a number out of range.
const Binding& binding(int action);

// A key of the action is held, or its pad button is.
bool held(int action);
// A key or the pad button of the action went down this frame.
bool pressed(int action);

// Puts `key` in slot 0 or 1 of the action (Key::Unknown empties the slot). When another action
// already has it, nothing changes and that action's number is returned; otherwise -1. A key the
// action has in its other slot moves to this one.
int setKey(int action, int slot, Key key);
// The same for the action's pad button (nothing: no button).
int setPad(int action, std::optional<GamepadButton> button);
// Sets the whole binding without clash checks (a stored binding being restored).
void set(int action, const Binding& binding);
// Every action back to its defaults.
void resetAll();
// A key or pad button works two actions (only set() can make that happen).
bool hasClash();

// Text forms as the preference store keeps them: keys as their names joined by blanks ("Up W",
// "" for none), a pad button as its name ("RightTrigger", "" for none).
std::string keysText(const Binding& binding);
std::string padText(const Binding& binding);
// Reads those forms back; nothing when a word is not a key (or pad button) name or there are
// more than two keys.
std::optional<std::array<Key, 2>> parseKeys(std::string_view text);
std::optional<std::optional<GamepadButton>> parsePad(std::string_view text);

} // namespace Bindings
} // namespace hw
