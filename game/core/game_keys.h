#pragma once
// The game's actions on keys and the pad, rebindable by the player and kept in the preference
// store: "Keys_<Action>" holds the keys by name ("Up W"), "Pad_<Action>" the pad button
// ("RightTrigger", "" for none), for each action below by its store name. Stored bindings are
// read at start (Load); one that cannot be read, or that would give a key to two actions, is
// left out with a log line and the defaults hold.
#include "engine/input/input.h"

#include <optional>
#include <string>

enum class GameAction {
    Accelerate, Brake, SteerLeft, SteerRight, Forward, Reverse, Indicator, ChangeView, Pause, Back, HandBrake,
    AllWheelDrive, Abs, Fullscreen, Screenshot, SceneDump,
};
inline constexpr int kGameActionCount = static_cast<int>(GameAction::SceneDump) + 1;

namespace GameKeys {

// A key or the pad button of the action is held / went down this frame (the actions are
// defined with their defaults on first use).
bool held(GameAction action);
bool pressed(GameAction action);

// The name players read ("ACCELERATE") and the store name ("Accelerate").
const char* Caption(GameAction action);
const char* StoreName(GameAction action);
// What the action's keys slot (0 or 1) and pad button read as on the keys page: the key's name
// (a pad button's short form: "RT", "D-UP"), or "-" for none.
std::string KeyLabel(GameAction action, int slot);
std::string PadLabel(GameAction action);

// Rebinds and stores at once. When another action has the key or button, nothing changes and
// that action is returned.
std::optional<GameAction> SetKey(GameAction action, int slot, hw::Key key);
std::optional<GameAction> SetPad(GameAction action, hw::GamepadButton button);
// Every action back to its defaults, stored.
void ResetToDefaults();

// Reads the stored bindings over the defaults.
void Load();

} // namespace GameKeys
