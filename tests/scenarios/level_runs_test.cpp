// Levels of every theme won by the autopilot through the real runner, each on a fresh data folder,
// with the camera never inside anything solid from the first frame to the crane after the win.
#include "script_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

// A case plays one level in a separate process and then checks the outcome twice: in the JSON
// result the runner prints, and in the preference store it leaves on disk. runLevel starts the
// process and returns only when its output is complete, so the store is opened after the game has
// finished with it. The test owns the temporary folder and removes it last.
struct LevelRun {
    // Used both in the --play argument and as the scene name expected in the result.
    const char* theme;
    int level;
};

nlohmann::json runLevel(const std::string& dir, const LevelRun& run, int& exitCode) {
    // For City level 3 this gives --play City:Level3. The value for --seconds lies above the 240
    // the test allows.
    const hw::test::ProcessRun p = hw::test::runHaulway("--headless --play " + std::string(run.theme) + ":Level" +
                                                        std::to_string(run.level) +
                                                        " --truck T1 --autopilot --camera-check --seconds 300 --data-dir " + dir);
    exitCode = p.exitCode;
    return p.result();
}

class AutopilotLevelTest : public ::testing::TestWithParam<LevelRun> {};

TEST_P(AutopilotLevelTest, WinsPaysOneOfTheFourRewardsAndOpensTheNextLevel) {
    const int level = GetParam().level;
    char tmpl[] = "/tmp/haulway-level-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    int exitCode = -1;
    const nlohmann::json r = runLevel(dir, GetParam(), exitCode);
    // These two are ASSERTs because the checks below index into the result.
    ASSERT_EQ(exitCode, 0);
    ASSERT_FALSE(r.is_discarded());
    EXPECT_EQ(r["scene"], GetParam().theme);
    EXPECT_EQ(r["level"], "Level" + std::to_string(level));
    EXPECT_EQ(r["outcome"], "won") << r.dump();
    // A fresh store starts with 100 in cash, so a final 2100 means a reward of 2000.
    const int reward = r["cash"].get<int>() - 100;
    // The extra parentheses keep the macro from splitting its argument at the commas in the
    // braces.
    EXPECT_TRUE((std::set<int>{1000, 1500, 2000, 2500}.count(reward))) << "reward " << reward;
    EXPECT_EQ(r["total_score"], 1500);
    EXPECT_LT(r["sim_seconds"].get<double>(), 240.0) << "within the route's time";
    // The count arrives as a string. The empty default differs from "0", so a result without the
    // field fails too.
    EXPECT_EQ(r.value("camera_inside_frames", ""), "0") << "the camera stood inside a solid "
                                                        << r.value("camera_first_inside", "");

    auto store = hw::PrefStore::openFile(hw::prefs::storePathIn(dir));
    EXPECT_EQ(store->getInt("KORVAHAUL"), 1500);
    // The key holds no theme, only the number: winning Snow level 5 must leave levelvideo6. The
    // last level of each theme is held to this as well.
    const std::string next = "levelvideo" + std::to_string(level + 1);
    EXPECT_TRUE(store->hasKey(next));
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(store->getInt(next, -1), 0);
    // Lets go of the store before its folder is deleted; otherwise it would live on until the end
    // of the test.
    store.reset();
    std::filesystem::remove_all(dir);
}

// The theme is left out because each suite below has its own prefix, which keeps City's Level1
// apart from Snow's.
std::string levelName(const ::testing::TestParamInfo<LevelRun>& tp) { return "Level" + std::to_string(tp.param.level); }

INSTANTIATE_TEST_SUITE_P(City, AutopilotLevelTest,
                         ::testing::Values(LevelRun{"City", 1}, LevelRun{"City", 2}, LevelRun{"City", 3},
                                           LevelRun{"City", 4}, LevelRun{"City", 5}, LevelRun{"City", 6},
                                           LevelRun{"City", 7}, LevelRun{"City", 8}, LevelRun{"City", 9},
                                           LevelRun{"City", 10}, LevelRun{"City", 11}, LevelRun{"City", 12},
                                           LevelRun{"City", 13}, LevelRun{"City", 14}, LevelRun{"City", 15},
                                           LevelRun{"City", 16}, LevelRun{"City", 17}, LevelRun{"City", 18},
                                           LevelRun{"City", 19}, LevelRun{"City", 20}),
                         levelName);
INSTANTIATE_TEST_SUITE_P(Snow, AutopilotLevelTest,
                         ::testing::Values(LevelRun{"Snow", 1}, LevelRun{"Snow", 2}, LevelRun{"Snow", 3},
                                           LevelRun{"Snow", 4}, LevelRun{"Snow", 5}),
                         levelName);
INSTANTIATE_TEST_SUITE_P(Desert, AutopilotLevelTest,
                         ::testing::Values(LevelRun{"Desert", 1}, LevelRun{"Desert", 2}, LevelRun{"Desert", 3},
                                           LevelRun{"Desert", 4}, LevelRun{"Desert", 5}, LevelRun{"Desert", 6}),
                         levelName);

} // namespace
