#include "engine/ui/canvas.h"

#include "engine/render/screen.h"
#include "engine/ui/ui_draw.h"

#include <algorithm>
#include <cmath>

namespace hw {

float Canvas::scaleFactor() const {
    const glm::vec2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    const glm::vec2 ref = glm::max(referenceResolution, glm::vec2(1.f));
    // Blended on a log scale, so that halving one side and doubling the other cancel out.
    if (fit == Fit::Expand) return std::min(screen.x / ref.x, screen.y / ref.y);
    const float logW = std::log2(screen.x / ref.x);
    const float logH = std::log2(screen.y / ref.y);
    return std::exp2(logW + (logH - logW) * std::clamp(matchWidthOrHeight, 0.f, 1.f));
}

glm::vec2 Canvas::size() const {
    return glm::vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) / scaleFactor();
}

void Canvas::onEnable() { ui::addCanvas(*this); }
void Canvas::onDisable() { ui::removeCanvas(*this); }

} // namespace hw
