#include "engine/core/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, TellsWellFormedTextFromBytesThatAreNot) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"wait 1", true},
        {"现金：100", true},
        {"\xF0\x9F\x9A\x9A truck", true},   // four bytes
        {"wai\xfft 1", false},              // a byte that is never UTF-8
        {"\x80", false},                    // a continuation byte alone
        {"\xE7\x8E", false},                // cut off at the end
        {"\xC0\xAF", false},                // overlong '/'
        {"\xED\xA0\x80", false},            // a surrogate
        {"\xF4\x90\x80\x80", false},        // above U+10FFFF
        {"City:Level1\xff", false},
    };
    for (const Case& c : cases) EXPECT_EQ(hw::isValidUtf8(c.text), c.valid) << c.text;
}

} // namespace
