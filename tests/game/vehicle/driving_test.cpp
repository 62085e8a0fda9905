// The rigs driven in a headless world: acceleration, coasting, braking, holding on slopes,
// settling, kerbs, turning and reversing with the trailer, long random runs, energy and
// repeatability.
#include "tests/support/vehicle_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using DrivingTest = VehicleWorld;

// Keeps the rig near `target` m/s with the throttle.
void cruise(Rig& rig, float target) {
    rig.car->inputs.yAxis = std::clamp((target - rig.car->velocity) * 0.5f, 0.f, 1.f);
}

void launch(Rig& rig, float metresPerSecond) {
    rig.body->setVelocity(rig.forward() * metresPerSecond);
    rig.trailerBody->setVelocity(rig.forward() * metresPerSecond);
}

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST_F(DrivingTest, FullThrottleAcceleratesShiftsUpAndStaysBelowFortyMetresPerSecond) {
    ground(glm::quat(1, 0, 0, 0), 0.9f, {100.f, 4000.f});
    Rig rig = spawn(0);
    steps(25);
    rig.car->inputs.yAxis = 1.f;
    float reached10At = -1.f, top = 0.f;
    int highestGear = 0;
    for (int i = 1; i <= 3000; ++i) {
        steps(1);
        top = std::max(top, rig.speed());
        highestGear = std::max(highestGear, rig.car->transmission.gear);
        if (reached10At < 0.f && rig.car->velocity > 10.f) reached10At = i * 0.02f;
    }
    std::printf("[T1] 0-10 m/s in %.2f s, top speed %.2f m/s over 60 s, highest gear index %d\n", reached10At, top,
                highestGear);
    EXPECT_GT(reached10At, 0.f);
    EXPECT_LT(reached10At, 15.f);
    EXPECT_LT(top, 40.f);
    EXPECT_GE(highestGear, 5) << "the box shifts up with road speed";
    EXPECT_LT(rig.articulation(), 2.f) << "a straight run keeps the trailer straight";
}

TEST_F(DrivingTest, StrongerTrucksAccelerateFaster) {
    float timeTo15[2] = {0.f, 0.f};
    for (int k = 0; k < 2; ++k) {
        resetAll();
        ground(glm::quat(1, 0, 0, 0), 0.9f, {100.f, 4000.f});
        Rig rig = spawn(k == 0 ? 0 : 4);
        steps(25);
        rig.car->inputs.yAxis = 1.f;
        int i = 0;
        while (rig.car->velocity < 15.f && i < 5000) {
            steps(1);
            ++i;
        }
        timeTo15[k] = i * 0.02f;
    }
    std::printf("[T1 vs T5] 0-15 m/s: %.2f s vs %.2f s\n", timeTo15[0], timeTo15[1]);
    EXPECT_LT(timeTo15[1], timeTo15[0] * 0.85f);
}

TEST_F(DrivingTest, ReleasedItCoastsToAStopAndStays) {
    ground();
    Rig rig = spawn(0);
    steps(25);
    launch(rig, 12.f);
    int stoppedAt = -1;
    for (int i = 0; i < 7500 && stoppedAt < 0; ++i) {
        steps(1);
        if (rig.speed() < 0.02f && glm::length(rig.trailerBody->velocity()) < 0.02f)
            stoppedAt = i;
    }
    std::printf("[coast] from 12 m/s to rest in %.1f s\n", stoppedAt * 0.02f);
    ASSERT_GE(stoppedAt, 0) << "still rolling after 150 s";
    const glm::vec3 rest = rig.position();
    seconds(10.f);
    EXPECT_LT(glm::distance(rig.position(), rest), 0.01f) << "no creep once stopped";
}

TEST_F(DrivingTest, SpaceBrakeStopsFromTenMetresPerSecondWithinThirtyMetres) {
    ground();
    Rig rig = spawn(0);
    steps(25);
    launch(rig, 10.f);
    steps(50);  // wheels spin up to road speed
    while (rig.car->velocity < 10.f) {
        rig.car->inputs.yAxis = 1.f;
        steps(1);
    }
    rig.car->inputs.yAxis = 0.f;
    const glm::vec3 start = rig.position();
    key(hw::Key::Space, true);
    int i = 0;
    while (rig.speed() > 0.05f && i < 1500) {
        steps(1);
        ++i;
    }
    const float distance = glm::distance(rig.position(), start);
    std::printf("[brake] 10 m/s to rest in %.2f m, %.2f s\n", distance, i * 0.02f);
    EXPECT_LT(distance, 30.f);
    EXPECT_LT(rig.articulation(), 5.f) << "braking straight does not jackknife";
}

enum class Facing { Up, Down, Across };

struct SlopeCase {
    float percent;
    Facing facing;
    float friction;
    bool holds;
};

std::string slopeName(const ::testing::TestParamInfo<SlopeCase>& tp) {
    const SlopeCase& c = tp.param;
    const char* facing = c.facing == Facing::Up ? "Up" : c.facing == Facing::Down ? "Down" : "Across";
    return std::to_string(static_cast<int>(c.percent)) + "pc_" + facing + "_mu" +
           std::to_string(static_cast<int>(c.friction * 100.f + 0.5f));
}

class SlopeTest : public VehicleWorld, public ::testing::WithParamInterface<SlopeCase> {};

// Braked with Space on the slope it holds (less than 1 cm in 60 s) where the ground grips, and
// slides on ice; released, it starts rolling within 0.5 s.
TEST_P(SlopeTest, SpaceBrakeHoldsOrSlides) {
    const SlopeCase& c = GetParam();
    const float yaw = c.facing == Facing::Up ? 0.f : c.facing == Facing::Down ? 180.f : 90.f;
    const glm::quat slope = slopeRotation(c.percent);
    ground(slope, c.friction);
    Rig rig = spawn(0, slope * glm::vec3(0.f, 0.05f, 0.f), slope * glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
    key(hw::Key::Space, true);
    seconds(4.f);
    const glm::vec3 start = rig.position();
    const glm::vec3 trailerStart = rig.trailerPosition();
    const float watched = c.holds ? 60.f : 10.f;  // on ice it would soon slide off the plane
    seconds(watched);
    const float moved = std::max(glm::distance(rig.position(), start), glm::distance(rig.trailerPosition(), trailerStart));
    std::printf("[slope %s] moved %.4f m in %.0f s braked\n", slopeName({c, 0}).c_str(), moved, watched);
    if (!c.holds) {
        EXPECT_GT(moved, 1.f) << "ice cannot hold a braked truck on this slope";
        return;
    }
    EXPECT_LT(moved, 0.01f);

    key(hw::Key::Space, false);
    const glm::vec3 held = rig.position();
    seconds(0.5f);
    if (c.facing != Facing::Across) {
        EXPECT_GT(glm::distance(rig.position(), held), 0.005f) << "released, it rolls within 0.5 s";
        EXPECT_GT(rig.speed(), 0.02f);
    }
}

std::vector<SlopeCase> slopeCases() {
    std::vector<SlopeCase> out;
    for (float pc : {5.f, 10.f, 20.f})
        for (Facing f : {Facing::Up, Facing::Down, Facing::Across})
            for (float mu : {0.9f, 0.5f}) out.push_back({pc, f, mu, true});
    out.push_back({20.f, Facing::Up, 0.05f, false});
    out.push_back({20.f, Facing::Down, 0.05f, false});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, SlopeTest, ::testing::ValuesIn(slopeCases()), slopeName);

TEST_F(DrivingTest, DroppedFromHalfAMetreItSettlesWithinThreeSeconds) {
    ground();
    Rig rig = spawn(0, {0.f, 0.5f, 0.f});
    seconds(3.f);
    float worst = 0.f;
    for (int i = 0; i < 50; ++i) {
        steps(1);
        worst = std::max({worst, rig.speed(), glm::length(rig.trailerBody->velocity()),
                          glm::length(rig.body->angularVelocity())});
    }
    std::printf("[drop] largest speed in the second after 3 s: %.4f\n", worst);
    EXPECT_LT(worst, 0.02f);
}

TEST_F(DrivingTest, KerbAtTwentyMetresPerSecondNeverSwallowsAWheel) {
    ground();
    const float kerbZ0 = 60.f, kerbZ1 = 62.f;
    block({-20.f, 0.f, kerbZ0}, {20.f, 0.3f, kerbZ1}, "Kerb");
    Rig rig = spawn(0);
    steps(25);
    for (int i = 0; i < 25; ++i) {
        launch(rig, 20.f);
        steps(1);
    }
    float worstSink = -1e9f, leastUpright = 1.f;
    for (int i = 0; i < 300; ++i) {
        cruise(rig, 20.f);
        steps(1);
        leastUpright = std::min({leastUpright, rig.truck->transform().up().y, rig.trailer->transform().up().y});
        for (hw::WheelCollider* w : rig.wheels()) {
            glm::vec3 p;
            glm::quat q;
            w->getWorldPose(p, q);
            const float surface = (p.z >= kerbZ0 && p.z <= kerbZ1 && std::abs(p.x) < 20.f) ? 0.3f : 0.f;
            // How far the tyre reaches below the surface under its centre.
            worstSink = std::max(worstSink, surface - (p.y - w->radius));
        }
    }
    std::printf("[kerb] deepest tyre reach below the surface: %.3f m (radius 0.5); least upright %.3f\n", worstSink,
                leastUpright);
    EXPECT_LT(worstSink, 0.25f);
    EXPECT_GT(leastUpright, 0.9f) << "the rig rides over, it does not roll";
    EXPECT_GT(rig.position().z, kerbZ1 + 20.f) << "the rig went over the kerb";
}

enum class Manoeuvre { QuarterTurnAt8, Reverse20m };

class ManoeuvreTest : public VehicleWorld, public ::testing::WithParamInterface<Manoeuvre> {};

// A quarter turn at 8 m/s, and 20 m straight back from rest: the trailer stays on its coupling
// (the kingpin within 5 cm of the fifth wheel) and does not fold past 80 degrees.
TEST_P(ManoeuvreTest, TrailerStaysCoupledAndUnfolded) {
    const bool turn = GetParam() == Manoeuvre::QuarterTurnAt8;
    ground();
    Rig rig = spawn(0);
    steps(25);
    if (turn) {
        for (int i = 0; i < 25; ++i) {
            launch(rig, 8.f);
            steps(1);
        }
    }
    const glm::vec3 from = rig.position();
    const glm::vec3 startForward = rig.forward();
    float worstFold = 0.f, worstGap = 0.f, progress = 0.f;
    const float goal = turn ? 90.f : 20.f;
    int i = 0;
    for (; i < 1500 && progress < goal; ++i) {
        if (turn) {
            cruise(rig, 8.f);
            rig.car->inputs.xAxis = 0.7f;
        } else {
            rig.car->inputs.yAxis = -0.6f;
        }
        steps(1);
        progress = turn ? glm::degrees(std::acos(std::clamp(glm::dot(rig.forward(), startForward), -1.f, 1.f)))
                        : -glm::dot(rig.position() - from, startForward);
        worstFold = std::max(worstFold, rig.articulation());
        worstGap = std::max(worstGap, rig.couplingGap());
    }
    std::printf("[%s] done in %.1f s, fold up to %.1f deg, coupling gap up to %.4f m\n", turn ? "turn" : "reverse",
                i * 0.02f, worstFold, worstGap);
    EXPECT_GE(progress, goal);
    EXPECT_LT(worstFold, 80.f);
    EXPECT_LT(worstGap, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ManoeuvreTest, ::testing::Values(Manoeuvre::QuarterTurnAt8, Manoeuvre::Reverse20m),
                         [](const auto& tp) {
                             return std::string(tp.param == Manoeuvre::QuarterTurnAt8 ? "QuarterTurnAt8" : "Reverse20m");
                         });

// Coasting from 10 m/s to rest and standing: the springs give back a trace of what they stored
// when the rig stops, but no step may add more than a millionth of the starting energy.
TEST_F(DrivingTest, WithoutInputKineticEnergyNeverRises) {
    ground();
    Rig rig = spawn(0);
    seconds(3.f);
    launch(rig, 10.f);
    steps(1);
    const double start = rig.kineticEnergy();
    double previous = start, worstRise = 0.0;
    for (int i = 0; i < 4000; ++i) {
        steps(1);
        const double now = rig.kineticEnergy();
        worstRise = std::max(worstRise, now - previous);
        previous = now;
    }
    std::printf("[energy] from %.0f J, largest rise between two steps: %.6f J, at the end %.6f J\n", start, worstRise,
                previous);
    EXPECT_LE(worstRise, start * 1e-6);
    EXPECT_LT(previous, 1e-3) << "at rest at the end";
}

// Inputs from a seeded generator: mostly forward throttle, so the rig also reaches speed and
// meets the walls; Space held now and then.
struct RandomDriver {
    uint64_t state;
    float next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>((state >> 33) % 20001) / 10000.f - 1.f;
    }
    void drive(Rig& rig) {
        rig.car->inputs.xAxis = next() * next();
        rig.car->inputs.yAxis = 0.3f + 0.7f * next();
        hw::Input::feedKey(hw::Key::Space, next() > 0.6f);
    }
};

bool sameRun(const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b, size_t& firstDifference) {
    for (firstDifference = 0; firstDifference < std::min(a.size(), b.size()); ++firstDifference)
        if (a[firstDifference] != b[firstDifference]) return false;
    return a.size() == b.size();
}

TEST_F(DrivingTest, TheSameInputLogGivesTheSameRun) {
    std::vector<glm::vec3> runs[2];
    for (auto& run : runs) {
        resetAll();
        arena();
        Rig rig = spawn(0);
        RandomDriver driver{42};
        for (int i = 0; i < 1500; ++i) {
            if (i % 100 == 0) driver.drive(rig);
            steps(1);
            run.push_back(rig.position());
            run.push_back(rig.trailerPosition());
            run.push_back(glm::eulerAngles(rig.truck->transform().rotation()));
            run.push_back(glm::eulerAngles(rig.trailer->transform().rotation()));
        }
    }
    size_t at = 0;
    EXPECT_TRUE(sameRun(runs[0], runs[1], at)) << "the runs part at step " << at / 4;
}

// How far the tyre reaches below the ground plane y = 0, metres, in whatever way it lies: its
// rim when upright, its sidewall when the rig is on its side.
float tyreDepth(const hw::WheelCollider& w) {
    glm::vec3 p;
    glm::quat q;
    w.getWorldPose(p, q);
    const glm::vec3 axle = q * glm::vec3(1, 0, 0);
    const float across = std::sqrt(std::max(0.f, 1.f - axle.y * axle.y));
    return w.radius * across + w.width * 0.5f * std::abs(axle.y) - p.y;
}

bool rigFinite(const Rig& rig) {
    bool ok = true;
    for (hw::Rigidbody* b : {rig.body, rig.trailerBody})
        ok = ok && finite(b->velocity()) && finite(b->angularVelocity()) && finite(b->transform().position());
    for (hw::WheelCollider* w : rig.wheels()) {
        glm::vec3 p;
        glm::quat q;
        w->getWorldPose(p, q);
        ok = ok && finite(p) && std::isfinite(w->rpm());
    }
    return ok;
}

// Random driving in a walled arena with banked ramps, a quarter of an hour per seed: never a
// non-finite value, never a tyre sunk into the ground, also once the rig has rolled over (the
// first five seeds roll it onto its side on a ramp; on flat ground a rig hardly ever goes over).
TEST_F(DrivingTest, RandomInputsStayFiniteAndAboveGroundThroughRollovers) {
    int rolledOver = 0;
    for (uint64_t seed : {1u, 2u, 4u, 12u, 16u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        resetAll();
        arena();
        // Banked ramps about the arena: a rig that meets one with the wheels of one side goes over.
        for (int k = 0; k < 8; ++k) {
            hw::GameObject* ramp = hw::createObject("Ramp");
            const float angle = 45.f * static_cast<float>(k);
            ramp->transform().setPosition(glm::vec3(std::sin(glm::radians(angle)), 0.f, std::cos(glm::radians(angle))) * 45.f);
            ramp->transform().setEulerAngles({0.f, angle, 25.f});
            ramp->addComponent<hw::BoxCollider>()->size = {5.f, 2.f, 14.f};
        }
        Rig rig = spawn(0);
        RandomDriver driver{seed};
        const std::vector<hw::WheelCollider*> wheels = rig.wheels();
        float deepest = -1e9f;
        bool ok = true, rolled = false;
        int frames = 0;
        for (; frames < 9000 && ok; ++frames) {  // 0.1 s frames of 5 physics steps
            if (frames % 50 == 0) driver.drive(rig);  // every 5 s
            frame(0.1f);
            ok = rigFinite(rig);
            for (hw::WheelCollider* w : wheels) deepest = std::max(deepest, tyreDepth(*w));
            rolled = rolled || rig.truck->transform().up().y < 0.2f || rig.trailer->transform().up().y < 0.2f;
        }
        rolledOver += rolled ? 1 : 0;
        std::printf("[random %llu] %d s, %s, deepest tyre reach below the ground %.3f m\n",
                    static_cast<unsigned long long>(seed), frames / 10, rolled ? "rolled over" : "stayed upright", deepest);
        EXPECT_TRUE(ok) << "non-finite state after " << frames / 10 << " s";
        EXPECT_LT(deepest, 0.25f) << "a tyre went more than half a radius into the ground";
    }
    EXPECT_GE(rolledOver, 3) << "the seeds no longer roll the rig over; pick seeds that do";
}

struct Overturn {
    const char* name;
    float rollDegrees;  // about the rig's forward axis
};

class OverturnedTest : public VehicleWorld, public ::testing::WithParamInterface<Overturn> {};

// Dropped from 2.5 m on its side or roof, the rig comes to rest on the ground: nothing non-finite,
// no tyre through the ground, no body into it (the trailer's centre of mass lies above its deck), and still after a few seconds (no jitter or creep).
TEST_P(OverturnedTest, RestsOnTheGroundWithoutTunnellingOrJitter) {
    const Overturn& c = GetParam();
    ground();
    const glm::quat roll = glm::angleAxis(glm::radians(c.rollDegrees), glm::vec3(0, 0, 1));
    Rig rig = spawn(0, {0.f, 2.5f, 0.f}, roll);
    rig.car->inputs.yAxis = 1.f;  // the wheels spin in the air
    rig.car->inputs.xAxis = 1.f;
    float deepest = -1e9f, lowestBody = 1e9f;
    bool ok = true;
    for (int i = 0; i < 400; ++i) {
        steps(1);
        ok = ok && rigFinite(rig);
        for (hw::WheelCollider* w : rig.wheels()) deepest = std::max(deepest, tyreDepth(*w));
        lowestBody = std::min({lowestBody, rig.body->worldCenterOfMass().y, rig.trailerBody->worldCenterOfMass().y});
    }
    const glm::vec3 rest = rig.position(), trailerRest = rig.trailerPosition();
    seconds(2.f);
    const float crept = std::max(glm::distance(rig.position(), rest), glm::distance(rig.trailerPosition(), trailerRest));
    std::printf("[%s] deepest tyre %.3f m, lowest centre of mass %.2f m, moved %.4f m in the last 2 s\n", c.name, deepest,
                lowestBody, crept);
    EXPECT_TRUE(ok);
    EXPECT_LT(deepest, 0.1f) << "a tyre passed into the ground";
    EXPECT_GT(lowestBody, -0.5f) << "a body fell into the ground";
    EXPECT_LT(crept, 0.02f);
    EXPECT_LT(rig.truck->transform().up().y, 0.5f) << "it stays overturned";
}

INSTANTIATE_TEST_SUITE_P(Cases, OverturnedTest,
                         ::testing::Values(Overturn{"LeftSide", 90.f}, Overturn{"RightSide", -90.f}, Overturn{"Roof", 180.f}),
                         [](const auto& tp) { return std::string(tp.param.name); });

} // namespace
