/*
 * Checks that the sprite names the UI and the game publish lead to visible images, and that the
 * two name lists do not overlap. The first test registers both sets, then walks their joined names
 * and reads each sprite's pixels; the second compares the lists alone.
 */
#include "content/sprites/game_sprites.h"
#include "engine/render/sprite.h"
#include "engine/ui/sprite_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace hw;

namespace {

TEST(GameSprites, EveryPaintedSpriteIsRegisteredAndNotBlank) {
    ui::registerUiSprites();
    registerGameSprites();
    std::vector<std::string> names = ui::uiSpriteNames();
    names.insert(names.end(), gameSpriteNames().begin(), gameSpriteNames().end());
    // An empty list would let the loop below pass without checking a single sprite.
    ASSERT_GE(names.size(), 30u);
    for (const std::string& name : names) {
        SpriteRef s = findSprite(name);
        ASSERT_TRUE(s) << name;
        const std::vector<uint8_t>& rgba = s->pixels();
        ASSERT_EQ(rgba.size(), static_cast<size_t>(s->width * s->height * 4)) << name;
        int opaque = 0, clear = 0;
        // Byte 3 of each RGBA group is alpha. Values 1 to 200 count on neither side, so soft edges
        // alone cannot pass either check.
        for (size_t i = 3; i < rgba.size(); i += 4) {
            opaque += rgba[i] > 200;
            clear += rgba[i] == 0;
        }
        EXPECT_GT(opaque, 0) << name << " draws nothing";
        if (name != "ui/backdrop") {
            EXPECT_GT(clear, 0) << name << " has no transparent surround";
        }
    }
}

TEST(GameSprites, LeaveTheEngineSkinsInPlace) {
    const std::set<std::string> skins(ui::uiSpriteNames().begin(), ui::uiSpriteNames().end());
    for (const std::string& name : gameSpriteNames()) EXPECT_FALSE(skins.count(name)) << name << " would replace a skin";
    EXPECT_EQ(std::set<std::string>(gameSpriteNames().begin(), gameSpriteNames().end()).size(), gameSpriteNames().size())
        << "each name once";
}

} // namespace
