/*
 * Scores a won run and merges it into the stored records and counters. recordWin() works out stars
 * and time, compares them with the old record, writes only improvements, then moves the counters.
 * Reads go through boundedInt(), so a damaged value acts as 0 and the next win can replace it.
 */
#include "game/core/level_records.h"

#include "engine/core/log.h"
#include "engine/prefs/pref_forms.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace LevelRecords {

namespace {

std::string starsKey(const std::string& theme, int level) { return "stars_" + theme + "_" + std::to_string(level); }
std::string bestKey(const std::string& theme, int level) { return "best_" + theme + "_" + std::to_string(level); }

// The int under `key` when it is one within [lo, hi]; 0 when absent. Anything else is left
// alone for the next write to replace, and said once per read.
int boundedInt(const hw::PrefStore& store, const std::string& key, int lo, int hi) {
    if (!store.hasKey(key)) return 0;
    // INT_MIN lies outside every range asked for here, so as the default it can only mean that no
    // int could be read.
    const int v = store.getInt(key, INT_MIN);
    if (v != INT_MIN && v >= lo && v <= hi) return v;
    hw::logLine("Stored value under \"" + key + "\" is unreadable (not a whole number from " + std::to_string(lo) +
                " to " + std::to_string(hi) + "); ignored");
    return 0;
}

} // namespace

int counter(const hw::PrefStore& store, const char* key) { return boundedInt(store, key, 0, INT_MAX); }

namespace {

// Adds one to a counter, saturating; returns the new value.
int bump(hw::PrefStore& store, const char* key) {
    // Added in 64 bits, so a counter at INT_MAX does not overflow before the conversion.
    const int v = hw::toStoredInt(static_cast<int64_t>(counter(store, key)) + 1);
    store.setInt(key, v);
    return v;
}

} // namespace

Record read(const hw::PrefStore& store, const std::string& theme, int level) {
    return {boundedInt(store, starsKey(theme, level), 0, 3), boundedInt(store, bestKey(theme, level), 1, kLongestRecordedMs)};
}

int starsFor(const Run& run) {
    int stars = 1;
    if (!run.hit && !run.resumed) ++stars;
    if (run.parSeconds > 0.f && run.seconds <= run.parSeconds) ++stars;
    return stars;
}

Win recordWin(hw::PrefStore& store, const std::string& theme, int level, const Run& run) {
    Win win;
    win.stars = starsFor(run);
    const double ms = std::round(std::max(0.0, run.seconds) * 1000.0);
    // At least 1, because a best time of 0 means none recorded.
    win.ms = static_cast<int>(std::clamp(ms, 1.0, static_cast<double>(kLongestRecordedMs)));

    // Read before either write. Stars and time improve separately: a slower run can still raise
    // the stars.
    const Record before = read(store, theme, level);
    win.newBest = before.bestMs == 0 || win.ms < before.bestMs;
    if (win.newBest) store.setInt(bestKey(theme, level), win.ms);
    if (win.stars > before.stars) store.setInt(starsKey(theme, level), win.stars);

    bump(store, kDeliveriesKey);
    // Only a hit breaks the streak; a resume costs the star but not the streak.
    if (run.hit) {
        recordLoss(store);
    } else {
        const int streak = bump(store, kCleanStreakKey);
        if (streak > counter(store, kBestCleanStreakKey)) store.setInt(kBestCleanStreakKey, streak);
    }
    return win;
}

void recordLoss(hw::PrefStore& store) { store.setInt(kCleanStreakKey, 0); }

std::string timeText(int ms) {
    if (ms <= 0) return "--:--";
    // Rounded before splitting, so the carry reaches the minutes: 59960 ms gives 600 tenths and
    // "1:00.0".
    const int tenths = (ms + 50) / 100;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%d", tenths / 600, tenths / 10 % 60, tenths % 10);
    return text;
}

} // namespace LevelRecords
