/*
 * Ties the game's actions to the input layer and the preference store. One table gives each action
 * its caption, store name and default binding, and an action's enum value is both its row there
 * and its index in the input layer. The live bindings sit in the input layer; the public functions
 * that touch them first make sure the table has been handed over. A successful rebind or a reset
 * copies the bindings to the store, while Load goes the other way and lays the stored ones over
 * the defaults.
 */
#include "game/core/game_keys.h"

#include "engine/core/log.h"
#include "engine/input/bindings.h"
#include "engine/prefs/prefs.h"

#include <array>
#include <vector>

namespace {

using hw::GamepadButton;
using hw::Key;
namespace Bindings = hw::Bindings;

struct ActionRow {
    GameAction action;
    const char* caption;
    const char* storeName;
    hw::Binding defaults;
};

// Rows must stand in the order of GameAction, because row() and the input layer both index by the
// enum value. The assertion below checks only the number of rows, so the order has to be kept by
// hand. Key::Unknown marks an empty key slot and {} an action without a pad button.
const ActionRow kActions[] = {
    {GameAction::Accelerate, "ACCELERATE", "Accelerate", {{Key::Up, Key::W}, GamepadButton::RightTrigger}},
    {GameAction::Brake, "BRAKE", "Brake", {{Key::Down, Key::S}, GamepadButton::LeftTrigger}},
    {GameAction::SteerLeft, "STEER LEFT", "SteerLeft", {{Key::Left, Key::A}, {}}},
    {GameAction::SteerRight, "STEER RIGHT", "SteerRight", {{Key::Right, Key::D}, {}}},
    {GameAction::Forward, "FORWARD", "Forward", {{Key::F, Key::Unknown}, GamepadButton::DpadUp}},
    {GameAction::Reverse, "REVERSE", "Reverse", {{Key::R, Key::Unknown}, GamepadButton::DpadDown}},
    {GameAction::Indicator, "INDICATOR", "Indicator", {{Key::I, Key::Unknown}, GamepadButton::X}},
    {GameAction::ChangeView, "CHANGE VIEW", "ChangeView", {{Key::C, Key::Unknown}, GamepadButton::Y}},
    {GameAction::Pause, "PAUSE", "Pause", {{Key::P, Key::Unknown}, GamepadButton::Start}},
    {GameAction::Back, "BACK", "Back", {{Key::Escape, Key::Unknown}, {}}},
    {GameAction::HandBrake, "HAND BRAKE", "HandBrake", {{Key::Space, Key::Unknown}, {}}},
    {GameAction::AllWheelDrive, "ALL-WHEEL DRIVE", "AllWheelDrive", {{Key::Q, Key::Unknown}, {}}},
    {GameAction::Abs, "ABS", "Abs", {{Key::E, Key::Unknown}, {}}},
    {GameAction::Fullscreen, "FULLSCREEN", "Fullscreen", {{Key::F11, Key::Unknown}, {}}},
    {GameAction::Screenshot, "SCREENSHOT", "Screenshot", {{Key::F12, Key::Unknown}, {}}},
    {GameAction::SceneDump, "SCENE DUMP", "SceneDump", {{Key::F10, Key::Unknown}, {}}},
};
static_assert(std::size(kActions) == kGameActionCount);

// What getString gives for a key that holds a number: no binding reads like this.
constexpr const char* kNotText = "\x01";

int id(GameAction a) { return static_cast<int>(a); }
const ActionRow& row(GameAction a) { return kActions[id(a)]; }

// The table goes to the input layer once; it lives there for the rest of the process.
void defineOnce() {
    // A local static is initialised once, so later calls cost a check and cannot put the defaults
    // back over the player's bindings.
    static const bool defined = [] {
        std::vector<hw::Binding> defaults;
        for (const ActionRow& r : kActions) defaults.push_back(r.defaults);
        Bindings::define(std::move(defaults));
        return true;
    }();
    (void)defined;
}

// The store name is part of the saved key, as in "Keys_SteerLeft"; renaming one in the table
// orphans what players have saved under it.
std::string keysKey(GameAction a) { return std::string("Keys_") + row(a).storeName; }
std::string padKey(GameAction a) { return std::string("Pad_") + row(a).storeName; }

// Reads the live binding back from the input layer, so call it after the change. Keys and pad are
// both written, even when only one of them changed.
void store(GameAction a) {
    hw::PrefStore& s = hw::prefs::store();
    const hw::Binding& b = Bindings::binding(id(a));
    s.setString(keysKey(a), Bindings::keysText(b));
    s.setString(padKey(a), Bindings::padText(b));
}

// A negative index from the input layer means that no other action holds the key or button.
std::optional<GameAction> clash(int other) {
    if (other < 0) return std::nullopt;
    return static_cast<GameAction>(other);
}

} // namespace

namespace GameKeys {

bool held(GameAction action) {
    defineOnce();
    return Bindings::held(id(action));
}

bool pressed(GameAction action) {
    defineOnce();
    return Bindings::pressed(id(action));
}

const char* Caption(GameAction action) { return row(action).caption; }
const char* StoreName(GameAction action) { return row(action).storeName; }

std::string KeyLabel(GameAction action, int slot) {
    defineOnce();
    const hw::Binding& b = Bindings::binding(id(action));
    // Any slot other than 1 reads as slot 0, which keeps the index inside the pair.
    const Key k = b.keys[static_cast<size_t>(slot == 1 ? 1 : 0)];
    return k == Key::Unknown ? "-" : std::string(hw::keyName(k));
}

std::string PadLabel(GameAction action) {
    defineOnce();
    const std::optional<GamepadButton> pad = Bindings::binding(id(action)).pad;
    if (!pad) return "-";
    // Short forms that fit the keys page's cells; the rest read as their names.
    const struct {
        GamepadButton button;
        const char* label;
    } shortNames[] = {{GamepadButton::LeftTrigger, "LT"},       {GamepadButton::RightTrigger, "RT"},
                      {GamepadButton::LeftShoulder, "LB"},      {GamepadButton::RightShoulder, "RB"},
                      {GamepadButton::DpadUp, "D-UP"},          {GamepadButton::DpadDown, "D-DOWN"},
                      {GamepadButton::DpadLeft, "D-LEFT"},      {GamepadButton::DpadRight, "D-RIGHT"}};
    for (const auto& s : shortNames)
        if (s.button == *pad) return s.label;
    return std::string(hw::padButtonName(*pad));
}

std::optional<GameAction> SetKey(GameAction action, int slot, Key key) {
    defineOnce();
    if (auto other = clash(Bindings::setKey(id(action), slot, key))) return other;
    store(action);
    return std::nullopt;
}

std::optional<GameAction> SetPad(GameAction action, GamepadButton button) {
    defineOnce();
    if (auto other = clash(Bindings::setPad(id(action), button))) return other;
    store(action);
    return std::nullopt;
}

void ResetToDefaults() {
    defineOnce();
    Bindings::resetAll();
    // Groups the 32 writes, two for each of the 16 actions, so the store never keeps a half-reset
    // set.
    hw::PrefStore::Transaction together(hw::prefs::store());
    for (const ActionRow& r : kActions) store(r.action);
}

void Load() {
    defineOnce();
    // Starting from the defaults gives an action without a stored entry its default, and drops
    // whatever was bound before the call.
    Bindings::resetAll();
    const hw::PrefStore& s = hw::prefs::store();
    for (const ActionRow& r : kActions) {
        hw::Binding b = Bindings::binding(id(r.action));
        if (s.hasKey(keysKey(r.action))) {
            // The entry exists, so getting the fallback back means it holds no text. An empty
            // string could not serve as that mark, since it is a valid entry for no pad button.
            const std::string text = s.getString(keysKey(r.action), kNotText);
            if (auto keys = text == kNotText ? std::nullopt : Bindings::parseKeys(text))
                b.keys = *keys;
            else
                hw::logLine("Key bindings: " + keysKey(r.action) + " \"" + text + "\" is not a list of keys; kept the default");
        }
        if (s.hasKey(padKey(r.action))) {
            const std::string text = s.getString(padKey(r.action), kNotText);
            if (auto pad = text == kNotText ? std::nullopt : Bindings::parsePad(text))
                b.pad = *pad;
            else
                hw::logLine("Key bindings: " + padKey(r.action) + " \"" + text + "\" is not a pad button; kept the default");
        }
        // Clashes are looked for only after the last action is set. With Up and Down swapped in
        // the store, Accelerate takes Down while Brake still has it by default, and a check at
        // this point would refuse a good set.
        Bindings::set(id(r.action), b);
    }
    if (Bindings::hasClash()) {
        hw::logLine("Key bindings: the stored bindings give one key or button to two actions; defaults restored");
        // All actions go back, not just the two that clash. The store is left as it is, so the
        // same message comes at the next load until a rebind or a reset overwrites the entries.
        Bindings::resetAll();
    }
}

} // namespace GameKeys
