#pragma once
// UTF-8 checks for text that comes from outside: command lines, script files, layouts.
#include <string_view>

namespace hw {

// True when `text` is well-formed UTF-8 (no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view text);

} // namespace hw
