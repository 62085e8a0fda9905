#pragma once
// A text label laid out inside its element's rect. UTF-8, Chinese included; the renderer
// shapes it with the game's font. Rotation does not turn text: it is drawn in the screen bounds
// of its rect, at its font size times the element's scale.
#include "engine/render/ui_draw_list.h"
#include "engine/ui/graphic.h"

#include <string>

namespace hw {

class Text : public Graphic {
public:
    std::string text;  // UTF-8
    float fontSize = 28.f;  // canvas units
    TextAlign alignment = TextAlign::MiddleCenter;
    bool bold = false;
};

} // namespace hw
