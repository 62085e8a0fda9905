/*
 * Picks one locale string from the environment and cuts the letters after its first underscore out
 * of it.
 */
#include "engine/core/locale.h"

#include <cctype>
#include <cstdlib>

namespace hw {

std::string measurementTerritory() {
    const char* value = nullptr;
    // An empty variable counts as unset, but LC_ALL=C ends the search even if LANG is en_US,
    // giving "".
    for (const char* name : {"LC_ALL", "LC_MEASUREMENT", "LANG"})
        if (const char* v = std::getenv(name); v && *v) {
            value = v;
            break;
        }
    if (!value) return "";
    const std::string locale(value);
    const auto underscore = locale.find('_');
    if (underscore == std::string::npos) return "";
    std::string territory;
    for (size_t i = underscore + 1; i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i])); ++i)
        territory += static_cast<char>(std::toupper(static_cast<unsigned char>(locale[i])));
    return territory;
}

} // namespace hw
