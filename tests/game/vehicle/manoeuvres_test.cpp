// The rig in the manoeuvres a player tries: full-lock reversing and jackknifing (the trailer jams
// at the coupling's stop, nothing rolls over), kerbs and rocks taken at low speed (climbed or
// pushed past), and a start on a slope. Real vehicle physics on a headless world.
#include "tests/support/vehicle_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// How a manoeuvre went: the worst moments of both bodies.
struct Outcome {
    float leastUpright = 1.f;   // smallest up.y of tractor and trailer
    float mostFolded = 0.f;     // largest articulation, degrees
    float widestGap = 0.f;      // largest coupling gap, metres
    bool finished = false;      // the manoeuvre's goal was met within its time
    float seconds = 0.f;
};

struct Manoeuvre {
    const char* name;
    int truck;
    float slopePercent;                                       // ground rising towards +z
    float friction;                                           // of the ground (0.6 the default, 0.9 dry)
    std::function<void()> build;                              // what stands on the ground
    std::function<void(Rig&)> drive;                          // one step of the driver
    std::function<bool(const Rig&, glm::vec3 start)> done;    // the goal; empty: the time runs out
    float limitSeconds;
    float leastUpright;  // cos of the steepest lean allowed
};

// Holds the rig at `target` m/s (negative backwards) with the accelerator.
void hold(Rig& rig, float target) {
    const float error = target - rig.car->velocity;
    rig.car->inputs.yAxis = std::clamp((target < 0.f ? -0.25f : 0.25f) + error * 1.5f, target < 0.f ? -1.f : 0.f,
                                       target < 0.f ? 0.f : 1.f);
}

// Steers back towards heading +z, as a driver holding a straight line.
void keepStraight(Rig& rig) {
    const float yaw = glm::degrees(std::atan2(rig.forward().x, rig.forward().z));
    rig.car->inputs.xAxis = std::clamp(-yaw / 10.f, -1.f, 1.f);
}

float trailerRearZ(const Rig& rig) { return rig.trailer->transform().transformPoint({0.f, 0.f, -9.2f}).z; }

class ManoeuvreTableTest : public VehicleWorld, public ::testing::WithParamInterface<int> {
protected:
    static Outcome run(const Manoeuvre& m) {
        resetAll();
        ground(slopeRotation(m.slopePercent), m.friction);
        if (m.build) m.build();
        Rig rig = spawn(m.truck);
        steps(25);
        const glm::vec3 start = rig.position();
        Outcome o;
        const int steps = static_cast<int>(m.limitSeconds / 0.02f);
        for (int i = 0; i < steps && !o.finished; ++i) {
            m.drive(rig);
            frame();
            o.leastUpright = std::min({o.leastUpright, rig.truck->transform().up().y, rig.trailer->transform().up().y});
            o.mostFolded = std::max(o.mostFolded, rig.articulation());
            o.widestGap = std::max(o.widestGap, rig.couplingGap());
            o.finished = m.done && m.done(rig, start);
            o.seconds = static_cast<float>(i + 1) * 0.02f;
        }
        return o;
    }
};

// A rock across the wheels of one side, `height` tall, its near face `z` ahead of the origin.
void rockUnderRightWheels(float height, float z) {
    hw::GameObject* g = hw::createObject("Rock");
    g->transform().setPosition({1.f, 0.5f * height, z + 0.3f});
    g->addComponent<hw::BoxCollider>()->size = {1.2f, height, 0.6f};
}

// A loose boulder of 80 kg in front of the right wheels.
void looseRock(float diameter, float z) {
    hw::GameObject* g = hw::createObject("Rock");
    g->transform().setPosition({1.f, 0.5f * diameter, z + 0.5f * diameter});
    g->addComponent<hw::SphereCollider>()->radius = 0.5f * diameter;
    g->addComponent<hw::Rigidbody>()->mass = 80.f;
}

bool trailerPast(const Rig& rig, float z) { return trailerRearZ(rig) > z + 1.f; }

std::vector<Manoeuvre> manoeuvres() {
    const float upright = std::cos(glm::radians(15.f));
    auto reverseAt = [](float speed, float steer) {
        return [speed, steer](Rig& rig) {
            rig.car->inputs.xAxis = steer;
            hold(rig, -speed);
        };
    };
    auto forwardPast = [](float speed) {
        return [speed](Rig& rig) {
            keepStraight(rig);
            if (speed > 0.f) hold(rig, speed);
            else rig.car->inputs.yAxis = 1.f;  // the accelerator held down
        };
    };
    const std::function<bool(const Rig&, glm::vec3)> noGoal;
    return {
        // Reversing at walking pace on full lock on dry ground: the trailer folds to the stop and
        // jams there.
        {"FullLockReverseLeft", 0, 0.f, 0.9f, nullptr, reverseAt(1.5f, -1.f), noGoal, 25.f, upright},
        {"FullLockReverseRight", 4, 0.f, 0.9f, nullptr, reverseAt(1.5f, 1.f), noGoal, 25.f, upright},
        // The same at 3 m/s and with the accelerator held down: a jackknife, not a rollover.
        {"JackknifeAt3", 0, 0.f, 0.9f, nullptr, reverseAt(3.f, 1.f), noGoal, 20.f, upright},
        {"JackknifeFullThrottle", 0, 0.f, 0.9f, nullptr, [](Rig& rig) {
             rig.car->inputs.xAxis = -1.f;
             rig.car->inputs.yAxis = -1.f;
         }, noGoal, 20.f, upright},
        // A 25 cm kerb taken slowly at an angle: over it, upright.
        {"KerbAtAnAngle", 0, 0.f, 0.6f,
         [] {
             hw::GameObject* k = hw::createObject("Kerb");
             k->transform().setPosition({0.f, 0.125f, 12.f});
             k->transform().setEulerAngles({0.f, 30.f, 0.f});
             k->addComponent<hw::BoxCollider>()->size = {40.f, 0.25f, 1.5f};
         },
         forwardPast(3.f), [](const Rig& rig, glm::vec3) { return trailerRearZ(rig) > 22.f; }, 30.f, upright},
        // Rocks under the right wheels, lower than half the wheel, met from rest with the
        // accelerator held, and at 2 m/s: the rig climbs over them.
        {"RockFromRest", 0, 0.f, 0.6f, [] { rockUnderRightWheels(0.45f, 2.62f); }, forwardPast(0.f),
         [](const Rig& rig, glm::vec3) { return trailerPast(rig, 3.2f); }, 30.f, upright},
        {"RockAt2", 4, 0.f, 0.6f, [] { rockUnderRightWheels(0.45f, 6.f); }, forwardPast(2.f),
         [](const Rig& rig, glm::vec3) { return trailerPast(rig, 6.6f); }, 30.f, upright},
        // A loose boulder: climbed or pushed aside, never a catapult.
        {"LooseRock", 0, 0.f, 0.6f, [] { looseRock(0.45f, 6.f); }, forwardPast(0.f),
         [](const Rig& rig, glm::vec3) { return trailerPast(rig, 7.f); }, 30.f, upright},
        // Setting off up a 12 % slope with the accelerator held: away up the hill.
        {"SlopeStart", 0, 12.f, 0.6f, nullptr, forwardPast(0.f),
         [](const Rig& rig, glm::vec3 start) { return glm::distance(rig.position(), start) > 25.f && rig.position().z > start.z; },
         30.f, upright},
    };
}

TEST_P(ManoeuvreTableTest, JamsClimbsAndStaysUpright) {
    const Manoeuvre m = manoeuvres()[static_cast<size_t>(GetParam())];
    const Outcome o = run(m);
    std::printf("[%s T%d] %.1f s, least upright %.3f, folded up to %.1f deg, coupling gap up to %.3f m%s\n", m.name,
                m.truck + 1, o.seconds, o.leastUpright, o.mostFolded, o.widestGap, o.finished ? ", done" : "");
    EXPECT_GT(o.leastUpright, m.leastUpright) << "the rig leant over";
    EXPECT_LT(o.mostFolded, 82.f) << "the trailer folded past the coupling's stop";
    EXPECT_LT(o.widestGap, 0.05f);
    // A manoeuvre with a goal meets it; the others run their time without harm.
    if (m.done) {
        EXPECT_TRUE(o.finished) << "did not get there in " << m.limitSeconds << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ManoeuvreTableTest, ::testing::Range(0, static_cast<int>(manoeuvres().size())),
                         [](const ::testing::TestParamInfo<int>& tp) {
                             return std::string(manoeuvres()[static_cast<size_t>(tp.param)].name);
                         });

} // namespace
