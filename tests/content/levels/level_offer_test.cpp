// Which levels can be started: only those a theme offers, and of them only those with a layout.
#include "content/levels/level_offer.h"
#include "content/themes.h"

#include <gtest/gtest.h>

namespace {

TEST(LevelOfferTest, ALevelStartsOnlyWhenItsThemeOffersItAndItsLayoutIsThere) {
    // A theme of three levels whose layouts were never written.
    Theme moon;
    moon.name = "Moon";
    moon.levels = 3;
    struct Case {
        const Theme* theme;
        int number;
        const char* message;  // "" when it can start
    };
    for (const Case c : {Case{&moon, 0, "Moon Level 0 does not exist"}, Case{&moon, 4, "Moon Level 4 does not exist"},
                         Case{&moon, 2, "Moon Level 2 is not built yet"}, Case{findTheme("City"), 1, ""},
                         Case{findTheme("Desert"), 7, "Desert Level 7 does not exist"}}) {
        SCOPED_TRACE(c.message);
        const auto why = whyLevelCannotStart(*c.theme, c.number);
        if (!*c.message) {
            EXPECT_FALSE(why) << why->full();
            continue;
        }
        ASSERT_TRUE(why);
        EXPECT_EQ(why->message, c.message);
    }
    EXPECT_NE(whyLevelCannotStart(moon, 2)->detail.find("levels/moon/level2.json"), std::string::npos)
        << "the log names the file";
}

} // namespace
