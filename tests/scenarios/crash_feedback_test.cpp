// Ramming a road block in City Level 1 through the real executable: the knock is seen (debris
// and dust where it struck), heard (the impact sound) and named on the fail panel.
#include "tests/scenarios/script_fixture.h"

#include <glm/glm.hpp>
#include <string>

namespace {

using nlohmann::json;

class CrashFeedbackRun : public hw::test::ScriptTest {};

TEST_F(CrashFeedbackRun, RammingARoadBlockShowsTheImpactAndNamesItOnTheFailPanel) {
    skipTutorial();
    const std::string dump = dir + "/crash.json";
    const hw::test::ScriptRun r = run(hw::test::kIntoTheRoadBlock + "wait 0.3\ndump " + dump +
                                          "\nwait 3\nexpect-active LevelFailUI\n"
                                          "expect-text FailReason \"You hit a road block\"\n"
                                          "expect-text FailMessage \"Your cargo never made it.\"\n",
                                      "--play City:Level1 --truck T1");
    ASSERT_EQ(r.script(), "ok") << r.lastLine;
    const json crash = readDump(dump);
    int effects = 0, particles = 0;
    glm::vec3 at(0.f);
    for (const json& scene : crash["scenes"])
        for (const json& o : scene["objects"]) {
            const std::string path = o["path"];
            if (path == "ImpactEffect" && o["active"].get<bool>()) {
                ++effects;
                at = {o["position"][0].get<float>(), o["position"][1].get<float>(), o["position"][2].get<float>()};
            }
            if (path.starts_with("ImpactEffect/"))
                for (const json& c : o["components"])
                    if (c["kind"] == "ParticleEmitter") particles += c["particles"].get<int>();
        }
    EXPECT_EQ(effects, 1) << "one knock, one effect";
    EXPECT_GT(particles, 30) << "debris and dust in the air";
    // The road block of the first street stands at (70.9, 0, -158.9).
    EXPECT_LT(glm::length(glm::vec2(at.x - 70.9f, at.z + 158.9f)), 3.f);
    const json* sound = dumpedComponent(dumpedObject(crash, "CrashFeedback/Impact_Sound"), "AudioSource");
    ASSERT_NE(sound, nullptr);
    EXPECT_GT((*sound)["volume"].get<float>(), 0.5f) << "a hit at speed is loud";
}

} // namespace
