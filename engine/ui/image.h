#pragma once
// A picture on a UI element: a sprite (or a plain colour without one) stretched over the rect,
// sliced into nine parts so corners keep their size, or filled to a fraction.
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

#include <glm/glm.hpp>
#include <string_view>

namespace hw {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: Left or Right; Vertical: Bottom or Top; Radial360: where the sweep starts.
    enum class FillOrigin { Left, Right, Bottom, Top };

    SpriteRef sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Left;
    float fillAmount = 1.f;      // 0..1, Filled only
    bool fillClockwise = true;   // Radial360 only
    // Simple and Filled: keep the sprite's width:height inside the rect, centred.
    bool preserveAspect = false;
    // Sliced: the corner sizes in sprite pixels (left, bottom, right, top), and the canvas
    // units one sprite pixel of the border takes.
    glm::vec4 sliceBorder{0.f};
    float sliceScale = 1.f;

    // Sets the sprite by its registered name; false (and no change) for an unknown name.
    bool setSprite(std::string_view name);
    // A sprite as a nine-sliced image with the given border (sprite pixels, all sides).
    void setSliced(SpriteRef sliced, float border, float scale = 1.f);
};

} // namespace hw
