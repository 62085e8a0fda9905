// The pedals, the gear slider and the input controller: what the throttle does under each
// press-and-release sequence, the brake's hold of the truck, and the gear handed over.
#include "tests/support/controls_fixture.h"

#include "engine/core/log.h"
#include "engine/ui/ui_builder.h"
#include "game/vehicle/input_controls.h"

#include <string>

namespace {

class PedalTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        build(false);
    }

    // The engine runs the pedals in the order they were made. Accelerator first (as the
    // controls panel makes them): letting it go in the frame the brake goes down cuts the
    // throttle at once, since the brake still counts as up from the frame before. Brake first:
    // the brake's ramp is seen.
    void build(bool brakeFirst) {
        // Made before the pedals so that its speed value is fresh when they read it.
        controls = hw::createObject("InputControls")->addComponent<InputControls>();
        // The truck must exist before build's closing frame, which already writes its throttle and
        // drag.
        truck = standInTruck();
        if (brakeFirst) brake = pedal("Btn_Brake");
        accel = pedal("Btn_Accelerate");
        if (!brakeFirst) brake = pedal("Btn_Brake");
        frame();  // both pedals up: the throttle is held at 0 and the truck released
    }

    // The object's name decides what the pedal does: a listener on an object called Btn_Brake
    // becomes the stopper, so the names passed in build must keep this spelling.
    static PointerListener* pedal(const char* name) { return hw::createObject(name)->addComponent<PointerListener>(); }
    static void hold(PointerListener* p, bool down) {
        down ? p->onPointerDown(hw::PointerEvent{}) : p->onPointerUp(hw::PointerEvent{});
    }
    float throttle() const { return truck.car->inputs.yAxis; }

    InputControls* controls = nullptr;
    Truck truck;
    PointerListener* accel = nullptr;
    PointerListener* brake = nullptr;
};

// One row of the pedal table: the state before the press, which pedals are down and for how long,
// and what must hold after the last frame.
struct PedalCase {
    const char* name;
    // 0 drives forwards and 1 backwards; 2 stands for a gear that is neither.
    int gear;
    float speed;          // controller speed, m/s (the pedals compare speed x 5 with 5)
    float startThrottle;  // set just before the pedals are held
    bool brakeFirst;      // pedal order within a frame (see PedalTest::build)
    bool accelerator, brake;
    int frames;           // at 60 frames per second
    float expectThrottle;
    bool expectHolding;   // mb_stopVehicle
};

class PedalSequence : public PedalTest, public ::testing::WithParamInterface<PedalCase> {
protected:
    // Skips PedalTest::SetUp on purpose: that would build the scene accelerator first, and a
    // second build would leave two controllers and two sets of pedals in the world.
    void SetUp() override {
        ControlsTest::SetUp();
        build(GetParam().brakeFirst);
    }
};

TEST_P(PedalSequence, ThrottleAfterHolding) {
    const PedalCase& c = GetParam();
    controls->GearSet(c.gear);
    truck.car->speed = c.speed;
    // Has to come after build, whose last frame holds the throttle at 0 and would wipe the
    // starting value.
    truck.car->inputs.yAxis = c.startThrottle;
    hold(accel, c.accelerator);
    hold(brake, c.brake);
    frames(c.frames);
    EXPECT_NEAR(throttle(), c.expectThrottle, 1e-4f);
    EXPECT_EQ(controls->mb_stopVehicle, c.expectHolding);
    EXPECT_FLOAT_EQ(controls->mf_vehicleSpeed, c.speed * 5.f);
}

// One frame moves the throttle by 10/60 = 1/6, so 3 frames give 0.5, while 7 would give 1.17 and
// stop at 1. The brake pulling 0.1 down ends at 0.1 - 1/6 = -0.067, not at 0. With the brake made
// first, a full throttle takes one frame to reach 0 and a second before the hold begins; with the
// accelerator first, both happen in one frame. Speed 1 gives exactly 5, which does not yet count
// as moving fast enough for the brake to pull.
INSTANTIATE_TEST_SUITE_P(
    Cases, PedalSequence,
    ::testing::Values(
        PedalCase{"AcceleratorRampsAtTenPerSecond", 0, 0.f, 0.f, false, true, false, 3, 0.5f, false},
        PedalCase{"AcceleratorReachesFullInAFewFrames", 0, 0.f, 0.f, false, true, false, 7, 1.f, false},
        PedalCase{"AcceleratorInReverseDrivesToMinusOne", 1, 0.f, 0.f, false, true, false, 7, -1.f, false},
        PedalCase{"AcceleratorInDriveFromReverseThrottleLandsOnZero", 0, 0.f, -0.6f, false, true, false, 1, 0.f, false},
        PedalCase{"SwitchingToTheBrakeCutsTheThrottleAndHolds", 0, 4.f, 1.f, false, false, true, 1, 0.f, true},
        PedalCase{"BrakeAtSpeedPullsThrottleBackToZero", 0, 4.f, 1.f, true, false, true, 1, 0.f, false},
        PedalCase{"BrakeAtSpeedThenHoldsOnceAtZero", 0, 4.f, 1.f, true, false, true, 2, 0.f, true},
        PedalCase{"BrakeAtSpeedPullsThrottlePastZero", 0, 4.f, 0.1f, true, false, true, 1, 0.1f - 1.f / 6.f, false},
        PedalCase{"BrakeAtSpeedInReversePullsThrottleUpToZero", 1, 4.f, -1.f, true, false, true, 1, 0.f, false},
        PedalCase{"BrakeAtSpeedValueFiveLeavesThrottle", 0, 1.f, 0.8f, true, false, true, 5, 0.8f, false},
        PedalCase{"BrakeInAnUnknownGearLeavesThrottle", 2, 4.f, 0.7f, true, false, true, 5, 0.7f, false},
        PedalCase{"BrakeAtZeroThrottleHoldsTheTruck", 0, 0.f, 0.f, false, false, true, 1, 0.f, true},
        PedalCase{"BothPedalsHeldKeepTheThrottleShut", 0, 4.f, 1.f, false, true, true, 10, 0.f, false},
        PedalCase{"BothPedalsUpCutTheThrottleAtOnce", 0, 4.f, 0.9f, false, false, false, 1, 0.f, false}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Ten frames are more than the six a full ramp needs, so the throttle sits at -1. Letting go must
// cut it rather than ramp it: one ramp step would leave about -0.83.
TEST_F(PedalTest, ReverseThenLettingGoReturnsToZeroWithinOneFrame) {
    controls->GearSet(1);
    hold(accel, true);
    frames(10);
    ASSERT_FLOAT_EQ(throttle(), -1.f);
    hold(accel, false);
    frame();
    EXPECT_EQ(throttle(), 0.f);
}

TEST_F(PedalTest, HoldingTheBrakeThirtyFramesFreezesTheTruckUntilReleased) {
    ASSERT_FLOAT_EQ(truck.body->drag, 0.05f) << "a released brake restarts the truck every frame";
    hold(brake, true);
    // Each braked frame adds 0.5 to the drag: 0.05 + 29 x 0.5 = 14.55. The next one gives 15.05
    // and freezes the body, so the limit lies between the two.
    frames(29);
    EXPECT_FALSE(truck.body->isKinematic);
    EXPECT_NEAR(truck.body->drag, 14.55f, 1e-3f);
    frame();
    EXPECT_TRUE(truck.body->isKinematic) << "the 30th stop reaches 15.05";
    frames(20);
    EXPECT_TRUE(truck.body->isKinematic);
    EXPECT_TRUE(controls->mb_stopVehicle);

    hold(brake, false);
    frame();
    EXPECT_FALSE(truck.body->isKinematic);
    EXPECT_FLOAT_EQ(truck.body->drag, 0.05f);
    EXPECT_FALSE(controls->mb_stopVehicle);
}

// A zone's freeze and the brake's hold are two holds: each lets go only of its own.
TEST_F(PedalTest, AZoneFreezeOutlastsTheBrakeAndTheBrakeOutlastsAZoneRelease) {
    truck.car->HoldForZone(true);
    frames(10);
    EXPECT_TRUE(truck.body->isKinematic) << "the brake is up every frame and must not release the zone's truck";
    hold(accel, true);
    frames(10);
    EXPECT_TRUE(truck.body->isKinematic);
    hold(accel, false);

    hold(brake, true);
    // More than the 30 frames the brake needs to freeze the truck by itself, so its own hold is in
    // place before the zone lets go.
    frames(40);
    truck.car->HoldForZone(false);
    EXPECT_TRUE(truck.body->isKinematic) << "the brake still holds the truck";
    hold(brake, false);
    // The brake gives up its hold when the pedal next runs, not in the pointer event, hence the
    // frame before the check.
    frame();
    EXPECT_FALSE(truck.body->isKinematic);

    truck.car->HoldForZone(true);
    truck.car->HoldForZone(false);
    frame();
    EXPECT_FALSE(truck.body->isKinematic);
}

// The brake is already holding when the accelerator goes down, unlike the table row where both go
// down together at 4 m/s and the throttle stays shut.
TEST_F(PedalTest, AcceleratorWhileTheBrakeHoldsRampsAndTheBrakeStaysOut) {
    hold(brake, true);
    frames(3);
    ASSERT_TRUE(controls->mb_stopVehicle);
    hold(accel, true);
    frames(10);
    EXPECT_FLOAT_EQ(throttle(), 1.f) << "a holding brake does nothing more once the throttle is open";
    EXPECT_FALSE(truck.body->isKinematic);
}

TEST_F(PedalTest, AcceleratorHiddenWhileHeldLetsGo) {
    hold(accel, true);
    frames(5);
    ASSERT_GT(throttle(), 0.f);
    // No frame runs before the checks below, so the release has to happen as the object is
    // switched off; a hidden pedal gets no later update to do it in.
    accel->gameObject().setActive(false);
    EXPECT_FALSE(accel->_pressed);
    EXPECT_EQ(throttle(), 0.f) << "a hidden pedal must not keep the throttle open";
    accel->gameObject().setActive(true);
    frame();
    EXPECT_EQ(throttle(), 0.f) << "shown again, it hears no stale press";
}

TEST_F(PedalTest, PedalsWithoutAControllerOrTruckDoNothing) {
    controls->gameObject().setActive(false);
    ASSERT_EQ(InputControls::staticScript_IC, nullptr);
    hold(accel, true);
    frames(3);
    EXPECT_EQ(throttle(), 0.f);

    // The controller comes back so that the truck is the one thing absent in the second half. The
    // accelerator is still held from above.
    controls->gameObject().setActive(true);
    hw::destroy(truck.object);
    frames(3);  // a destroyed truck reads empty; the pedals keep running
    EXPECT_FALSE(controls->inputDetected);
}

struct GearCase {
    float sliderValue;
    int expectGear;
};

class GearSliderTest : public PedalTest, public ::testing::WithParamInterface<GearCase> {};

// 0.9 must give gear 0, where rounding would give 1; reverse is reached at the very end of the
// slider.
TEST_P(GearSliderTest, SliderValueTruncatesToTheGear) {
    hw::Canvas* canvas = hw::ui::makeCanvas("Canvas");
    hw::Slider* slider = hw::ui::makeSlider(&canvas->gameObject(), "Gear", hw::Placement::centered({0, 0}, {60, 160}), 0.f,
                                            1.f, false, hw::SlideDirection::TopToBottom);
    // The tag has to be set before the GearSystem is made, since that is when it looks for its
    // slider.
    slider->gameObject().tag = "GearBox";
    auto* gears = hw::createObject("Gears")->addComponent<GearSystem>();
    // The value handed to the callback is dropped, so the gear has to come from the slider the
    // system found itself.
    slider->addOnValueChanged([gears](float) { gears->GearValueCheck(); });
    frame();
    ASSERT_EQ(gears->gearSlider.get(), slider) << "found by the tag at creation";

    hw::LogCapture log;
    slider->setValue(GetParam().sliderValue);
    EXPECT_EQ(gears->gearValue, GetParam().expectGear);
    EXPECT_EQ(controls->mi_gearValue, GetParam().expectGear);
    // The rows expecting gear 0 could match a gear that was never changed; the logged line shows
    // that the check really ran.
    EXPECT_TRUE(log.contains("Gear Value: " + std::to_string(GetParam().expectGear)));
}

// Names use the value times 100, giving To100, To90 and To25, because a test name may not contain
// a decimal point.
INSTANTIATE_TEST_SUITE_P(Cases, GearSliderTest,
                         ::testing::Values(GearCase{1.f, 1}, GearCase{0.9f, 0}, GearCase{0.25f, 0}),
                         [](const auto& tp) { return "To" + std::to_string(static_cast<int>(tp.param.sliderValue * 100)); });

// The whole chain without calling GearSet directly: slider, gear system, controller, then the
// pedal reading the gear.
TEST_F(PedalTest, ReverseGearFromTheSliderMakesTheAcceleratorReverse) {
    hw::Slider* slider = hw::ui::makeSlider(&hw::ui::makeCanvas("Canvas")->gameObject(), "Gear",
                                            hw::Placement::centered({0, 0}, {60, 160}), 0.f, 1.f, true);
    slider->gameObject().tag = "GearBox";
    auto* gears = hw::createObject("Gears")->addComponent<GearSystem>();
    slider->addOnValueChanged([gears](float) { gears->GearValueCheck(); });
    frame();
    slider->setValue(1.f);
    hold(accel, true);
    frames(10);
    EXPECT_FLOAT_EQ(throttle(), -1.f);
}

TEST_F(PedalTest, PedalPicturesFollowThePress) {
    hw::Canvas* canvas = hw::ui::makeCanvas("Canvas");
    hw::Image* img = hw::ui::makeImage(&canvas->gameObject(), "Btn_Brake", hw::Placement::centered({0, 0}, {100, 100}),
                                       "ui/pedal_brake_up");
    auto* change = img->gameObject().addComponent<ImageChange>();
    change->Down = hw::findSprite("ui/pedal_brake_down");
    // Sits on the same object as the ImageChange. The test presses only this listener, so the
    // picture has to follow its state, one frame later.
    auto* listener = img->gameObject().addComponent<PointerListener>();
    frame();
    EXPECT_TRUE(listener->mb_stopper) << "named Btn_Brake";
    EXPECT_EQ(change->Up, hw::findSprite("ui/pedal_brake_up")) << "Up is the image's own picture";

    hold(listener, true);
    frame();
    EXPECT_EQ(img->sprite, change->Down);
    EXPECT_TRUE(change->mb_pressed);
    hold(listener, false);
    frame();
    EXPECT_EQ(img->sprite, change->Up);
    EXPECT_FALSE(change->mb_pressed);
}

TEST_F(PedalTest, PlainPedalsDriveTheSameOperations) {
    auto* plainAccel = hw::createObject("Gas")->addComponent<AccelerationInput>();
    auto* plainBrake = hw::createObject("Stop")->addComponent<BrakeInput>();
    // The fixture's own pedals are switched off next; left active and both up, they would cut the
    // throttle every frame against the plain ones.
    accel->gameObject().setActive(false);
    brake->gameObject().setActive(false);
    hw::LogCapture log;
    plainAccel->onPointerDown({});
    frames(3);
    EXPECT_NEAR(throttle(), 0.5f, 1e-4f);
    EXPECT_TRUE(log.contains("Button Down"));
    plainAccel->onPointerUp({});
    frame();
    EXPECT_EQ(throttle(), 0.f);
    // The throttle is already 0 here, so a single frame is enough for the brake to take hold.
    plainBrake->onPointerDown({});
    frame();
    EXPECT_TRUE(controls->mb_stopVehicle);
}

} // namespace
