// The menu backdrop: the rain cycle, the endless road's hand-over, the truck bounce, the drop,
// the drive-in intro's call to the menu, the statics that outlive a scene, the contact blasts
// and the title tilt.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/particles.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/frontend/menu_backdrop.h"
#include "game/ui/frontend/menu_handler.h"
#include "tests/support/game_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using hw::GameObject;

namespace {

constexpr float kFrame = 1.f / 60.f;

class BackdropTest : public GameTest {
protected:
    static void frame(float dt = kFrame) { hw::Engine::get().frame(dt); }
    // The argument is a point on the engine clock, so the tests add kOpen or the current time
    // themselves. The small slack keeps rounding in the summed frame times from adding a frame.
    static void runUntil(double seconds) {
        while (hw::Time::time() < seconds - 1e-6) frame();
    }
    // The position is local: with a parent it is an offset from it, without one it is the place in
    // the world.
    static GameObject* at(const std::string& name, glm::vec3 position, GameObject* parent = nullptr) {
        GameObject* o = hw::createObject(name, parent);
        o->transform().setLocalPosition(position);
        return o;
    }
};

// The first frame's time: when the scene's behaviours start, and the backdrop's clock with them.
constexpr double kOpen = kFrame;

TEST_F(BackdropTest, RainComesAtThirtySecondsThenForTenOfEveryTwentyFive) {
    auto* rain = hw::createObject("Rain")->addComponent<hw::ParticleEmitter>();  // plays on awake
    auto* director = hw::createObject("MenuManager")->addComponent<MenuManager>();
    director->Rain_Fall = rain;

    std::vector<std::pair<double, bool>> changes;
    bool raining = false;
    // The 70 s hold two showers: 30 to 40, then 55 to 65, which is 25 s later; the next would
    // begin at 80. Emitter and flag must agree from the first frame on, although the emitter
    // starts out playing.
    while (hw::Time::time() < kOpen + 70.0) {
        frame();
        ASSERT_EQ(rain->isPlaying(), MenuManager::mb_Rain) << "at " << hw::Time::time();
        // The assignment inside the call updates raining and records the new state in one go, so
        // each change makes one entry.
        if (MenuManager::mb_Rain != raining) changes.emplace_back(hw::Time::time() - kOpen, raining = MenuManager::mb_Rain);
    }
    const std::vector<std::pair<double, bool>> expected = {{30.0, true}, {40.0, false}, {55.0, true}, {65.0, false}};
    ASSERT_EQ(changes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(changes[i].first, expected[i].first, 2 * kFrame) << i;
        EXPECT_EQ(changes[i].second, expected[i].second) << i;
    }
}

TEST_F(BackdropTest, RoadPiecesSwapInTheFrameTheMovingOneDropsBelowNineHundred) {
    // The pieces start 430 apart, and that distance must hold through the whole run. Path1 needs
    // 860 frames of 0.5 to go from 1330 to 900; in the hand-over Path2 then leads from about 1330
    // and Path1 goes 430 behind it.
    GameObject* path1 = at("Path1", {1330.f, 1000.f, 1003.f});
    GameObject* path2 = at("Path2", {1760.f, 1000.f, 1003.f});
    auto* road = hw::createObject("Road")->addComponent<LoopingPath>();
    road->path1 = path1;
    road->path2 = path2;

    std::vector<std::string> movers;
    float lastX = path1->transform().position().x;
    for (int i = 0; i < 2600; ++i) {
        frame();
        GameObject* moving = road->targett.get();
        GameObject* behind = road->follower.get();
        ASSERT_TRUE(moving && behind);
        ASSERT_NE(moving, behind);
        const glm::vec3 lead = moving->transform().position();
        ASSERT_GE(lead.x, 900.f) << "frame " << i << ": a piece below 900 is still the moving one";
        ASSERT_NEAR(behind->transform().position().x, lead.x + 430.f, 1e-3f) << "frame " << i;
        EXPECT_FLOAT_EQ(lead.y, 1000.f);
        EXPECT_FLOAT_EQ(behind->transform().position().z, 1003.f);
        // In a hand-over frame lead belongs to the other piece, so lastX cannot be compared with
        // it; the new mover's name is recorded instead.
        if (movers.empty() || movers.back() != moving->name) {
            movers.push_back(moving->name);
        } else {
            EXPECT_NEAR(lastX - lead.x, 0.5f, 1e-3f) << "a fixed 0.5 a frame, frame " << i;
        }
        lastX = lead.x;
    }
    // 2600 frames of 0.5 take the road 1300 along: three hand-overs of 430.
    EXPECT_EQ(movers, (std::vector<std::string>{"Path1", "Path2", "Path1", "Path2"}));
}

// The cab, the bed and the goods each have a move per phase. Were the phase to advance once per
// move instead of once for all three, the up and down states sampled below would fall out of step.
TEST_F(BackdropTest, BounceAlternatesOncePerPhaseThoughEveryMoveAsksForTheNext) {
    GameObject* truck = at("Truck", {0.f, 0.f, 0.f});
    GameObject* cab = at("Front_Engine", {0.f, 2.42f, 1.8f}, truck);
    GameObject* bed = at("Back_Trailer", {0.f, 1.4f, -3.6f}, truck);
    GameObject* goods = at("Goods", {0.f, 1002.4f, 0.f});
    auto* bounce = truck->addComponent<MenuTruckCollide>();
    bounce->Front_Engine = cab;
    bounce->Back_Trailer = bed;
    bounce->Goods = goods;

    runUntil(kOpen + 4.9);
    EXPECT_FLOAT_EQ(cab->transform().localPosition().y, 2.42f) << "still for the first 5 s";
    // Each phase lasts 1.2 s from 5 s on; the goods follow 0.2 s later. Sampled just before each
    // phase ends, when every move is within a hair of its end.
    for (int phase = 0; phase < 10; ++phase) {
        SCOPED_TRACE("phase " + std::to_string(phase));
        // The flag describes the bed and the goods. The cab goes the other way: it rises to 2.49
        // in even phases and sinks back to 2.42 in odd ones.
        const bool down = phase % 2 == 0;
        // Phase 0 is read at 6.18 s after opening and its goods at 6.38 s, 0.02 s short of the end
        // of each move.
        runUntil(kOpen + 5.0 + 1.2 * (phase + 1) - 0.02);
        EXPECT_NEAR(cab->transform().localPosition().y, down ? 2.49f : 2.42f, 0.004f);
        EXPECT_NEAR(bed->transform().localPosition().y, down ? 1.34f : 1.4f, 0.004f);
        runUntil(kOpen + 5.2 + 1.2 * (phase + 1) - 0.02);
        EXPECT_NEAR(goods->transform().localPosition().y, down ? 1002.2f : 1002.4f, 0.01f);
    }
}

TEST_F(BackdropTest, DroppedGoodsFallStraightDownFromWhereTheyAreLetGo) {
    struct Case {
        const char* what;
        double pressL;      // < 0: never
        double letGo;       // when the goods leave the helicopter
    };
    const Case cases[] = {{"the drop on arrival", -1.0, 7.5}, {"the L key before it", 6.0, 6.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Engine and clock start over for each case, because the times below count from kOpen and
        // not from the current time.
        TearDown();
        SetUp();
        GameObject* heli = at("Helicop", {1296.39f, 1016.f, 1062.f});
        GameObject* goods = at("Goods", {1296.39f, 1013.f, 1062.f});
        goods->addComponent<hw::BoxCollider>()->size = {2.f, 1.f, 2.f};
        goods->addComponent<hw::Rigidbody>()->isKinematic = true;
        GameObject* stand = at("frontCamPos1", {1320.f, 1005.f, 990.f});
        GameObject* view = at("View", {1296.f, 1002.f, 1001.f});
        // View is not assigned on the component; it is found through this tag, which the last
        // check confirms.
        view->tag = "view";
        GameObject* cam = at("MenuCamera", {1350.f, 1012.f, 972.f});
        auto* das = cam->addComponent<MenuDas>();
        das->Helicop = heli;
        das->Goods = goods;
        das->frontCamPos1 = stand;

        if (c.pressL >= 0.0) {
            // The key goes down one frame early, so that the frame at 6 s is the one that sees it.
            runUntil(kOpen + c.pressL - kFrame);
            hw::Input::feedKey(hw::Key::L, true);
        }
        runUntil(kOpen + c.letGo - 2 * kFrame);
        EXPECT_EQ(goods->transform().parent(), &heli->transform()) << "carried until let go";
        runUntil(kOpen + c.letGo + 2 * kFrame);
        EXPECT_EQ(goods->transform().parent(), nullptr);
        EXPECT_FALSE(goods->getComponent<hw::Rigidbody>()->isKinematic);
        // Taken just after the release, as the point from which the fall is measured. The height
        // must drop by more than 2, while 0.05 sideways leaves hardly any room for speed kept from
        // the flight.
        const glm::vec3 released = goods->transform().position();
        runUntil(kOpen + c.letGo + 0.8);
        const glm::vec3 falling = goods->transform().position();
        EXPECT_LT(falling.y, released.y - 2.f);
        EXPECT_NEAR(falling.x, released.x, 0.05f);
        EXPECT_NEAR(falling.z, released.z, 0.05f) << "no speed carried over from the flight";
        EXPECT_EQ(das->View.get(), view);
    }
}

TEST_F(BackdropTest, CameraSettlesHalfAMetreBesideItsStandLookingAtTheView) {
    GameObject* heli = at("Helicop", {1296.39f, 1016.f, 1062.f});
    GameObject* stand = at("frontCamPos1", {1320.f, 1005.f, 990.f});
    GameObject* view = at("View", {1296.f, 1002.f, 1001.f});
    view->tag = "view";
    GameObject* cam = at("MenuCamera", {1350.f, 1012.f, 972.f});
    auto* das = cam->addComponent<MenuDas>();
    das->Helicop = heli;
    das->frontCamPos1 = stand;
    // At 14 s the camera has settled and the stand has not begun to move, which it does at 15 s.
    runUntil(kOpen + 14.0);
    const glm::vec3 p = cam->transform().position();
    EXPECT_NEAR(glm::length(p - (stand->transform().position() + glm::vec3(0.5f, 0.f, 0.f))), 0.f, 0.01f);
    const glm::vec3 toView = glm::normalize(view->transform().position() - p);
    // A dot product above 0.9999 means less than about 0.8 degrees off the line to the view.
    EXPECT_GT(glm::dot(cam->transform().forward(), toView), 0.9999f);
    // Follow A (at 10 s) moved the stand from 15 s to 18 s; follow B (at 15 s) moves it from 20 s.
    runUntil(kOpen + 19.0);
    // Read at 19 s, in the gap between the two moves: x and z have changed from 1320 and 990, the
    // height has not.
    EXPECT_NEAR(stand->transform().position().x, 1307.f, 1e-3f);
    EXPECT_NEAR(stand->transform().position().z, 998.1f, 1e-3f);
    EXPECT_NEAR(stand->transform().position().y, 1005.f, 1e-3f);
    runUntil(kOpen + 24.0);
    EXPECT_NEAR(glm::length(stand->transform().position() - glm::vec3(1307.42f, 1004.15f, 995.93f)), 0.f, 1e-3f);
}

// A truck that drives 40 units to its stop, together with a menu that must change its page when
// the truck gets there. The fixture sets no field that links the two, so the intro has to reach
// the menu by itself.
class DriveIn : public BackdropTest {
protected:
    MenuHandler* menu = nullptr;
    GameObject* truck = nullptr;
    GameObject* body1 = nullptr;
    GameObject* body2 = nullptr;
    GameObject* wheel = nullptr;
    TruckMoveForward* intro = nullptr;

    void SetUp() override {
        BackdropTest::SetUp();
        menu = hw::createObject("MenuHandler")->addComponent<MenuHandler>();
        // The menu starts in this frame. The page is changed after it, so that starting up cannot
        // put the state back.
        frame();
        // Away from the main page, so that showing it again is seen.
        menu->stateMenu = EnumClass::MenuState::SettingsPage;
        truck = at("Truck", {0.f, 0.f, 0.f});
        body1 = at("Cab", {0.f, 2.f, 1.f}, truck);
        body2 = at("Bed", {0.f, 1.f, -3.f}, truck);
        wheel = at("Wheel", {1.f, 0.5f, 1.f}, truck);
        intro = truck->addComponent<TruckMoveForward>();
        intro->mt_stopPosition = at("Stop", {0.f, 0.f, 40.f});
        intro->mt_toShake1 = body1;
        intro->mt_toShake2 = body2;
        intro->w1 = wheel;
        intro->rotateSpeed = 90.f;
    }
    bool mainPage() const { return menu->stateMenu == EnumClass::MenuState::Main; }
};

TEST_F(DriveIn, ShowsTheMainPageOnceStoppedAndStopsShakingOneSecondAfterTheFirstReport) {
    hw::LogCapture log;
    const double start = hw::Time::time() + kFrame;
    // 40 units at 8 a second.
    runUntil(start + 4.9);
    EXPECT_TRUE(intro->mb_rotateWheel);
    EXPECT_FALSE(mainPage()) << "not before the truck stops";
    // About 294 frames fit into 4.9 s, so one line per turning frame passes 200 with room to
    // spare.
    EXPECT_GT(log.count("Is rotating"), 200);
    const glm::quat turned = wheel->transform().localRotation();
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_LT(std::abs(glm::dot(turned, glm::quat(1, 0, 0, 0))), 0.99f) << "the wheels turn";

    double firstReport = -1.0;
    while (firstReport < 0.0 && hw::Time::time() < start + 8.0) {
        frame();
        if (mainPage()) firstReport = hw::Time::time();
    }
    ASSERT_GT(firstReport, 0.0) << "the main page was never shown";
    EXPECT_NEAR(truck->transform().position().z, 40.f, 1e-3f);
    EXPECT_FALSE(intro->mb_rotateWheel);
    const int rotatingLines = log.count("Is rotating");

    // Both shakes must still run two frames short of the full second and be gone two frames past
    // it. Two more seconds then pass, and the rotation has to match exactly, not just nearly.
    runUntil(firstReport + 1.0 - 2 * kFrame);
    EXPECT_TRUE(hw::Tween::isTweeningNamed("Body1"));
    EXPECT_TRUE(hw::Tween::isTweeningNamed("Body2"));
    runUntil(firstReport + 1.0 + 2 * kFrame);
    EXPECT_FALSE(hw::Tween::isTweeningNamed("Body1"));
    EXPECT_FALSE(hw::Tween::isTweeningNamed("Body2"));
    const glm::quat held = body1->transform().rotation();
    runUntil(firstReport + 3.0);
    EXPECT_EQ(body1->transform().rotation(), held) << "the shaking has stopped";
    EXPECT_EQ(log.count("Is rotating"), rotatingLines) << "the wheels stopped with the truck";
}

TEST_F(DriveIn, StopVolumeShowsTheMainPageOnlyForTheStartMenuBody) {
    struct Case {
        const char* tag;
        bool shown;
    };
    hw::LogCapture quiet;  // the intro of the fixture drives on meanwhile
    for (const Case c : {Case{"StartMenu", true}, Case{"Vehicle", false}}) {
        SCOPED_TRACE(c.tag);
        menu->stateMenu = EnumClass::MenuState::SettingsPage;
        GameObject* zone = at("StopZone", {0.f, 0.f, 20.f});
        auto* box = zone->addComponent<hw::BoxCollider>();
        box->isTrigger = true;
        // The box is 4 deep around z 20, so it reaches from 18 to 22. The mover starts at 10 and
        // covers 15 in 90 frames at 10 a second, which takes its centre through and out to 25.
        box->size = glm::vec3(4.f);
        zone->addComponent<MainMenuStopTruck>();
        GameObject* mover = at("Mover", {0.f, 0.f, 10.f});
        mover->tag = c.tag;
        auto* moverBody = mover->addComponent<hw::Rigidbody>();
        moverBody->useGravity = false;
        mover->addComponent<hw::BoxCollider>();
        frame();
        moverBody->setVelocity({0.f, 0.f, 10.f});
        // Both cases together take 184 frames, about 3.1 s. The fixture's truck needs 5 s to reach
        // its stop, so it cannot be what shows the main page here.
        for (int i = 0; i < 90; ++i) frame();
        EXPECT_EQ(mainPage(), c.shown);
        // Without this the first zone and mover would still be there in the second case; the frame
        // carries the removal out.
        hw::destroy(zone);
        hw::destroy(mover);
        frame();
    }
}

// A menu scene with the director, the truck bounce, the road and one wheel.
void buildDirectedMenu(hw::SceneBuild&) {
    GameObject* road = hw::createObject("Road");
    auto* looping = road->addComponent<LoopingPath>();
    GameObject* p1 = hw::createObject("Path1");
    p1->transform().setPosition({1330.f, 1000.f, 1003.f});
    GameObject* p2 = hw::createObject("Path2");
    p2->transform().setPosition({1760.f, 1000.f, 1003.f});
    looping->path1 = p1;
    looping->path2 = p2;
    GameObject* truck = hw::createObject("MenuTruck");
    auto* bounce = truck->addComponent<MenuTruckCollide>();
    GameObject* wheel = hw::createObject("Wheel", truck);
    // Left active here, so that finding it hidden later is the director's work.
    GameObject* thunder = hw::createObject("Thunder");
    auto* director = hw::createObject("MenuManager")->addComponent<MenuManager>();
    director->AnimScript = bounce;
    director->Lopp_Road = looping;
    director->Wheels_Rot = {wheel};
    director->Thunder = thunder;
}

TEST_F(BackdropTest, TruckAndRoadStartAfterFiveSecondsOnlyOnTheFirstEntryOfTheProcess) {
    hw::Engine::get().addScene("MenuScene", buildDirectedMenu);
    struct Entry {
        const char* what;
        bool runsAtOnce;
    };
    // The first entry starts the truck after 5 s; the flags it sets outlive the scene, so the
    // next entry has it running from the first frame.
    for (const Entry e : {Entry{"first entry", false}, Entry{"after a reload", true}}) {
        SCOPED_TRACE(e.what);
        if (e.runsAtOnce) {
            ASSERT_TRUE(hw::Engine::get().reloadScene());
        } else {
            ASSERT_TRUE(hw::Engine::get().loadSceneNow(0));
        }
        frame();
        frame();
        auto* director = hw::Engine::get().findObjectOfType<MenuManager>();
        ASSERT_NE(director, nullptr);
        EXPECT_FALSE(hw::findObject("Thunder")) << "hidden at creation";
        EXPECT_EQ(director->AnimScript->enabled(), e.runsAtOnce);
        EXPECT_EQ(director->Lopp_Road->enabled(), e.runsAtOnce);
        const glm::quat before = director->Wheels_Rot[0]->transform().localRotation();
        frame();
        // The rotation now times the inverse of the one before leaves the turn of this single
        // frame, converted from radians: 3 degrees when running, 0 when not.
        const float turned = glm::degrees(glm::angle(director->Wheels_Rot[0]->transform().localRotation() * glm::inverse(before)));
        EXPECT_NEAR(turned, e.runsAtOnce ? 3.f : 0.f, 1e-3f) << "degrees in one frame";

        runUntil(hw::Time::time() + 5.1);
        EXPECT_TRUE(MenuManager::Round);
        EXPECT_TRUE(MenuManager::ReadyAnim);
        EXPECT_TRUE(director->AnimScript->enabled());
        EXPECT_TRUE(director->Lopp_Road->enabled());
    }
}

TEST_F(BackdropTest, ContactBlastsLooseObjectsAndTrafficByTag) {
    struct Case {
        const char* tag;
        bool hasBody;      // before the contact
        float mass;        // afterwards; < 0: no body
        float angularDrag;
        bool thrown;
    };
    // For AICars the drag tells an added body from an existing one: the added one has 0.05, the
    // other keeps its 0.5. FallObjects end at 0 either way. The untagged body keeps mass 5 and
    // drag 0.5, and the Obstacle gets no body.
    const Case cases[] = {
        {"FallObjects", false, 0.1f, 0.f, true},  {"FallObjects", true, 0.1f, 0.f, true},
        {"AICars", false, 0.3f, 0.05f, true},     {"AICars", true, 0.3f, 0.5f, true},
        {"Obstacle", false, -1.f, 0.f, false},    {"Untagged", true, 5.f, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.hasBody ? " with a body" : " without a body"));
        TearDown();
        SetUp();
        GameObject* truck = at("MenuTruck", {0.f, 0.f, 0.f});
        auto* truckBody = truck->addComponent<hw::Rigidbody>();
        truckBody->useGravity = false;
        truck->addComponent<hw::BoxCollider>()->size = {2.f, 2.f, 2.f};
        truck->addComponent<MenuTruckCollide>();
        GameObject* thing = at("Thing", {0.f, 0.f, 3.f});
        thing->tag = c.tag;
        // The truck's front is at z 1 and this box begins at 2.5. At 5 a second the gap of 1.5
        // closes in 0.3 s, halfway through the 0.6 s that the 30 frames cover.
        thing->addComponent<hw::BoxCollider>()->size = {2.f, 2.f, 1.f};
        if (c.hasBody) {
            auto* body = thing->addComponent<hw::Rigidbody>();
            body->mass = 5.f;
            body->angularDrag = 0.5f;
            body->useGravity = false;
        }
        frame();
        truckBody->setVelocity({0.f, 0.f, 5.f});
        for (int i = 0; i < 30; ++i) frame(0.02f);
        auto* body = thing->getComponent<hw::Rigidbody>();
        // The expected mass also says whether a body exists: below 0 means none, as for Obstacle.
        ASSERT_EQ(body != nullptr, c.mass >= 0.f);
        if (body) {
            EXPECT_FLOAT_EQ(body->mass, c.mass);
            EXPECT_FLOAT_EQ(body->angularDrag, c.angularDrag);
        }
        // The blast's centre sits 10 below the truck, so a blast throws upward.
        EXPECT_EQ(thing->transform().position().y > 0.3f, c.thrown) << thing->transform().position().y;
    }
}

TEST_F(BackdropTest, TitleTurnsTowardTheTiltWithoutOvershootingOnLongFrames) {
    struct Case {
        float tiltX;      // g
        float frameTime;  // s
        int frames;
        float yaw;        // degrees at the end
    };
    // A full tilt of 1 g gives 25 degrees, and the angle follows the tilt in proportion and sign:
    // -0.5 gives -12.5.
    const Case cases[] = {
        {0.f, kFrame, 120, 0.f},
        {1.f, kFrame, 120, 25.f},
        {-0.5f, kFrame, 120, -12.5f},
        // One frame of 1/3 s at speed 10 would be 3.3 times the way: it arrives, no further.
        {1.f, 1.f / 3.f, 1, 25.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tilt " + std::to_string(c.tiltX) + ", " + std::to_string(c.frames) + " frames");
        TearDown();
        SetUp();
        GameObject* title = hw::createObject("gameTitle");
        title->addComponent<hw::RectTransform>();
        title->addComponent<TitleTilt>();
        frame();
        hw::Input::setAcceleration({c.tiltX, 0.f, 0.f});
        for (int i = 0; i < c.frames; ++i) frame(c.frameTime);
        const glm::quat expected = hw::quatFromEuler({0.f, c.yaw, 0.f});
        // Either sign of the quaternion is the same rotation, hence the absolute value; 0.99999
        // allows about half a degree.
        EXPECT_GT(std::abs(glm::dot(title->transform().localRotation(), expected)), 0.99999f);
    }
}

} // namespace
