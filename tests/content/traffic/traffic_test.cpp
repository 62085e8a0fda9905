/*
 * Checks car paths and traffic lights against the city map, which the fixture builds anew for each
 * test. Path tests hand carPath a lane, a start distance and a list of turns, then judge either
 * the points it returns or the error text it fills in. The light test builds a light on a pole
 * taken from the same map and runs a few frames before looking at its lamps.
 */
#include "content/maps/city_map.h"
#include "content/traffic/traffic.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/rules/traffic_rules.h"
#include "tests/support/game_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TrafficContentTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        buildCityMap(map);
    }
    // Compares the first segment's yaw with the last one's, so bends in between cancel out. The
    // path needs at least two points. The loops bring the difference into -180 to 180: entering at
    // 170 and leaving at -100 gives -270, which becomes 90, a right turn.
    static float headingChange(const std::vector<glm::vec3>& path) {
        const float in = yawOf(path[1] - path[0]), out = yawOf(path.back() - path[path.size() - 2]);
        float d = out - in;
        while (d > 180.f) d -= 360.f;
        while (d < -180.f) d += 360.f;
        return d;
    }
    MapInfo map;
};

TEST_F(TrafficContentTest, ACarTakesTheTurnsItIsGivenThenGoesStraightOn) {
    // Northbound on Ave5 from the depot's street towards J52 (160, -80).
    struct Case {
        std::vector<std::string> turns;
        float change;  // degrees, + to the right
    };
    const std::vector<Case> cases = {{{}, 0.f}, {{"straight"}, 0.f}, {{"right"}, 90.f}, {{"left"}, -90.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turns.empty() ? "none" : c.turns[0]);
        std::string error;
        const auto path = carPath(map, {"Ave5_1_N", 5.f, c.turns, 2, 8.f}, error);
        // Asserted before headingChange(), which indexes the first two and last two points
        // unchecked.
        ASSERT_GE(path.size(), 10u) << error;
        EXPECT_NEAR(headingChange(path), c.change, 3.f);
        for (size_t i = 1; i < path.size(); ++i)
            EXPECT_LT(glm::length(path[i] - path[i - 1]), 4.5f) << "no jumps between lanes at " << i;
    }
}

TEST_F(TrafficContentTest, ACarPathThatCannotBeMadeSaysWhy) {
    const struct {
        CarRoute route;
        const char* error;
    } cases[] = {
        {{"Ave9_9_N", 0.f, {}, 2, 8.f}, "no lane \"Ave9_9_N\""},
        {{"Ave5_1_N", 500.f, {}, 2, 8.f}, "start_distance: not on Ave5_1_N"},
        // At the town wall the street ends in a T: northbound Ave5 meets it at J56.
        {{"Ave5_5_N", 0.f, {"straight"}, 2, 8.f}, "turns: no straight turn at the end of Ave5_5_N"},
    };
    // Failure means an empty path together with a message. The message is searched, not compared
    // whole, so it may hold more than the quoted part.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_TRUE(carPath(map, c.route, error).empty()) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST_F(TrafficContentTest, ALightHangsItsLampsOnTheMapsPoleAndStartsWithTheRightOneLit) {
    const MapPoint* signal = map.point("Signal_J51_W");
    const MapPoint* pole = map.point("SignalPole_J51_W");
    ASSERT_TRUE(signal && pole);
    hw::GameObject* level = hw::createObject("Level");
    TrafficLightManager* light = makeTrafficLight(level, *signal, pole, {});
    for (int i = 0; i < 3; ++i) hw::Engine::get().frame(0.02f);
    for (hw::MeshRenderer* lamp : {light->mrend_red.get(), light->mrend_amber.get(), light->mrend_green.get()}) {
        ASSERT_NE(lamp, nullptr);
        // Height is left out of the distance, so a lamp may hang anywhere along the pole.
        EXPECT_LT(glm::length(glm::vec2(lamp->transform().position().x - pole->position.x,
                                        lamp->transform().position().z - pole->position.z)),
                  0.5f)
            << "on the pole";
    }
    EXPECT_FALSE(light->mrend_red->enabled());
    EXPECT_TRUE(light->mrend_green->enabled()) << "a light that starts green";
    EXPECT_FALSE(light->mbox_lawControl->enabled());
}

} // namespace
