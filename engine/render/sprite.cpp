#include "engine/render/sprite.h"

#include <map>

namespace hw {

namespace {
struct Entry {
    SpriteRef sprite;
    std::function<std::shared_ptr<Sprite>()> make;  // empty once run, or for a made sprite
};

std::map<std::string, Entry, std::less<>>& library() {
    static std::map<std::string, Entry, std::less<>> sprites;
    return sprites;
}
} // namespace

const std::vector<uint8_t>& Sprite::pixels() const {
    if (paintOnNeed) {
        // Moved out first, so the painter is dropped after its one run even if it looks back here.
        auto paint = std::move(paintOnNeed);
        paintOnNeed = nullptr;
        paint(rgba);
    }
    return rgba;
}

void registerSprite(std::shared_ptr<Sprite> sprite) {
    if (!sprite) return;
    std::string name = sprite->name;
    library()[std::move(name)] = Entry{std::move(sprite), nullptr};
}

void registerSpriteMaker(std::string name, std::function<std::shared_ptr<Sprite>()> make) {
    if (!make) return;
    library()[std::move(name)] = Entry{nullptr, std::move(make)};
}

SpriteRef findSprite(std::string_view name) {
    auto it = library().find(name);
    if (it == library().end()) return nullptr;
    Entry& e = it->second;
    if (e.make) {
        // Cleared before it runs, so a maker that looks itself up cannot recurse.
        auto make = std::move(e.make);
        e.make = nullptr;
        if (std::shared_ptr<Sprite> made = make()) {
            made->name = it->first;
            e.sprite = std::move(made);
        }
    }
    return e.sprite;
}

} // namespace hw
