// The awards worked out of the store, and the ranking page's rows.
#include "game/ui/frontend/records_pages.h"

#include "engine/core/engine.h"
#include "engine/prefs/pref_forms.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/level_records.h"
#include "game/core/store_manager_zeth.h"
#include "game/ui/level/tutorial.h"
#include "tests/support/game_fixture.h"

#include <map>

namespace {

// These counts set the goals: City's 20 levels give CITY ROUND its 20, and 5 + 20 + 6 = 31 levels
// at three stars each give STAR COLLECTOR its 93.
const std::vector<ThemeLevels> kThemes = {{"Snow", 5}, {"City", 20}, {"Desert", 6}};

class RecordsPagesTest : public GameTest {
protected:
    hw::PrefStore& store() { return hw::prefs::store(); }
    // The awards are worked out afresh from the store on each call, so call this after the wins
    // are recorded. Two awards sharing a title would collapse into one entry and show up as a
    // wrong size.
    std::map<std::string, Award> byTitle() {
        std::map<std::string, Award> out;
        for (const Award& a : awardsFrom(store(), kThemes)) out[a.title] = a;
        return out;
    }
    // The defaults describe a full three-star win: no hit, and 50 s against a par of 60. Passing
    // 200 s goes over par and costs a star.
    void win(const std::string& theme, int level, bool hit = false, double seconds = 50.0) {
        LevelRecords::recordWin(store(), theme, level, {seconds, hit, false, 60.f});
    }
};

// FULL GARAGE starts at 1 because the free truck already counts, yet that alone does not earn it.
TEST_F(RecordsPagesTest, AFreshStoreHasEarnedNothingButTheFreeTruck) {
    const auto a = byTitle();
    ASSERT_EQ(a.size(), 9u);
    for (const auto& [title, award] : a) {
        EXPECT_FALSE(award.earned()) << title;
        EXPECT_EQ(award.progress, title == "FULL GARAGE" ? 1 : 0) << title;
    }
    EXPECT_EQ(a.at("CITY ROUND").goal, 20);
    EXPECT_EQ(a.at("STAR COLLECTOR").goal, 93);
}

// The store gets 20 City wins with a hit on Level 4, one slow Snow win, three owned trucks and the
// finished tutorial. ROAD VETERAN therefore reads 20 + 1 = 21 and ALL TERRAIN 2, for two themes.
// CLEAN HANDS stops at 10 although the run is longer, so its progress is capped.
TEST_F(RecordsPagesTest, ProgressFollowsWhatTheStoreHolds) {
    for (int n = 1; n <= 20; ++n) win("City", n, n == 4);
    win("Snow", 2, false, 200.0);
    hw::setIntArray(store(), StoreManager_zeth::IngameTrucks, {1, 1, 0, 1, 0});
    hw::setBool(store(), DrivingTutorial::kCompletedKey, true);
    const auto a = byTitle();
    struct Expect {
        const char* title;
        int progress;
        bool earned;
    };
    const Expect expected[] = {
        {"FIRST DELIVERY", 1, true},
        {"CITY ROUND", 20, true},
        {"ALL TERRAIN", 2, false},
        {"FULL GARAGE", 3, false},
        // The hit on Level 4 broke the run: 16 in a row after it.
        {"CLEAN HANDS", 10, true},
        {"DRIVING LESSON", 1, true},
        {"PERFECT RUN", 1, true},
        // 19 City levels at 3 stars, Level 4 at 2, Snow 2 at 2 (over par).
        {"STAR COLLECTOR", 19 * 3 + 2 + 2, false},
        {"ROAD VETERAN", 21, false},
    };
    for (const Expect& e : expected) {
        EXPECT_EQ(a.at(e.title).progress, e.progress) << e.title;
        EXPECT_EQ(a.at(e.title).earned(), e.earned) << e.title;
    }
}

// Only Level 3 of the two rows has been won. It was hit, and 75.25 s is over the par of 60, so it
// keeps one star of three and the summary reads 1 of 6. The time is shown as minutes and seconds
// with one decimal: 1:15.3.
TEST_F(RecordsPagesTest, TheRankingShowsEachLevelsStarsAndBestTime) {
    win("Desert", 3, true, 75.25);
    hw::GameObject* page = hw::createObject("Ranking_Page");
    auto* ranking = page->addComponent<RankingPage>();
    std::vector<hw::Text*> best;
    std::vector<std::vector<hw::Image*>> stars;
    for (int n : {3, 4}) {
        RankingPage::Row row;
        row.theme = "Desert";
        row.level = n;
        stars.emplace_back();
        for (int s = 0; s < 3; ++s) {
            stars.back().push_back(hw::createObject("Star", page)->addComponent<hw::Image>());
            row.stars.emplace_back(stars.back().back());
        }
        best.push_back(hw::createObject("Best", page)->addComponent<hw::Text>());
        row.best = best.back();
        ranking->rows.push_back(row);
    }
    ranking->summary = hw::createObject("Summary", page)->addComponent<hw::Text>();
    // The rows and the summary have to be in place before this call, because the page fills them
    // in when it starts.
    hw::Engine::get().flushCreation();
    EXPECT_EQ(best[0]->text, "1:15.3");
    EXPECT_EQ(best[1]->text, "--:--");
    EXPECT_EQ(stars[0][0]->color, LevelRecords::kStarLit);
    EXPECT_EQ(stars[0][1]->color, LevelRecords::kStarDim) << "a hit: the second star is not won";
    EXPECT_EQ(stars[1][0]->color, LevelRecords::kStarDim);
    EXPECT_EQ(ranking->summary->text, "STARS 1 / 6");
}

} // namespace
