// Stars, best times, the ranking and the awards through the executable: a win of City Level 1
// shows up on its card, on the ranking page and as the first-delivery award.
#include "tests/scenarios/script_fixture.h"


namespace {

using hw::test::ScriptRun;
using hw::test::ScriptTest;
using nlohmann::json;

class RecordsTest : public ScriptTest {
protected:
    // The time City Level 1's autopilot run delivers in, as the game writes it ("1:28.8"): the
    // same run goes the same way, so the script below can expect it.
    std::string autopilotTime() const {
        skipTutorial();
        const auto p = hw::test::runHaulway("--headless --play City:Level1 --autopilot --data-dir " + dir, true);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // "Delivered in 1:28.8 (88.8 s) ...": the time is the word after the phrase.
        const std::string phrase = "Delivered in ";
        const size_t at = p.output.find(phrase);
        if (at == std::string::npos) return "";
        const size_t from = at + phrase.size();
        return p.output.substr(from, p.output.find(' ', from) - from);
    }
    // A lit star is opaque, an unearned one faint.
    static float alphaOf(const json& dump, const std::string& path) {
        const json* image = dumpedComponent(dumpedObject(dump, path), "Image");
        return image ? image->value("alpha", -1.f) : -1.f;
    }
};

TEST_F(RecordsTest, AWinShowsItsStarsAndTimeOnTheCardInTheRankingAndAsTheFirstDeliveryAward) {
    const std::string time = autopilotTime();
    ASSERT_FALSE(time.empty());
    skipTutorial();
    const std::string page = dir + "/page.json";
    const ScriptRun r = run(R"(wait-scene City 30
autopilot on
wait-outcome 200
expect-outcome won
wait 8
expect-text Row_time/mtext_time "TIME )" + time + R"("
expect-active Row_time/mg_newBest
expect-pref stars_City_1 3
click mg_next
wait-scene MenuScene 30
wait 3
expect-active mg_lvl1/Card/Record
expect-text mg_lvl1/Card/Record/BestPill/Best )" + time + R"(
expect-inactive mg_lvl2/Card/Record
dump )" + page + R"(
click LS_Home
wait 5
click btn_lb
wait 2
expect-active Ranking_Page
expect-text Ranking_Board/City_Level1/Best )" + time + R"(
expect-text Ranking_Board/City_Level2/Best --:--
expect-text Ranking_Page/Summary "STARS 3 / 93"
key Escape
wait 5
click btn_achiev
wait 2
expect-active Awards_Page
expect-text Award1/Title "FIRST DELIVERY"
expect-text Award1/Count EARNED
expect-text Award2/Count "1 / 20"
expect-text Award7/Count EARNED
# the first delivery, the tutorial (seen through) and three stars
expect-text Awards_Page/Summary "3 OF 9 EARNED"
key Escape
wait 1
expect-active Menu_Page
)",
                            "--play City:Level1");
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.script(), "ok");
    const json dump = readDump(page);
    for (const char* star : {"mg_lvl1/Card/Record/Star1", "mg_lvl1/Card/Record/Star3"})
        EXPECT_GT(alphaOf(dump, star), 0.9f) << star << " is lit";
}

// The run just won plays again from the win panel, reaches the delivery in the same time at the
// same spot, and leaves the store as the win left it; the badge's exit leaves a replay for the
// level page (Escape does too: the replay table watches and leaves with it).
TEST_F(RecordsTest, WatchReplayPlaysTheWonRunAgainToTheSameDeliveryAndKeepsNothing) {
    skipTutorial();
    const std::string won = dir + "/won.json", watched = dir + "/watched.json";
    const ScriptRun r = run(R"(wait-scene City 30
autopilot on
wait-outcome 200
expect-outcome won
autopilot off
wait 8
dump )" + won + R"(
expect-inactive ReplayBadge/Badge
click mg_watchReplay
wait 1
expect-active ReplayBadge/Badge
expect-active ReplayBadge/Badge/Plate/ExitReplay
# the player's own keys do nothing to the run watched
hold-key Up 2
wait-outcome 200
expect-outcome won
wait 8
dump )" + watched + R"(
expect-inactive ReplayBadge/Badge
expect-active LevelWinUI/mg_Panel
expect-active Row_time/mg_newBest
expect-pref deliveries 1
expect-pref clean_streak 1
click mg_watchReplay
wait 3
expect-active ReplayBadge/Badge
# a finger on the badge's exit (top middle of the 1280x720 screen, right half of the badge)
drag 767 674 0 0 0.1
wait-scene MenuScene 30
wait 3
expect-active LevelSelection_Page
expect-pref deliveries 1
)",
                            "--play City:Level1");
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.script(), "ok");
    EXPECT_EQ(r.result["total_score"], 1500) << "one win's score: watching pays nothing";
    const json a = readDump(won), b = readDump(watched);
    const json* truckA = dumpedObject(a, "T1");
    const json* truckB = dumpedObject(b, "T1");
    ASSERT_TRUE(truckA && truckB);
    EXPECT_EQ((*truckA)["position"], (*truckB)["position"]) << "parked on the very spot";
    EXPECT_EQ((*truckA)["rotation"], (*truckB)["rotation"]);
}

} // namespace
