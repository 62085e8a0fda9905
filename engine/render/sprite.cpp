#include "engine/render/sprite.h"

#include <map>

namespace hw {

namespace {
std::map<std::string, SpriteRef, std::less<>>& library() {
    static std::map<std::string, SpriteRef, std::less<>> sprites;
    return sprites;
}
} // namespace

void registerSprite(std::shared_ptr<Sprite> sprite) {
    if (!sprite) return;
    library()[sprite->name] = std::move(sprite);
}

SpriteRef findSprite(std::string_view name) {
    auto it = library().find(name);
    return it == library().end() ? nullptr : it->second;
}

} // namespace hw
