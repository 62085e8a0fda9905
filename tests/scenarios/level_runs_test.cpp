// Levels of the City won by the autopilot through the real runner, each on a fresh data folder.
#include "engine/prefs/pref_store.h"
#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

nlohmann::json runLevel(const std::string& dir, int level, int& exitCode) {
    const std::string cmd = std::string(HAULWAY_EXE) + " --headless --play City:Level" + std::to_string(level) +
                            " --truck T1 --autopilot --seconds 300 --data-dir " + dir + " 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    while (pipe && fgets(buf.data(), buf.size(), pipe)) out += buf.data();
    const int status = pipe ? pclose(pipe) : -1;
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    const auto nl = out.rfind('\n');
    return nlohmann::json::parse(nl == std::string::npos ? out : out.substr(nl + 1), nullptr, false);
}

class AutopilotLevelTest : public ::testing::TestWithParam<int> {};

TEST_P(AutopilotLevelTest, WinsPaysOneOfTheFourRewardsAndOpensTheNextLevel) {
    const int level = GetParam();
    char tmpl[] = "/tmp/haulway-level-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    int exitCode = -1;
    const nlohmann::json r = runLevel(dir, level, exitCode);
    ASSERT_EQ(exitCode, 0);
    ASSERT_FALSE(r.is_discarded());
    EXPECT_EQ(r["scene"], "City");
    EXPECT_EQ(r["level"], "Level" + std::to_string(level));
    EXPECT_EQ(r["outcome"], "won") << r.dump();
    const int reward = r["cash"].get<int>() - 100;
    EXPECT_TRUE((std::set<int>{1000, 1500, 2000, 2500}.count(reward))) << "reward " << reward;
    EXPECT_EQ(r["total_score"], 1500);
    EXPECT_LT(r["sim_seconds"].get<double>(), 240.0) << "within the route's time";

    auto store = hw::PrefStore::openFile(hw::prefs::storePathIn(dir));
    EXPECT_EQ(store->getInt("KORVAHAUL"), 1500);
    const std::string next = "levelvideo" + std::to_string(level + 1);
    EXPECT_TRUE(store->hasKey(next));
    EXPECT_EQ(store->getInt(next, -1), 0);
    store.reset();
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(City, AutopilotLevelTest, ::testing::Range(1, 21),
                         [](const auto& tp) { return "Level" + std::to_string(tp.param); });

} // namespace
