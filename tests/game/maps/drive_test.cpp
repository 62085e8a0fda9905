// A real rig on each map: it settles on the road at a start point and, steered along the
// map's route by a simple follower, reaches a delivery spot without leaving the ground.
#include "content/maps/city_map.h"
#include "content/maps/desert_map.h"
#include "content/maps/snow_map.h"
#include "content/sounds/game_sounds.h"
#include "content/trucks/truck_prefab.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "game/core/game_statics.h"
#include "game/vehicle/car_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/quaternion.hpp>

namespace {

// `build` fills the MapInfo in which the names `start` and `spot` are then looked up, so both must
// exist on that map.
struct DriveCase {
    const char* theme;
    std::function<hw::GameObject*(MapInfo&)> build;
    const char* start;
    const char* spot;
};

// GoogleTest finds this by argument lookup and prints a failing case as, say, "City Start_South ->
// Depot_Bay1" instead of raw bytes.
void PrintTo(const DriveCase& c, std::ostream* os) { *os << c.theme << " " << c.start << " -> " << c.spot; }

class DriveTest : public testing::TestWithParam<DriveCase> {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Runs before and after each case because engine, input, random generator and statics are
    // shared by the whole process; Instance would otherwise keep pointing at the previous case's
    // truck.
    static void reset() {
        registerGameSounds();
        hw::Engine::get().reset();
        hw::Input::clear();
        hw::Random::seed(7);
        resetGameStatics();
        CarController::Instance = nullptr;
    }
};

TEST_P(DriveTest, RigSettlesAtTheStartAndDrivesTheRouteToTheSpot) {
    MapInfo info;
    GetParam().build(info);
    const MapPoint* start = info.point(GetParam().start);
    ASSERT_NE(start, nullptr);
    const auto route = info.route(GetParam().start, GetParam().spot, 4.f);
    ASSERT_FALSE(route.empty());

    // The rig is posed inside the callback, so it already stands at the start when instantiate
    // returns. The extra 0.05 of height lets it drop onto the road instead of starting in contact
    // with it.
    hw::GameObject* truck = hw::Engine::get().instantiate([&] {
        hw::GameObject* t = makeTruck(0);
        t->transform().setPosition(start->position + glm::vec3(0.f, 0.05f, 0.f));
        t->transform().setRotation(hw::quatFromEuler({0.f, start->yaw, 0.f}));
        return t;
    });
    auto* car = truck->getComponent<CarController>();
    ASSERT_NE(car, nullptr);
    // 75 frames of 0.02 s give the suspension 1.5 s to settle before any steering or throttle is
    // set here.
    for (int i = 0; i < 75; ++i) hw::Engine::get().frame(0.02f);
    EXPECT_NEAR(truck->transform().position().y, start->position.y, 0.3f) << "settles on the road";
    // The y part of the up vector is the cosine of the tilt: 0.98 allows about 11 degrees, and the
    // 0.9 used for the drive about 26.
    EXPECT_GT(truck->transform().up().y, 0.98f);

    // Follow the route by pure pursuit: steer onto the arc through the route point a
    // speed-dependent distance ahead, and hold that point's speed.
    size_t next = 0;
    float lowest = 1e9f;
    const glm::vec3 goal = route.back().position;
    bool arrived = false;
    // Gives up after 7500 steps of 0.02 s, which is 150 s of simulated time.
    for (int step = 0; step < 150 * 50 && !arrived; ++step) {
        const glm::vec3 p = truck->transform().position(), fwd = truck->transform().forward();
        // At speed 5 the rig looks 8 ahead; below 2.5 the distance stays at 6 and above 10 at 12.
        const float look = std::clamp(4.f + 0.8f * car->speed, 6.f, 12.f);
        // `next` only moves forward, so a point once passed is never steered for again, and it
        // stops at the last point, which keeps the index valid.
        while (next + 1 < route.size() && glm::distance(glm::vec2(route[next].position.x, route[next].position.z),
                                                        glm::vec2(p.x, p.z)) < look)
            ++next;
        glm::vec3 to = route[next].position - p;
        to.y = 0.f;
        // The second vector points to the rig's right: facing +z it is +x. On level ground `side`
        // is thus the sine of the angle to the target, positive to the right.
        const float side = glm::dot(glm::normalize(to), glm::vec3(fwd.z, 0.f, -fwd.x));
        const float wheelBase = 3.95f;
        // A target 8 away and 30 degrees to the right has side 0.5, giving atan(2 * 3.95 * 0.5 /
        // 8), about 26 degrees. The floor of 1 keeps a very near target from blowing up the
        // quotient.
        const float steer = glm::degrees(std::atan(2.f * wheelBase * side / std::max(glm::length(to), 1.f)));
        // The steering input is a fraction of the angle available at this speed: with
        // speedSensitiveSteering at 1, speed 100 halves maxSteeringAngle.
        const float reach = car->maxSteeringAngle / (car->speed / 100.f * car->speedSensitiveSteering + 1.f);
        car->inputs.xAxis = std::clamp(steer / reach, -1.f, 1.f);
        // A route point without a positive speed counts as 2, so the rig still creeps towards it
        // instead of stopping short.
        const float want = std::min(route[next].speed > 0.f ? route[next].speed : 2.f, 9.f);
        // Proportional throttle: 1 too slow gives 0.4, and from 2.5 on the input is full. Being
        // too fast makes it negative.
        car->inputs.yAxis = std::clamp((want - car->velocity) * 0.4f, -1.f, 1.f);
        hw::Engine::get().frame(0.02f);
        lowest = std::min(lowest, truck->transform().up().y);
        arrived = glm::distance(glm::vec2(p.x, p.z), glm::vec2(goal.x, goal.z)) < 4.f;
    }
    // Come to a stop, then truck and trailer stand inside the spot.
    for (int step = 0; step < 200; ++step) {
        car->inputs.xAxis = 0.f;
        // Released once velocity falls to 0.2, so that the negative input isn't held at a
        // standstill.
        car->inputs.yAxis = car->velocity > 0.2f ? -1.f : 0.f;
        hw::Engine::get().frame(0.02f);
    }
    const DeliverySpot* spot = info.spot(GetParam().spot);
    for (const char* marker : {"CarBack", "TrailerBack"}) {
        hw::GameObject* m = hw::findObject(marker);
        ASSERT_NE(m, nullptr) << marker;
        const glm::vec3 d = m->transform().position() - spot->centre;
        // Splits the offset from the centre into parts along and across the spot's yaw. size.y is
        // the length on the ground, not a height; a spot of 6 by 24 would allow 3 across and 12
        // along.
        EXPECT_LT(std::abs(glm::dot(d, directionOf(spot->yaw))), 0.5f * spot->size.y) << marker << " along";
        EXPECT_LT(std::abs(glm::dot(d, directionOf(spot->yaw + 90.f))), 0.5f * spot->size.x) << marker << " across";
    }
    EXPECT_TRUE(arrived) << "stopped " << glm::distance(truck->transform().position(), goal) << " m short, at route point "
                         << next << " of " << route.size();
    EXPECT_GT(lowest, 0.9f) << "stays upright";
    hw::RaycastHit hit;
    ASSERT_TRUE(hw::Physics::raycast(truck->transform().position() + glm::vec3(0, 5, 0), {0, -1, 0}, 20.f, hit));
}

// Test names join theme and spot, as in "City_Depot_Bay1", and leave out the start. They must be
// unique, so a second case to the same spot on the same map needs a change to the name generator.
INSTANTIATE_TEST_SUITE_P(Maps, DriveTest,
                         testing::Values(DriveCase{"City", buildCityMap, "Start_South", "Depot_Bay1"},
                                         DriveCase{"City", buildCityMap, "Start_North", "Depot_Bay4"},
                                         DriveCase{"City", buildCityMap, "Start_West", "Shop_Market"},
                                         DriveCase{"City", buildCityMap, "Start_East", "Shop_Hardware"},
                                         DriveCase{"City", buildCityMap, "Start_NorthWest", "Construction_Site"},
                                         DriveCase{"Snow", buildSnowMap, "Start_Valley", "Village_Square"},
                                         DriveCase{"Snow", buildSnowMap, "Start_Village", "Sawmill"},
                                         DriveCase{"Snow", buildSnowMap, "Start_Hill", "Yard_Bay2"},
                                         DriveCase{"Desert", buildDesertMap, "Start_South", "OilField_Bay1"},
                                         DriveCase{"Desert", buildDesertMap, "Start_Canyon", "TruckStop"},
                                         DriveCase{"Desert", buildDesertMap, "Start_Mesa", "Checkpoint"}),
                         [](const testing::TestParamInfo<DriveCase>& i) {
                             return std::string(i.param.theme) + "_" + i.param.spot;
                         });

} // namespace
