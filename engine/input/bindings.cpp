/*
 * Keeps one table of actions, each with its defaults and its current binding, and answers queries
 * by looking up the current binding and asking Input about its keys and pad button. define() fills
 * the table and has to come first: until then each action number is out of range and reads as
 * unbound. Rebinding goes through a search of the other actions, while the text functions work on
 * bindings alone and leave the table untouched.
 */
#include "engine/input/bindings.h"

#include <algorithm>
#include <sstream>

namespace hw {
namespace {

struct Action {
    Binding defaults;
    Binding now;
};

// Allocated once and never freed, so the table outlives the destruction of other statics.
std::vector<Action>& table() {
    static std::vector<Action>& t = *new std::vector<Action>;
    return t;
}

bool valid(int action) { return action >= 0 && action < static_cast<int>(table().size()); }

// Key::Unknown marks an empty slot and never counts as had; otherwise two actions with a free slot
// would clash.
bool hasKey(const Binding& b, Key key) {
    return key != Key::Unknown && std::find(b.keys.begin(), b.keys.end(), key) != b.keys.end();
}

// The action other than `self` that has the key (or pad button), or -1.
template <class Has>
int userOther(int self, Has has) {
    for (int i = 0; i < static_cast<int>(table().size()); ++i)
        if (i != self && has(table()[static_cast<size_t>(i)].now)) return i;
    return -1;
}

} // namespace

namespace Bindings {

// Clearing the table ends the life of references that binding() gave out earlier.
void define(std::vector<Binding> defaults) {
    std::vector<Action>& t = table();
    t.clear();
    for (const Binding& b : defaults) t.push_back({b, b});
}

const Binding& binding(int action) {
    static const Binding none;
    return valid(action) ? table()[static_cast<size_t>(action)].now : none;
}

bool held(int action) {
    const Binding& b = binding(action);
    for (Key k : b.keys)
        if (k != Key::Unknown && Input::getKey(k)) return true;
    return b.pad && Input::gamepadButton(*b.pad);
}

bool pressed(int action) {
    const Binding& b = binding(action);
    for (Key k : b.keys)
        if (k != Key::Unknown && Input::getKeyDown(k)) return true;
    return b.pad && Input::gamepadButtonDown(*b.pad);
}

int setKey(int action, int slot, Key key) {
    // A bad action or slot also gives -1, with nothing changed.
    if (!valid(action) || slot < 0 || slot > 1) return -1;
    if (const int other = userOther(action, [key](const Binding& b) { return hasKey(b, key); }); other >= 0)
        return other;
    Binding& b = table()[static_cast<size_t>(action)].now;
    // 1 - slot is the other slot: with F in slot 0, putting F in slot 1 empties slot 0.
    Key& other = b.keys[static_cast<size_t>(1 - slot)];
    if (other == key) other = Key::Unknown;
    b.keys[static_cast<size_t>(slot)] = key;
    return -1;
}

int setPad(int action, std::optional<GamepadButton> button) {
    if (!valid(action)) return -1;
    // Removing the button skips the search, since two actions without a button would compare equal
    // and look like a clash.
    if (button) {
        if (const int other = userOther(action, [button](const Binding& b) { return b.pad == button; }); other >= 0)
            return other;
    }
    table()[static_cast<size_t>(action)].now.pad = button;
    return -1;
}

void set(int action, const Binding& binding) {
    if (valid(action)) table()[static_cast<size_t>(action)].now = binding;
}

void resetAll() {
    for (Action& a : table()) a.now = a.defaults;
}

bool hasClash() {
    const std::vector<Action>& t = table();
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        const Binding& b = t[static_cast<size_t>(i)].now;
        for (Key k : b.keys)
            if (userOther(i, [k](const Binding& o) { return hasKey(o, k); }) >= 0) return true;
        if (b.pad && userOther(i, [&b](const Binding& o) { return o.pad == b.pad; }) >= 0) return true;
    }
    return false;
}

// Empty slots are skipped, so a key alone in slot 1 is written like one in slot 0 and parseKeys
// puts it in slot 0.
std::string keysText(const Binding& binding) {
    std::string out;
    for (Key k : binding.keys) {
        if (k == Key::Unknown) continue;
        if (!out.empty()) out += ' ';
        out += keyName(k);
    }
    return out;
}

std::string padText(const Binding& binding) { return binding.pad ? std::string(padButtonName(*binding.pad)) : ""; }

std::optional<std::array<Key, 2>> parseKeys(std::string_view text) {
    std::array<Key, 2> keys{Key::Unknown, Key::Unknown};
    std::istringstream words{std::string(text)};
    std::string word;
    size_t n = 0;
    while (words >> word) {
        const std::optional<Key> k = keyNamed(word);
        // The count is tested before storing, so a third key name fails instead of writing past
        // the array.
        if (!k || n == keys.size()) return std::nullopt;
        keys[n++] = *k;
    }
    // One key may not fill both slots, the same rule setKey keeps; "K k" fails because names
    // ignore case.
    if (keys[0] != Key::Unknown && keys[0] == keys[1]) return std::nullopt;
    return keys;
}

// The outer optional tells whether the text could be read, the inner one whether it names a
// button: blank text gives a filled outer with an empty inner.
std::optional<std::optional<GamepadButton>> parsePad(std::string_view text) {
    std::istringstream words{std::string(text)};
    std::string word, extra;
    if (!(words >> word)) return std::optional<GamepadButton>{};
    const std::optional<GamepadButton> b = padButtonNamed(word);
    if (!b || (words >> extra)) return std::nullopt;
    return b;
}

} // namespace Bindings
} // namespace hw
