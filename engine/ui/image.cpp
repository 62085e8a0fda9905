/*
 * Changes an image's sprite, either by name lookup or together with the settings that draw it
 * nine-sliced.
 */
#include "engine/ui/image.h"

namespace hw {

bool Image::setSprite(std::string_view name) {
    SpriteRef s = findSprite(name);
    if (!s) return false;
    sprite = std::move(s);
    return true;
}

void Image::setSliced(SpriteRef sliced, float border, float scale) {
    sprite = std::move(sliced);
    type = Type::Sliced;
    sliceBorder = glm::vec4(border);
    sliceScale = scale;
}

} // namespace hw
