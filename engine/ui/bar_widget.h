#pragma once
// A bar that shows a value following the shared static ValuePassed: every frame its value is
// ValuePassed clamped to minValue..maxValue, shown as the fill amount of its fill image and,
// with a label, as a whole number. With `animate` on it runs back and forth between its limits
// on its own instead.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <string>

namespace hw {

class BarWidget : public Component, public PointerPassive {
public:
    // Shared by every bar; process state (Engine::reset sets it to 0).
    static int ValuePassed;

    float minValue = 0.f;
    float maxValue = 100.f;
    // Defaults to the first filled image on this object or below it, found at creation.
    Ref<Image> fillImage;
    Ref<Text> label;
    std::string labelSuffix = "%";
    bool animate = false;
    float animateSpeed = 50.f;  // value units per second, game time

    float value() const { return value_; }
    // 0..1 between min and max.
    float normalizedValue() const;

    void onCreate() override;
    void onFrame() override;

private:
    float value_ = 0.f;
    float animateDirection_ = 1.f;
    void show();
};

} // namespace hw
