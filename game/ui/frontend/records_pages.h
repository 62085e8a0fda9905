#pragma once
// The main menu's AWARDS and RANKING pages: local achievements with their progress, and the best
// time and stars of every level of every theme. Both only read the store (the level records and
// counters of LevelRecords, the trucks owned, the tutorial's completion) and show what they read
// each time they are shown.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/prefs/pref_store.h"

#include <string>
#include <vector>

namespace hw {
class Image;
class Text;
} // namespace hw

// A theme and how many levels it offers, as the themes table gives them.
struct ThemeLevels {
    std::string name;
    int levels = 0;
};

struct Award {
    std::string title;
    std::string detail;  // what earns it
    int progress = 0;    // 0..goal
    int goal = 1;
    bool earned() const { return progress >= goal; }
};

// Every award in page order, with its progress from `store`.
std::vector<Award> awardsFrom(const hw::PrefStore& store, const std::vector<ThemeLevels>& themes);

// On the awards page: one tile per award, filled in each time the page is enabled.
class AwardsPage : public hw::Behaviour {
public:
    struct Tile {
        hw::Ref<hw::Image> badge;      // bright when earned, dim otherwise
        hw::Ref<hw::Text> title, detail, count;
        hw::Ref<hw::Image> bar;        // filled by the progress
    };
    std::vector<ThemeLevels> themes;
    std::vector<Tile> tiles;          // in awardsFrom's order; extra awards are not shown
    hw::Ref<hw::Text> summary;        // "3 OF 9 EARNED"

    void onEnable() override;
};

// On the ranking page: one row per level of each theme, filled in each time the page is enabled.
class RankingPage : public hw::Behaviour {
public:
    struct Row {
        std::string theme;
        int level = 0;
        std::vector<hw::Ref<hw::Image>> stars;
        hw::Ref<hw::Text> best;
    };
    std::vector<Row> rows;
    hw::Ref<hw::Text> summary;        // "STARS 12 / 93"

    void onEnable() override;
};
