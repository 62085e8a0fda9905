#pragma once
// How big a text comes out, as the renderer draws it, and the font size that makes it fit its
// box. The measuring comes from whoever has the font (the platform module, with or without a
// window); without one nothing is measured and texts are drawn at their own size.
#include <glm/glm.hpp>

#include <functional>
#include <optional>
#include <string>

namespace hw {

// Width and height in pixels of `text` drawn at `pixelSize`, wrapped at `wrapWidth` pixels when
// wider than that (0: only at its newlines).
using TextMeasure = std::function<glm::ivec2(const std::string& text, int pixelSize, bool bold, int wrapWidth)>;
// Installs the measure (empty: none); main thread.
void setTextMeasure(TextMeasure measure);
bool canMeasureText();

struct TextFit {
    int pixelSize = 0;   // the size it is drawn at
    glm::vec2 size{0.f}; // pixels, wrapped at the box's width
    bool fits = false;   // within the box (a pixel of slack)
};

// Lays `text` out in a box of `box` pixels: at `pixelSize` when it fits, else at the largest
// smaller size that does, down to kSmallestShrink of its own (where it is left, overflowing).
// Nothing when no measure is installed or the text is empty.
std::optional<TextFit> fitText(const std::string& text, float pixelSize, bool bold, glm::vec2 box);
inline constexpr float kSmallestShrink = 0.6f;

} // namespace hw
