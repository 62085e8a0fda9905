#pragma once
// Controls the player presses (buttons, sliders, scroll bars): interactable flag and the tint
// they put on their target graphic for the normal, pressed and disabled looks.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"

#include <glm/glm.hpp>

namespace hw {

class Selectable : public Component {
public:
    bool interactable = true;
    // Defaults to the first graphic on the same object, looked up at creation.
    Ref<Graphic> targetGraphic;
    glm::vec4 normalColor{1.f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // True while a pointer that went down on this control is held.
    bool pressed() const { return pressedPointer_ >= 0; }

    void onCreate() override;
    void onDisable() override;
    void onLateFrame() override;
    void onPointerDown(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;

protected:
    // The pressing pointer's id, or -1.
    int pressedPointer_ = -1;
    void applyTint();
};

} // namespace hw
