// The orbit cameras: the touch pivot's band, rates, glide and limits; the crane circling the
// truck; and the level's hand-over between the chase camera, the parked orbit and the crane.
#include "tests/support/controls_fixture.h"

#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "game/cameras/camera_follow.h"
#include "game/cameras/orbit_cameras.h"
#include "game/core/static_variables.h"

#include <cmath>
#include <vector>

namespace {

using hw::Input::feedTouch;
using hw::PointerPhase;

// Yaw difference b - a, wrapped into -180..180 degrees.
float turned(float a, float b) { return std::remainder(b - a, 360.f); }

// Starts with a camera and no pivot. Tests of the touch pivot call makePivot; until then pivot is
// null and angles() must not be called.
class OrbitTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // At this width the middle half runs from x = 270 to 810, so touches beginning at 400, 500
        // and 600 lie inside it and one at 100 lies outside.
        hw::Screen::setSize(1080, 720);
        camera = hw::createObject("Main Camera");
        camera->tag = "MainCamera";
        camera->addComponent<hw::Camera>();
    }
    void TearDown() override {
        // The screen size is global and outlives the test, so it is put back for whatever runs
        // next.
        hw::Screen::setSize(1280, 720);
        ControlsTest::TearDown();
    }
    // Hangs the camera 10 units behind the pivot on its local z, so turning the pivot swings the
    // camera round it at a fixed distance. The closing frame runs the new component once before
    // the caller reads its limits or angles.
    CameraTouchMovementControl* makePivot(glm::vec3 angles = {30.f, 0.f, 0.f}) {
        hw::GameObject* p = hw::createObject("Pivot");
        p->transform().setEulerAngles(angles);
        camera->transform().setParent(&p->transform(), false);
        camera->transform().setLocalPosition({0.f, 0.f, -10.f});
        pivot = p->addComponent<CameraTouchMovementControl>();
        frame();
        return pivot;
    }
    glm::vec3 angles() const { return pivot->transform().localEulerAngles(); }

    hw::GameObject* camera = nullptr;
    CameraTouchMovementControl* pivot = nullptr;
};

TEST_F(OrbitTest, BandIsTheMiddleHalfOfTheCurrentWidth) {
    makePivot();
    EXPECT_EQ(pivot->touchLeftLimit, 270.f);
    EXPECT_EQ(pivot->touchRightLimit, 810.f);
    // A quarter of 1281 is 320.25 and three quarters are 960.75. The expected 320 and 961 mean
    // that the limits are rounded to the nearest pixel; cutting off the fraction would give 960.
    hw::Screen::setSize(1281, 720);  // a resize, or F11
    frame();
    EXPECT_EQ(pivot->touchLeftLimit, 320.f);
    EXPECT_EQ(pivot->touchRightLimit, 961.f);

    const auto& layers = camera->getComponent<hw::Camera>()->layerCullDistances;
    for (int layer = 0; layer < hw::kLayerCount; ++layer)
        EXPECT_EQ(layers[layer], layer == 13 || layer == 19 || layer == 28 ? 50.f : 0.f) << layer;
    EXPECT_EQ(CameraTouchMovementControl::Instance, pivot);
}

TEST_F(OrbitTest, FlickTurnsThenGlidesAtPerFrameRates) {
    makePivot();
    const float yaw0 = angles().y;
    feedTouch(0, PointerPhase::Began, {400.f, 300.f});
    frame();
    EXPECT_NEAR(turned(yaw0, angles().y), 0.f, 1e-3f) << "a touch going down turns nothing";
    feedTouch(0, PointerPhase::Moved, {500.f, 300.f});
    frame();
    std::vector<float> steps;
    float last = angles().y;
    steps.push_back(turned(yaw0, last));
    // The finger lifts where it last was, so it adds no travel and the three frames after it show
    // the glide alone.
    feedTouch(0, PointerPhase::Ended, {500.f, 300.f});
    for (int i = 0; i < 3; ++i) {
        frame();
        steps.push_back(turned(last, angles().y));
        last = angles().y;
    }
    // The 100 pixel move turns the pivot 9.5 degrees in its frame, and each later frame turns 0.95
    // of the one before: 9.5 x 0.95 = 9.025, then 8.574, then 8.145.
    const float want[] = {9.5f, 9.025f, 8.574f, 8.145f};
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(steps[i], want[i], 0.01f) << "frame " << i;
    EXPECT_NEAR(angles().x, 30.f, 1e-3f) << "no vertical travel, no tilt";
}

TEST_F(OrbitTest, TouchOutsideTheBandOrASecondFingerTurnsNothing) {
    makePivot();
    const glm::vec3 before = angles();
    feedTouch(0, PointerPhase::Began, {100.f, 300.f});
    frame();
    // The drag ends inside the band, at 300 against a left limit of 270, so it is the place where
    // the touch began that rules it out.
    feedTouch(0, PointerPhase::Moved, {300.f, 300.f});
    frame();
    feedTouch(0, PointerPhase::Ended, {300.f, 300.f});
    frame();
    EXPECT_NEAR(turned(before.y, angles().y), 0.f, 1e-3f) << "began at x = 100";

    // Both fingers go down inside the band, so nothing but their number can stop the turn.
    feedTouch(0, PointerPhase::Began, {400.f, 300.f});
    feedTouch(1, PointerPhase::Began, {600.f, 300.f});
    frame();
    feedTouch(0, PointerPhase::Moved, {500.f, 300.f});
    frame();
    EXPECT_NEAR(turned(before.y, angles().y), 0.f, 1e-3f) << "two fingers";
}

TEST_F(OrbitTest, PitchStaysWithinItsLimits) {
    makePivot();
    struct Case {
        float dy;     // finger travel per frame, pixels (up is positive)
        float pitch;  // where it ends
    };
    // From a pitch of 30, the downward drag must stop at 80. The upward drag then starts from that
    // 80 and has to cross the whole range to stop at 10. Each drag is 20 x 40 = 800 pixels long.
    for (const Case c : {Case{-40.f, 80.f}, Case{40.f, 10.f}}) {
        feedTouch(0, PointerPhase::Began, {500.f, 360.f});
        frame();
        for (int i = 1; i <= 20; ++i) {
            feedTouch(0, PointerPhase::Moved, {500.f, 360.f + c.dy * static_cast<float>(i)});
            frame();
        }
        feedTouch(0, PointerPhase::Ended, {500.f, 360.f});
        // The glide goes on after the release, so the limit has to hold against it too.
        frames(30);
        EXPECT_NEAR(angles().x, c.pitch, 1e-3f) << c.dy;
    }
}

TEST_F(OrbitTest, AtTimeScaleZeroTheRatesGoOnAndThePositionHolds) {
    makePivot();
    // Set after makePivot has run its frame, so the pivot is still at its local origin when time
    // stops.
    pivot->targetPos = {0.f, 0.f, 10.f};
    hw::Time::setTimeScale(0.f);
    const float yaw0 = angles().y;
    feedTouch(0, PointerPhase::Began, {400.f, 300.f});
    frame();
    feedTouch(0, PointerPhase::Moved, {500.f, 300.f});
    frame();
    EXPECT_NEAR(turned(yaw0, angles().y), 9.5f, 0.01f);
    EXPECT_EQ(pivot->transform().localPosition(), glm::vec3(0.f));
    hw::Time::setTimeScale(1.f);
    frame(0.1f);
    // Easing towards targetPos follows game time, unlike the turn: 0.1 s covers a fifth of the 10
    // units, which is 2.
    EXPECT_NEAR(pivot->transform().localPosition().z, 2.f, 1e-3f) << "a fifth of the way in 0.1 s";
}

// --- The crane ---

TEST_F(OrbitTest, CraneCirclesTheCabPointAtTwentyDegreesASecondAndSkipsWithoutIt) {
    hw::GameObject* lc = hw::createObject("CameraLc");
    lc->tag = "CameraLc";
    lc->transform().setPosition({5.f, 2.f, 5.f});
    camera->transform().setPosition({15.f, 6.f, 5.f});
    auto* crane = camera->addComponent<CraneCameraControl>();
    // A frame of no length lets the crane start without turning, so the next one measures exactly
    // 0.25 s x 20 = 5 degrees.
    frame(0.f);
    EXPECT_EQ(CraneCameraControl::obj, crane);
    frame(0.25f);
    // Taken from a point level with the camera, so the offset is horizontal. It starts as (10, 0,
    // 0), at angle 0, so the angle read below is the turn itself; either direction passes.
    const glm::vec3 offset = camera->transform().position() - glm::vec3(5.f, 6.f, 5.f);
    EXPECT_NEAR(glm::length(glm::vec2(offset.x, offset.z)), 10.f, 1e-3f);
    EXPECT_NEAR(std::abs(glm::degrees(std::atan2(offset.z, offset.x))), 5.f, 0.01f);
    const glm::vec3 aim = glm::normalize(glm::vec3(5.f, 2.f, 5.f) - camera->transform().position());
    // A dot product above 0.9999 means the camera looks at the point to within about 0.8 degrees.
    EXPECT_GT(glm::dot(aim, camera->transform().forward()), 0.9999f);

    hw::Time::setTimeScale(0.f);
    const glm::vec3 held = camera->transform().position();
    frames(10);
    EXPECT_EQ(camera->transform().position(), held) << "a pause stops it";
    hw::Time::setTimeScale(1.f);
    hw::destroy(lc);
    // Lets the destruction take effect before the resting position is read.
    frame();
    const glm::vec3 last = camera->transform().position();
    frames(10);
    EXPECT_EQ(camera->transform().position(), last) << "no point, no turn";
}

// --- The level's parked view ---

class ParkedViewTest : public OrbitTest {
protected:
    // The cab point is a child straight above the truck, and the pivot sits on an object of its
    // own. Crane and pivot start disabled, so that a test finding one enabled knows the hand-over
    // did it.
    void SetUp() override {
        OrbitTest::SetUp();
        truck = hw::createObject("T1");
        truck->tag = "Vehicle";
        truck->transform().setPosition({5.f, 0.f, 5.f});
        hw::GameObject* lc = hw::createObject("CameraLc", truck);
        lc->tag = "CameraLc";
        lc->transform().setLocalPosition({0.f, 2.f, 0.f});
        camera->transform().setPosition({5.f, 6.f, -5.f});
        follow = camera->addComponent<CameraFollow>();
        views = camera->addComponent<ParkedViewCameras>();
        views->follow = follow;
        views->crane = camera->addComponent<CraneCameraControl>();
        views->crane->setEnabled(false);
        views->pivot = hw::createObject("OrbitPivot")->addComponent<CameraTouchMovementControl>();
        views->pivot->mb_setsDrawDistances = false;
        views->pivot->setEnabled(false);
        frame(0.f);
    }
    // Angle about the truck in the ground plane, 0 along +z and 90 along +x. The camera position
    // set in SetUp gives 180, right where atan2 jumps to -180, so differences must go through
    // turned().
    float cameraHeading() const {
        const glm::vec3 d = camera->transform().position() - truck->transform().position();
        return glm::degrees(std::atan2(d.x, d.z));
    }
    float distance() const { return glm::distance(camera->transform().position(), truck->transform().position()); }

    hw::GameObject* truck = nullptr;
    CameraFollow* follow = nullptr;
    ParkedViewCameras* views = nullptr;
};

TEST_F(ParkedViewTest, ParkedViewOrbitsByItselfAndByFingerAndAPauseHoldsIt) {
    // The value 0 selects the parked orbit. It is only a static, so a frame has to run before the
    // camera is handed over, and one of no length does so without turning it.
    CameraFollow::camviewvalue = 0;
    frame(0.f);
    ASSERT_EQ(camera->transform().parent(), &views->pivot->transform());
    EXPECT_FALSE(follow->enabled());
    const float r = distance();
    float heading = cameraHeading();
    frame(0.25f);
    // 0.25 s x 30 = 7.5 degrees.
    EXPECT_NEAR(std::abs(turned(heading, cameraHeading())), 7.5f, 0.3f) << "30 degrees a second by itself";
    EXPECT_NEAR(distance(), r, 1e-3f);

    heading = cameraHeading();
    feedTouch(0, PointerPhase::Began, {400.f, 300.f});
    // With frames of no length the orbit's own turning adds nothing, and the 9.5 degrees measured
    // are the finger's alone.
    frame(0.f);
    feedTouch(0, PointerPhase::Moved, {500.f, 300.f});
    frame(0.f);
    EXPECT_NEAR(std::abs(turned(heading, cameraHeading())), 9.5f, 0.05f) << "a finger turns it";
    feedTouch(0, PointerPhase::Ended, {500.f, 300.f});
    frames(120);

    // A pivot on its own still turns by finger at time scale 0, as the OrbitTest case shows. Under
    // the parked view a drag made during a pause must move nothing.
    hw::Time::setTimeScale(0.f);
    const glm::vec3 held = camera->transform().position();
    feedTouch(0, PointerPhase::Began, {400.f, 300.f});
    frame();
    feedTouch(0, PointerPhase::Moved, {500.f, 300.f});
    frames(10);
    EXPECT_EQ(camera->transform().position(), held) << "paused";
    feedTouch(0, PointerPhase::Ended, {500.f, 300.f});
    hw::Time::setTimeScale(1.f);

    CameraFollow::camviewvalue = 1;  // the change-view button
    frame(0.f);
    // The camera must leave the pivot, or it would go on being carried by it while the chase
    // camera steers.
    EXPECT_EQ(camera->transform().parent(), nullptr);
    EXPECT_TRUE(follow->enabled());
    EXPECT_FALSE(views->pivot->enabled());
}

TEST_F(ParkedViewTest, WinHandsTheCameraToTheCrane) {
    CameraFollow::camviewvalue = 0;
    frame(0.f);
    // camviewvalue is still 0 here, so the win has to take precedence over the parked view.
    StaticVariables::sv_levelComplete = true;
    frame(0.f);
    EXPECT_EQ(camera->transform().parent(), nullptr);
    EXPECT_TRUE(views->crane->enabled());
    EXPECT_FALSE(follow->enabled());
    EXPECT_FALSE(views->pivot->enabled());
    // Measured about the truck, yet valid for the cab point, which has the same x and z. 0.25 s x
    // 20 = 5 degrees.
    const float heading = cameraHeading();
    frame(0.25f);
    EXPECT_NEAR(std::abs(turned(heading, cameraHeading())), 5.f, 0.3f) << "20 degrees a second about the cab point";
}

} // namespace
