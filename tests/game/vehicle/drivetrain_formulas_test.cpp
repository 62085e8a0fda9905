// The controller's pure formulas: torque sharing, the power curve and the gear-change rules.
#include "engine/core/engine.h"
#include "game/vehicle/car_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One call to TorqueSplit and its answer. The lists match by index, and the result is as long as
// rpms, even where powered is shorter.
struct SplitCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits or
    // underscores, or GoogleTest rejects it.
    std::string name;
    float torque;
    std::vector<bool> powered;
    std::vector<float> rpms;
    std::vector<float> expected;
};

class TorqueSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(TorqueSplitTest, SharesAsExpected) {
    const SplitCase& c = GetParam();
    const std::vector<float> got = CarController::TorqueSplit(c.torque, c.powered, c.rpms);
    // Stops here on a wrong length, because the loop below indexes expected by the size of got.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-3f) << "entry " << i;
}

// The expected shares fit a weight of 1 - |rpm| / sum over the powered entries, divided by the
// total weight. For 100, 100, 200 the weights are 0.75, 0.75, 0.5, which add up to 2, so 1000
// splits into 375, 375, 250. Weights of 1 / rpm would give 400, 400, 200; with two entries both
// rules agree, so only the three-entry case tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, TorqueSplitTest,
    ::testing::Values(
        SplitCase{"SlowerEntryGetsMore", 1000, {true, true}, {100, 300}, {750, 250}},
        SplitCase{"SignOfRpmIgnored", 1000, {true, true}, {-100, 300}, {750, 250}},
        SplitCase{"OneBelowOneRpmSplitsEqually", 1000, {true, true}, {0.5f, 300}, {500, 500}},
        SplitCase{"SinglePoweredTakesAll", 1000, {false, true, false}, {100, 300, 0}, {0, 1000, 0}},
        SplitCase{"UnpoweredSlowEntryDoesNotForceEqualSplit", 1000, {true, true, false}, {100, 300, 0}, {750, 250, 0}},
        SplitCase{"ThreeEntriesWeightsNormalised", 1000, {true, true, true}, {100, 100, 200}, {375, 375, 250}},
        SplitCase{"NegativeTorqueKeepsSign", -400, {true, true}, {100, 300}, {-300, -100}},
        SplitCase{"NothingPoweredGivesZeros", 1000, {false, false}, {100, 300}, {0, 0}},
        SplitCase{"ShortFlagListLeavesRestUnpowered", 1000, {true}, {100, 300}, {1000, 0}}),
    [](const auto& tp) { return tp.param.name; });

struct PowerCase {
    float rpm;
    float expectedKw;
};

class PowerCurveTest : public ::testing::TestWithParam<PowerCase> {};

// Curve entries lie 1000 rpm apart. At 4200 rpm the result is 95 + 0.2 * 105 = 116, where
// interpolation would give 97; at 6500 it is 100 + 0.5 * 0 = 100.
TEST_P(PowerCurveTest, AddsTheScaledNextEntry) {
    CarController::Engine e;
    e.currentRpm = GetParam().rpm;
    EXPECT_NEAR(e.getPowerAtRpm(e.currentRpm), GetParam().expectedKw, 1e-3f);
}

// Default curve 0, 30, 60, 80, 95, 105, 100 kW: the next entry is added scaled by the fraction,
// not interpolated towards, and entries past the end read as 0.
INSTANTIATE_TEST_SUITE_P(Cases, PowerCurveTest,
                         ::testing::Values(PowerCase{0, 0}, PowerCase{700, 21}, PowerCase{1500, 60},
                                           PowerCase{2000, 60}, PowerCase{4200, 116},
                                           PowerCase{6500, 100}, PowerCase{9000, 0}));

TEST(EngineTorque, TorqueFromPowerAtTheClampedSpeed) {
    CarController car;
    car.transmission.toEngineRpm = 100.f;  // below minRpm 700
    car.engine.Main(car);
    // Torque in N m is kW * 9549 / rpm, here with 1 added to the rpm. The clamp to 700 gives 0.7 *
    // 30 = 21 kW over 701.
    EXPECT_FLOAT_EQ(car.transmission.fromEngineTorque, 21.f * 9549.f / 701.f);

    car.transmission.toEngineRpm = -9000.f;  // reverse, above maxRpm 4200
    car.engine.Main(car);
    // The sign of the speed is dropped before the clamp, so turning backwards still gives positive
    // torque.
    EXPECT_FLOAT_EQ(car.transmission.fromEngineTorque, 116.f * 9549.f / 4201.f);
}

TEST(EngineLoad, RevsUpWhenThrottleMeetsNoAcceleration) {
    CarController car;
    car.transmission.toEngineRpm = 1000.f;
    car.inputs.yAxis = 1.f;
    car.inputs.direction = 1.f;
    // Equal speeds mean zero acceleration, which full throttle turns into full load.
    car.speed = car.previousSpeed = 0.f;
    car.engine.Main(car);
    EXPECT_FLOAT_EQ(car.engine.load, 1.f);
    EXPECT_FLOAT_EQ(car.engine.currentRpm, 1000.f + 2000.f / 2.f);

    car.inputs.yAxis = -1.f;  // load never goes negative
    car.engine.Main(car);
    EXPECT_FLOAT_EQ(car.engine.load, 0.f);
}

// Gear is an index into the ratios: 0 is reverse, 1 neutral, 2 first gear and 6 the last.
TEST(GearChange, ShiftRulesRefuseWhereTheyMust) {
    CarController::Transmission t;
    t.gear = 2;
    EXPECT_FALSE(t.ShiftDown()) << "never down from first gear into neutral";
    EXPECT_EQ(t.gear, 2);
    EXPECT_TRUE(t.ShiftUp());
    EXPECT_EQ(t.gear, 3);
    EXPECT_TRUE(t.ShiftDown());
    EXPECT_EQ(t.gear, 2);

    // Set by hand, as the direct calls above went through back to back without a wait.
    t.isShifting = true;
    EXPECT_FALSE(t.ShiftUp());
    t.isShifting = false;
    t.isDisabled = true;
    EXPECT_FALSE(t.ShiftUp());
    EXPECT_FALSE(t.ShiftDown());
    t.isDisabled = false;

    t.gear = 6;
    EXPECT_FALSE(t.ShiftUp()) << "no gear above the last ratio";
    EXPECT_EQ(t.gear, 6);
}

TEST(GearChange, StandingStillWithoutThrottleGoesToNeutral) {
    CarController car;
    EXPECT_EQ(car.transmission.gear, 0) << "a new gearbox starts in reverse";
    // Repeated so that a box which reaches neutral but then leaves it again also fails.
    for (int i = 0; i < 3; ++i) car.transmission.Main(car);
    EXPECT_EQ(car.transmission.gear, 1);
}

// The gearbox's timers run on the physics step, so this one runs a bare controller (no body,
// no wheels) through engine frames.
TEST(GearChange, ThrottleFromNeutralReachesFirstGearAfterTheLockout) {
    // The engine is a shared singleton, so objects left by an earlier test would otherwise be
    // stepped too.
    hw::Engine::get().reset();
    auto* car = hw::createObject("Bare")->addComponent<CarController>();
    // Runs without throttle so that the box enters neutral and its lockout starts before the
    // throttle is applied.
    hw::Engine::get().frame(0.02f);
    ASSERT_EQ(car->transmission.gear, 1);
    car->inputs.yAxis = 1.f;
    int steps = 0;
    // The cap of 200 steps, 4 s, ends the test if the box never leaves neutral.
    while (car->transmission.gear == 1 && steps < 200) {
        hw::Engine::get().frame(0.02f);
        ++steps;
    }
    EXPECT_EQ(car->transmission.gear, 2);
    // The change to neutral locks the box for 0.7 s of 0.02 s steps.
    EXPECT_GE(steps, 34);
    // 0.7 / 0.02 is 35 steps; the bounds leave room for where in a step the timer starts and ends.
    EXPECT_LE(steps, 37);
    hw::Engine::get().reset();
}

// Reverse is selected straight from index 4, without passing through the gears between, although
// the car still rolls forward slightly.
TEST(GearChange, BackwardThrottleAtLowSpeedSelectsReverse) {
    CarController car;
    car.transmission.gear = 4;
    car.velocity = 0.3f;
    car.inputs.direction = -1.f;
    car.transmission.Main(car);
    EXPECT_EQ(car.transmission.gear, 0);
    EXPECT_TRUE(car.transmission.isShifting);
}

} // namespace
