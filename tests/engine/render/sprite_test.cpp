/*
 * Checks the library that finds sprites by name, where an entry is either a finished sprite or a
 * maker that runs at the first look-up. The tests register under names of their own, look them up
 * and tell the results apart by width.
 */
#include "engine/render/sprite.h"

#include <gtest/gtest.h>

#include <memory>

using namespace hw;

namespace {

std::shared_ptr<Sprite> spriteOf(const char* name, int width) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    s->width = width;
    // One row of opaque white pixels, four bytes each, is enough, since the tests look only at
    // name and width.
    s->height = 1;
    s->rgba.assign(static_cast<size_t>(width) * 4, 255);
    return s;
}

TEST(SpriteLibrary, MakerRunsOnceAtTheFirstLookUpAndNamesItsSprite) {
    int calls = 0;
    registerSpriteMaker("test/lazy", [&] {
        ++calls;
        // The maker returns a different name on purpose: the sprite must end up under the name it
        // was registered with.
        return spriteOf("whatever the maker says", 3);
    });
    EXPECT_EQ(calls, 0) << "registering paints nothing";
    SpriteRef first = findSprite("test/lazy");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "test/lazy");
    EXPECT_EQ(first->width, 3);
    // The same pointer comes back, so the sprite made first is kept and shared.
    EXPECT_EQ(findSprite("test/lazy"), first);
    EXPECT_EQ(calls, 1);
}

TEST(SpriteLibrary, LaterRegistrationsReplaceEarlierOnesOfEitherKind) {
    int calls = 0;
    registerSpriteMaker("test/replaced", [&] {
        ++calls;
        return spriteOf("test/replaced", 1);
    });
    registerSprite(spriteOf("test/replaced", 2));
    EXPECT_EQ(findSprite("test/replaced")->width, 2);
    EXPECT_EQ(calls, 0) << "a replaced maker never runs";

    // This replaces in the other direction, a maker over a finished sprite; width 5 shows that the
    // old one is no longer found.
    registerSpriteMaker("test/replaced", [] { return spriteOf("test/replaced", 5); });
    EXPECT_EQ(findSprite("test/replaced")->width, 5);
}

TEST(SpriteLibrary, MakerThatFailsOrLooksItselfUpLeavesNoSprite) {
    registerSpriteMaker("test/failing", [] { return std::shared_ptr<Sprite>(); });
    EXPECT_EQ(findSprite("test/failing"), nullptr);
    EXPECT_EQ(findSprite("test/failing"), nullptr);

    registerSpriteMaker("test/self", [] {
        // Without this null answer the maker would call itself without end. The sprite it returns
        // afterwards is still stored as usual.
        EXPECT_EQ(findSprite("test/self"), nullptr) << "no recursion while it is being made";
        return spriteOf("test/self", 4);
    });
    ASSERT_TRUE(findSprite("test/self"));
    EXPECT_EQ(findSprite("test/self")->width, 4);
    EXPECT_EQ(findSprite("test/none"), nullptr);
}

} // namespace
