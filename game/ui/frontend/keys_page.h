#pragma once
// The settings page's KEYS panel: every action's two keys and pad button, each cell a button.
// Pressing a cell asks for the new key (or pad button); the next one pressed is bound, unless
// another action has it: then nothing changes and the message names that action. Escape while
// asked cancels. RESET TO DEFAULTS gives every action its first keys back. Every change is
// stored at once (GameKeys) and works at once.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "game/core/game_keys.h"

#include <optional>
#include <vector>

namespace hw {
class Text;
} // namespace hw

class KeysPage : public hw::Behaviour {
public:
    // The cell a press asks about: key slot 0 or 1, or the pad button.
    enum class Cell { Key1, Key2, Pad };
    struct Row {
        GameAction action;
        hw::Ref<hw::Text> key1, key2, pad;  // the cells' labels
    };
    std::vector<Row> rows;
    hw::Ref<hw::Text> message;

    // Labels from the bindings in force, no question asked, no message.
    void onEnable() override;
    // The key or pad button answering the question.
    void onFrame() override;

    // Asks for the new key or button of the action's cell.
    void Listen(GameAction action, Cell cell);
    void ResetToDefaults();
    // A question asked, or answered this frame (so the back key that cancelled it does no more).
    bool Busy() const;
    // Cancels the question.
    void Cancel();

private:
    struct Question {
        GameAction action;
        Cell cell;
    };
    std::optional<Question> asking_;
    int64_t answeredFrame_ = -1;

    void refresh();
    void say(const std::string& text);
    void answered();
};
