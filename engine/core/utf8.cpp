/*
 * Walks the text one code point at a time, taking the length and the smallest allowed value from
 * the lead byte, and stops at the first violation; empty text passes.
 */
#include "engine/core/utf8.h"

#include <cstdint>

namespace hw {

bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        uint32_t cp = 0, least = 0;
        if ((b & 0xE0) == 0xC0) {
            more = 1, cp = b & 0x1F, least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            more = 2, cp = b & 0x0F, least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            more = 3, cp = b & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // The last continuation byte sits at i + more, so this keeps the loop below inside the
        // view.
        if (i + static_cast<size_t>(more) >= text.size()) return false;  // cut off at the end
        for (int k = 1; k <= more; ++k) {
            const auto c = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // C0 80 decodes to 0, below its least of 0x80, and fails as overlong; ED A0 80 decodes to
        // 0xD800, a surrogate.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

} // namespace hw
