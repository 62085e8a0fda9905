#pragma once
// Images made in code (sprites for the UI, simple textures for meshes). Pixels are RGBA8,
// rows from the top. Sprites are shared, immutable once made, and looked up by name. A sprite's
// size is known as soon as it is made; its pixels may be painted later, at their first need
// (a run that never draws never pays for them).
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
    // Pixels (width * height * 4) given at once by whoever makes the sprite. Read them through
    // pixels(): a sprite painted on need has none here until then.
    mutable std::vector<uint8_t> rgba;
    // Bumped when the pixels change, so the renderer re-uploads them.
    uint32_t version = 1;
    // Fills `rgba` at the first pixels() call; runs once and is then dropped. Empty for a sprite
    // made with its pixels.
    mutable std::function<void(std::vector<uint8_t>& rgba)> paintOnNeed{};

    // The pixels, painted now if they were left for later. Main thread only; the reference
    // lives as long as the sprite.
    const std::vector<uint8_t>& pixels() const;
    // True once the pixels are there (given at once, or painted by an earlier pixels()).
    bool painted() const { return !paintOnNeed; }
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
