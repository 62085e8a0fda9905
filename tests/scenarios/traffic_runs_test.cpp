// Traffic in City Level 1 through the real executable: its light on the street to the depot
// (red for 12 s once the truck reaches it, with cross traffic), the taxi waiting in the first
// junction and the footpaths along the start road; and City Level 4's parked truck pulling out.
#include "tests/scenarios/script_fixture.h"

#include <glm/glm.hpp>
#include <string>

namespace {

using hw::test::ScriptRun;
using hw::test::ScriptTest;

constexpr const char* kLevel = "--play City:Level1 --truck T1";

class TrafficRunTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        skipTutorial();
    }
    nlohmann::json dumpAt(const std::string& name) const { return readDump(dir + "/" + name + ".json"); }
    std::string dumpLine(const std::string& name) const { return "dump " + dir + "/" + name + ".json\n"; }

    // The level's own object at the end of `path` (level objects of the other levels are left out).
    static const nlohmann::json* levelObject(const nlohmann::json& dump, const std::string& path) {
        return dumpedObject(dump, "Levels/Level1/" + path);
    }
    static float alphaOf(const nlohmann::json& dump, const std::string& warning) {
        const nlohmann::json* group = dumpedComponent(dumpedObject(dump, warning), "CanvasGroup");
        return group ? (*group)["alpha"].get<float>() : -1.f;
    }
    static bool failPanelShown(const nlohmann::json& dump) {
        const nlohmann::json* panel = dumpedObject(dump, "LevelFailUI");
        return panel && (*panel)["active"].get<bool>();
    }
    static glm::vec3 positionOf(const nlohmann::json* object) {
        if (!object) return glm::vec3(1e9f);
        const auto& p = (*object)["position"];
        return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
    }
    static int countNamed(const nlohmann::json& dump, const std::string& name) {
        int n = 0;
        for (const nlohmann::json& scene : dump["scenes"])
            for (const nlohmann::json& o : scene["objects"]) n += o["name"] == name && o["active"].get<bool>();
        return n;
    }
};

TEST_F(TrafficRunTest, WaitingAtRedThenDrivingOnGreenWins) {
    const ScriptRun r = run("autopilot on\nwait 29\n" + dumpLine("red") + "wait-outcome 200\nexpect-outcome won\n", kLevel);
    EXPECT_EQ(r.script(), "ok") << r.lastLine;
    const nlohmann::json red = dumpAt("red");
    const nlohmann::json* lamp = dumpedComponent(levelObject(red, "TrafficLight/SignalHeads/LampRed"), "MeshRenderer");
    ASSERT_NE(lamp, nullptr);
    EXPECT_TRUE((*lamp)["enabled"].get<bool>()) << "the red lamps are lit";
    const nlohmann::json* green = dumpedComponent(levelObject(red, "TrafficLight/SignalHeads/LampGreen"), "MeshRenderer");
    EXPECT_FALSE((*green)["enabled"].get<bool>());
    // Standing still before the stop line at x = 138.5 (its cab is 3.3 m ahead of its root).
    const glm::vec3 truck = positionOf(dumpedObject(red, "T1"));
    EXPECT_GT(truck.x, 120.f);
    EXPECT_LT(truck.x + 3.3f, 138.5f);
    const nlohmann::json* body = dumpedComponent(dumpedObject(red, "T1"), "Rigidbody");
    EXPECT_LT(glm::length(glm::vec3((*body)["velocity"][0].get<float>(), 0.f, (*body)["velocity"][2].get<float>())), 0.2f);
    EXPECT_FLOAT_EQ(alphaOf(red, "LawBreakWarning"), 0.f);
}

TEST_F(TrafficRunTest, CrossingTheStopLineAtRedShowsTheWarningAndLosesAfterIt) {
    // The autopilot waits at the red light; the player then drives on through it.
    const ScriptRun r = run("autopilot on\nwait 27.6\nautopilot off\nhold Btn_Accelerate 3\n" + dumpLine("warned") +
                                "wait 2\n" + dumpLine("lost") + "expect-outcome lost\n",
                            kLevel);
    EXPECT_EQ(r.script(), "ok") << r.lastLine;
    const nlohmann::json warned = dumpAt("warned");
    EXPECT_NEAR(alphaOf(warned, "LawBreakWarning"), 0.5f, 0.02f);
    EXPECT_FALSE(failPanelShown(warned)) << "the warning comes first";
    const nlohmann::json lost = dumpAt("lost");
    EXPECT_TRUE(failPanelShown(lost));
    EXPECT_FLOAT_EQ(alphaOf(lost, "LawBreakWarning"), 0.f);
}

TEST_F(TrafficRunTest, ATaxiWaitsInTheJunctionWhileTheTruckIsNearAndDrivesOnBeyond) {
    const ScriptRun r = run("autopilot on\nwait 12\n" + dumpLine("near") + "wait 7\n" + dumpLine("beyond"), kLevel);
    EXPECT_EQ(r.script(), "ok") << r.lastLine;
    const nlohmann::json near = dumpAt("near"), beyond = dumpAt("beyond");
    const glm::vec3 taxiNear = positionOf(levelObject(near, "TrafficCar")), truckNear = positionOf(dumpedObject(near, "T1"));
    EXPECT_LT(glm::length(taxiNear - truckNear), 25.f);
    EXPECT_NEAR(taxiNear.x, 9.f, 0.5f) << "still where it waits";
    const glm::vec3 taxiBeyond = positionOf(levelObject(beyond, "TrafficCar"));
    EXPECT_GT(glm::length(taxiBeyond - positionOf(dumpedObject(beyond, "T1"))), 25.f);
    EXPECT_LT(taxiBeyond.x, -10.f) << "gone on west";
}

TEST_F(TrafficRunTest, RammingATrafficCarLosesOnceWithOneExplosion) {
    // Straight on up the boulevard into the taxi waiting in the junction.
    const ScriptRun r = run("hold-key Up 12\n" + dumpLine("crash") + "wait 3\n" + dumpLine("after") + "expect-outcome lost\n",
                            kLevel);
    EXPECT_EQ(r.script(), "ok") << r.lastLine;
    const nlohmann::json crash = dumpAt("crash"), after = dumpAt("after");
    EXPECT_TRUE(failPanelShown(crash));
    EXPECT_FLOAT_EQ(alphaOf(crash, "LawBreakWarning"), 0.f) << "no rule broken: the crash itself lost";
    EXPECT_EQ(countNamed(crash, "Explosion"), 1);
    EXPECT_EQ(countNamed(after, "Explosion"), 1) << "no second explosion";
    const nlohmann::json* mover = dumpedComponent(levelObject(after, "TrafficCar"), "PathMover");
    ASSERT_NE(mover, nullptr);
    EXPECT_FALSE((*mover)["enabled"].get<bool>()) << "the taxi stopped for good";
}

TEST_F(TrafficRunTest, AFootpathTouchLosesAfterTheWarningAndAPauseDelaysIt) {
    // A flick of the wheel onto the pavement about 3 s into the level; paused for 3 s during the
    // warning.
    const std::string onto = "wait-scene City\nhold-key Up 1.52\nhold-key Right 1.2\n";
    const ScriptRun plain = run(onto + "wait 2.2\n" + dumpLine("plain_warned") + "wait 0.8\n" + dumpLine("plain_lost"), kLevel);
    EXPECT_EQ(plain.script(), "ok") << plain.lastLine;
    EXPECT_NEAR(alphaOf(dumpAt("plain_warned"), "FootpathWarning"), 0.5f, 0.02f);
    EXPECT_FALSE(failPanelShown(dumpAt("plain_warned")));
    EXPECT_TRUE(failPanelShown(dumpAt("plain_lost")));

    const ScriptRun paused = run(onto + "wait 1\nkey P\nexpect-timescale 0\nwait 3\nclick Btn_Resume\nexpect-timescale 1\n"
                                        "wait 1.2\n" + dumpLine("paused_warned") + "wait 1\n" + dumpLine("paused_lost"),
                                 kLevel);
    EXPECT_EQ(paused.script(), "ok") << paused.lastLine;
    const nlohmann::json warned = dumpAt("paused_warned");
    EXPECT_FALSE(failPanelShown(warned)) << "3 s later than the loss without a pause, still warning";
    EXPECT_NEAR(alphaOf(warned, "FootpathWarning"), 0.5f, 0.02f);
    EXPECT_TRUE(failPanelShown(dumpAt("paused_lost")));
}

TEST_F(TrafficRunTest, AParkedTruckPullsOutOnceTheTruckComesAlongAndTheLevelIsStillWon) {
    // City Level 4: a box truck parked on the far side of the southern street (x = 113.5) is
    // swapped for a driving one as the truck passes the depot gate, and drives off east.
    const ScriptRun r = run("autopilot on\nwait 30\n" + dumpLine("before") + "wait 20\n" + dumpLine("after") +
                                "wait-outcome 200\nexpect-outcome won\n",
                            "--play City:Level4 --truck T1");
    EXPECT_EQ(r.script(), "ok") << r.lastLine;
    const nlohmann::json before = dumpAt("before"), after = dumpAt("after");
    const auto shown = [](const nlohmann::json* o) { return o && (*o)["active"].get<bool>(); };
    EXPECT_TRUE(shown(dumpedObject(before, "Levels/Level4/ParkedCar")));
    EXPECT_FALSE(shown(dumpedObject(before, "Levels/Level4/TrafficTruck")));
    EXPECT_FALSE(shown(dumpedObject(after, "Levels/Level4/ParkedCar")));
    const nlohmann::json* driving = dumpedObject(after, "Levels/Level4/TrafficTruck");
    ASSERT_TRUE(shown(driving));
    EXPECT_GT(positionOf(driving).x, 120.f) << "on its way east";
}

} // namespace
