// Whole runs of the haulway executable, headless, each on a fresh data folder.
#include "script_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The exit code starts at -1, so a result that was never filled in cannot pass for success.
struct RunResult {
    int exitCode = -1;
    std::string lastLine;
    nlohmann::json result;
};

// Shortens the fixture's call of the same name to the three values these tests read; the qualified
// name inside keeps it from calling itself.
RunResult runHaulway(const std::string& args) {
    const hw::test::ProcessRun p = hw::test::runHaulway(args);
    return {p.exitCode, p.lastLine(), p.result()};
}

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's real name over the X's, so this must be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/haulway-run-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

TEST_F(RunnerTest, FiveHeadlessSecondsFromBootEndInTheFirstScene) {
    const RunResult r = runHaulway("--headless --seconds 5 --data-dir " + dir);
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
    ASSERT_FALSE(r.result.is_discarded()) << r.lastLine;
    EXPECT_EQ(r.result["scene"], "Splash");
    // The allowance equals one physics step of 0.02 s. The wall time depends on the machine, so
    // only its presence is checked.
    EXPECT_NEAR(r.result["sim_seconds"].get<double>(), 5.0, 0.02);
    EXPECT_TRUE(r.result.contains("wall_seconds"));
    EXPECT_EQ(r.result["cash"], 100);
    EXPECT_EQ(r.result["total_score"], 0);
}

TEST_F(RunnerTest, LeftAloneTheTitleCardGoesOnToTheMenuThroughTheLoadingScreen) {
    const RunResult r = runHaulway("--headless --seconds 15 --data-dir " + dir);
    ASSERT_EQ(r.exitCode, 0) << r.lastLine;
    EXPECT_EQ(r.result["scene"], "MenuScene");
}

TEST_F(RunnerTest, BadOptionsAreRefusedWithExitCodeTwo) {
    // In order: a missing value, a negative time, an unknown truck, a theme without a level and an
    // unknown option.
    for (const char* args : {"--seconds", "--seconds -3", "--truck T9", "--play City", "--frobnicate"}) {
        const RunResult r = runHaulway(std::string("--headless ") + args);
        EXPECT_EQ(r.exitCode, 2) << args;
    }
}

} // namespace
