#pragma once
// A scroll bar: a value 0..1 set by dragging its handle (or pressing its track, which jumps the
// handle there). With a content rect it scrolls that content inside the content's parent (the
// viewport): horizontally the content's anchored x is -value * (content width - viewport
// width); vertically (value 1 at the top) its anchored y is (1 - value) * (content height -
// viewport height). Anchor the content to the viewport's left (or top) edge.
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"

#include <functional>
#include <vector>

namespace hw {

class Scrollbar : public Selectable, public PointerDragHandler {
public:
    SlideDirection direction = SlideDirection::LeftToRight;
    // Handle length as a fraction of the track, 0..1.
    float size = 0.2f;
    // 0 or 1: continuous; n > 1: the value snaps to n evenly spaced steps.
    int numberOfSteps = 0;
    Ref<RectTransform> handleRect;
    Ref<RectTransform> content;
    std::vector<std::function<void(float)>> onValueChanged;

    float value() const { return value_; }
    // Clamps to 0..1 and snaps to the steps; runs the listeners if the value changed.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    void addOnValueChanged(std::function<void(float)> listener) { onValueChanged.push_back(std::move(listener)); }

    void onCreate() override;
    void onLateFrame() override;
    void onPointerDown(const PointerEvent& event) override;
    void onPointerDrag(const PointerEvent& event) override;

private:
    float value_ = 0.f;
    float grabOffset_ = 0.f;  // pointer minus handle centre, 0..1 of the track, while dragging
    float constrain(float v) const;
    std::optional<float> trackPosition(glm::vec2 windowPosition) const;
    void updateVisuals();
};

} // namespace hw
