// Recorded runs played back: the replay of a run (driven by the autopilot or by a script's keys
// and presses) ends the same way, second by second; a damaged record or one from another build
// is refused with exit code 2, never crashed on.
#include "script_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using nlohmann::json;

namespace {

class ReplayTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/haulway-replay-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    hw::test::ProcessRun run(const std::string& args) const {
        return hw::test::runHaulway("--headless --data-dir " + dir + "/data-" + std::to_string(runs_++) + " " + args, true);
    }
    std::string read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    mutable int runs_ = 0;
};

struct Recorded {
    const char* name;
    const char* args;    // the recorded run
    const char* script;  // written to DIR/drive.script when not empty
};

class ReplayOf : public ReplayTest, public ::testing::WithParamInterface<Recorded> {};

TEST_P(ReplayOf, EndsTheSameWaySecondBySecond) {
    const Recorded& c = GetParam();
    std::string args = c.args;
    if (*c.script) {
        std::ofstream(dir + "/drive.script") << c.script;
        args += " --script " + dir + "/drive.script";
    }
    const hw::test::ProcessRun recorded = run(args + " --record " + dir + "/run.replay");
    ASSERT_TRUE(recorded.result().is_object()) << recorded.output;
    ASSERT_TRUE(recorded.result().contains("state_hash")) << recorded.output;
    if (*c.script) {
        ASSERT_EQ(recorded.result().value("script", ""), "ok") << recorded.output;
    }
    const hw::test::ProcessRun replayed = run("--replay " + dir + "/run.replay");
    EXPECT_EQ(replayed.exitCode, 0) << replayed.output;
    EXPECT_EQ(replayed.result().value("replay", ""), "matches") << replayed.output;
    for (const char* field : {"scene", "level", "outcome", "cash", "total_score", "sim_seconds", "state_hash"})
        EXPECT_EQ(replayed.result().value(field, json()), recorded.result().value(field, json())) << field;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ReplayOf,
    ::testing::Values(Recorded{"City1ByTheAutopilot", "--play City:Level1 --autopilot", ""},
                      Recorded{"City4ByTheAutopilot", "--play City:Level4 --autopilot", ""},
                      Recorded{"City12ByTheAutopilot", "--play City:Level12 --autopilot", ""},
                      // By hand: keys held and the on-screen pedals pressed, then the level left alone.
                      Recorded{"City1ByHand", "--play City:Level1",
                               "wait-scene City\nwait 3\nhold-key Up 4\nhold-key Left 1.5\nhold Btn_Accelerate 2\n"
                               "hold-key Right 1\nkey C\nhold-key Down 2\nwait 3\n"},
                      // On a larger screen: the finger's pixels land on the wheel there, and not
                      // on a 1280x720 one, so the replay must lay the screen out the same.
                      Recorded{"City1ByHandOnALargeScreen", "--play City:Level1 --window 1920x1080",
                               "wait-scene City\nwait 3\nhold-key Up 3\ndrag 420 300 0 -200 1\nhold-key Up 3\nwait 2\n"}),
    [](const auto& tp) { return std::string(tp.param.name); });

// The checksum a record carries over its body (FNV-1a, 64 bits).
std::string checksum(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

TEST_F(ReplayTest, ADamagedRecordOrOneFromAnotherBuildIsRefused) {
    const std::string path = dir + "/run.replay";
    ASSERT_EQ(run("--play City:Level1 --seconds 6 --record " + path).exitCode, 0);
    const std::string good = read(path);

    std::string flipped = good;
    const size_t at = flipped.find("\\\"frames\\\"");
    ASSERT_NE(at, std::string::npos);
    flipped[at + 20] = static_cast<char>(flipped[at + 20] ^ 0x01);
    std::ofstream(dir + "/flipped.replay", std::ios::binary) << flipped;

    json file = json::parse(good);
    json body = json::parse(file["record"].get<std::string>());
    body["version"] = "some-other-build";
    file["record"] = body.dump();
    file["checksum"] = checksum(file["record"].get<std::string>());
    std::ofstream(dir + "/other.replay") << file.dump();
    std::ofstream(dir + "/junk.replay") << "\x7f""ELF and more";

    // A record altered with care (its checksum made anew) replays, and says where it went
    // another way: one frame with the truck on the road ran twice as long.
    body = json::parse(json::parse(good)["record"].get<std::string>());
    body["frames"][300][0] = body["frames"][300][0].get<double>() * 2.0;
    file["record"] = body.dump();
    file["checksum"] = checksum(file["record"].get<std::string>());
    std::ofstream(dir + "/altered.replay") << file.dump();
    const hw::test::ProcessRun altered = run("--replay " + dir + "/altered.replay");
    EXPECT_EQ(altered.exitCode, 1) << altered.output;
    // Frame 300 runs just after the fifth second: the sixth is the first to differ.
    EXPECT_EQ(altered.result().value("replay", ""), "differs: the state differs from second 6") << altered.output;

    struct Case {
        const char* file;
        const char* says;
    };
    for (const Case c : {Case{"flipped.replay", "is damaged"}, Case{"other.replay", "was recorded by build some-other-build"},
                         Case{"junk.replay", "is damaged"}, Case{"missing.replay", "cannot read the replay"}}) {
        SCOPED_TRACE(c.file);
        const hw::test::ProcessRun r = run(std::string("--replay ") + dir + "/" + c.file);
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.result().value("error", "").find(c.says), std::string::npos) << r.output;
    }
}

} // namespace
