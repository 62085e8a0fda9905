#pragma once
// Images made in code (sprites for the UI, simple textures for meshes). Pixels are RGBA8,
// rows from the top. Sprites are shared, immutable once made, and looked up by name.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

struct Sprite {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4
    // Bumped when the pixels change, so the renderer re-uploads them.
    uint32_t version = 1;
};

using SpriteRef = std::shared_ptr<const Sprite>;

// Process-wide sprite library. register replaces a sprite of the same name.
void registerSprite(std::shared_ptr<Sprite> sprite);
SpriteRef findSprite(std::string_view name);

} // namespace hw
