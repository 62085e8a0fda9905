// A screenshot or a scene dump that cannot be written fails the run: a non-zero exit and a line
// that says so, never "written" over an empty file.
#include "script_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Runs the game once in a throwaway data folder and hands back its exit code and output, which the
// tests check for a failing exit and the line giving the reason. The folder is gone by the time a
// test looks at the result.
hw::test::ProcessRun runGame(const std::string& args) {
    // A writable array, because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/haulway-write-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    hw::test::ProcessRun r = hw::test::runHaulway("--data-dir " + dir + " " + args, true);
    std::filesystem::remove_all(dir);
    return r;
}

TEST(WriteFailures, ADumpOnAFullDiskFailsTheRun) {
    // /dev/full opens normally but refuses written data with "no space left", so the error
    // surfaces only on writing or flushing. The dump at 0.5 s falls inside the 1 s run.
    const hw::test::ProcessRun r = runGame("--headless --seconds 1 --dump-scene /dev/full --at 0.5");
    EXPECT_NE(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Scene dump not written: cannot write /dev/full"), std::string::npos) << r.output;
}

TEST(WriteFailures, AScreenshotOnAFullDiskFailsTheRun) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display to take a screenshot from";
    const hw::test::ProcessRun r = runGame("--screenshot /dev/full --at 0.5");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("Screenshot not written: cannot write /dev/full"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Screenshot written"), std::string::npos) << r.output;
}

TEST(WriteFailures, AScreenshotTimedAfterTheRunEndsFailsTheRun) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display to take a screenshot from";
    const std::string shot = std::filesystem::temp_directory_path() / "haulway-late-shot.png";
    // A file left by an earlier run would fail the last check below.
    std::filesystem::remove(shot);
    const hw::test::ProcessRun r = runGame("--seconds 1 --screenshot " + shot + " --at 5");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("Screenshot not written: the run ended at"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(shot));
}

} // namespace
