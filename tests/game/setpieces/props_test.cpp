// Animated props: the swing loops' poses and times, spinners on game time, the rope bridge's
// chain, the airplane pass, the sky choice and the warehouse switches.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/setpieces/props.h"
#include "tests/support/game_fixture.h"

#include <glm/gtc/quaternion.hpp>

namespace {

class PropsTest : public GameTest {
protected:
    // Runs until game time has moved on by the given seconds, whatever the frame length. The small
    // slack keeps rounding in the summed time from adding a frame. With the time scale at 0 it
    // would never return, so the paused check steps its frames itself.
    static void run(float seconds, float frame = 0.02f) {
        const double until = hw::Engine::get().clock().time + seconds - 1e-6;
        while (hw::Engine::get().clock().time < until) hw::Engine::get().frame(frame);
    }
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle between the two poses, so this tolerance allows
    // about 1.6 degrees.
    static bool posed(hw::GameObject* o, glm::vec3 euler) {
        const glm::quat want = hw::quatFromEuler(euler);
        return std::abs(glm::dot(o->transform().localRotation(), want)) > 1.f - 1e-4f;
    }
};

TEST_F(PropsTest, SeeSawReachesItsFirstPoseThenAlternatesEvery2AndAHalfSeconds) {
    hw::GameObject* pole = hw::createObject("Pole");
    pole->addComponent<PoleSea_Saw>();
    const glm::vec3 first{270.f, 28.f, 0.f}, left{273.f, 27.887f, 0.f}, right{273.f, 113.224f, -85.0254f};
    run(1.2f);
    EXPECT_FALSE(posed(pole, first)) << "on its way";
    // Together 2.54 s, two frames past the end of the first swing. Each later step of 2.5 s keeps
    // that margin, so every pose is read just after it is reached.
    run(1.34f);
    EXPECT_TRUE(posed(pole, first));
    for (int k = 0; k < 4; ++k) {
        run(2.5f);
        // The first pose is visited once only; after it the even swings end left and the odd ones
        // right.
        EXPECT_TRUE(posed(pole, k % 2 == 0 ? left : right)) << "swing " << k;
    }
}

TEST_F(PropsTest, CraneHookSwingsBetweenItsTwoPosesEveryFiveSeconds) {
    hw::GameObject* hook = hw::createObject("Hook");
    hook->addComponent<CraneHang_Rot>();
    // Again two frames past the end of a swing. The third check finds the first pose again, so a
    // full cycle takes 10 s.
    run(5.04f);
    EXPECT_TRUE(posed(hook, {273.f, 96.f, 87.f}));
    run(5.f);
    EXPECT_TRUE(posed(hook, {273.f, 180.f, 50.f}));
    run(5.f);
    EXPECT_TRUE(posed(hook, {273.f, 96.f, 87.f}));
}

// Each spinner's turn after a second at 30 and at 120 frames a second, and while paused.
TEST_F(PropsTest, SpinnersTurnByGameTimeNotByFrames) {
    // What each spinner should do: the local axis it turns about and its speed.
    struct Spin {
        hw::GameObject* o;
        glm::vec3 axis;
        float degreesPerSecond;
    };
    // The tag carries a component type as an ordinary argument, so one lambda can build objects
    // with different behaviours.
    auto make = [](const char* name, auto tag) {
        hw::GameObject* o = hw::createObject(name);
        o->addComponent<typename decltype(tag)::type>();
        return o;
    };
    std::vector<Spin> spins = {{make("Sign", std::type_identity<RotateObject>{}), {0, 0, 1}, 30.f},
                               {make("Wheel", std::type_identity<RotObjects>{}), {0, 0, 1}, 180.f},
                               {make("Tyre", std::type_identity<rotatetyre>{}), {1, 0, 0}, 60.f}};
    hw::GameObject* mill = hw::createObject("Mill");
    mill->addComponent<ObjectRotateTo>()->ySpeed = 45.f;
    spins.push_back({mill, {0, 1, 0}, 45.f});

    // Reads the signed turn about one axis: the vector part along the axis is the sine of half the
    // angle and w is its cosine. For 90 degrees about z both are 0.707, atan2 gives 45, and
    // doubling gives 90.
    auto angleAbout = [](hw::GameObject* o, glm::vec3 axis) {
        const glm::quat q = o->transform().localRotation();
        return glm::degrees(2.f * std::atan2(glm::dot(glm::vec3(q.x, q.y, q.z), axis), q.w));
    };
    // Half a second is 15 frames at the first rate and 60 at the second. A spinner that turned by
    // a fixed step per frame would go four times as far in the second pass.
    for (float frame : {1.f / 30.f, 1.f / 120.f}) {
        // Back to no rotation, so that each pass measures its own turn only.
        for (Spin& s : spins) s.o->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
        run(0.5f, frame);
        // Expected are 15, 90, 30 and 22.5 degrees. One degree is tight: a single extra frame at
        // 30 a second would turn the wheel by 6.
        for (const Spin& s : spins)
            EXPECT_NEAR(angleAbout(s.o, s.axis), 0.5f * s.degreesPerSecond, 1.f) << s.o->name << " at " << 1.f / frame << " fps";
    }
    // From here game time stands still while frames go on. The rotations must stay exactly equal,
    // with no tolerance.
    hw::Engine::get().clock().timeScale = 0.f;
    std::vector<glm::quat> before;
    for (const Spin& s : spins) before.push_back(s.o->transform().localRotation());
    for (int i = 0; i < 50; ++i) hw::Engine::get().frame(0.02f);
    for (size_t i = 0; i < spins.size(); ++i)
        EXPECT_EQ(spins[i].o->transform().localRotation(), before[i]) << spins[i].o->name << " turns while paused";
}

TEST_F(PropsTest, HelicopterRotorsStepFiftyDegreesEveryTenthOfASecond) {
    hw::GameObject* heli = hw::createObject("Heli");
    auto* fans = heli->addComponent<HeliCopFans>();
    fans->Up_Fan = hw::createObject("Up", heli);
    fans->Back_Fan = hw::createObject("Back", heli);
    // Half way to the first step, so a rotor that turned smoothly would already have left its
    // starting pose.
    run(0.05f);
    EXPECT_EQ(fans->Up_Fan->transform().localRotation(), glm::quat(1, 0, 0, 0));
    run(0.3f);  // steps at 0.1, 0.2 and 0.3 s
    // Three steps of 50 degrees make 150, about y for the upper rotor and about x for the one at
    // the back.
    EXPECT_TRUE(posed(fans->Up_Fan.get(), {0.f, 150.f, 0.f}));
    EXPECT_TRUE(posed(fans->Back_Fan.get(), {150.f, 0.f, 0.f}));
}

// Number of bricks, and whether the far anchor should end up hinged to the last of them.
struct BridgeCase {
    int total;
    bool farAnchorJoined;
};

class RopeBridge : public PropsTest, public ::testing::WithParamInterface<BridgeCase> {};

TEST_P(RopeBridge, ChainsItsBricksFromTheCreatorToTheFarAnchor) {
    const BridgeCase& c = GetParam();
    hw::GameObject* side = hw::createObject("BridgeSide");
    // The creator hangs under a parent of its own because the bricks are expected there too, as
    // its siblings and not its children.
    hw::GameObject* creator = hw::createObject("Bridge", side);
    creator->transform().setPosition({10.f, 5.f, 0.f});
    creator->addComponent<hw::Rigidbody>()->isKinematic = true;
    hw::GameObject* brick = hw::createObject("Plank");
    brick->addComponent<hw::BoxCollider>()->size = {1.f, 0.2f, 3.f};
    // The pattern that the bricks are copied from. It is inactive, so it takes no part in the
    // scene itself.
    brick->setActive(false);
    hw::GameObject* end = hw::createObject("BridgeEnd");
    end->addComponent<hw::Rigidbody>()->isKinematic = true;
    auto* endHinge = end->addComponent<hw::HingeJoint>();
    auto* b = creator->addComponent<bridgeCreator>();
    b->refObject = brick;
    b->total = c.total;
    b->bridgeEnd = end;
    run(0.04f);

    ASSERT_EQ(static_cast<int>(b->bridgeObjs.size()), c.total);
    // Walks the chain from its fixed end: the first brick must hang on the creator's body, and
    // each later one on the brick before it.
    hw::Rigidbody* previous = creator->getComponent<hw::Rigidbody>();
    for (int i = 0; i < c.total; ++i) {
        hw::GameObject* o = b->bridgeObjs[static_cast<size_t>(i)].get();
        EXPECT_EQ(o->name, "Brick" + std::to_string(i));
        EXPECT_EQ(o->transform().parent(), &side->transform());
        // The plank is 1 m long in x, so four bricks from a creator at x 10 stand at 10, 11, 12
        // and 13.
        EXPECT_NEAR(o->transform().position().x, 10.f + static_cast<float>(i), 0.01f);
        auto* body = o->getComponent<hw::Rigidbody>();
        EXPECT_FLOAT_EQ(body->mass, 550.f);
        EXPECT_FALSE(body->useGravity);
        auto* hinge = o->getComponent<hw::HingeJoint>();
        EXPECT_TRUE(hinge->useSpring);
        EXPECT_FLOAT_EQ(hinge->spring.targetPosition, -200.f);
        EXPECT_EQ(hinge->connectedBody.get(), previous) << "brick " << i;
        previous = body;
    }
    // A bridge of one brick leaves the far anchor's hinge without a body.
    if (c.farAnchorJoined)
        EXPECT_EQ(endHinge->connectedBody.get(), b->bridgeObjs.back()->getComponent<hw::Rigidbody>())
            << "the far anchor holds the last brick";
    else
        EXPECT_EQ(endHinge->connectedBody.get(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Bricks, RopeBridge, ::testing::Values(BridgeCase{4, true}, BridgeCase{1, false}),
                         [](const auto& tp) { return "Total" + std::to_string(tp.param.total); });

TEST_F(PropsTest, AirplanePassHidesFiveSecondsAfterTheFirstEntry) {
    hw::GameObject* plane = hw::createObject("Airplane");
    auto* mover = plane->addComponent<hw::PathMover>();
    // A single waypoint is enough, as the test looks at whether the plane shows and not at its
    // path.
    mover->points = {{0.f, 20.f, 100.f}};
    hw::GameObject* v = hw::createObject("Pass");
    auto* box = v->addComponent<hw::BoxCollider>();
    box->size = glm::vec3(6.f);
    box->isTrigger = true;
    auto* pass = v->addComponent<TrigAirPlaneMove>();
    pass->_Airplane = plane;
    pass->Waypoint_Script = mover;
    hw::GameObject* body = hw::createObject("Crate");
    // Waits 50 m off, well outside the 6 m volume, and is kinematic so that it stays where it is
    // put.
    body->transform().setPosition({0.f, 0.f, -50.f});
    body->addComponent<hw::BoxCollider>()->size = glm::vec3(1.f);
    body->addComponent<hw::Rigidbody>()->isKinematic = true;
    run(0.1f);
    EXPECT_FALSE(plane->activeSelf());

    // One full pass, in and out again, so that the next call counts as a new entry. It takes 0.2
    // s.
    auto enter = [&] {
        body->transform().setPosition(glm::vec3(0.f));
        run(0.1f);
        body->transform().setPosition({0.f, 0.f, -50.f});
        run(0.1f);
    };
    enter();  // about 0.2 s
    EXPECT_TRUE(plane->activeSelf());
    EXPECT_TRUE(mover->enabled());
    // Brings the second entry to 3 s after the first. Its own hiding falls due at 8 s, but the
    // first one still stands and hides the plane at 5 s.
    run(2.8f);
    enter();  // about 3.2 s
    run(2.f);  // 5.4 s: hidden by the first pass's call
    EXPECT_FALSE(plane->activeSelf());
    // Runs past 8 s, when the second call finds the plane already hidden.
    run(3.f);
    EXPECT_FALSE(plane->activeSelf()) << "the second call changes nothing";
}

TEST_F(PropsTest, SkyFollowsTheWorldChoiceAndDefaultsToTheFirst) {
    for (int world : {1, 2, 3, 7}) {
        // Each world gets a fresh game, and the static choice is set after the reset and before
        // the component exists.
        resetGame();
        skibokschange::world = world;
        hw::GameObject* cam = hw::createObject("Cam");
        auto* camera = cam->addComponent<hw::Camera>();
        auto* sky = cam->addComponent<skibokschange>();
        // Three separate materials, so that comparing pointers tells which one was chosen.
        for (size_t i = 0; i < 3; ++i) sky->themes[i] = std::make_shared<hw::SkyMaterial>();
        run(0.02f);
        // World 2 takes index 1 and world 3 index 2. World 1 and the unknown world 7 both take
        // index 0.
        const size_t want = world == 2 ? 1 : world == 3 ? 2 : 0;
        EXPECT_EQ(camera->skybox, sky->themes[want]) << "world " << world;
    }
}

TEST_F(PropsTest, SnowWareHouseSwapsTheWarehouseForItsFences) {
    hw::GameObject* o = hw::createObject("Yard");
    auto* w = o->addComponent<SnowWareHouse>();
    w->mg_wareHouse = hw::createObject("WareHouse");
    w->mg_fence1 = hw::createObject("Fence1");
    w->mg_fence2 = hw::createObject("Fence2");
    // The component was enabled before it had its three objects. Turning it off and on makes it
    // switch again with all of them set.
    w->setEnabled(false);
    w->setEnabled(true);
    run(0.02f);
    EXPECT_FALSE(w->mg_wareHouse->activeSelf());
    EXPECT_TRUE(w->mg_fence1->activeSelf() && w->mg_fence2->activeSelf());
    // Disabling puts the yard back at once: no frame runs before the checks.
    w->setEnabled(false);
    EXPECT_TRUE(w->mg_wareHouse->activeSelf());
    EXPECT_FALSE(w->mg_fence1->activeSelf() || w->mg_fence2->activeSelf());
}

} // namespace
