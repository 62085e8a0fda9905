// Stars and best times: what a series of wins leaves in the store, values that cannot be read,
// the counters behind the awards, and the level controller writing a win with its panel.
#include "game/core/level_records.h"

#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/support/level_fixture.h"

#include <climits>

namespace {

using RunOf = LevelRecords::Run;

// Records wins and losses through LevelRecords in the current preference store, then checks the
// result both through its read functions and under the raw keys. Stars, best time and counters
// persist from one call to the next, so the order of wins inside a test decides what is expected.
// One test damages stored values first, and another calls only the pure time formatter. The last
// test goes in through GameManager::LevelWin instead and follows the same record out to the win
// panel.
class LevelRecordsTest : public GameTest {
protected:
    // Looks the store up on each call and keeps no reference, so a test that installs a new store
    // halfway is served by the new one.
    hw::PrefStore& store() { return hw::prefs::store(); }
};

// The rows build on each other in one level's record. Stars and time are kept separately: after
// the fourth row the 3 stars come from the 90.0 s run, while 89000 ms still comes from the 89.0 s
// run before it.
TEST_F(LevelRecordsTest, WinsKeepTheMostStarsAndTheBestTime) {
    struct Step {
        RunOf run;
        int stars;        // earned by this run
        bool newBest;
        int storedStars;  // afterwards
        int storedBestMs;
    };
    const Step steps[] = {
        // Slow, with a hit: delivered only.
        {{100.0, true, false, 90.f}, 1, true, 1, 100000},
        // Clean but still over par.
        {{95.5, false, false, 90.f}, 2, true, 2, 95500},
        // Under par, but a resume was used.
        {{89.0, false, true, 90.f}, 2, true, 2, 89000},
        // Clean and exactly on par.
        {{90.0, false, false, 90.f}, 3, false, 3, 89000},
        // A worse run takes nothing away.
        {{300.0, true, true, 90.f}, 1, false, 3, 89000},
        // No par known: no third star.
        {{10.0, false, false, 0.f}, 2, true, 3, 10000},
    };
    for (const Step& s : steps) {
        // The returned Win describes this run alone. The stored record is read separately below,
        // because a poor run may earn 1 star while 3 stay stored.
        const LevelRecords::Win win = LevelRecords::recordWin(store(), "Snow", 4, s.run);
        EXPECT_EQ(win.stars, s.stars) << s.run.seconds;
        EXPECT_EQ(win.newBest, s.newBest) << s.run.seconds;
        const LevelRecords::Record r = LevelRecords::read(store(), "Snow", 4);
        EXPECT_EQ(r.stars, s.storedStars) << s.run.seconds;
        EXPECT_EQ(r.bestMs, s.storedBestMs) << s.run.seconds;
    }
    EXPECT_EQ(store().getInt("stars_Snow_4"), 3);
    EXPECT_EQ(store().getInt("best_Snow_4"), 10000);
    EXPECT_EQ(LevelRecords::read(store(), "Snow", 5).stars, 0) << "levels are kept apart";
    // Each of the six rows counts as a delivery, including those that improved nothing.
    EXPECT_EQ(LevelRecords::counter(store(), LevelRecords::kDeliveriesKey), 6);
}

TEST_F(LevelRecordsTest, AnUnreadableValueIsIgnoredWithALogLineAndReplacedByTheNextWin) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below can't capture; the store is handed in as
        // an argument.
        void (*spoil)(hw::PrefStore&);
    };
    const Case cases[] = {
        {"text for stars", [](hw::PrefStore& s) { s.setString("stars_City_2", "three"); }},
        {"too many stars", [](hw::PrefStore& s) { s.setInt("stars_City_2", 7); }},
        {"negative time", [](hw::PrefStore& s) { s.setInt("best_City_2", -40); }},
        {"time as a float", [](hw::PrefStore& s) { s.setFloat("best_City_2", 12.5f); }},
    };
    for (const Case& c : cases) {
        // A fresh store for each case keeps the previous case's win from hiding the next damaged
        // value.
        hw::prefs::install(hw::PrefStore::openMemory());
        c.spoil(store());
        {
            // This capture covers the reading only. Exactly one line is expected, since one value
            // is damaged and the other is merely absent, which isn't logged.
            hw::LogCapture log;
            const LevelRecords::Record r = LevelRecords::read(store(), "City", 2);
            EXPECT_EQ(r.stars, 0) << c.what;
            EXPECT_EQ(r.bestMs, 0) << c.what;
            EXPECT_EQ(log.count("is unreadable"), 1) << c.what;
        }
        // A clean 50 s run against a 60 s par earns all three stars. It counts as a new best
        // because the damaged or absent time reads as none.
        const LevelRecords::Win win = LevelRecords::recordWin(store(), "City", 2, {50.0, false, false, 60.f});
        EXPECT_TRUE(win.newBest) << c.what;
        hw::LogCapture log;
        EXPECT_EQ(LevelRecords::read(store(), "City", 2).stars, 3) << c.what;
        EXPECT_EQ(LevelRecords::read(store(), "City", 2).bestMs, 50000) << c.what;
        EXPECT_FALSE(log.contains("unreadable")) << c.what;
    }
}

TEST_F(LevelRecordsTest, TimesAndCountersStayWithinTheirBounds) {
    store().setInt(LevelRecords::kDeliveriesKey, INT_MAX);
    // 1e9 seconds would be 1e12 ms, more than a 32-bit int can hold, so the time must be capped
    // before it is stored.
    const LevelRecords::Win slow = LevelRecords::recordWin(store(), "City", 1, {1e9, false, false, 0.f});
    EXPECT_EQ(slow.ms, LevelRecords::kLongestRecordedMs);
    EXPECT_EQ(store().getInt(LevelRecords::kDeliveriesKey), INT_MAX) << "saturates instead of wrapping";
    const LevelRecords::Win instant = LevelRecords::recordWin(store(), "City", 1, {0.0, false, false, 0.f});
    EXPECT_EQ(instant.ms, 1) << "a stored best time is never 0, which reads as none";
    EXPECT_EQ(LevelRecords::read(store(), "City", 1).bestMs, 1);
}

TEST_F(LevelRecordsTest, AHitOrALossEndsTheRunOfCleanWins) {
    const RunOf clean{60.0, false, false, 0.f}, resumed{60.0, false, true, 0.f}, hit{60.0, true, false, 0.f};
    auto streak = [&] { return LevelRecords::counter(store(), LevelRecords::kCleanStreakKey); };
    auto best = [&] { return LevelRecords::counter(store(), LevelRecords::kBestCleanStreakKey); };
    LevelRecords::recordWin(store(), "City", 1, clean);
    // The second of three wins uses a resume and must still lengthen the streak, giving 3 after
    // the third.
    LevelRecords::recordWin(store(), "City", 2, resumed);
    LevelRecords::recordWin(store(), "City", 3, clean);
    EXPECT_EQ(streak(), 3) << "a resume is no hit";
    LevelRecords::recordLoss(store());
    EXPECT_EQ(streak(), 0);
    LevelRecords::recordWin(store(), "City", 3, clean);
    LevelRecords::recordWin(store(), "City", 4, hit);
    EXPECT_EQ(streak(), 0);
    // The loss and the hit reset only the current streak. The best one keeps the 3 reached before
    // the loss.
    EXPECT_EQ(best(), 3);
}

TEST(LevelRecordsTimeText, MinutesSecondsAndTenths) {
    // Times round to the nearest tenth before being split into minutes and seconds: 61949 ms is
    // 619.49 tenths and shows 1:01.9, 61950 rounds up to 620 tenths, and 599960 carries all the
    // way to 10:00.0.
    const std::pair<int, const char*> cases[] = {
        {0, "--:--"}, {1, "0:00.0"}, {61949, "1:01.9"}, {61950, "1:02.0"}, {599960, "10:00.0"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(LevelRecords::timeText(ms), text) << ms;
}

// The level controller: a win writes the level's record with the run's hits and shows it on the
// win panel; a second win of the same level shows no new best.
TEST_F(LevelSceneTest, AWinWritesTheLevelsRecordAndThePanelShowsIt) {
    startLevel("City", "Level2");
    GameManager* gm = GameManager::staticscript_GM;
    ASSERT_TRUE(gm);
    // Both pars are 60 s, so a run of about one second is under par whichever entry the level
    // uses.
    gm->mf_levelPars = {60.f, 60.f};
    for (int i = 0; i < 60; ++i) frame();
    GameManager::NoteHit();
    gm->LevelWin();
    frame();

    const LevelRecords::Record r = LevelRecords::read(hw::prefs::store(), "City", 2);
    EXPECT_EQ(r.stars, 2) << "delivered under par, with a hit";
    EXPECT_NEAR(r.bestMs, 1000, 40);
    EXPECT_EQ(GameManager::LASTWIN.stars, 2);
    auto* panel = built.panels.levelWinUI->getComponent<LevelWinAnimation>();
    ASSERT_EQ(panel->mg_stars.size(), 3u);
    EXPECT_GT(panel->mg_stars[1]->color.a, 0.9f) << "second star lit";
    EXPECT_LT(panel->mg_stars[2]->color.a, 0.9f) << "third star dim";
    // rfind with position 0 tests for a prefix. The tenths stay open because the run's length is
    // only known to within 40 ms.
    EXPECT_EQ(panel->mtext_time->text.rfind("TIME 0:01.", 0), 0u) << panel->mtext_time->text;
    EXPECT_TRUE(panel->mg_newBest->activeSelf());

    // With the flag cleared, the second LevelWin is recorded as another delivery. Its time doesn't
    // beat the stored one, so the new-best mark goes out.
    StaticVariables::sv_levelComplete = false;
    gm->LevelWin();
    EXPECT_FALSE(panel->mg_newBest->activeSelf());
    EXPECT_EQ(hw::prefs::store().getInt(LevelRecords::kDeliveriesKey), 2);
}

} // namespace
