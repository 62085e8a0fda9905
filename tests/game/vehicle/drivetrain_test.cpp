// Engine, gearbox and torque sharing as a driver meets them on a straight flat road: pulling
// away, reaching speed, where the box changes up and down, top speed, the rev limiter, reverse,
// the pedals held together, and how the drive is shared over the wheels.
#include "content/trucks/truck_data.h"
#include "engine/audio/audio_source.h"
#include "engine/render/light.h"
#include "tests/support/vehicle_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// Rpm to surface speed of a wheel of radius 1 m, m/s (2 pi / 60).
constexpr float kRpmToMetresPerSecond = 2.f * 3.14159265f / 60.f;

// A gear change as the box made it: from and to which gear index, in which step of the run, at
// which road speed (the one the box saw when it chose).
struct GearChange {
    int from;
    int to;
    int step;
    float speed;
};

class DrivetrainTest : public VehicleWorld {
protected:
    // Truck `index` standing on a straight flat road 4 km long.
    static Rig onLongRoad(int index) {
        ground(glm::quat(1, 0, 0, 0), 0.9f, {100.f, 4000.f});
        return spawn(index);
    }

    // The engine speed, rpm, that road speed `speed` (m/s) asks for in gear index `gear`, from
    // the rig's ratios and the radius of its tyres.
    static float engineRpmAt(const Rig& rig, float speed, int gear) {
        const CarController::Transmission& box = rig.car->transmission;
        const float radius = rig.car->axleInfos.front().leftWheel.collider->radius;
        return std::abs(speed / (radius * kRpmToMetresPerSecond) * box.finalGearRatio *
                        box.gearRatios[static_cast<size_t>(gear)]);
    }

    // Drive torque on all the rig's wheel colliders in the last step, N m.
    static float driveTorque(const Rig& rig) {
        float sum = 0.f;
        for (const AxleInfo& a : rig.car->axleInfos)
            sum += a.leftWheel.collider->motorTorque + a.rightWheel.collider->motorTorque;
        return sum;
    }

    // Steps until the rig rolls forward faster than `speed` m/s (at most `limit` seconds) and
    // returns how long that took, seconds.
    static float timeToForwardSpeed(Rig& rig, float speed, float limit) {
        int n = 0;
        while (rig.car->velocity < speed && n * 0.02f < limit) {
            steps(1);
            ++n;
        }
        return n * 0.02f;
    }

    // Steps `n` times and returns the gear changes made; `each(step)` runs after every step.
    template <class Each>
    static std::vector<GearChange> recordChanges(Rig& rig, int n, Each each) {
        std::vector<GearChange> changes;
        for (int i = 0; i < n; ++i) {
            const int gear = rig.car->transmission.gear;
            const float speed = rig.car->speed;
            steps(1);
            if (rig.car->transmission.gear != gear) changes.push_back({gear, rig.car->transmission.gear, i, speed});
            each(i);
        }
        return changes;
    }
};

struct TruckCase {
    int index;
    float reaches15Within;            // seconds from the throttle, pulling away from neutral
    float topSpeedLow, topSpeedHigh;  // m/s after a minute at full throttle
};

class TruckDrivetrainTest : public DrivetrainTest, public ::testing::WithParamInterface<TruckCase> {};

TEST_P(TruckDrivetrainTest, PullsAwayOnceTheBoxHasSettledInNeutralAndReachesSpeed) {
    const TruckCase& c = GetParam();
    Rig rig = onLongRoad(c.index);
    EXPECT_EQ(rig.car->transmission.gear, 0) << "a new box starts in reverse";
    steps(1);
    ASSERT_EQ(rig.car->transmission.gear, 1) << "at rest without throttle it sits in neutral";

    const float startZ = rig.position().z;
    rig.car->inputs.yAxis = 1.f;
    int toFirst = 0;
    while (rig.car->transmission.gear == 1 && toFirst < 200) {
        steps(1);
        ++toFirst;
    }
    EXPECT_EQ(rig.car->transmission.gear, 2);
    // The change into neutral locks the box for 0.7 s; until first gear nothing drives the rig.
    EXPECT_GE(toFirst, 34);
    EXPECT_LE(toFirst, 37);
    EXPECT_LT(std::abs(rig.position().z - startZ), 0.01f) << "neutral drives nothing";

    const float reached = toFirst * 0.02f + timeToForwardSpeed(rig, 15.f, 60.f);
    std::printf("[%s] first gear after %d steps, 0-15 m/s in %.2f s\n", truckData(c.index).name, toFirst, reached);
    EXPECT_LT(reached, c.reaches15Within);
}

// Full throttle for a minute: the box climbs one gear at a time to the top one, each change up
// when the road speed makes the engine turn shiftUpRpm and, under the near-full load of full
// throttle, most of the tenth more that load asks for (plus what one step adds); each change
// from first gear up takes the drive away for shiftDuration. The engine stays between idle and
// its limiter, and the rig tops out in its window: the strong trucks at about 4000 rpm in top
// gear, where their power curve falls, T1 where its power no longer beats the drag.
TEST_P(TruckDrivetrainTest, ChangesUpAtTheRightRoadSpeedAndTopsOut) {
    const TruckCase& c = GetParam();
    Rig rig = onLongRoad(c.index);
    steps(25);
    rig.car->inputs.yAxis = 1.f;
    const CarController::Transmission& box = rig.car->transmission;
    const CarController::Engine& engine = rig.car->engine;

    std::vector<float> drive;
    float rpmLow = std::numeric_limits<float>::max(), rpmHigh = 0.f, top = 0.f;
    const int n = 3000;
    const std::vector<GearChange> changes = recordChanges(rig, n, [&](int i) {
        drive.push_back(driveTorque(rig));
        rpmLow = std::min(rpmLow, engine.currentRpm);
        rpmHigh = std::max(rpmHigh, engine.currentRpm);
        if (i >= n - 250) top = std::max(top, rig.car->speed);
    });

    const int topGear = static_cast<int>(box.gearRatios.size()) - 1;
    ASSERT_EQ(changes.size(), static_cast<size_t>(topGear - 1)) << "neutral to first, then one change per gear";
    EXPECT_EQ(changes.front().from, 1);
    EXPECT_EQ(changes.front().to, 2);
    const float upLow = static_cast<float>(box.shiftUpRpm) * 1.05f;
    const float upHigh = static_cast<float>(box.shiftUpRpm) * 1.1f * 1.02f;
    const int gapSteps = static_cast<int>(std::lround(box.shiftDuration / 0.02f));
    for (size_t k = 1; k < changes.size(); ++k) {
        const GearChange& g = changes[k];
        SCOPED_TRACE("change " + std::to_string(g.from) + " to " + std::to_string(g.to));
        EXPECT_EQ(g.to, g.from + 1);
        const float rpm = engineRpmAt(rig, g.speed, g.from);
        std::printf("[%s] up %d->%d at %.2f m/s (%.0f rpm)\n", truckData(c.index).name, g.from, g.to, g.speed, rpm);
        EXPECT_GE(rpm, upLow);
        EXPECT_LE(rpm, upHigh);
        int withoutDrive = 0;
        for (size_t s = static_cast<size_t>(g.step) + 1; s < drive.size() && drive[s] == 0.f; ++s) ++withoutDrive;
        EXPECT_GE(withoutDrive, gapSteps - 1);
        EXPECT_LE(withoutDrive, gapSteps + 1);
    }
    EXPECT_EQ(box.gear, topGear) << "no gear above the last ratio";
    EXPECT_GE(rpmLow, engine.minRpm);
    EXPECT_LE(rpmHigh, engine.maxRpm) << "the rev limiter holds";
    std::printf("[%s] top speed %.2f m/s, engine %.0f..%.0f rpm\n", truckData(c.index).name, top, rpmLow, rpmHigh);
    EXPECT_GE(top, c.topSpeedLow);
    EXPECT_LE(top, c.topSpeedHigh);
}

// Rolling out from top gear without throttle, the box comes down one gear at a time, each
// change when the engine would fall below shiftDownRpm (no load without throttle), and drops
// into neutral when it would turn below 400 rpm, just before the rig stops.
TEST_P(TruckDrivetrainTest, CoastingChangesDownAtTheRightRoadSpeedThenSitsInNeutral) {
    const TruckCase& c = GetParam();
    Rig rig = onLongRoad(c.index);
    steps(25);
    const CarController::Transmission& box = rig.car->transmission;
    const int topGear = static_cast<int>(box.gearRatios.size()) - 1;
    rig.car->inputs.yAxis = 1.f;
    for (int i = 0; i < 3000 && box.gear != topGear; ++i) steps(1);
    ASSERT_EQ(box.gear, topGear);

    rig.car->inputs.yAxis = 0.f;
    const std::vector<GearChange> changes = recordChanges(rig, 3000, [](int) {});
    ASSERT_EQ(changes.size(), static_cast<size_t>(topGear - 1));
    const float downHigh = static_cast<float>(box.shiftDownRpm);
    for (size_t k = 0; k + 1 < changes.size(); ++k) {
        const GearChange& g = changes[k];
        SCOPED_TRACE("change " + std::to_string(g.from) + " to " + std::to_string(g.to));
        EXPECT_EQ(g.to, g.from - 1);
        const float rpm = engineRpmAt(rig, g.speed, g.from);
        EXPECT_LE(rpm, downHigh);
        EXPECT_GE(rpm, downHigh * 0.97f);
    }
    const GearChange& last = changes.back();
    EXPECT_EQ(last.from, 2);
    EXPECT_EQ(last.to, 1);
    const float rpm = engineRpmAt(rig, last.speed, 2);
    std::printf("[%s] into neutral at %.2f m/s (%.0f rpm in first gear)\n", truckData(c.index).name, last.speed, rpm);
    EXPECT_LE(rpm, 400.f);
    EXPECT_GE(rpm, 350.f);
    EXPECT_EQ(box.gear, 1);
}

INSTANTIATE_TEST_SUITE_P(Trucks, TruckDrivetrainTest,
                         ::testing::Values(TruckCase{0, 18.f, 15.5f, 17.5f}, TruckCase{1, 13.5f, 21.f, 22.5f},
                                           TruckCase{2, 10.5f, 21.f, 22.5f}, TruckCase{3, 10.f, 21.f, 22.5f},
                                           TruckCase{4, 9.f, 22.3f, 23.9f}),
                         [](const auto& p) { return std::string(truckData(p.param.index).name); });

// The garage's order is the order of strength: every truck reaches 15 m/s sooner than the
// cheaper one before it, so each template's engine reaches its controller.
TEST_F(DrivetrainTest, EachTruckReachesSpeedSoonerThanTheOneBefore) {
    float previous = std::numeric_limits<float>::max();
    for (int k = 0; k < kTruckCount; ++k) {
        resetAll();
        Rig rig = onLongRoad(k);
        steps(25);
        rig.car->inputs.yAxis = 1.f;
        const float t = timeToForwardSpeed(rig, 15.f, 60.f);
        EXPECT_LT(t, previous) << truckData(k).name;
        previous = t;
    }
}

struct ReverseCase {
    const char* name;
    int truck;
    float maxRpm;        // the engine's limiter; 0 keeps the template's
    bool hitched;        // with the trailer
    float seconds;
    float topOutRpm;     // engine speed at which the drive stops
    float backsAtLeast;  // metres in `seconds`
};

class ReverseTest : public DrivetrainTest, public ::testing::WithParamInterface<ReverseCase> {};

// Full throttle backwards from rest: the box selects reverse at once, the reversing lights come
// on, and the rig backs up until the engine reaches its limiter, where reverse stops pulling.
// An engine allowed past the end of its power table gets no power there, so it tops out where
// the table ends (7000 rpm) instead.
TEST_P(ReverseTest, BacksUpAndTopsOutWhereTheEngineStopsPulling) {
    const ReverseCase& c = GetParam();
    Rig rig = onLongRoad(c.truck);
    if (c.maxRpm > 0.f) rig.car->engine.maxRpm = c.maxRpm;
    if (!c.hitched) rig.trailer->setActive(false);
    steps(25);
    rig.car->inputs.yAxis = -1.f;
    steps(5);
    EXPECT_EQ(rig.car->transmission.gear, 0);
    EXPECT_EQ(rig.car->lights.rearLeft->intensity, 8.f) << "reversing lights";

    const glm::vec3 from = rig.position();
    float fastest = 0.f, rpmHigh = 0.f;
    bool stayedInReverse = true;
    for (int i = 0; i < static_cast<int>(std::lround(c.seconds / 0.02f)); ++i) {
        steps(1);
        fastest = std::max(fastest, -rig.car->velocity);
        rpmHigh = std::max(rpmHigh, rig.car->engine.currentRpm);
        stayedInReverse = stayedInReverse && rig.car->transmission.gear == 0;
    }
    const float backed = -glm::dot(rig.position() - from, glm::vec3(0.f, 0.f, 1.f));
    const float reached = engineRpmAt(rig, fastest, 0);
    std::printf("[%s] backed %.1f m, at most %.2f m/s (%.0f rpm)\n", c.name, backed, fastest, reached);
    EXPECT_TRUE(stayedInReverse);
    EXPECT_GT(backed, c.backsAtLeast);
    EXPECT_GE(reached, c.topOutRpm * 0.97f);
    EXPECT_LE(reached, c.topOutRpm * 1.06f);
    EXPECT_LE(rpmHigh, rig.car->engine.maxRpm) << "the rev limiter holds";
}

INSTANTIATE_TEST_SUITE_P(Cases, ReverseTest,
                         ::testing::Values(ReverseCase{"T1", 0, 0.f, true, 10.f, 4200.f, 60.f},
                                           ReverseCase{"T2", 1, 0.f, true, 10.f, 4200.f, 60.f},
                                           ReverseCase{"T3", 2, 0.f, true, 10.f, 4200.f, 60.f},
                                           ReverseCase{"T4", 3, 0.f, true, 10.f, 4200.f, 60.f},
                                           ReverseCase{"T5", 4, 0.f, true, 10.f, 4200.f, 60.f},
                                           ReverseCase{"LimiterPastThePowerTable", 0, 9000.f, false, 20.f, 7000.f, 200.f}),
                         [](const auto& p) { return std::string(p.param.name); });

// Crawling at about 1.3 m/s with a touch of throttle, well below first gear's down-change speed:
// the box never changes down from first gear into neutral, so the rig keeps rolling.
TEST_F(DrivetrainTest, CrawlingKeepsFirstGear) {
    Rig rig = onLongRoad(0);
    steps(25);
    const auto crawl = [&] { rig.car->inputs.yAxis = std::clamp((1.5f - rig.car->velocity) * 0.5f, 0.f, 1.f); };
    for (int i = 0; i < 100; ++i) {
        crawl();
        steps(1);
    }
    ASSERT_EQ(rig.car->transmission.gear, 2);
    const glm::vec3 from = rig.position();
    bool keptFirst = true;
    for (int i = 0; i < 650; ++i) {
        crawl();
        steps(1);
        keptFirst = keptFirst && rig.car->transmission.gear == 2;
    }
    EXPECT_TRUE(keptFirst);
    EXPECT_GT(glm::distance(rig.position(), from), 15.f) << "13 s of crawling";
}

// Throttle backwards while rolling forward at 8 m/s in second gear: the controller brakes, the
// box selects reverse only once the rig rolls forward slower than 1 m/s, and the rig then backs
// up past the point where it stopped.
TEST_F(DrivetrainTest, ThrottleBackWhileRollingForwardBrakesThenBacksUp) {
    Rig rig = onLongRoad(0);
    steps(25);
    rig.car->inputs.yAxis = 1.f;
    ASSERT_LT(timeToForwardSpeed(rig, 8.f, 30.f), 30.f);
    ASSERT_GE(rig.car->transmission.gear, 3);

    rig.car->inputs.yAxis = -1.f;
    bool braked = false;
    float reverseAt = std::numeric_limits<float>::max(), farthest = rig.position().z;
    for (int i = 0; i < 250; ++i) {
        const float velocity = rig.car->velocity;
        const bool wasReverse = rig.car->transmission.gear == 0;
        steps(1);
        braked = braked || (rig.car->brake && velocity > 0.2f);
        if (!wasReverse && rig.car->transmission.gear == 0) reverseAt = velocity;
        farthest = std::max(farthest, rig.position().z);
    }
    EXPECT_TRUE(braked);
    EXPECT_LT(reverseAt, 1.f);
    EXPECT_EQ(rig.car->transmission.gear, 0);
    EXPECT_LT(rig.car->velocity, -1.f);
    EXPECT_GT(farthest - rig.position().z, 5.f) << "it backs up";
}

// Both pedals held: the brake pedal has frozen the rig, and flooring the accelerator revs the
// engine about 1000 rpm over idle (nothing moves, so the throttle meets full load) and raises
// the hum, while the rig stays put. Floored backwards the engine stays at idle, never below.
TEST_F(DrivetrainTest, BothPedalsHeldRevTheEngineButNeverBelowIdle) {
    Rig rig = onLongRoad(0);
    steps(25);
    for (int i = 0; i < 30; ++i) rig.car->StopVehicle();
    ASSERT_TRUE(rig.body->isKinematic);
    const glm::vec3 at = rig.position();
    const CarController::Engine& engine = rig.car->engine;

    rig.car->inputs.yAxis = 1.f;
    seconds(1.f);
    EXPECT_GE(engine.currentRpm, engine.minRpm + 900.f);
    EXPECT_LE(engine.currentRpm, engine.maxRpm);
    EXPECT_GT(engine.sound->pitch, 1.2f) << "idle hums near pitch 1";
    EXPECT_LT(glm::distance(rig.position(), at), 0.001f);

    rig.car->inputs.yAxis = -1.f;
    float lowest = std::numeric_limits<float>::max();
    for (int i = 0; i < 50; ++i) {
        steps(1);
        lowest = std::min(lowest, engine.currentRpm);
    }
    EXPECT_GE(lowest, engine.minRpm);
    EXPECT_NEAR(engine.currentRpm, engine.minRpm, 1.f);
    EXPECT_LT(engine.sound->pitch, 1.15f);
}

struct ShareCase {
    const char* name;
    float throttle;
    float steer;            // positive turns right: the right wheels are the inner ones
    bool middleAxleDriven;  // false: only the rear axle is driven
};

class TorqueSharingTest : public DrivetrainTest, public ::testing::WithParamInterface<ShareCase> {};

// Pulling away in a turn: standing, every driven wheel gets the same share; rolling, the slower
// inner wheel of each driven axle gets more than the outer one, forwards and backwards; the
// steered axle and an undriven one get nothing; and every newton metre of the box's torque
// reaches a wheel while none slips.
TEST_P(TorqueSharingTest, TheSlowerWheelGetsMoreAndAllOfItReachesTheRoad) {
    const ShareCase& c = GetParam();
    Rig rig = onLongRoad(0);
    rig.car->axleInfos[1].motor = c.middleAxleDriven;
    steps(25);
    rig.car->inputs.yAxis = c.throttle;
    rig.car->inputs.xAxis = c.steer;

    const auto drive = [](const WheelInfo& w) { return w.collider->motorTorque; };
    const auto inner = [&](const AxleInfo& a) { return drive(c.steer > 0.f ? a.rightWheel : a.leftWheel); };
    const auto outer = [&](const AxleInfo& a) { return drive(c.steer > 0.f ? a.leftWheel : a.rightWheel); };
    std::vector<const AxleInfo*> driven, undriven;
    for (const AxleInfo& a : rig.car->axleInfos) (a.motor ? driven : undriven).push_back(&a);

    bool standingSeen = false, standingEqual = true, innerGetsMore = true, undrivenGetNothing = true;
    bool rightSign = true, allHandedOut = true;
    int rolling = 0;
    for (int i = 0; i < 300; ++i) {
        steps(1);
        const float total = driveTorque(rig);
        if (total == 0.f) continue;
        for (const AxleInfo* a : undriven)
            undrivenGetNothing = undrivenGetNothing && drive(a->leftWheel) == 0.f && drive(a->rightWheel) == 0.f;
        if (!rig.car->wheelSlip)
            allHandedOut = allHandedOut && std::abs(total - rig.car->maxAvailableTorque) <= 1e-3f * std::abs(total);
        if (!standingSeen) {
            standingSeen = true;
            const float share = drive(driven.front()->leftWheel);
            for (const AxleInfo* a : driven)
                standingEqual = standingEqual && drive(a->leftWheel) == share && drive(a->rightWheel) == share;
            continue;
        }
        ++rolling;
        for (const AxleInfo* a : driven) {
            innerGetsMore = innerGetsMore && std::abs(inner(*a)) >= std::abs(outer(*a));
            rightSign = rightSign && inner(*a) * c.throttle > 0.f && outer(*a) * c.throttle > 0.f;
        }
    }
    const AxleInfo& rear = *driven.back();
    std::printf("[%s] after 6 s at %.2f m/s: inner %.0f N m, outer %.0f N m\n", c.name, rig.car->velocity, inner(rear),
                outer(rear));
    ASSERT_TRUE(standingSeen);
    EXPECT_GT(rolling, 200);
    EXPECT_TRUE(standingEqual);
    EXPECT_TRUE(innerGetsMore);
    EXPECT_GT(std::abs(inner(rear)), std::abs(outer(rear)) * 1.1f) << "in the steady turn the inner wheel gets clearly more";
    EXPECT_TRUE(undrivenGetNothing) << "the steered axle, and an axle not driven, get no drive";
    EXPECT_TRUE(rightSign) << "drive torque follows the throttle's sign";
    EXPECT_TRUE(allHandedOut);
}

INSTANTIATE_TEST_SUITE_P(Cases, TorqueSharingTest,
                         ::testing::Values(ShareCase{"RightTurn", 0.4f, 0.7f, true},
                                           ShareCase{"LeftTurn", 0.4f, -0.7f, true},
                                           ShareCase{"RightTurnBackwards", -0.4f, 0.7f, true},
                                           ShareCase{"RearAxleOnly", 0.4f, 0.7f, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// TorqueSplit as other code calls it, with lists of any length.
struct SplitCase {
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
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-3f) << "entry " << i;
}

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
    [](const auto& p) { return p.param.name; });

} // namespace
