// The chase camera's views, the change-view cycle, the first look, and the companions.
#include "tests/support/controls_fixture.h"

#include "engine/core/log.h"
#include "game/cameras/camera_follow.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

namespace {

// A truck at the origin facing +z with its camera points; the camera at (0, 20, 0).
class CameraTest : public ControlsTest {
protected:
    // The truck and its points must exist before the camera's first frame, because in that frame
    // it jumps to Campos and detaches it. The camera is moved to (0, 20, 0) only afterwards, or
    // the jump would overwrite it.
    void SetUp() override {
        ControlsTest::SetUp();
        truck = hw::createObject("T1");
        truck->tag = "Vehicle";
        point("CubeCamera", {10.f, 0.f, 0.f});
        point("FrontCam", {0.f, 0.f, 10.f});
        point("PLAYER", {0.f, 1.f, 0.f});
        anchor = point("Campos", {0.f, 0.f, 0.f});
        hw::GameObject* cam = hw::createObject("Main Camera");
        follow = cam->addComponent<CameraFollow>();
        frame(0.f);  // created and started (at the anchor); nothing moves in a frame of no time
        cam->transform().setPosition({0.f, 20.f, 0.f});
    }

    // Sets a world position on a child of the truck. The truck stands at the origin at this stage,
    // so local and world offsets agree, and the point follows when the truck moves.
    hw::GameObject* point(const char* name, glm::vec3 p) {
        hw::GameObject* o = hw::createObject(name, truck);
        o->transform().setPosition(p);
        return o;
    }
    glm::vec3 camPos() const { return follow->transform().position(); }
    // Angle between the camera's forward and the direction to `p`, degrees.
    float aimError(glm::vec3 p) const {
        const glm::vec3 want = glm::normalize(p - camPos());
        // The clamp is needed because rounding can push the dot product of two unit vectors just
        // past 1, where acos gives NaN. The aim has no direction if p is the camera's own
        // position.
        return glm::degrees(std::acos(std::clamp(glm::dot(want, follow->transform().forward()), -1.f, 1.f)));
    }

    hw::GameObject* truck = nullptr;
    hw::GameObject* anchor = nullptr;
    CameraFollow* follow = nullptr;
};

TEST_F(CameraTest, StartsAtTheAnchorOnTheViewOverTheCabWithTheAnchorDetached) {
    EXPECT_EQ(CameraFollow::camviewvalue, 2);
    // A second camera is used since the fixture has already moved the first one. It is made far
    // below, so ending at the anchor can only be the work of its start.
    hw::GameObject* fresh = hw::createObject("Other Camera");
    fresh->transform().setPosition({0.f, -50.f, 0.f});
    fresh->addComponent<CameraFollow>();
    frame(0.f);
    EXPECT_EQ(fresh->transform().position(), anchor->transform().position()) << "not where it was made";
}

TEST_F(CameraTest, OpensOnViewTwoWithTheAnchorDetached) {
    EXPECT_EQ(CameraFollow::camviewvalue, 2);
    EXPECT_EQ(anchor->transform().parent(), nullptr);
    // Had the anchor still been a child, this move would have carried it 50 m along x.
    truck->transform().setPosition({50.f, 0.f, 0.f});
    EXPECT_EQ(anchor->transform().position(), glm::vec3(0.f)) << "the anchor no longer rides on the truck";
}

struct SwitchCase {
    int from;
    int to;
};

class CameraSwitchTest : public CameraTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(CameraSwitchTest, CyclesOneToFour) {
    CameraFollow::camviewvalue = GetParam().from;
    follow->CameraSwitch();
    EXPECT_EQ(CameraFollow::camviewvalue, GetParam().to);
}

// Views 0 and 6 lie outside the button's cycle, and a press from either leads to view 1, as it
// does from 4.
INSTANTIATE_TEST_SUITE_P(Cases, CameraSwitchTest,
                         ::testing::Values(SwitchCase{1, 2}, SwitchCase{2, 3}, SwitchCase{3, 4}, SwitchCase{4, 1},
                                           SwitchCase{0, 1}, SwitchCase{6, 1}),
                         [](const auto& tp) { return "From" + std::to_string(tp.param.from); });

TEST_F(CameraTest, FourPressesFromViewOneComeBackToIt) {
    CameraFollow::camviewvalue = 1;
    // Goes through the operation's registered name instead of a direct call, so the name has to
    // stay in step with the method. The views run 1, 2, 3, 4, 1.
    for (int i = 0; i < 4; ++i) follow->callOperation("CameraSwitch");
    EXPECT_EQ(CameraFollow::camviewvalue, 1);
}

TEST_F(CameraTest, FirstLookReplacesAnyViewAfterThreeSeconds) {
    frames(60, 0.02f);  // 1.2 s
    CameraFollow::camviewvalue = 6;  // a trigger early in the level
    frames(85, 0.02f);  // 2.9 s
    EXPECT_EQ(CameraFollow::camviewvalue, 6);
    // Ten more frames bring the total to 3.1 s, past the three-second mark, and the first look
    // overrides the 6 set above.
    frames(10, 0.02f);
    EXPECT_EQ(CameraFollow::camviewvalue, 1);
    CameraFollow::camviewvalue = 3;
    // Another four seconds is longer than the first delay, so a repeating timer would have reset
    // the view to 1.
    frames(200, 0.02f);
    EXPECT_EQ(CameraFollow::camviewvalue, 3) << "the first look runs once";
}

// One view, one frame and where things should end up. The anchor moves first and the camera then
// heads for a place based on the moved anchor, so each expected camera value depends on the anchor
// value beside it.
struct ViewCase {
    int view;
    float dt;
    float timeScale;
    glm::vec3 anchor;  // expected after one frame
    glm::vec3 camera;
    glm::vec3 lookAt;
};

class ViewTest : public CameraTest, public ::testing::WithParamInterface<ViewCase> {};

// From the anchor at the origin and the camera at (0, 20, 0): "CubeCamera" (10, 0, 0),
// "FrontCam" (0, 0, 10), "PLAYER" (0, 1, 0), the truck at the origin.
TEST_P(ViewTest, OneFrameMovesAnchorThenCamera) {
    const ViewCase& c = GetParam();
    CameraFollow::camviewvalue = c.view;
    hw::Time::setTimeScale(c.timeScale);
    // Facing +z to begin with means that the aim checked below was set during this one frame, in
    // the paused case too.
    follow->transform().setRotation(glm::quat(1, 0, 0, 0));
    frame(c.dt);
    const float eps = 1e-4f;
    EXPECT_NEAR(glm::distance(anchor->transform().position(), c.anchor), 0.f, eps);
    EXPECT_NEAR(glm::distance(camPos(), c.camera), 0.f, eps);
    EXPECT_LT(aimError(c.lookAt), 0.05f) << "faces its look-at point";
}

// View 1 at 0.1 s uses a share of 3 * 0.1 = 0.3. The anchor goes from 0 to 3 on its way to 10; the
// camera then heads for anchor + (5.5, 5.5, 0) = (8.5, 5.5, 0), reaching x = 0.3 * 8.5 = 2.55 and
// y = 20 - 0.3 * 14.5 = 15.65. With the old anchor x would be 1.65. At 0.5 s the share stops at 1,
// so both arrive exactly and do not overshoot.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewTest,
    ::testing::Values(
        ViewCase{1, 0.1f, 1.f, {3.f, 0.f, 0.f}, {2.55f, 15.65f, 0.f}, {0.f, 1.f, 0.f}},
        // View 2 rides over the cab and looks 30 m down the road ahead.
        ViewCase{2, 0.1f, 1.f, {0.f, 0.f, 6.f}, {0.f, 4.f, 4.8f}, {0.f, 1.5f, 30.f}},
        // View 3 clings to the point: the anchor keeps only 30 % of its offset from it.
        ViewCase{3, 0.1f, 1.f, {7.f, 0.f, 0.f}, {2.1f, 16.7f, 0.3f}, {0.f, 1.f, 0.f}},
        ViewCase{4, 0.1f, 1.f, {2.f, 0.f, 0.f}, {2.3f, 18.1f, 0.f}, {0.f, 1.f, 0.f}},
        ViewCase{6, 0.1f, 1.f, {2.f, 0.f, 0.f}, {1.f, 18.7f, -0.5f}, {0.f, 1.f, 0.f}},
        // A frame of a third of a second or more: views 1 to 3 arrive in it.
        ViewCase{1, 0.5f, 1.f, {10.f, 0.f, 0.f}, {15.5f, 5.5f, 0.f}, {0.f, 1.f, 0.f}},
        // Paused: nothing moves, the camera still faces its point.
        ViewCase{1, 0.1f, 0.f, {0.f, 0.f, 0.f}, {0.f, 20.f, 0.f}, {0.f, 1.f, 0.f}}),
    [](const auto& tp) {
        // Three cases share view 1, so the suffixes keep the test names unique. The 0.34 limit
        // lies just above a third of a second.
        return "View" + std::to_string(tp.param.view) + (tp.param.timeScale == 0.f ? "Paused" : "") +
               (tp.param.dt > 0.34f ? "LongFrame" : "");
    });

TEST_F(CameraTest, UnknownViewHoldsCameraAndAnchor) {
    // 5 has no behaviour of its own, so even the rotation stays as it was, unlike a paused view,
    // which still turns to its point.
    CameraFollow::camviewvalue = 5;
    const glm::quat before = follow->transform().rotation();
    frame(0.1f);
    EXPECT_EQ(camPos(), glm::vec3(0.f, 20.f, 0.f));
    EXPECT_EQ(anchor->transform().position(), glm::vec3(0.f));
    EXPECT_EQ(follow->transform().rotation(), before);
}

TEST_F(CameraTest, ViewSixLogsItsNumberEveryFrame) {
    CameraFollow::camviewvalue = 6;
    hw::LogCapture log;
    frames(3, 0.05f);
    EXPECT_EQ(log.count("camviewVal:6"), 3);
}

TEST_F(CameraTest, OrbitTurnsAboutTheTruckAtThirtyDegreesASecond) {
    CameraFollow::camviewvalue = 0;
    truck->transform().setPosition({5.f, 0.f, 5.f});
    // Ten metres out along +x and six up from the truck, so the radius and height the orbit has to
    // keep are easy to read.
    follow->transform().setPosition({15.f, 6.f, 5.f});
    frame(0.1f);
    // Three degrees about world up: +x turns towards -z (a positive yaw turns +z towards +x).
    const float a = glm::radians(3.f);
    EXPECT_NEAR(glm::distance(camPos(), glm::vec3(5.f + 10.f * std::cos(a), 6.f, 5.f - 10.f * std::sin(a))), 0.f, 1e-4f);
    EXPECT_LT(aimError({5.f, 0.f, 5.f}), 0.05f);
    // Nine more frames complete one second, or 10 * 3 = 30 degrees. Checking the radius as well
    // shows that repeated small turns do not spiral in or out.
    frames(9, 0.1f);
    const glm::vec3 d = camPos() - glm::vec3(5.f, 6.f, 5.f);
    EXPECT_NEAR(glm::degrees(std::atan2(-d.z, d.x)), 30.f, 1e-3f) << "a second of orbit is 30 degrees";
    EXPECT_NEAR(glm::length(d), 10.f, 1e-4f);
}

TEST_F(CameraTest, MissingPointsSkipTheViewInsteadOfCrashing) {
    // The camera points are children and go with the truck, while the detached anchor is no longer
    // one of them. The frame of no time lets the destruction finish without moving the camera.
    hw::destroy(truck);
    frame(0.f);
    // Covers the views that need a point or the truck; 5 has its own test. Six frames make 0.6 s,
    // well before the first look would change the view.
    for (int view : {0, 1, 2, 3, 4, 6}) {
        CameraFollow::camviewvalue = view;
        frame(0.1f);
    }
    EXPECT_EQ(camPos(), glm::vec3(0.f, 20.f, 0.f));
}

// --- TrigCamChange ---

TEST_F(ControlsTest, LiftViewLastsWhileAnyPartOfTheTruckIsInside) {
    hw::GameObject* zone = hw::createObject("LiftZone");
    auto* box = zone->addComponent<hw::BoxCollider>();
    box->isTrigger = true;
    // Centred on the origin, the zone reaches from -5 to 5 on each axis.
    box->size = {10.f, 10.f, 10.f};
    zone->addComponent<TrigCamChange>();

    // A 12 m long kinematic truck made of a front and a rear collider, driven through along z.
    auto makeBody = [](const char* tag, float x) {
        hw::GameObject* t = hw::createObject("Rig");
        t->tag = tag;
        t->transform().setPosition({x, 0.f, -20.f});
        // One body on the parent with two child colliders gives the zone separate entries and
        // exits for the two parts. It therefore has to track how much of the truck is inside, not
        // just react to the latest exit.
        t->addComponent<hw::Rigidbody>()->isKinematic = true;
        for (float z : {-3.f, 3.f}) {
            hw::GameObject* part = hw::createObject("Part", t);
            part->transform().setLocalPosition({0.f, 0.f, z});
            part->addComponent<hw::BoxCollider>()->size = {2.f, 2.f, 6.f};
        }
        return t;
    };
    hw::GameObject* truck = makeBody("Vehicle", 0.f);
    // Runs beside the truck at x = 3, inside the zone's width, so its own entries and exits happen
    // at the same time and must not upset the truck's.
    hw::GameObject* car = makeBody("AICars", 3.f);
    CameraFollow::camviewvalue = 2;

    hw::LogCapture log;
    // The parts cover z - 6 to z and z to z + 6. At -9 the front part spans -9 to -3 and has
    // crossed the -5 face. At 10 the front part spans 10 to 16 and is out, but the rear one spans
    // 4 to 10 and is still in. At 20 both are out. Two frames per stop give the trigger notices
    // time to arrive.
    auto driveTo = [&](float z) {
        truck->transform().setPosition({0.f, 0.f, z});
        car->transform().setPosition({3.f, 0.f, z});
        frames(2, 0.02f);
    };
    driveTo(-9.f);  // front part in
    EXPECT_EQ(CameraFollow::camviewvalue, 6);
    EXPECT_TRUE(log.contains("watVehicle"));
    driveTo(0.f);
    driveTo(10.f);  // front part out, rear part still in
    EXPECT_EQ(CameraFollow::camviewvalue, 6);
    driveTo(20.f);
    EXPECT_EQ(CameraFollow::camviewvalue, 1);

    CameraFollow::camviewvalue = 3;
    // The car makes the same passage alone. View 3 is neither the zone's 6 nor the 1 set on
    // leaving, so a reaction to either end would show.
    for (float z : {-9.f, 0.f, 10.f, 20.f}) {
        car->transform().setPosition({3.f, 0.f, z});
        frames(2, 0.02f);
    }
    EXPECT_EQ(CameraFollow::camviewvalue, 3) << "other bodies are ignored";
    truck->transform().setPosition({0.f, 0.f, 0.f});
    frames(2, 0.02f);
    ASSERT_EQ(CameraFollow::camviewvalue, 6);
    // The truck never drives out here, so the view can only return to 1 if removal counts as
    // leaving for both of its parts.
    hw::destroy(truck);
    frames(2, 0.02f);
    EXPECT_EQ(CameraFollow::camviewvalue, 1) << "a truck removed inside the zone has left it";
}

// --- newsmoothfollow ---

TEST_F(ControlsTest, SmoothFollowSettlesBehindAndAboveTheTarget) {
    hw::GameObject* target = hw::createObject("T1");
    target->tag = "Vehicle";
    target->transform().setPosition({10.f, 2.f, 0.f});
    target->transform().setEulerAngles({0.f, 90.f, 0.f});  // facing +x
    hw::GameObject* cam = hw::createObject("Cam");
    cam->transform().setPosition({0.f, 40.f, 0.f});
    auto* f = cam->addComponent<newsmoothfollow>();
    // Fifteen seconds is enough for the damping to die out. With the target at (10, 2, 0) facing
    // +x, the resting place is 15 behind and 5 above: (10 - 15, 2 + 5, 0).
    frames(300, 0.05f);
    EXPECT_NEAR(glm::distance(cam->transform().position(), glm::vec3(-5.f, 7.f, 0.f)), 0.f, 1e-2f);
    EXPECT_NEAR(glm::dot(cam->transform().forward(), glm::normalize(glm::vec3(15.f, -5.f, 0.f))), 1.f, 1e-4f);

    // Across north the heading takes the short way: from 10 towards 350 through 0, not 180.
    target->transform().setEulerAngles({0.f, 350.f, 0.f});
    // The short way from 10 to 350 is -20 degrees. Damping 1 over 0.1 s covers a tenth of it, -2,
    // giving 8; the long way round would add 34 and give 44.
    cam->transform().setEulerAngles({0.f, 10.f, 0.f});
    f->rotationDamping = 1.f;
    frame(0.1f);
    // Points from the camera to the target, so its yaw is the heading the camera follows behind,
    // whatever the height between them.
    const glm::vec3 back = target->transform().position() - cam->transform().position();
    const float heading = glm::degrees(std::atan2(back.x, back.z));
    EXPECT_NEAR(heading, 8.f, 0.5f);

    hw::destroy(target);
    // This frame lets the destruction finish. The position is recorded only after it, so the next
    // frame is a clean comparison with no target.
    frame(0.1f);
    const glm::vec3 held = cam->transform().position();
    frame(0.1f);
    EXPECT_EQ(cam->transform().position(), held) << "no target: nothing moves";
}

// --- SimpleActivatorMenu ---

TEST_F(ControlsTest, ActivatorCyclesOneActiveCamera) {
    auto* menu = hw::createObject("CamMenu")->addComponent<SimpleActivatorMenu>();
    std::vector<hw::GameObject*> cams;
    for (const char* n : {"A", "B", "C"}) cams.push_back(hw::createObject(n));
    for (hw::GameObject* c : cams) menu->objects.emplace_back(c);
    frame();
    EXPECT_EQ(SimpleActivatorMenu::mscript_cameraChange, menu);
    // The index starts at 0, so the first change leads to 1 and the third wraps back to 0. Each
    // change must also switch off the others, leaving one object active.
    for (int expected : {1, 2, 0}) {
        menu->ChangeCamera();
        EXPECT_EQ(menu->currentActiveObject, expected);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(cams[i]->activeSelf(), i == expected) << "after switching to " << expected;
    }
    menu->objects.clear();
    // A stale index with an empty list: the change has to reset it to 0 without reading the list
    // or wrapping by a size of zero.
    menu->currentActiveObject = 2;
    menu->ChangeCamera();
    EXPECT_EQ(menu->currentActiveObject, 0);
    // The static pointer is cleared on deactivation, so code that reads it must be ready for null
    // while the menu is inactive.
    menu->gameObject().setActive(false);
    EXPECT_EQ(SimpleActivatorMenu::mscript_cameraChange, nullptr);
}

} // namespace
