/*
 * Tests the traffic side of the level: forbidden ground, traffic lights, cars on paths, a pursuer,
 * direction hints, and volumes that start or swap vehicles. Most tests build trigger boxes,
 * teleport small tagged markers into them and run the engine in steps of 0.02 s, with check times
 * placed on either side of the moment a change is due. Loss flag, fail reason and log come from
 * the shared rule fixture. Where a test loops over variants it rebuilds the level for each, so
 * pointers taken before SetUp are stale afterwards.
 */
#include "engine/paths/path_mover.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/rules/ai_traffic.h"
#include "game/rules/traffic_rules.h"
#include "rules_fixture.h"

#include <functional>
#include <string>
#include <vector>

using hw::GameObject;

namespace {

// Builds the two things the traffic rules act on: a warning image that fades and a complete light
// with its lamps, stop line and car group.
class TrafficRulesTest : public RulesTest {
protected:
    // A warning image: an object with the tag and a CanvasGroup (what fades).
    static hw::CanvasGroup* makeWarning(const std::string& tag) {
        GameObject* o = hw::createObject(tag + "Image");
        // The tag is what ties the image to a rule; the object's name only tells the images apart.
        o->tag = tag;
        return o->addComponent<hw::CanvasGroup>();
    }
    // A light at the origin with its three lamps, its stop line around z = 0 and a vehicle group.
    TrafficLightManager* makeLight(bool startsRed, float redSeconds) {
        GameObject* o = hw::createObject("TrafficLight");
        auto* light = o->addComponent<TrafficLightManager>();
        light->mb_redLight = startsRed;
        light->mf_setTimer = redSeconds;
        // Walks over the addresses of the three lamp fields, so each one gets a renderer on its
        // own child object and can be switched without touching the others.
        for (auto* field : {&light->mrend_red, &light->mrend_amber, &light->mrend_green})
            *field = hw::createObject("Lamp", o)->addComponent<hw::MeshRenderer>();
        GameObject* line = hw::createObject("StopLine", o);
        auto* box = line->addComponent<hw::BoxCollider>();
        box->isTrigger = true;
        box->size = {6.f, 4.f, 2.f};
        // The stop line starts switched off, so crossing it is no offence until the light turns
        // the box on.
        box->setEnabled(false);
        line->addComponent<RuleBreakCheck>();
        light->mbox_lawControl = box;
        light->mscript_vehiclemgr = o->addComponent<VehicleManager>();
        return light;
    }
    // Writes the lamps in a fixed order with a dash for one that is off, so amber alone is "-A-".
    // A comparison therefore also catches a second lamp left burning.
    static std::string lampsOf(const TrafficLightManager& l) {
        return std::string(l.mrend_red->enabled() ? "R" : "-") + (l.mrend_amber->enabled() ? "A" : "-") +
               (l.mrend_green->enabled() ? "G" : "-");
    }
};

TEST_F(TrafficRulesTest, ATouchOfForbiddenGroundWarnsAndLosesTwoAndAHalfSecondsLater) {
    struct Case {
        const char* tag;
        // The behaviour's type is a template argument and cannot be stored in a table, so each row
        // carries a function that adds it.
        std::function<void(GameObject*)> add;
        FailReason reason;
    };
    const std::vector<Case> cases = {
        {"LawBreak", [](GameObject* o) { o->addComponent<RuleBreakCheck>(); }, FailReason::RedLight},
        {"FPwarning", [](GameObject* o) { o->addComponent<FootPathChecker>(); }, FailReason::Footpath},
        {"DetourWarning", [](GameObject* o) { o->addComponent<DetourCheck>(); }, FailReason::Detour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        TearDown();
        SetUp();
        hw::CanvasGroup* image = makeWarning(c.tag);
        // Starts fully visible, so the check for zero below proves that the rule hid the image.
        image->alpha = 1.f;
        GameObject* zone = hw::createObject("Zone");
        auto* box = zone->addComponent<hw::BoxCollider>();
        box->size = glm::vec3(6.f);
        box->isTrigger = true;
        c.add(zone);
        GameObject* trailer = makeMarker("TrailerBack", "TruckTrailer");
        GameObject* body = makeMarker("Body", "PlayerVehicle");
        run(0.1f);
        EXPECT_FLOAT_EQ(image->alpha, 0.f) << "hidden before the first frame";
        // The trailer alone is not the truck.
        place(trailer, {0, 0, 0});
        // Longer than the 2.5 s between a touch and the loss, so a trailer wrongly taken for the
        // truck would have failed the level by now.
        run(3.f);
        EXPECT_FALSE(StaticVariables::sv_levelFailed);
        EXPECT_FLOAT_EQ(image->alpha, 0.f);
        // One step on the forbidden ground, then away at once.
        place(body, {0, 0, 0});
        // A single step of contact must be enough: leaving at once neither cancels the warning nor
        // the loss that follows it.
        run(0.02f);
        place(body, kAway);
        // The times add up from the touch: 0.62 s here, then 2.32 s, then 2.72 s. The loss is thus
        // pinned between the last two, around the expected 2.5 s.
        run(0.6f);
        EXPECT_NEAR(image->alpha, 0.5f, 0.02f) << "shown";
        run(1.7f);
        EXPECT_FALSE(StaticVariables::sv_levelFailed) << "still warning at 2.3 s";
        run(0.4f);
        EXPECT_TRUE(StaticVariables::sv_levelFailed) << "lost by 2.7 s";
        EXPECT_EQ(gm->failReason, c.reason);
        // The warning must be gone once the level is lost, not left over the fail screen.
        EXPECT_FLOAT_EQ(image->alpha, 0.f);
        EXPECT_TRUE(log.contains("CallFail called"));
    }
}

TEST_F(TrafficRulesTest, AStartsGreenLightGoesAmberRedAndGreenAgainReleasingItsCarsAtRed) {
    TrafficLightManager* light = makeLight(false, 5.f);
    auto* car = hw::createObject("Car")->addComponent<hw::PathMover>();
    car->points = {{0, 0, 100}};
    // The car has a path but its mover is off, so being enabled later can only mean that the
    // light's vehicle group released it.
    car->setEnabled(false);
    light->mscript_vehiclemgr->mscript_goVehicle.emplace_back(car);
    run(0.1f);
    EXPECT_EQ(lampsOf(*light), "--G");
    EXPECT_FALSE(light->mbox_lawControl->enabled());
    // Stands in for the truck's arrival; until this call a light that starts green just stays
    // green.
    light->TrafficLaw();
    // (seconds after the truck arrives, lamps, stop line on, cars released)
    const struct {
        float at;
        const char* lamps;
        // The checks sit half a second off each change. Amber gives way to red between 0.5 and 1.5
        // s, and with 5 s of red the green returns between 5.5 and 6.5 s. The cars stay released
        // after that, while the stop line goes off with the red.
        bool line, released;
    } steps[] = {{0.5f, "-A-", false, false}, {1.5f, "R--", true, true}, {5.5f, "R--", true, true}, {6.5f, "--G", false, true}};
    float now = 0.f;
    for (const auto& s : steps) {
        // The table holds times since the arrival, so only the difference from the previous row is
        // run.
        run(s.at - now);
        now = s.at;
        SCOPED_TRACE(s.at);
        EXPECT_EQ(lampsOf(*light), s.lamps);
        EXPECT_EQ(light->mbox_lawControl->enabled(), s.line);
        EXPECT_EQ(car->enabled(), s.released);
    }
}

TEST_F(TrafficRulesTest, AStartsRedLightTurnsGreenForGoodOnItsTimerOrWhenTheTruckArrives) {
    for (bool arrives : {false, true}) {
        SCOPED_TRACE(arrives ? "truck arrives at 2 s" : "never reached");
        TearDown();
        SetUp();
        TrafficLightManager* light = makeLight(true, 8.f);
        auto* car = hw::createObject("Car")->addComponent<hw::PathMover>();
        car->points = {{0, 0, 100}};
        car->setEnabled(false);
        light->mscript_vehiclemgr->mscript_goVehicle.emplace_back(car);
        run(2.f);
        EXPECT_EQ(lampsOf(*light), "R--");
        EXPECT_TRUE(light->mbox_lawControl->enabled());
        if (arrives) light->TrafficLaw();
        // On an arrival the light must change almost at once, 0.1 s later. Otherwise 2 s and 6.2 s
        // make 8.2 s, just past the 8 s timer.
        run(arrives ? 0.1f : 6.2f);
        EXPECT_EQ(lampsOf(*light), "--G");
        EXPECT_TRUE(car->enabled()) << "released as green begins";
        // More than twice the red time, so a light that went back into its cycle would be caught.
        run(20.f);
        EXPECT_EQ(lampsOf(*light), "--G") << "green for good";
    }
}

TEST_F(TrafficRulesTest, OnlyATruckDrivingOntoTheStopLineAtRedIsFailed) {
    makeWarning("LawBreak");
    // The red has to outlast the whole test. From the arrival 4, 0.2 and 3 s are run, 7.2 s in all
    // with the amber included, so 10 s of red is still burning at the end.
    TrafficLightManager* light = makeLight(false, 10.f);
    GameObject* body = makeMarker("Body", "PlayerVehicle");
    run(0.1f);
    // Stopped on the line while amber: standing there when red begins is no offence.
    light->TrafficLaw();
    place(body, {0, 0, 0});
    // Covers the amber and then the full delay of a loss, so an offence counted when red begins
    // would already have failed the level.
    run(4.f);
    EXPECT_EQ(lampsOf(*light), "R--");
    EXPECT_FALSE(StaticVariables::sv_levelFailed);
    EXPECT_FALSE(log.contains("FadeOut called"));
    // Backing off and driving onto it again, still red, is.
    place(body, kAway);
    // The box needs some steps without the marker in it; otherwise putting it back would not be a
    // new entry.
    run(0.2f);
    place(body, {0, 0, 0});
    // Leaves room for the 2.5 s between the offence and the loss.
    run(3.f);
    EXPECT_TRUE(StaticVariables::sv_levelFailed);
}

// Cars on a straight path whose controller holds them while the truck is near. The truck is moved
// by hand, so the distance is exact when it is set.
class CarHoldTest : public RulesTest {
protected:
    // A released car at the origin on a long path north, and the truck `distance` metres east.
    hw::PathMover* makeCar(bool released) {
        GameObject* car = hw::createObject("Car");
        auto* mover = car->addComponent<hw::PathMover>();
        mover->points = {{0, 0, 200}};
        mover->speed = 5.f;
        // Off means that the car has not been released yet; the controller is added either way.
        mover->setEnabled(released);
        car->addComponent<CarAIMovementController>();
        return mover;
    }
    void truckAt(float distanceFrom, const hw::PathMover& car) {
        // The offset is sideways to the path, so a car driving on can only get farther from the
        // truck, not run into it.
        truck->transform().setPosition(car.transform().position() + glm::vec3(distanceFrom, 0.f, 0.f));
    }
};

TEST_F(CarHoldTest, ACarHaltsWhileTheTruckIsWithin25MetresAndGoesOnBeyond) {
    hw::PathMover* car = makeCar(true);
    // (truck distance, moving)
    const std::pair<float, bool> steps[] = {{30.f, true}, {20.f, false}, {25.f, false}, {26.f, true}};
    for (auto [distance, moving] : steps) {
        SCOPED_TRACE(distance);
        truckAt(distance, *car);
        run(0.1f);
        const float before = car->distanceTravelled();
        // The car may have moved during the settling time, so the truck is put back at the full
        // distance before the measured half second.
        truckAt(distance, *car);
        run(0.5f);
        // A moving car covers up to 2.5 m in that half second at 5 m/s, and a held one next to
        // nothing, so 0.5 m tells them apart.
        EXPECT_EQ(car->distanceTravelled() > before + 0.5f, moving);
    }
}

TEST_F(CarHoldTest, ACarReleasedBesideAWaitingTruckStaysHeld) {
    hw::PathMover* car = makeCar(false);
    truckAt(10.f, *car);
    run(1.f);
    // The truck is near and the mover is still off. Holding such a car must leave it idle, or the
    // later release would meet a mover in the wrong state.
    EXPECT_TRUE(car->state() == hw::PathMover::State::Idle) << "holding never starts a mover";
    car->setEnabled(true);
    run(1.f);
    // Allows the little way a car may go before the hold takes effect.
    EXPECT_LT(car->distanceTravelled(), 0.5f);
    truckAt(40.f, *car);
    run(1.f);
    // At 5 m/s a full second would give 5 m; the lower bound leaves time to get going again.
    EXPECT_GT(car->distanceTravelled(), 3.f);
}

TEST_F(CarHoldTest, ACarStopsForGoodAtItsFirstContactAndExplodesOnceLosingOnlyOnTheTruck) {
    for (bool hitsTruck : {false, true}) {
        SCOPED_TRACE(hitsTruck ? "rams the truck" : "brushes a crate");
        TearDown();
        SetUp();
        GameObject* boom = hw::createObject("Boom");
        // The explosion carries the tag that the last check counts, so what is spawned at the
        // contact can be found.
        boom->tag = "Boom";
        hw::Engine::get().markAsTemplate(boom);
        hw::PathMover* car = makeCar(true);
        // The car is moved by its path and not by forces, so its own body is kinematic.
        car->gameObject().addComponent<hw::Rigidbody>()->isKinematic = true;
        car->gameObject().addComponent<hw::BoxCollider>()->size = {2, 2, 4};
        auto* hit = car->gameObject().addComponent<AIcarCollision>();
        hit->mb_explosionEffect = true;
        hit->prefExplosion = boom;
        // The truck far away; what the car meets is a dynamic body set down against its front (the
        // truck that close holds the car, but the touch counts all the same).
        truckAt(100.f, *car);
        GameObject* thing = hitsTruck ? truck : hw::createObject("Crate");
        // The truck already has a collider and a body without gravity from the fixture; the crate
        // is given the same, so both variants meet the car alike.
        if (!hitsTruck) {
            thing->addComponent<hw::BoxCollider>();
            thing->addComponent<hw::Rigidbody>()->useGravity = false;
        }
        run(0.1f);
        // The car's box reaches 2 m ahead of its centre, so a body centred 2.3 m ahead overlaps it
        // as soon as it extends more than 0.3 m back.
        thing->transform().setPosition(car->transform().position() + glm::vec3(0.f, 0.f, 2.3f));
        run(1.f);
        const float stoppedAt = car->distanceTravelled();
        // Sets the body down at the car again, to show that a further contact causes no second
        // explosion.
        thing->transform().setPosition(car->transform().position() + glm::vec3(0.f, 0.f, 2.5f));
        run(2.f);
        EXPECT_TRUE(car->gameObject().getComponent<CarAIMovementController>()->_isCollision);
        // In the crate variant the truck is still about 100 m off, so the distance hold cannot be
        // what keeps the car here. A car that went on would cover some 10 m in these 2 s.
        EXPECT_NEAR(car->distanceTravelled(), stoppedAt, 0.01f) << "stopped for good";
        EXPECT_EQ(StaticVariables::sv_levelFailed, hitsTruck);
        EXPECT_EQ(gm->failReason, hitsTruck ? FailReason::HitCar : FailReason::None);
        EXPECT_EQ(hw::findObjectsWithTag("Boom").size(), 1u) << "one explosion, where the car hit";
    }
}

} // namespace

namespace {

// Sets up a chasing enemy with a trigger sphere of 6 m and a health bar whose horizontal scale is
// the health left.
class PursuerTest : public RulesTest {
protected:
    // A pursuer far from the world origin, its volume a trigger sphere on its kinematic body.
    Enemy* makePursuer(glm::vec3 home) {
        GameObject* o = hw::createObject("Pursuer");
        o->transform().setPosition(home);
        auto* rb = o->addComponent<hw::Rigidbody>();
        rb->isKinematic = true;
        rb->useGravity = false;
        auto* sense = o->addComponent<hw::SphereCollider>();
        sense->isTrigger = true;
        sense->radius = 6.f;
        auto* enemy = o->addComponent<Enemy>();
        // Half sizes along x and z, so the enemy may stray 2 m to either side and 5 m forward or
        // back.
        enemy->wanderHalfSize = {2.f, 5.f};
        bar = hw::createObject("Bar", o);
        enemy->HealthBar = bar;
        return enemy;
    }
    // Set by makePursuer and owned by the engine; it is the bar of the pursuer made last.
    GameObject* bar = nullptr;
};

TEST_F(PursuerTest, WandersInsideItsBoxAboutWhereItStands) {
    // Far from the world origin, so a box laid around the origin instead of the starting place
    // would fail the bounds.
    const glm::vec3 home{400.f, 0.f, 300.f};
    Enemy* enemy = makePursuer(home);
    // Starts inside out, so the first sample sets both corners. The second component holds z, not
    // height.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (int i = 0; i < 60; ++i) {
        run(1.f);
        const glm::vec3 p = enemy->transform().position();
        lo = glm::min(lo, glm::vec2(p.x, p.z));
        hi = glm::max(hi, glm::vec2(p.x, p.z));
    }
    // The extra centimetre absorbs float error and a small overshoot at the edge.
    EXPECT_GE(lo.x, home.x - 2.01f);
    EXPECT_LE(hi.x, home.x + 2.01f);
    EXPECT_GE(lo.y, home.z - 5.01f);
    EXPECT_LE(hi.y, home.z + 5.01f);
    // Without this an enemy that never moved would pass the four bounds above.
    EXPECT_GT(hi.y - lo.y, 3.f) << "it does wander";
}

TEST_F(PursuerTest, ChasesWhileAnyPartOfTheRigIsInsideAndTheTrucksBlowsWearItsBarDown) {
    Enemy* enemy = makePursuer({0.f, 0.f, 0.f});
    GameObject* cab = makeMarker("Cab");
    GameObject* trailer = makeMarker("Trailer");
    run(0.1f);
    // Both parts are 3 m from the centre, inside the 6 m sphere, and enter together. When the cab
    // leaves, the target must be kept until the trailer has gone too.
    place(cab, {3, 0, 0});
    place(trailer, {-3, 0, 0});
    run(0.1f);
    EXPECT_TRUE(enemy->GotTarget);
    place(cab, {50, 0, 0});
    run(0.1f);
    EXPECT_TRUE(enemy->GotTarget) << "the trailer is still inside";
    place(trailer, {-50, 0, 0});
    run(0.1f);
    EXPECT_FALSE(enemy->GotTarget);

    // The blow is made by hand and passed straight to onContact, so each call is exactly one hit
    // and no physics step can add another.
    hw::Collision blow;
    blow.gameObject = truck;
    // Each hit takes 0.05 off the full bar of 1. The comparison has a tolerance because the
    // subtractions add up float error.
    for (float expected : {0.95f, 0.9f, 0.85f}) {
        enemy->onContact(blow);
        EXPECT_NEAR(bar->transform().localScale().x, expected, 1e-4f);
    }
    // Nearly empty: the next hit takes 0.02 down to -0.03, which is the first time the enemy is
    // reported dead.
    bar->transform().setLocalScale({0.02f, 1.f, 1.f});
    enemy->onContact(blow);
    EXPECT_TRUE(log.contains("just dead"));
    // Cleared so that the checks below see only the lines of the last blow.
    log.lines.clear();
    enemy->onContact(blow);
    EXPECT_FLOAT_EQ(bar->transform().localScale().x, -0.03f);
    EXPECT_TRUE(log.contains("just dead"));
    EXPECT_FALSE(log.contains("HealthBar:=")) << "a used-up bar only says so";
}

} // namespace

namespace {

// Builds direction hints that show one of four arrows on an image several hints may share; the
// hint object's name decides which arrow.
class DirectionHintTest : public RulesTest {
protected:
    hw::Image* makeArrowImage() {
        GameObject* o = hw::createObject("DirectionArrow");
        auto* image = o->addComponent<hw::Image>();
        image->color = {1.f, 0.8f, 0.2f, 1.f};
        return image;
    }
    DirectionUI* makeHint(const std::string& name, glm::vec3 at, hw::Image* image) {
        GameObject* o = hw::createObject(name);
        o->transform().setPosition(at);
        auto* box = o->addComponent<hw::BoxCollider>();
        box->size = glm::vec3(4.f);
        box->isTrigger = true;
        auto* hint = o->addComponent<DirectionUI>();
        hint->directionShow = image;
        // The order right, left, U-turn, ahead is the one the test's name table counts by, so both
        // have to change together.
        hint->msprite_right = arrows[0];
        hint->msprite_left = arrows[1];
        hint->msprite_uTurn = arrows[2];
        hint->msprite_ahead = arrows[3];
        hint->mf_timer = 3.f;
        return hint;
    }
    // Four separate empty sprites are enough, since the test compares which sprite is set and not
    // what it looks like.
    const hw::SpriteRef arrows[4] = {std::make_shared<hw::Sprite>(), std::make_shared<hw::Sprite>(),
                                     std::make_shared<hw::Sprite>(), std::make_shared<hw::Sprite>()};
};

TEST_F(DirectionHintTest, EachNameShowsItsOwnArrowAndAHintOnASharedImageIsNotPulledAway) {
    const std::pair<const char*, int> names[] = {{"RightTurn", 0}, {"LeftTurn", 1}, {"Uturn", 2}, {"Ahead", 3}};
    for (auto [name, arrow] : names) {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        hw::Image* image = makeArrowImage();
        makeHint(name, {0, 0, 0}, image);
        // An idle hint further on, sharing the image.
        makeHint(names[(arrow + 1) % 4].first, {0, 0, 100}, image);
        // The body alone is moved, so the second hint 100 m on is never entered and must leave the
        // shared image alone.
        GameObject* body = makeMarker("Body", "PlayerVehicle");
        run(0.1f);
        EXPECT_FLOAT_EQ(image->color.a, 0.f) << "hidden before the first frame";
        // Two places on in the table is neither this hint's arrow nor the idle one's. For
        // RightTurn it is the U-turn arrow, while the idle hint has LeftTurn, so the check can
        // tell who set the sprite.
        image->sprite = arrows[(arrow + 2) % 4];  // some arrow shown before
        place(body, {0, 0, 0});
        // Still within the hint's 3 s, after any fading in. The 4 s below bring the total to 6 s,
        // well past its end.
        run(2.f);
        EXPECT_EQ(image->sprite, arrows[arrow]);
        EXPECT_GT(image->color.a, 0.85f) << "shown in full although the other hint is idle";
        EXPECT_FLOAT_EQ(image->color.r, 1.f) << "its own colour";
        run(4.f);
        EXPECT_LT(image->color.a, 0.05f) << "faded after its 3 s";
        // Spent: a second pass shows nothing.
        place(body, kAway);
        run(0.2f);
        place(body, {0, 0, 0});
        run(1.f);
        EXPECT_LT(image->color.a, 0.05f);
    }
}

} // namespace

namespace {

using MoverTest = RulesTest;

TEST_F(MoverTest, AWaypointFollowerStopsAtItsLastPointUnlessItLoops) {
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        TearDown();
        SetUp();
        std::vector<hw::Ref<GameObject>> points;
        // Three legs of 10 m each from the car's start at the origin.
        for (glm::vec3 p : {glm::vec3(0, 0, 10), glm::vec3(10, 0, 10), glm::vec3(10, 0, 0)}) {
            GameObject* w = hw::createObject("Waypoint");
            w->transform().setPosition(p);
            points.emplace_back(w);
        }
        GameObject* car = hw::createObject("Car");
        auto* follow = car->addComponent<wpobstacle>();
        follow->waypoints = points;
        follow->speed = 5.f;
        follow->loop = loop;
        run(7.f);  // 30 m of path at 5 m/s, and a second more
        if (!loop) {
            EXPECT_FALSE(follow->enabled());
            EXPECT_LT(glm::length(car->transform().position() - glm::vec3(10, 0, 0)), 1.2f)
                << "it stopped within a waypoint radius of the last point";
            const glm::vec3 stopped = car->transform().position();
            run(2.f);
            EXPECT_EQ(car->transform().position(), stopped) << "and stays";
        } else {
            EXPECT_TRUE(follow->enabled());
            // A second after the last point the car is on its way back, and the target index has
            // wrapped from 2 to 0.
            EXPECT_EQ(follow->targetwaypoint, 0) << "heading back to the first";
            // The path has corners, yet the car still faces along z: the follower moves it without
            // turning it.
            EXPECT_EQ(car->transform().forward(), glm::vec3(0, 0, 1)) << "never turned";
        }
    }
}

TEST_F(MoverTest, VolumesStartWhatTheyHoldOnlyOnTheirFirstEntry) {
    // Returns the object and not the behaviour, so each caller can add the kind of volume it
    // needs.
    auto zone = [&](glm::vec3 at) {
        GameObject* o = hw::createObject("Zone");
        o->transform().setPosition(at);
        auto* box = o->addComponent<hw::BoxCollider>();
        box->size = glm::vec3(4.f);
        box->isTrigger = true;
        return o;
    };
    // The cars stand at x = 50, clear of both volumes, with 100 m of path ahead, so they are still
    // driving throughout the test.
    auto mover = [](float z) {
        auto* m = hw::createObject("Car")->addComponent<hw::PathMover>();
        m->transform().setPosition({50, 0, z});
        m->points = {{50, 0, z + 100}};
        m->setEnabled(false);
        return m;
    };
    auto* crash = zone({0, 0, 0})->addComponent<CrashActivator>();
    hw::PathMover *a = mover(0), *b = mover(20);
    crash->mscript_car1 = a;
    crash->mscript_car2 = b;
    GameObject* follower = hw::createObject("Van");
    auto* follow = follower->addComponent<wpobstacle>();
    GameObject* w = hw::createObject("Waypoint");
    w->transform().setPosition({-20, 0, 40});
    follow->waypoints.emplace_back(w);
    zone({-20, 0, 0})->addComponent<TrigAICars>()->Waypoint_Script = follow;
    GameObject* body = makeMarker("Body", "PlayerVehicle");
    run(0.5f);
    EXPECT_FALSE(follow->enabled()) << "waits for its volume";
    place(body, {0, 0, 0});
    run(0.5f);
    EXPECT_TRUE(a->isRunning() && b->isRunning()) << "the pair sets off together";
    // One car is switched off while the other keeps running. If the second entry started the pair
    // again, this car would be enabled and the check below would see it.
    a->stop();
    a->setEnabled(false);
    place(body, kAway);
    // The marker must be seen outside first, or the return would not count as a second entry.
    run(0.2f);
    place(body, {0, 0, 0});
    run(0.2f);
    EXPECT_FALSE(a->enabled()) << "a second entry while one still runs starts nothing";
    place(body, {-20, 0, 0});
    run(0.5f);
    EXPECT_TRUE(follow->enabled());
}

} // namespace

namespace {

TEST_F(TrafficRulesTest, TheWrongLaneWarnsWithoutLosingAndIsSwitchedOffOnceTheTruckPassedRightly) {
    hw::CanvasGroup* image = makeWarning("WrongLaneWarning");
    GameObject* lane = hw::createObject("WrongLane");
    auto* laneBox = lane->addComponent<hw::BoxCollider>();
    laneBox->size = glm::vec3(4.f);
    laneBox->isTrigger = true;
    lane->addComponent<WrongLaneTrig>();
    GameObject* passed = hw::createObject("WrongLaneEnd");
    passed->transform().setPosition({0, 0, 20});
    auto* passedBox = passed->addComponent<hw::BoxCollider>();
    passedBox->size = glm::vec3(4.f);
    passedBox->isTrigger = true;
    // The far volume holds the wrong lane's box itself, so passing through it can switch that
    // trigger off.
    passed->addComponent<RemoveTrig>()->mbox_wrongLane = laneBox;
    GameObject* body = makeMarker("Body", "PlayerVehicle");
    run(0.1f);
    place(body, {0, 0, 0});
    run(0.6f);
    EXPECT_GT(image->alpha, 0.8f) << "the warning shows";
    // Counts the log line, so a warning repeated on every step inside the lane would fail.
    EXPECT_EQ(log.count("follow traffic Rules"), 1);
    run(5.f);
    EXPECT_LT(image->alpha, 0.01f) << "and goes again";
    EXPECT_FALSE(StaticVariables::sv_levelFailed) << "a warning, not a loss";
    // The marker jumps straight from the lane to the far volume, as a truck that has gone through
    // would arrive there.
    place(body, {0, 0, 20});
    run(0.2f);
    // Back in the same place as before; with the box off there is no entry, so neither the log
    // count nor the image may change.
    place(body, {0, 0, 0});
    run(0.6f);
    EXPECT_EQ(log.count("follow traffic Rules"), 1) << "switched off after passing rightly";
    EXPECT_LT(image->alpha, 0.01f);
}

} // namespace

namespace {

TEST_F(MoverTest, TheMenuDrivesTruckEnteringSwapsThePlayersTruckForTheComputersOne) {
    GameObject* aiTruck = hw::createObject("TruckMenu");
    GameObject* mainTruck = hw::createObject("MainTruck");
    GameObject* zone = hw::createObject("SwapZone");
    auto* box = zone->addComponent<hw::BoxCollider>();
    box->size = glm::vec3(4.f);
    box->isTrigger = true;
    auto* swap = zone->addComponent<ChangeToAItruck>();
    // The two trucks are plain objects that the volume switches on and off; neither has to enter
    // it. The entering is done by a separate marker tagged as the player's vehicle.
    swap->truckMenu = aiTruck;
    swap->mainTruck = mainTruck;
    GameObject* body = makeMarker("Body", "PlayerVehicle");
    GameObject* other = makeMarker("Crate");
    run(0.1f);
    EXPECT_FALSE(aiTruck->activeSelf()) << "hidden before the first frame";
    // The crate enters first and must change nothing, so the swap after it can only come from the
    // truck's body.
    place(other, {0, 0, 0});
    run(0.2f);
    EXPECT_TRUE(mainTruck->activeSelf()) << "only the truck's body counts";
    place(body, {0, 0, 0});
    run(0.2f);
    EXPECT_FALSE(mainTruck->activeSelf());
    EXPECT_TRUE(aiTruck->activeSelf());
}

} // namespace
