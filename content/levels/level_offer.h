#pragma once
// Which levels the game really offers: the numbers the themes table gives a theme, each only
// while its layout file is there; and the notice of a level that could not be started (its
// layout missing, or refused by the level scene), which the level page shows the player once.
#include <optional>
#include <string>

struct Theme;

// Why a level cannot be played: what the player is told, and the details for the log (the file).
struct LevelUnavailable {
    std::string message;  // "Snow Level 2 is not built yet"
    std::string detail;   // "no layout at .../content/levels/snow/level2.json"
    std::string shown;    // the message in the player's language
    std::string full() const { return message + ": " + detail; }
};

// Why level `number` of `theme` cannot be played: `what` (a pattern of the catalogues, the theme
// as {0} and the number as {1}) with the details for the log.
LevelUnavailable levelUnavailable(const Theme& theme, int number, const char* what, std::string detail);

// Why "Level<number>" of `theme` cannot be played, or nothing when it can be started: outside
// the levels the theme offers, or without a layout file.
std::optional<LevelUnavailable> whyLevelCannotStart(const Theme& theme, int number);

// The number N of a level named exactly "LevelN" (N >= 1), or nothing.
std::optional<int> levelNumberIn(const std::string& levelName);

// The last level that could not be started: set where that is found out (the level page, a
// level scene refusing its layout), which also logs it in full; read by the runner, shown (the
// message) and cleared by the level page.
void noteLevelNotStarted(const LevelUnavailable& why);
// Empty messages when there is none.
const LevelUnavailable& levelNotStartedNotice();
// The notice's message as the player reads it, cleared.
std::string takeLevelNotStartedNotice();
