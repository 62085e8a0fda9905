#pragma once
// What each delivery leaves behind: per level its best delivery time and up to three stars, and
// the counters the awards are worked out from. All of it lives in the preference store:
//
//   "stars_<Theme>_<N>"   int 0..3, the most stars won on the level
//   "best_<Theme>_<N>"    int, the best delivery time in milliseconds (1 .. kLongestRecordedMs)
//   "deliveries"          int, levels won in all (saturating)
//   "clean_streak"        int, wins in a row without a hit (a loss or a win with a hit ends it)
//   "clean_streak_best"   int, the longest such run
//
// Stars: one for the delivery; one more when no resume was used and the truck hit nothing; one
// more when the time beat (or equalled) the level's par. Without a hit the run of clean wins
// goes on; a hit or a loss ends it. A stored value that cannot be read (another type, or
// outside its range) counts as absent, with one log line; the next win writes it afresh.
#include "engine/prefs/pref_store.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace LevelRecords {

// How a star is drawn wherever stars are shown: earned ones shine, the others stay dim.
inline constexpr glm::vec4 kStarLit{1.f, 0.8f, 0.2f, 1.f};
inline constexpr glm::vec4 kStarDim{0.1f, 0.14f, 0.24f, 0.45f};
// The colour of star `index` (0..2) of a row that has `stars` of them lit.
inline glm::vec4 starColour(size_t index, int stars) { return static_cast<int>(index) < stars ? kStarLit : kStarDim; }

// The longest delivery time kept (a day); a longer one is kept as this.
inline constexpr int kLongestRecordedMs = 24 * 60 * 60 * 1000;

struct Record {
    int stars = 0;     // 0: never delivered
    int bestMs = 0;    // 0: no time recorded
};

// The level's record; absent or unreadable values read as 0.
Record read(const hw::PrefStore& store, const std::string& theme, int level);

// How a won run went, as the level controller saw it.
struct Run {
    double seconds = 0.0;   // game time from the level's start to the delivery
    bool hit = false;       // the truck hit something on the way
    bool resumed = false;   // a resume from the pre-fail pop-up was used
    float parSeconds = 0.f; // the level's par; 0: none known (no third star)
};

// The stars a run earns: 1 to 3.
int starsFor(const Run& run);

// A win as it was written: for the win panel.
struct Win {
    int stars = 0;
    int ms = 0;
    bool newBest = false;  // the time beat the stored best, or there was none
};

// Writes a win: the level's stars (the most ever) and best time, and the counters. Call inside
// the win's store transaction.
Win recordWin(hw::PrefStore& store, const std::string& theme, int level, const Run& run);

// A loss ends the run of clean wins.
void recordLoss(hw::PrefStore& store);

// "1:23.4" (minutes, seconds, tenths); "--:--" for 0.
std::string timeText(int ms);

// A counter from the store, 0 when absent or unreadable.
int counter(const hw::PrefStore& store, const char* key);

inline constexpr const char* kDeliveriesKey = "deliveries";
inline constexpr const char* kCleanStreakKey = "clean_streak";
inline constexpr const char* kBestCleanStreakKey = "clean_streak_best";

} // namespace LevelRecords
