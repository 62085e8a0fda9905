// The reversing aid's prediction against the trailer's real path: the rigs reversing at walking
// pace on flat ground with the steering held, from full lock left to full lock right.
#include "engine/prefs/prefs.h"
#include "game/core/static_variables.h"
#include "game/vehicle/reversing_aid.h"
#include "tests/support/vehicle_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using ReversingAidTest = VehicleWorld;

glm::vec2 groundOf(glm::vec3 p) { return {p.x, p.z}; }

// The point `s` metres along `path` (clamped to its ends).
glm::vec2 pointAlong(const std::vector<glm::vec2>& path, float s) {
    float done = 0.f;
    for (size_t i = 1; i < path.size(); ++i) {
        const float len = glm::length(path[i] - path[i - 1]);
        if (done + len >= s && len > 0.f) return glm::mix(path[i - 1], path[i], (s - done) / len);
        done += len;
    }
    return path.back();
}

float pathLength(const std::vector<glm::vec2>& path) {
    float len = 0.f;
    for (size_t i = 1; i < path.size(); ++i) len += glm::length(path[i] - path[i - 1]);
    return len;
}

struct SteerCase {
    float xAxis;
    int truck;
};

class ReversingPredictionTest : public VehicleWorld, public ::testing::WithParamInterface<SteerCase> {};

// Reversing straight at 1.5 m/s, then the wheel turned and held for half a second: the path
// predicted then meets the trailer rear's measured path within 0.3 m at every point of the next 10 m (or up to
// where the prediction says the trailer jams).
TEST_P(ReversingPredictionTest, PredictedRearPathMeetsTheMeasuredOne) {
    const SteerCase c = GetParam();
    ground(glm::quat(1, 0, 0, 0), 0.9f);
    Rig rig = spawn(c.truck);
    const hw::Transform* back = rig.trailer->transform().find("TrailerBack");
    ASSERT_NE(back, nullptr);
    steps(25);
    const auto geometry = measureRig(*rig.car, *rig.trailerController);
    ASSERT_TRUE(geometry);

    float xAxis = 0.f;
    auto drive = [&] {
        rig.car->inputs.xAxis = xAxis;
        rig.car->inputs.yAxis = -std::clamp(0.2f + (1.5f + rig.car->velocity) * 2.f, 0.f, 1.f);
        steps(1);
    };
    int i = 0;
    for (; i < 1000 && rig.car->velocity > -1.45f; ++i) drive();
    ASSERT_LT(i, 1000) << "the rig never reached walking pace backwards";
    // Then the wheel turns and holds.
    xAxis = c.xAxis;
    for (int k = 0; k < 25; ++k) drive();

    const float steer = rig.car->axleInfos.front().leftWheel.collider->steerAngle;
    bool jammed = false;
    const std::vector<RearPathPoint> predicted = predictRearPath(
        *geometry, currentPose(*rig.car, *rig.trailerController, *geometry), steer, true, 10.f, 0.5f, &jammed);
    ASSERT_GE(predicted.size(), 2u);
    const float span = predicted.back().travelled;
    EXPECT_NEAR(glm::distance(predicted.front().position, groundOf(back->position())), 0.f, 0.05f)
        << "the path starts at the trailer's rear";

    std::vector<glm::vec2> measured{groundOf(back->position())};
    for (int k = 0; k < 3000 && pathLength(measured) < span + 0.5f; ++k) {
        drive();
        measured.push_back(groundOf(back->position()));
    }
    ASSERT_GE(pathLength(measured), span) << "the rig stopped short";
    float worst = 0.f;
    for (const RearPathPoint& p : predicted)
        worst = std::max(worst, glm::distance(p.position, pointAlong(measured, p.travelled)));
    std::printf("[steer %+.1f T%d] %.1f degrees, predicted %.1f m%s, worst error %.3f m\n", c.xAxis, c.truck + 1, steer,
                span, jammed ? " to the jam" : "", worst);
    EXPECT_LT(worst, 0.3f);
    if (!jammed) {
        EXPECT_GE(span, 10.f - 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReversingPredictionTest,
                         ::testing::Values(SteerCase{-1.f, 0}, SteerCase{-0.5f, 0}, SteerCase{0.f, 0}, SteerCase{0.15f, 0}, SteerCase{0.5f, 0},
                                           SteerCase{1.f, 0}, SteerCase{0.5f, 4}),
                         [](const ::testing::TestParamInfo<SteerCase>& tp) {
                             const float x = tp.param.xAxis;
                             std::string name = x < 0.f ? "Left" : x > 0.f ? "Right" : "Straight";
                             if (x != 0.f) name += std::abs(x) < 0.3f ? "Slight" : std::abs(x) < 1.f ? "Half" : "Full";
                             return name + "T" + std::to_string(tp.param.truck + 1);
                         });

// The geometry comes from the built rig: the T1's axles, fifth wheel and trailer, the tandem
// axles each acting at the point their scrub turns about.
TEST_F(ReversingAidTest, MeasuresTheRigItIsBuiltAs) {
    Rig rig = spawn(0);
    steps(2);
    const auto g = measureRig(*rig.car, *rig.trailerController);
    ASSERT_TRUE(g);
    const float tractorBase = (3.3f * 3.3f + 4.6f * 4.6f) / (3.3f + 4.6f);
    EXPECT_NEAR(g->wheelbase, tractorBase, 0.01f);
    EXPECT_NEAR(g->hitchAhead, -1.85f - (2.1f - tractorBase), 0.02f);
    EXPECT_NEAR(g->trailerBase, (7.4f * 7.4f + 8.7f * 8.7f) / (7.4f + 8.7f), 0.01f);
    EXPECT_NEAR(g->trailerRear, 9.2f - 0.25f, 0.01f);
    EXPECT_NEAR(g->trailerWidth, 2.5f, 0.01f);
    EXPECT_NEAR(g->articulationLimit, 80.f, 0.01f);
}

// In reverse the ribbon shows the rear's path: green on the road and clear of solids, red past
// a wall across it and where the road ends; gone again in drive. A level that is not among the
// first ones shows nothing unless the player chose the aid for every level.
TEST_F(ReversingAidTest, ShowsGreenUntilAWallOrTheRoadsEdgeAndHidesInDrive) {
    struct Case {
        const char* name;
        float wallZ;        // a wall across the path this far behind the origin (0: none)
        float roadEndZ;     // the road ends here (0: road everywhere)
        int mode;
        const char* level;
        bool shown;
    };
    const Case cases[] = {
        {"clear road", 0.f, 0.f, ReversingAid::On, "Level9", true},
        {"wall behind", -15.f, 0.f, ReversingAid::On, "Level9", true},
        {"road ends", 0.f, -14.f, ReversingAid::FirstLevels, "Level1", true},
        {"later level", 0.f, 0.f, ReversingAid::FirstLevels, "Level9", false},
        {"switched off", 0.f, 0.f, ReversingAid::Off, "Level1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        hw::prefs::store().setInt(ReversingAid::kKey, c.mode);
        StaticVariables::sv_themeSelected = "City";
        StaticVariables::sv_levelSelected = c.level;
        ground();
        if (c.wallZ != 0.f) block({-10.f, 0.f, c.wallZ - 1.f}, {10.f, 3.f, c.wallZ}, "Wall");
        Rig rig = spawn(0);
        auto* aid = rig.truck->addComponent<ReversingAid>();
        const float roadEnd = c.roadEndZ;
        if (roadEnd != 0.f) aid->onRoad = [roadEnd](glm::vec3 p) { return p.z > roadEnd; };
        steps(25);
        for (int i = 0; i < 40; ++i) {
            rig.car->inputs.yAxis = -0.4f;
            steps(1);
        }
        ASSERT_LT(rig.car->velocity, -0.05f);
        const hw::GameObject* ribbon = hw::Engine::get().find("ReversingAidRibbon");
        if (!c.shown) {
            EXPECT_TRUE(aid->shownPath().empty());
            EXPECT_TRUE(!ribbon || !ribbon->activeInHierarchy());
            continue;
        }
        ASSERT_NE(ribbon, nullptr);
        EXPECT_TRUE(ribbon->activeInHierarchy());
        const auto& path = aid->shownPath();
        const auto& clear = aid->shownClear();
        ASSERT_EQ(path.size(), clear.size());
        ASSERT_GE(path.size(), 10u);
        EXPECT_NEAR(path.back().travelled, ReversingAid::kDistance, 0.3f);
        // Where the trailer's rear would stand within half its width of the wall, or past the
        // road's end, the ribbon is red; short of that, green.
        const float limit = c.wallZ != 0.f ? c.wallZ + 1.25f : c.roadEndZ;
        for (size_t i = 0; i < path.size(); ++i) {
            const float z = path[i].position.y;
            if (limit != 0.f && z < limit - 0.3f) {
                EXPECT_FALSE(clear[i]) << "point " << i << " at z " << z;
            } else if (limit == 0.f || z > limit + 0.6f) {
                EXPECT_TRUE(clear[i]) << "point " << i << " at z " << z;
            }
        }
        // Forward again: the ribbon goes.
        for (int i = 0; i < 150; ++i) {
            rig.car->inputs.yAxis = 0.5f;
            steps(1);
        }
        EXPECT_FALSE(ribbon->activeInHierarchy());
        EXPECT_TRUE(aid->shownPath().empty());
    }
}

} // namespace
