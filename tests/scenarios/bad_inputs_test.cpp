// Inputs the executable cannot take are refused before anything runs, with exit code 2 and a
// line that says what is wrong: numbers that are not numbers, scripts that are not files or are
// far too large, waits longer than any run, bytes that are not UTF-8 text.
#include "script_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Refusal {
    const char* what;
    std::string args;  // "DIR" stands for a fresh folder
    const char* says;
};

class BadInputs : public ::testing::TestWithParam<Refusal> {};

TEST_P(BadInputs, AreRefusedWithExitTwoAndAReason) {
    char tmpl[] = "/tmp/haulway-inputs-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    std::ofstream(dir + "/long.script") << "wait 1e308\n";
    std::ofstream(dir + "/bytes.script") << "wait 1\nexpect-scene Menu\xff\n";
    {
        std::ofstream big(dir + "/big.script");
        for (int i = 0; i < 200000; ++i) big << "wait 0.001\n";
    }
    std::string args = GetParam().args;
    for (size_t at; (at = args.find("DIR")) != std::string::npos;) args.replace(at, 3, dir);
    const hw::test::ProcessRun r = hw::test::runHaulway("--headless --data-dir " + dir + " " + args, true);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(GetParam().says), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BadInputs,
    ::testing::Values(Refusal{"SecondsNaN", "--seconds nan", "--seconds wants a number of seconds"},
                      Refusal{"AtNaN", "--at nan", "--at wants a number of seconds"},
                      Refusal{"SecondsInfinite", "--seconds inf", "--seconds wants a number of seconds"},
                      Refusal{"SecondsBeyondAWeek", "--seconds 1e9", "up to 604800"},
                      Refusal{"ScriptThatIsAFolder", "--script DIR", "(not a file)"},
                      Refusal{"ScriptThatNeverEnds", "--script /dev/zero", "(not a file)"},
                      Refusal{"ScriptFarTooLarge", "--script DIR/big.script", "is larger than"},
                      Refusal{"WaitLongerThanADay", "--script DIR/long.script", "line 1: wait wants at most 86400 seconds"},
                      // Bytes that are not text: refused, and the result line is still written.
                      // A refusal is one line: what it quotes shows its control characters escaped.
                      Refusal{"OptionWithANewline", "'--bad\nline' 5", "unknown option '--bad\\nline' (see --help)"},
                      Refusal{"LevelNameNotUtf8", "--play 'City:Level1\xff'", "(after --play) is not UTF-8 text"},
                      Refusal{"ScriptLineNotUtf8", "--script DIR/bytes.script", "{\"cash\":100,\"error\":\"line 2: not UTF-8 text\""}),
    [](const auto& tp) { return std::string(tp.param.what); });

} // namespace
