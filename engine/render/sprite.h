#pragma once
// Images made in code (sprites for the UI, simple textures for meshes). Pixels are RGBA8,
// rows from the top. Sprites are shared, immutable once made, and looked up by name.
#include <cstdint>
#include <functional>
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

// Process-wide sprite library, main thread only. Each register call replaces whatever was
// registered under the same name.
// Registers a made sprite under its own name; null is ignored.
void registerSprite(std::shared_ptr<Sprite> sprite);
// Registers `name` with a maker that runs once, at the first findSprite(name); the sprite it
// returns is named `name` and kept. A maker returning null leaves the name without a sprite.
void registerSpriteMaker(std::string name, std::function<std::shared_ptr<Sprite>()> make);
// The sprite registered under `name`, made now if only its maker was registered; null if none.
SpriteRef findSprite(std::string_view name);

} // namespace hw
