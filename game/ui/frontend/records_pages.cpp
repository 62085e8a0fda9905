/*
 * Turns stored level records, counters and truck flags into the contents of the awards and ranking
 * pages. Awards are first computed as plain progress and goal pairs by a function that only reads
 * the store it is given, and the page then copies them into its tiles. The ranking page reads one
 * record per row directly. Nothing is cached between openings, so each enable shows the store as
 * it is at that moment.
 */
#include "game/ui/frontend/records_pages.h"

#include "engine/core/translation.h"
#include "engine/prefs/pref_forms.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/level_records.h"
#include "game/core/store_manager_zeth.h"
#include "game/ui/level/tutorial.h"

#include <algorithm>

namespace {

constexpr int kTrucks = 5;
constexpr int kCleanRun = 10;
constexpr int kVeteranDeliveries = 50;
constexpr glm::vec4 kEarned{1.f, 0.8f, 0.2f, 1.f};
constexpr glm::vec4 kNotYet{0.55f, 0.6f, 0.72f, 0.55f};

void setText(hw::Text* t, const std::string& text) {
    if (t) t->text = text;
}

} // namespace

// One pass over all levels gathers the totals that several awards share. The order of the returned
// list matters, because the page matches awards to tiles by index.
std::vector<Award> awardsFrom(const hw::PrefStore& store, const std::vector<ThemeLevels>& themes) {
    int cityDelivered = 0, cityLevels = 0, themesDelivered = 0, stars = 0, levels = 0, perfect = 0;
    for (const ThemeLevels& theme : themes) {
        int delivered = 0;
        for (int n = 1; n <= theme.levels; ++n) {
            const LevelRecords::Record r = LevelRecords::read(store, theme.name, n);
            // A level counts as delivered once its record holds at least one star.
            if (r.stars > 0) ++delivered;
            if (r.stars == 3) perfect = 1;
            stars += r.stars;
        }
        levels += theme.levels;
        if (delivered > 0) ++themesDelivered;
        if (theme.name == "City") {
            cityDelivered = delivered;
            cityLevels = theme.levels;
        }
    }
    // T1 costs nothing: it is every player's from the start.
    const std::vector<int> owned = hw::getIntArray(store, StoreManager_zeth::IngameTrucks, 0, kTrucks);
    int trucks = 1;
    // Entry 0 is skipped because the first truck is already counted, so flags 0,1,0,1,0 give 3.
    // Testing the size as well copes with a stored array shorter than five.
    for (size_t i = 1; i < owned.size() && i < kTrucks; ++i)
        if (owned[i] == 1) ++trucks;
    const int deliveries = LevelRecords::counter(store, LevelRecords::kDeliveriesKey);

    // Counters are capped at their goal, so 73 deliveries show as 50 of 50. Goals taken from the
    // themes are at least 1: with no themes the star goal would be 0, which would count as earned
    // and make the page's progress bar divide by zero.
    std::vector<Award> awards = {
        {"FIRST DELIVERY", "Deliver your first load", std::min(deliveries, 1), 1},
        {"CITY ROUND", "Deliver every City level", cityDelivered, std::max(cityLevels, 1)},
        {"ALL TERRAIN", "Deliver a level in every theme", themesDelivered, std::max(static_cast<int>(themes.size()), 1)},
        {"FULL GARAGE", "Own every truck", trucks, kTrucks},
        {"CLEAN HANDS", "Ten deliveries in a row, no hits",
         std::min(LevelRecords::counter(store, LevelRecords::kBestCleanStreakKey), kCleanRun), kCleanRun},
        {"DRIVING LESSON", "Finish the driving tutorial", hw::getBool(store, DrivingTutorial::kCompletedKey) ? 1 : 0, 1},
        {"PERFECT RUN", "Win three stars on a level", perfect, 1},
        {"STAR COLLECTOR", "Win every star of every level", stars, std::max(3 * levels, 1)},
        {"ROAD VETERAN", "Make fifty deliveries", std::min(deliveries, kVeteranDeliveries), kVeteranDeliveries},
    };
    return awards;
}

void AwardsPage::onEnable() {
    const std::vector<Award> awards = awardsFrom(hw::prefs::store(), themes);
    int earned = 0;
    for (size_t i = 0; i < awards.size(); ++i) {
        const Award& a = awards[i];
        if (a.earned()) ++earned;
        // Skips only the display, so awards beyond the last tile still count in the summary.
        if (i >= tiles.size()) continue;
        const Tile& t = tiles[i];
        if (hw::Image* badge = t.badge.get()) badge->color = a.earned() ? kEarned : kNotYet;
        setText(t.title, hw::tr(a.title));
        setText(t.detail, hw::tr(a.detail));
        setText(t.count, a.earned() ? hw::tr("EARNED") : std::to_string(a.progress) + " / " + std::to_string(a.goal));
        // Both sides are converted to float first, since integer division would give 0 for every
        // unfinished award; 3 of 10 fills 0.3.
        if (hw::Image* bar = t.bar.get()) bar->fillAmount = static_cast<float>(a.progress) / static_cast<float>(a.goal);
    }
    setText(summary, hw::tr("{0} OF {1} EARNED", earned, awards.size()));
}

void RankingPage::onEnable() {
    const hw::PrefStore& store = hw::prefs::store();
    int stars = 0;
    for (const Row& row : rows) {
        const LevelRecords::Record r = LevelRecords::read(store, row.theme, row.level);
        stars += r.stars;
        for (size_t s = 0; s < row.stars.size(); ++s)
            if (hw::Image* star = row.stars[s].get()) star->color = LevelRecords::starColour(s, r.stars);
        setText(row.best, LevelRecords::timeText(r.bestMs));
    }
    // The maximum is three stars per row, so 31 rows give "/ 93"; the total covers only levels
    // that have a row.
    setText(summary, hw::tr("STARS {0} / {1}", stars, 3 * rows.size()));
}
