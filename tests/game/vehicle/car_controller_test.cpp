// The controller on a real rig: input record, steering, brakes, the brake pedal's hold, the
// good-position record and the reset to it, the trailer's brakes and the effects.
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/render/light.h"
#include "engine/render/particles.h"
#include "game/core/game_manager.h"
#include "tests/support/vehicle_world.h"

#include <gtest/gtest.h>

namespace {

using ControllerTest = VehicleWorld;

// Drives a bare controller by hand, without a rig or physics. The expectations show who does what:
// inputs.Main fills xAxis, yAxis and direction and turns Space into brake and brakeTorque, while
// onFrame flips awd on Q. ChangeControls picks the steering source, 1 for the joystick and 2 for
// the steering wheel.
TEST_F(ControllerTest, InputRecordReadsJoystickClampsAndKeys) {
    CarController car;
    GameManager::ChangeControls = 1;
    // Horizontal is divided by three, 0.9 to 0.3, while Vertical passes through as it is. The
    // direction is the sign of yAxis, so -0.4 gives -1.
    hw::Input::setAxis("Horizontal", 0.9f);
    hw::Input::setAxis("Vertical", -0.4f);
    car.inputs.Main(car);
    EXPECT_FLOAT_EQ(car.inputs.xAxis, 0.3f) << "joystick steering is a third of the deflection";
    EXPECT_FLOAT_EQ(car.inputs.yAxis, -0.4f);
    EXPECT_EQ(car.inputs.direction, -1.f);

    hw::Input::setAxis("Horizontal", 0.f);  // a joystick at rest leaves the pedals' values
    hw::Input::setAxis("Vertical", 0.f);
    car.inputs.xAxis = 0.2f;
    car.inputs.yAxis = 0.7f;
    car.inputs.Main(car);
    EXPECT_FLOAT_EQ(car.inputs.xAxis, 0.2f);
    EXPECT_FLOAT_EQ(car.inputs.yAxis, 0.7f) << "the pedals, keys and pad drive in joystick mode too";

    GameManager::ChangeControls = 2;  // the steering wheel's values stand, clamped
    // An xAxis of 3 lies outside the range of -1 to 1 and comes back as 1. The zero yAxis checks
    // the third value of direction, which is 0 and neither 1 nor -1.
    car.inputs.xAxis = 3.f;
    car.inputs.yAxis = 0.f;
    car.inputs.Main(car);
    EXPECT_EQ(car.inputs.xAxis, 1.f);
    EXPECT_EQ(car.inputs.direction, 0.f);

    key(hw::Key::Q, true);
    key(hw::Key::Space, true);
    // A fed key counts as newly pressed for the frame that beginFrame opens. The later beginFrame
    // without a new feed leaves Q held but no longer new, which is what separates a press from a
    // hold here.
    hw::Input::beginFrame();
    car.inputs.Main(car);
    car.onFrame();
    EXPECT_FALSE(car.awd);
    EXPECT_TRUE(car.brake);
    EXPECT_EQ(car.brakeTorque, 30000.f);
    hw::Input::beginFrame();
    car.onFrame();
    EXPECT_FALSE(car.awd) << "a held Q flips awd once per press, not on every frame";
    key(hw::Key::Q, false);
    hw::Input::beginFrame();
    car.onFrame();
    key(hw::Key::Q, true);
    hw::Input::beginFrame();
    car.onFrame();
    EXPECT_TRUE(car.awd) << "the next press flips it back";
    key(hw::Key::Q, false);

    // Main alone is called after the release, so it must clear both the brake flag and the torque
    // itself; a value left from the earlier frame would keep the truck braking.
    key(hw::Key::Space, false);
    hw::Input::beginFrame();
    car.inputs.Main(car);
    EXPECT_FALSE(car.brake);
    EXPECT_EQ(car.brakeTorque, 0.f);
}

// One point of the steering curve: the angle is xAxis times the lock allowed at that speed. Speeds
// are in metres per second and a negative angle is to the left.
struct SteerCase {
    float speed;
    float xAxis;
    float expectedDegrees;
};

class SteeringTest : public VehicleWorld, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(SteeringTest, LockShrinksWithSpeed) {
    ground();
    Rig rig = spawn();
    // Half a second, at 0.02 s a step, for the rig to come to rest on its wheels before anything
    // is measured.
    steps(25);
    rig.car->inputs.xAxis = GetParam().xAxis;
    // Tractor and trailer get the same velocity because a joint couples them; a standing trailer
    // would drag on the tractor and change the speed the steering is worked out from.
    rig.body->setVelocity(rig.forward() * GetParam().speed);
    rig.trailerBody->setVelocity(rig.forward() * GetParam().speed);
    steps(1);
    const AxleInfo& front = rig.car->axleInfos.front();
    EXPECT_NEAR(front.leftWheel.collider->steerAngle, GetParam().expectedDegrees, 0.05f);
    EXPECT_NEAR(front.rightWheel.collider->steerAngle, GetParam().expectedDegrees, 0.05f);
    EXPECT_EQ(rig.car->axleInfos[1].leftWheel.collider->steerAngle, 0.f) << "driven axles do not steer";
}

// Full deflection gives 42 degrees at rest and 17.5 at 20 m/s, and half deflection to the left at
// rest gives -0.5 * 42 = -21. The generated names, such as At20Right, must be unique, so a second
// case with the same whole speed and side would need another naming scheme.
INSTANTIATE_TEST_SUITE_P(Cases, SteeringTest,
                         ::testing::Values(SteerCase{0.f, 1.f, 42.f}, SteerCase{20.f, 1.f, 17.5f},
                                           SteerCase{0.f, -0.5f, -21.f}),
                         [](const auto& tp) {
                             return "At" + std::to_string(static_cast<int>(tp.param.speed)) + (tp.param.xAxis < 0 ? "Left" : "Right");
                         });

// Gear 1 stands for neutral here. The other two checks pin what start-up leaves behind: the
// spawned controller registers itself as Instance and counts its two driven axles.
TEST_F(ControllerTest, AtRestWithoutThrottleTheGearboxShowsNeutral) {
    ground();
    Rig rig = spawn();
    steps(10);
    EXPECT_EQ(rig.car->transmission.gear, 1);
    EXPECT_EQ(CarController::Instance, rig.car);
    EXPECT_EQ(rig.car->motorAxleCount, 2);
}

struct CounterBrakeCase {
    const char* name;
    bool abs;
};

class CounterBrakeTest : public VehicleWorld, public ::testing::WithParamInterface<CounterBrakeCase> {};

// Rolling backwards at 3 m/s with the throttle forward: the controller brakes at 30000, a
// quarter per wheel (the rolling wheels are well above the anti-lock thresholds), and the
// trailer's wheels share the trailer brake.
TEST_P(CounterBrakeTest, ThrottleAgainstTravelBrakes) {
    ground();
    Rig rig = spawn();
    steps(25);
    rig.car->maxBrakeTorque = 30000.f;  // a new controller's brake, not the template's
    rig.car->abs = GetParam().abs;
    // The velocity is set again before each step so that the wheels have time to spin up to the
    // rolling speed while contact forces cannot slow the bodies. With standing wheels the
    // anti-lock case would release the brake and the torques below would be 0.
    for (int i = 0; i < 10; ++i) {
        rig.body->setVelocity(-rig.forward() * 3.f);
        rig.trailerBody->setVelocity(-rig.forward() * 3.f);
        steps(1);
    }
    // The throttle goes forward only once the rig is rolling backwards, since it is the opposition
    // of the two that makes the controller brake.
    rig.car->inputs.yAxis = 1.f;
    steps(1);
    EXPECT_TRUE(rig.car->brake);
    EXPECT_EQ(rig.car->brakeTorque, 30000.f);
    for (const AxleInfo& a : rig.car->axleInfos) {
        EXPECT_EQ(a.leftWheel.collider->brakeTorque, 7500.f);
        EXPECT_EQ(a.rightWheel.collider->brakeTorque, 7500.f);
    }
    steps(1);  // the trailer, made before the tractor's controller, reads the brake a step later
    for (const AxleInfo& a : rig.trailerController->trailerAxleInfos)
        EXPECT_EQ(a.leftWheel.collider->brakeTorque, rig.trailerController->trailerBrakeTorque / 4.f);

    // Two steps are needed: the controller drops its brake in the first and the trailer sees that
    // in the second. A freed trailer wheel then carries a motor torque of 5, not 0.
    rig.car->inputs.yAxis = 0.f;
    steps(2);
    EXPECT_FALSE(rig.car->brake) << "coasting releases the controller's brake";
    EXPECT_EQ(rig.car->axleInfos[1].leftWheel.collider->brakeTorque, 0.f);
    EXPECT_EQ(rig.trailerController->trailerAxleInfos[0].leftWheel.collider->brakeTorque, 0.f);
    EXPECT_EQ(rig.trailerController->trailerAxleInfos[0].leftWheel.collider->motorTorque, 5.f);
}

INSTANTIATE_TEST_SUITE_P(Cases, CounterBrakeTest,
                         ::testing::Values(CounterBrakeCase{"AntiLock", true}, CounterBrakeCase{"Plain", false}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// The bodies are set moving at 10 m/s, but one step is too short to spin the wheels up, so they
// look locked to the anti-lock. The test reads the brakeTorque kept in the wheel record, not the
// one on the collider.
TEST_F(ControllerTest, AntiLockReleasesWheelsThatHaveStopped) {
    ground();
    Rig rig = spawn();
    steps(25);
    rig.body->setVelocity(rig.forward() * 10.f);
    rig.trailerBody->setVelocity(rig.forward() * 10.f);
    key(hw::Key::Space, true);
    steps(1);  // the wheels still stand: below both thresholds
    const AxleInfo& a = rig.car->axleInfos[1];
    EXPECT_EQ(a.leftWheel.brakeTorque, 0.f);
    EXPECT_EQ(a.rightWheel.brakeTorque, 0.f);
}

// StopVehicle counts calls, not time. StartVehicle sets the drag to 0.05 and each call adds 0.5,
// so 29 calls give 0.05 + 29 * 0.5 = 14.55 with the body still dynamic; the thirtieth makes it
// kinematic. StartVehicle undoes both the drag and the freeze.
TEST_F(ControllerTest, BrakePedalHoldFreezesOnTheThirtiethCallAndReleases) {
    ground();
    Rig rig = spawn();
    steps(2);
    rig.car->StartVehicle();
    for (int i = 1; i < 30; ++i) rig.car->StopVehicle();
    EXPECT_FALSE(rig.body->isKinematic);
    EXPECT_NEAR(rig.body->drag, 14.55f, 1e-4f);
    rig.car->StopVehicle();
    EXPECT_TRUE(rig.body->isKinematic);
    rig.car->StartVehicle();
    EXPECT_EQ(rig.body->drag, 0.05f);
    EXPECT_FALSE(rig.body->isKinematic);
}

// The conditions for one run and whether a good position should be recorded under them.
struct RecordCase {
    const char* name;
    bool awd;
    bool liftOneWheel;
    bool expectRecord;
};

class GoodPositionTest : public VehicleWorld, public ::testing::WithParamInterface<RecordCase> {};

// The rig rolls forward at 6 m/s for 4 s (about 115 rpm) under throttle: with every wheel down
// a record is taken about every 5 m; with a driven wheel off the ground none is, and that wheel
// gets no drive; without awd none is either.
TEST_P(GoodPositionTest, RecordsOnlyWithAllWheelsDown) {
    const RecordCase& c = GetParam();
    ground();
    Rig rig = spawn(0, {0.f, 0.f, 0.f});
    rig.car->awd = c.awd;
    AxleInfo& driven = rig.car->axleInfos[1];
    // A radius of 0.05 keeps the wheel from reaching the ground, so it hangs in the air while the
    // others carry the truck.
    if (c.liftOneWheel) driven.leftWheel.collider->radius = 0.05f;
    steps(25);
    // The flags gather over the whole run, because the torque of a single step proves little: one
    // driven step is enough for the wheel on the ground, and one is enough to fail the lifted
    // wheel.
    bool liftedDriven = false, otherDriven = false;
    for (int i = 0; i < 200; ++i) {
        rig.car->inputs.yAxis = 0.5f;
        // Holding the velocity makes the distance predictable: 6 m/s for 0.02 s is 0.12 m a step,
        // so 5 m takes about 42 steps and 200 steps cover some 24 m, enough for several records.
        rig.body->setVelocity(rig.forward() * 6.f);
        rig.trailerBody->setVelocity(rig.forward() * 6.f);
        steps(1);
        liftedDriven = liftedDriven || driven.leftWheel.collider->motorTorque != 0.f;
        otherDriven = otherDriven || driven.rightWheel.collider->motorTorque != 0.f;
    }
    EXPECT_TRUE(otherDriven);
    if (c.liftOneWheel) {
        EXPECT_FALSE(liftedDriven) << "a wheel in the air gets no drive";
    }
    // Index 1 holds the newer record and index 0 the older. The rig starts at the origin and
    // drives along +z, so z is the distance covered. The zero expected without a record relies on
    // the array being zero when the test begins.
    const glm::vec3 newer = CarController::myLastGoodPos[1];
    if (c.expectRecord) {
        EXPECT_GT(newer.z, 5.f);
        EXPECT_GT(newer.z - CarController::myLastGoodPos[0].z, 3.f) << "the older record lies behind";
    } else {
        EXPECT_EQ(newer, glm::vec3(0.f));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GoodPositionTest,
                         ::testing::Values(RecordCase{"AllDown", true, false, true},
                                           RecordCase{"WheelLifted", true, true, false},
                                           RecordCase{"EqualSplit", false, false, false}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// The reset goes to the older record, index 0, with the angle stored at the same index: the rig
// must land at (10, 0, 20), and the quarter turn about y swings its forward from +z to +x. The
// flag is raised before the spawn and is cleared by the first step.
TEST_F(ControllerTest, ResetToGoodPositionConsumesTheFlagOnce) {
    ground();
    CarController::canResetNow = true;
    CarController::myLastGoodPos = {glm::vec3(10.f, 0.f, 20.f), glm::vec3(30.f, 0.f, 40.f)};
    CarController::myLastAngle = {glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)), glm::quat(1, 0, 0, 0)};
    hw::LogCapture log;
    Rig rig = spawn(0, {-50.f, 0.f, -50.f});
    steps(1);
    EXPECT_FALSE(CarController::canResetNow);
    EXPECT_NEAR(glm::distance(rig.position(), glm::vec3(10.f, 0.f, 20.f)), 0.f, 0.05f);
    EXPECT_NEAR(rig.forward().x, 1.f, 1e-3f);
    EXPECT_NEAR(glm::distance(rig.trailerPosition(), rig.truck->transform().transformPoint(rig.kingpinLocal)), 0.f, 0.05f)
        << "the trailer moves with the truck";
    EXPECT_EQ(log.count("Resettted.."), 1);

    // With the flag already cleared this call must do nothing, so the message count stays at 1 and
    // the rig stays where it is.
    rig.car->resetMetogoodLocation();
    steps(1);
    EXPECT_EQ(log.count("Resettted.."), 1);
    EXPECT_NEAR(rig.position().x, 10.f, 0.05f);
}

TEST_F(ControllerTest, EffectsFollowEngineAndBrake) {
    ground();
    Rig rig = spawn();
    steps(10);
    hw::Light* rear = rig.car->lights.rearLeft;
    hw::ParticleEmitter* smoke = rig.car->smoke.exhaust;
    hw::AudioSource* hum = rig.car->engine.sound;
    ASSERT_TRUE(rear && smoke && hum);
    EXPECT_EQ(rear->intensity, 4.f);
    // Smoke grows in proportion to the engine speed, up to 40 at maxRpm. The hum starts at 0.3 at
    // minRpm and gains at most 0.2; as the rise is divided by maxRpm and not by the range, it
    // stays below 0.5 when minRpm is above zero.
    const CarController::Engine& e = rig.car->engine;
    EXPECT_FLOAT_EQ(smoke->emissionRate, e.currentRpm / e.maxRpm * 40.f);
    EXPECT_FLOAT_EQ(hum->volume, 0.3f + (e.currentRpm - e.minRpm) / e.maxRpm * 0.2f);
    EXPECT_NEAR(hum->pitch, 1.f, 0.1f) << "idle hums near pitch 1";

    key(hw::Key::Space, true);
    steps(2);  // the lights read the brake of the step before
    EXPECT_EQ(rear->intensity, 8.f);
    EXPECT_EQ(rig.car->lights.rearRight->intensity, 8.f);
}

// The axle has no colliders or visuals and the controller no lights, smoke or sound, so the 50
// steps run through the paths that must tolerate null. The axle still counts as driven. A division
// by a wheel count of zero would show up as a non-finite rpm or torque.
TEST_F(ControllerTest, MissingEffectsAndWheelsAreSkipped) {
    ground();
    hw::GameObject* bare = hw::createObject("Bare");
    bare->addComponent<hw::Rigidbody>()->mass = 1000.f;
    auto* car = bare->addComponent<CarController>();
    AxleInfo axle;
    axle.motor = true;
    car->axleInfos.push_back(axle);
    car->inputs.yAxis = 1.f;
    steps(50);
    EXPECT_EQ(car->motorAxleCount, 1);
    EXPECT_TRUE(std::isfinite(car->engine.currentRpm));
    EXPECT_TRUE(std::isfinite(car->transmission.toWheelTorque));
}

TEST_F(ControllerTest, CopiedTemplateDrivesItsOwnWheels) {
    ground();
    hw::GameObject* original = makeTruck(0);
    original->transform().setPosition({0.f, 0.f, -100.f});
    hw::Engine::get().markAsTemplate(original);
    hw::GameObject* copy = hw::Engine::get().instantiate(*original);
    copy->transform().setPosition({0.f, 0.f, 0.f});
    auto* car = copy->getComponent<CarController>();
    // Copying must redirect references inside the hierarchy to the copied objects. A pointer left
    // on the original would have the copy turn the template's wheels, play its sound or pull its
    // trailer.
    for (const AxleInfo& a : car->axleInfos) {
        EXPECT_TRUE(a.leftWheel.collider->gameObject().transform().isChildOf(copy->transform()));
        EXPECT_TRUE(a.rightWheel.visual->transform().isChildOf(copy->transform()));
    }
    EXPECT_TRUE(car->engine.sound->gameObject().transform().isChildOf(copy->transform()));
    hw::GameObject* trailer = &copy->transform().child(0)->gameObject();
    EXPECT_EQ(trailer->getComponent<hw::Joint>()->connectedBody.get(), copy->getComponent<hw::Rigidbody>());

    // The trailer's local position under the untouched original gives the hitch offset in the
    // truck's space. Transformed by the copy, it is where the towed trailer must still be after
    // six seconds of driving.
    const glm::vec3 kingpin = original->transform().child(0)->localPosition();
    car->inputs.yAxis = 1.f;
    seconds(6.f);
    EXPECT_GT(copy->transform().position().z, 3.f) << "the copy drives";
    EXPECT_LT(glm::distance(trailer->transform().position(), copy->transform().transformPoint(kingpin)), 0.1f)
        << "and tows its own trailer";
}

} // namespace
