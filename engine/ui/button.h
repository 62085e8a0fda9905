#pragma once
// A button: runs its click listeners when a pointer goes down on it and comes up over it again.
#include "engine/core/object.h"
#include "engine/ui/selectable.h"

#include <functional>
#include <string>
#include <vector>

namespace hw {

class Button : public Selectable {
public:
    // Run in order on each click; a listener may add more (they run from the next click).
    std::vector<std::function<void()>> onClick;

    void addOnClick(std::function<void()> listener) { onClick.push_back(std::move(listener)); }
    // Runs `target`'s operation named `operation` (HW_OPERATIONS) on each click; a target that is
    // gone by then is skipped.
    void addOnClick(Component* target, std::string operation);
    // Runs before the listeners of every click a pointer makes on any button (not of click()),
    // e.g. the game's click sound. Empty: nothing.
    static inline std::function<void()> pointerClickFeedback;

    // Runs the listeners now, as a click does (nothing when not interactable).
    void click();

    void onPointerUp(const PointerEvent& event) override;
};

} // namespace hw
