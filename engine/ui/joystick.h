#pragma once
// The on-screen joystick. Drag the knob (a child element) within `radius` of the base's centre;
// its offset over the radius (-1..1 each way, length at most 1) is written to the virtual axes
// (Input::setAxis, "Horizontal" and "Vertical" by default). Released or disabled, it returns to 0.
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

#include <string>

namespace hw {

class Joystick : public Component, public PointerDragHandler {
public:
    Ref<RectTransform> knob;
    // Canvas units; 0 or less: half the base's smaller side.
    float radius = 0.f;
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";

    glm::vec2 value() const { return value_; }
    bool held() const { return pointer_ >= 0; }
    // Puts the knob at a value (length clamped to 1) while no finger holds it; for keys and pads.
    void setValue(glm::vec2 v);

    void onDisable() override;
    void onPointerDown(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;
    void onPointerDrag(const PointerEvent& event) override;

private:
    glm::vec2 value_{0.f};
    int pointer_ = -1;
    float effectiveRadius() const;
    void follow(glm::vec2 windowPosition);
    void apply(glm::vec2 v);
};

} // namespace hw
