/*
 * Shows a number as an image's fill amount and a rounded text label, taking it each frame either
 * from the static ValuePassed or from a sweep that bounces between the two limits.
 */
#include "engine/ui/bar_widget.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"

#include <algorithm>
#include <cmath>

namespace hw {

// One value shared by all bars that don't animate.
int BarWidget::ValuePassed = 0;

float BarWidget::normalizedValue() const {
    if (maxValue == minValue) return 0.f;
    // Also works with reversed limits: min 10, max 0 and value 2.5 give 0.75.
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void BarWidget::onCreate() {
    if (!fillImage)
        for (Image* img : gameObject().getComponentsInChildren<Image>(true))
            if (img->type == Image::Type::Filled) {
                fillImage = img;
                break;
            }
    // std::clamp needs its bounds in order, and minValue may be the larger.
    value_ = std::clamp(static_cast<float>(ValuePassed), std::min(minValue, maxValue), std::max(minValue, maxValue));
    show();
}

void BarWidget::onFrame() {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (animate) {
        value_ += animateDirection_ * animateSpeed * Time::deltaTime();
        if (value_ >= hi) animateDirection_ = -1.f;
        if (value_ <= lo) animateDirection_ = 1.f;
        value_ = std::clamp(value_, lo, hi);
    } else {
        value_ = std::clamp(static_cast<float>(ValuePassed), lo, hi);
    }
    show();
}

void BarWidget::show() {
    if (Image* f = fillImage.get()) f->fillAmount = normalizedValue();
    if (Text* t = label.get()) t->text = std::to_string(static_cast<int>(std::lround(value_))) + labelSuffix;
}

} // namespace hw
