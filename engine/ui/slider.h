#pragma once
// A slider: a value between min and max set by pressing or dragging along the element's rect.
// It keeps its fill rect (stretched from the start to the value) and its handle (anchored at the
// value) in place.
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

#include <functional>
#include <vector>

namespace hw {

enum class SlideDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public PointerDragHandler {
public:
    float minValue = 0.f;
    float maxValue = 1.f;
    // Values snap to whole numbers (a two-position gear slider: 0 and 1).
    bool wholeNumbers = false;
    SlideDirection direction = SlideDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    // Run with the new value whenever it changes (by the pointer or setValue).
    std::vector<std::function<void(float)>> onValueChanged;

    float value() const { return value_; }
    // Clamps to min..max, snaps when wholeNumbers; runs the listeners if the value changed.
    void setValue(float v);
    // The same without running the listeners (for code that mirrors saved state).
    void setValueWithoutNotify(float v);
    // 0..1 between min and max.
    float normalizedValue() const;
    void setNormalizedValue(float n);
    void addOnValueChanged(std::function<void(float)> listener) { onValueChanged.push_back(std::move(listener)); }

    void onCreate() override;
    void onLateFrame() override;
    void onPointerDown(const PointerEvent& event) override;
    void onPointerDrag(const PointerEvent& event) override;

private:
    float value_ = 0.f;
    float constrain(float v) const;
    void setFromPointer(glm::vec2 windowPosition);
    void updateVisuals();
};

} // namespace hw
