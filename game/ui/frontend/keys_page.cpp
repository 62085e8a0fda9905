/*
 * Rebinds controls through a single pending question, asking_. Listen sets it, and onFrame waits
 * for an input, passes it to GameKeys, then clears the question and refreshes the labels. The
 * frame of an answer or a cancel is remembered, so Busy still holds for the rest of that frame.
 */
#include "game/ui/frontend/keys_page.h"

#include "engine/core/time.h"
#include "engine/core/translation.h"
#include "engine/input/input.h"
#include "engine/ui/text.h"

#include <cctype>
#include <string>

namespace {

std::string upper(std::string s) {
    // The cast matters because toupper is undefined for negative char values, which bytes outside
    // ASCII can be.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

void KeysPage::onEnable() {
    asking_.reset();
    refresh();
    say("");
}

void KeysPage::refresh() {
    for (const Row& r : rows) {
        if (hw::Text* t = r.key1.get()) t->text = upper(GameKeys::KeyLabel(r.action, 0));
        if (hw::Text* t = r.key2.get()) t->text = upper(GameKeys::KeyLabel(r.action, 1));
        if (hw::Text* t = r.pad.get()) t->text = upper(GameKeys::PadLabel(r.action));
    }
}

void KeysPage::say(const std::string& text) {
    if (hw::Text* t = message.get()) t->text = text;
}

void KeysPage::Listen(GameAction action, Cell cell) {
    // A new request replaces a pending one, so only the last cell pressed is waiting.
    asking_ = Question{action, cell};
    const std::string what = hw::tr(GameKeys::Caption(action));
    say(cell == Cell::Pad ? hw::tr("PRESS A PAD BUTTON FOR {0} (ESCAPE: CANCEL)", what)
                          : hw::tr("PRESS A KEY FOR {0} (ESCAPE: CANCEL)", what));
}

void KeysPage::Cancel() {
    // With no question pending the message stays as it is.
    if (!asking_) return;
    asking_.reset();
    answered();
    say("");
}

bool KeysPage::Busy() const { return asking_.has_value() || answeredFrame_ == hw::Time::frameCount(); }

void KeysPage::answered() { answeredFrame_ = hw::Time::frameCount(); }

void KeysPage::onFrame() {
    if (!asking_) return;
    const Question q = *asking_;
    // Checked before any key is read, so Escape cancels and cannot be bound here, even when a pad
    // button is asked for.
    if (hw::Input::getKeyDown(hw::Key::Escape)) {
        Cancel();
        return;
    }
    std::optional<GameAction> other;
    std::string name;
    if (q.cell == Cell::Pad) {
        const std::optional<hw::GamepadButton> b = hw::Input::anyPadButtonDown();
        if (!b) return;
        name = std::string(hw::padButtonName(*b));
        other = GameKeys::SetPad(q.action, *b);
    } else {
        const hw::Key k = hw::Input::anyKeyDown();
        if (k == hw::Key::Unknown) return;
        name = std::string(hw::keyName(k));
        other = GameKeys::SetKey(q.action, q.cell == Cell::Key1 ? 0 : 1, k);
    }
    asking_.reset();
    answered();
    name = upper(name);
    // A value in `other` is the action already holding that input, and the question is closed in
    // either case.
    if (other)
        say(hw::tr("{0} IS ALREADY USED FOR {1}: NOT CHANGED", name, hw::tr(GameKeys::Caption(*other))));
    else
        say(hw::tr(GameKeys::Caption(q.action)) + ": " + name);
    refresh();
}

void KeysPage::ResetToDefaults() {
    asking_.reset();
    GameKeys::ResetToDefaults();
    refresh();
    say(hw::tr("EVERY KEY IS BACK TO ITS DEFAULT"));
}
