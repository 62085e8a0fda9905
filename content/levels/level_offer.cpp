/*
 * Decides whether a theme's level can be started and keeps the one notice of a level that could
 * not. whyLevelCannotStart checks the number before it looks for the layout file.
 * noteLevelNotStarted overwrites the stored notice, and takeLevelNotStartedNotice empties it while
 * handing out its text.
 */
#include "content/levels/level_offer.h"

#include "content/levels/level_layout.h"
#include "content/themes.h"
#include "engine/core/log.h"
#include "engine/core/translation.h"

#include <charconv>
#include <filesystem>
#include <utility>

namespace {

LevelUnavailable& notice() {
    static LevelUnavailable last;
    return last;
}

} // namespace

LevelUnavailable levelUnavailable(const Theme& theme, int number, const char* what, std::string detail) {
    return {hw::translation::fill(what, {theme.name, std::to_string(number)}), std::move(detail),
            hw::tr(what, hw::tr(theme.name), number)};
}

std::optional<LevelUnavailable> whyLevelCannotStart(const Theme& theme, int number) {
    if (number < 1 || number > theme.levels)
        return levelUnavailable(theme, number, "{0} Level {1} does not exist",
                                theme.name + " has levels 1 to " + std::to_string(theme.levels));
    const std::string path = levelLayoutPath(theme.name, number);
    if (!std::filesystem::exists(path)) return levelUnavailable(theme, number, "{0} Level {1} is not built yet", "no layout at " + path);
    return std::nullopt;
}

std::optional<int> levelNumberIn(const std::string& levelName) {
    // A leading 0 is refused, so "Level0" and "Level01" give nothing while "Level12" gives 12.
    if (levelName.size() <= 5 || levelName.compare(0, 5, "Level") != 0 || levelName[5] == '0') return std::nullopt;
    const char* first = levelName.data() + 5;
    const char* last = levelName.data() + levelName.size();
    int n = 0;
    const auto [end, err] = std::from_chars(first, last, n);
    // Digits must run to the end of the name: "Level3b" leaves end short of last. A number too big
    // for an int sets err.
    if (err != std::errc() || end != last || n < 1) return std::nullopt;
    return n;
}

void noteLevelNotStarted(const LevelUnavailable& why) {
    hw::logLine("Level not started: " + why.full());
    notice() = why;
}

const LevelUnavailable& levelNotStartedNotice() { return notice(); }

std::string takeLevelNotStartedNotice() { return std::exchange(notice(), LevelUnavailable{}).shown; }
