// A screenshot or a scene dump that cannot be written fails the run: a non-zero exit and a line
// that says so, never "written" over an empty file.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Outcome {
    int exitCode = -1;
    std::string output;
};

Outcome runGame(const std::string& args) {
    Outcome r;
    char tmpl[] = "/tmp/haulway-write-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string cmd = std::string(HAULWAY_EXE) + " --data-dir " + dir + " " + args + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf{};
    while (fgets(buf.data(), buf.size(), pipe)) r.output += buf.data();
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::system(("rm -rf " + dir).c_str());
    return r;
}

TEST(WriteFailures, ADumpOnAFullDiskFailsTheRun) {
    const Outcome r = runGame("--headless --seconds 1 --dump-scene /dev/full --at 0.5");
    EXPECT_NE(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Scene dump not written: cannot write /dev/full"), std::string::npos) << r.output;
}

TEST(WriteFailures, AScreenshotOnAFullDiskFailsTheRun) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display to take a screenshot from";
    const Outcome r = runGame("--screenshot /dev/full --at 0.5");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("Screenshot not written: cannot write /dev/full"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Screenshot written"), std::string::npos) << r.output;
}

} // namespace
