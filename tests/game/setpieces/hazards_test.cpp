// Hazards: what each volume lets go and when, with the real rig (its ten-odd colliders) driving
// in and out; the avalanche's three steps; the plates that drop behind the trailer.
#include "content/trucks/truck_prefab.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/render/particles.h"
#include "game/cameras/camera_follow.h"
#include "game/setpieces/hazards.h"
#include "game/vehicle/car_controller.h"
#include "tests/support/game_fixture.h"

#include <glm/gtx/norm.hpp>

namespace {

// Parking spot far behind the volumes, which the tests place at z 0 or above, so a rig standing
// here touches none of them. Crates wait at the same distance.
constexpr glm::vec3 kAway{0.f, 0.f, -200.f};

class HazardTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        rig = makeTruck(0);
        // Held, so that a test moves it where it wants without ground under it.
        for (hw::Rigidbody* b : rig->getComponentsInChildren<hw::Rigidbody>(true)) b->isKinematic = true;
        rig->transform().setPosition(kAway);
    }

    // Builds a trigger box centred on position and adds the behaviour under test last, when its
    // collider is already in place. The default size reaches 6 m to either side and 15 m forwards
    // and back. The caller gets the behaviour, not the object, so that it can fill in its fields
    // before the first frame.
    template <class T>
    T* volume(glm::vec3 position, glm::vec3 size = {12.f, 8.f, 30.f}, const char* name = "Volume") {
        hw::GameObject* v = hw::createObject(name);
        v->transform().setPosition(position);
        auto* box = v->addComponent<hw::BoxCollider>();
        box->size = size;
        box->isTrigger = true;
        return v->addComponent<T>();
    }

    // A floating barrel with a body of its own, no gravity, so only pushes move it.
    static hw::GameObject* barrel(glm::vec3 position) {
        hw::GameObject* b = hw::createObject("Barrel");
        b->transform().setPosition(position);
        b->addComponent<hw::BoxCollider>()->size = glm::vec3(0.8f);
        b->addComponent<hw::Rigidbody>()->useGravity = false;
        return b;
    }

    // Both moves are jumps, not drives: a volume notices the change only in the frames that
    // follow, so each call needs a run() after it.
    void driveIn() { rig->transform().setPosition(glm::vec3(0.f)); }
    void driveOut() { rig->transform().setPosition(kAway); }

    // Steps whole frames of 0.02 s. The added half rounds to the nearest frame, so a product that
    // lands just under a whole number loses none: 0.2 s gives 10 frames and 2.9 s gives 145. Less
    // than 0.01 s runs nothing.
    static void run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 50.f + 0.5f); i < n; ++i) hw::Engine::get().frame(0.02f);
    }

    hw::GameObject* rig = nullptr;
};

// The second volume is the yardstick: a lone box gives the speed of exactly one push, so the test
// needs no figure for the force itself. If each of the rig's colliders pushed, the first barrel
// would end up several times faster.
TEST_F(HazardTest, ForceFallPushesOncePerEntryOfTheRig) {
    // Two volumes alike: the rig drives into the first, a body of one collider into the second.
    const glm::vec3 second{60.f, 0.f, 0.f};
    auto* trig = volume<TrigForceFall>(glm::vec3(0.f), {12.f, 8.f, 6.f});
    auto* other = volume<TrigForceFall>(second, {12.f, 8.f, 6.f});
    // The volume ends at z 3 and the barrel begins at 5.6, so the barrel never counts as a body
    // entering. The other barrel has the same offset from its own volume, which keeps the two
    // pushes comparable.
    hw::GameObject* b = barrel({4.f, 0.5f, 6.f});
    hw::GameObject* lone = barrel(second + glm::vec3(4.f, 0.5f, 6.f));
    trig->Objects.emplace_back(b);
    other->Objects.emplace_back(lone);
    hw::GameObject* crate = hw::createObject("Crate");
    crate->transform().setPosition(kAway + second);
    crate->addComponent<hw::BoxCollider>()->size = glm::vec3(1.f);
    crate->addComponent<hw::Rigidbody>()->isKinematic = true;
    auto* body = b->getComponent<hw::Rigidbody>();
    // These frames let the volumes take hold of their barrels before anything enters.
    run(0.2f);
    EXPECT_TRUE(body->isKinematic) << "held until the volume is entered";

    driveIn();
    crate->transform().setPosition(second);
    run(0.2f);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_FLOAT_EQ(body->mass, 0.3f);
    const float once = glm::length(lone->getComponent<hw::Rigidbody>()->velocity());
    const float pushed = glm::length(body->velocity());
    // Without a real push in the yardstick, the comparison below would pass with both barrels at
    // rest.
    ASSERT_GT(once, 1.f);
    // Two per cent leaves room for rounding but not for a second push, which would about double
    // the speed.
    EXPECT_NEAR(pushed, once, 0.02f * once) << "the rig's colliders push it once between them";

    // The rig has to be seen outside before it comes back, or the return would not be a new entry.
    driveOut();
    run(0.1f);
    driveIn();
    run(0.1f);
    EXPECT_GT(glm::length(body->velocity()), pushed * 1.1f) << "a second entry pushes again";
}

struct HeldCase {
    const char* name;
    bool cabOnly;  // released only by the cab, not by any body
};

// Runs the same hold and release sequence on three behaviours that differ in how they are given
// their bodies and in who may release them.
class HeldBodies : public HazardTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldBodies, HoldUntilReleasedByTheirVolume) {
    const HeldCase& c = GetParam();
    // Stands outside the volume, which reaches x 6 and z 15, so the barrel cannot release itself.
    hw::GameObject* b = barrel({20.f, 0.5f, 40.f});
    auto* body = b->getComponent<hw::Rigidbody>();
    hw::GameObject* crate = nullptr;
    const std::string name = c.name;
    if (name == "RocksFall") {
        hw::GameObject* rocks = hw::createObject("Rocks");
        // RocksFall is never handed the barrel: it has to find it as its child. The volume in turn
        // knows only the RocksFall, so here the release passes through two objects.
        b->transform().setParent(&rocks->transform());
        auto* fall = rocks->addComponent<RocksFall>();
        volume<DropRocks>(glm::vec3(0.f))->mscript_drop = fall;
    } else if (name == "TrigRollObjects") {
        volume<TrigRollObjects>(glm::vec3(0.f))->Opponents.emplace_back(b);
    } else {
        volume<ContFallwithSound>(glm::vec3(0.f))->Opponents.emplace_back(b);
    }
    run(0.2f);
    EXPECT_TRUE(body->isKinematic);

    // A loose crate drifting through sets off the any-body volumes, not the cab's.
    crate = barrel({0.f, 0.5f, 0.f});
    run(0.1f);
    // Still held is right for the cab's volume and wrong for the other two, so the flag itself is
    // the expected value.
    EXPECT_EQ(body->isKinematic, c.cabOnly);
    // Removed first, so that for the cab's volume only the rig can be the cause of the release
    // that follows.
    hw::destroy(crate);
    run(0.1f);

    driveIn();
    run(0.1f);
    EXPECT_FALSE(body->isKinematic);
    driveOut();
    run(0.5f);
    EXPECT_FALSE(body->isKinematic) << "free for good";
}

INSTANTIATE_TEST_SUITE_P(Releases, HeldBodies,
                         ::testing::Values(HeldCase{"RocksFall", true}, HeldCase{"TrigRollObjects", false},
                                           HeldCase{"ContFallwithSound", false}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(HazardTest, MudSplashesOnceAtEachTyrePerEntryAndNotAfterItsSourceIsGone) {
    auto* mud = volume<TrigMud>(glm::vec3(0.f));
    hw::GameObject* source = hw::createObject("MudSplash");
    // Inactive, so that the count below sees the splashes alone. They carry the source's name, and
    // the checks for zero would fail if the source were counted.
    source->setActive(false);
    mud->Fountains.emplace_back(source);
    auto splashes = [] {
        int n = 0;
        hw::Engine::get().forEachLiveObject([&](hw::GameObject& o) { n += o.name == "MudSplash" ? 1 : 0; });
        return n;
    };
    run(0.1f);
    // The expected number comes from the truck's own list, so a truck with other wheels needs no
    // change here. The check that it is above zero keeps a bare truck from passing with no
    // splashes at all.
    CarController* car = CarController::Instance;
    ASSERT_NE(car, nullptr);
    const int tyres = static_cast<int>(car->Tyres.size());
    ASSERT_GT(tyres, 0);

    driveIn();
    run(0.1f);
    EXPECT_EQ(splashes(), tyres) << "one set for the rig, not one per collider";
    // A whole splash life on top of the 0.1 s already run, so even a splash made in the last of
    // those frames is over.
    run(mud->splashLife);
    EXPECT_EQ(splashes(), 0) << "each splash goes when it is over";

    driveOut();
    run(0.1f);
    EXPECT_FALSE(mud->Fountains.front()) << "the rig leaving takes the source with it";
    // The list still has its entry, but the reference in it is dead. A second entry must cope with
    // that and make nothing.
    driveIn();
    run(0.1f);
    EXPECT_EQ(splashes(), 0);
}

TEST_F(HazardTest, MudWithoutATruckDoesNothing) {
    hw::destroy(rig);
    run(0.1f);
    // Confirms the setting: destroying the rig has to clear the shared pointer, or the test would
    // run with a truck after all.
    ASSERT_EQ(CarController::Instance, nullptr);
    auto* mud = volume<TrigMud>(glm::vec3(0.f));
    hw::GameObject* source = hw::createObject("MudSplash");
    // Left active here, so it counts as one itself and any splash would bring the count to two.
    mud->Fountains.emplace_back(source);
    // A body does enter the volume, so the behaviour really runs its entry code with no controller
    // to ask for tyres.
    barrel(glm::vec3(0.f));
    run(0.1f);
    int copies = 0;
    hw::Engine::get().forEachLiveObject([&](hw::GameObject& o) { copies += o.name == "MudSplash" ? 1 : 0; });
    EXPECT_EQ(copies, 1) << "only the source";
}

TEST_F(HazardTest, APlateDropsOnlyWhenTheTrailerHasClearedItAndGoes15sAfterTheFirstLeft) {
    hw::GameObject* plate = hw::createObject("Plate");
    plate->transform().setPosition({0.f, 0.f, 40.f});
    auto* box = plate->addComponent<hw::BoxCollider>();
    box->size = {10.f, 6.f, 3.f};
    box->isTrigger = true;
    auto* body = plate->addComponent<hw::Rigidbody>();
    plate->addComponent<TrigPathPlatesFall1>();
    // The plate is destroyed before the test ends. This reference then turns false, where the
    // plain pointer would dangle.
    const hw::Ref<hw::GameObject> plateRef = plate;
    hw::LogCapture log;
    run(0.1f);
    EXPECT_TRUE(body->isKinematic);

    // The rig rolls forwards over the plate (38.5 to 41.5 m) in half-metre steps.
    bool tractorCleared = false;
    float trailerBackZ = 0.f;
    // One frame for each step, so the rig moves at 25 m/s. Half a metre is well below the plate's
    // 3 m depth, so no collider can jump across without being seen on it.
    for (float z = 15.f; z < 80.f; z += 0.5f) {
        rig->transform().setPosition({0.f, 0.f, z});
        run(0.02f);
        const float carBack = hw::findObject("CarBack")->transform().position().z;
        trailerBackZ = hw::findObject("TrailerBack")->transform().position().z;
        // Half a metre past the plate's far edge, and checked once only: from here on the tractor
        // is off while the trailer still holds the plate up.
        if (carBack > 42.f && !tractorCleared) {
            tractorCleared = true;
            EXPECT_TRUE(body->isKinematic) << "the tractor is over; the trailer still has to cross";
        }
        // Leaves in the very frame of the drop, so trailerBackZ keeps the position the rear had at
        // that moment.
        if (!body->isKinematic) break;
    }
    // Fails if the plate dropped early, since the loop would then have ended before the tractor
    // was over.
    ASSERT_TRUE(tractorCleared);
    ASSERT_FALSE(body->isKinematic) << "the trailer's rear has left: it drops";
    EXPECT_GT(trailerBackZ, 41.5f) << "not before the trailer's rear is off it";
    // The mass may be anything from 2 to 9, so only the range is checked.
    EXPECT_GE(body->mass, 2.f);
    EXPECT_LE(body->mass, 9.f);
    EXPECT_TRUE(log.contains("::::TrailerBack"));

    // The 15 s run from the first body to leave, which was shortly before the drop at this speed.
    // So 14 s after the drop the plate must still be there, and after 16 s it must be gone.
    run(14.f);
    EXPECT_TRUE(plateRef);
    run(2.f);
    EXPECT_FALSE(plateRef) << "removed 15 s after the first body left";
}

TEST_F(HazardTest, PlatePathRaisesTheCameraWhileTheTruckIsOnIt) {
    volume<TrigPathPlatesFall2>({0.f, 0.f, 40.f}, {12.f, 8.f, 20.f});
    // Neither of the two values expected below, so both changes show. Leaving sets 1 and does not
    // bring this 2 back.
    CameraFollow::camviewvalue = 2;
    rig->transform().setPosition({0.f, 0.f, 40.f});
    run(0.1f);
    EXPECT_EQ(CameraFollow::camviewvalue, 6);
    driveOut();
    run(0.1f);
    EXPECT_EQ(CameraFollow::camviewvalue, 1);
}

// The wait of each of the eight plates, in seconds from the entry, in the order of BoxWay.
struct FlyInCase {
    const char* name;
    std::array<float, 8> delays;
};

class FlyingPlates : public HazardTest, public ::testing::WithParamInterface<FlyInCase> {};

TEST_P(FlyingPlates, EachPlateLandsHalfASecondAfterItsOwnDelay) {
    const FlyInCase& c = GetParam();
    // The two behaviours share the base PlatesFlyIn. The cast gives both branches one pointer
    // type, which the conditional operator would not work out from two sibling classes.
    PlatesFlyIn* fly = std::string(c.name) == "joinpath" ? static_cast<PlatesFlyIn*>(volume<joinpath>(glm::vec3(0.f)))
                                                          : volume<TrigPathPlatesFall3>(glm::vec3(0.f));
    for (int i = 0; i < 8; ++i) fly->BoxWay.emplace_back(hw::createObject("Plate" + std::to_string(i)));
    run(0.1f);
    driveIn();
    // One frame for the entry to be noticed. The clock is read after it, and the tolerance below
    // absorbs that frame.
    run(0.02f);
    const double start = hw::Engine::get().clock().time;
    std::array<double, 8> landed{};
    // Minus one means not landed yet. A plate that never arrives keeps it and fails the last
    // check.
    landed.fill(-1.0);
    // The longest delay is 7.5 s and its flight ends at 8 s, so 9 s covers them all.
    while (hw::Engine::get().clock().time < start + 9.0) {
        run(0.02f);
        for (int i = 0; i < 8; ++i)
            if (landed[i] < 0.0 && glm::distance(fly->BoxWay[i]->transform().localPosition(), fly->targets[i]) < 1e-3f)
                landed[i] = hw::Engine::get().clock().time - start;
    }
    // The flight itself takes half a second: joinpath's first plate, with a delay of 0.6 s, lands
    // at 1.1 s. The tolerance is two and a half frames.
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(landed[i], c.delays[i] + 0.5, 0.05) << c.name << " plate " << i;
}

INSTANTIATE_TEST_SUITE_P(Delays, FlyingPlates,
                         ::testing::Values(FlyInCase{"joinpath", {0.6f, 2.f, 4.f, 5.f, 6.f, 6.5f, 7.f, 7.5f}},
                                           FlyInCase{"TrigPathPlatesFall3", {0.6f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.f, 6.5f}}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(HazardTest, SecondAvalancheSmokesSlidesThreeSecondsLaterAndFadesAfterItsSwelling) {
    hw::GameObject* control = hw::createObject("Avalanches");
    auto* ctl = control->addComponent<AvalancheControl>();
    std::vector<Avalanche*> avalanches;
    for (int i = 0; i < 2; ++i) {
        hw::GameObject* snow = hw::createObject("Snow" + std::to_string(i));
        auto* a = snow->addComponent<Avalanche>();
        a->mv_movePosi = {0.f, -5.f, 0.f};
        a->scaleValue_x = a->scaleValue_y = a->scaleValue_z = 2.f;
        a->smoke1 = hw::createObject("S1", snow)->addComponent<hw::ParticleEmitter>();
        a->smoke2 = hw::createObject("S2", snow)->addComponent<hw::ParticleEmitter>();
        a->smoke3 = hw::createObject("S3", snow)->addComponent<hw::ParticleEmitter>();
        ctl->mscript_callAvalanche.emplace_back(a);
        avalanches.push_back(a);
    }
    // Sits under the control object and is named Trig_2. The checks below expect it to start the
    // second avalanche, index 1, and to leave index 0 alone.
    hw::GameObject* trig = &volume<TrigAvalanche>(glm::vec3(0.f), {12.f, 8.f, 30.f}, "Trig_2")->gameObject();
    trig->transform().setParent(&control->transform());
    run(0.1f);
    EXPECT_EQ(avalanches[1]->smoke1->maxParticles, 0);

    ctl->CallAvalancheNow(5);  // no such avalanche: nothing
    driveIn();
    run(0.02f);
    EXPECT_EQ(avalanches[0]->smoke1->maxParticles, 0);
    EXPECT_EQ(avalanches[1]->smoke1->maxParticles, 100) << "smoke at once";
    const glm::vec3 start = avalanches[1]->transform().position();
    // Now 2.92 s after the entry, just short of the 3 s wait.
    run(2.9f);
    EXPECT_EQ(avalanches[1]->transform().position(), start) << "the slide waits 3 s";
    // Now 4.22 s: the slide from 3 to 4 s is over, but the swelling from 3 to 5 s is not, so the
    // smoke is still at its full cap.
    run(1.3f);
    EXPECT_NEAR(avalanches[1]->transform().position().y, start.y - 5.f, 0.01f) << "a 1 s slide";
    EXPECT_EQ(avalanches[1]->smoke2->maxParticles, 100) << "smoking while it swells";
    // Now 5.22 s, a little into the fade.
    run(1.f);
    EXPECT_LT(avalanches[1]->smoke2->maxParticles, 100) << "fading from the end of the 2 s scaling";
    run(5.f);
    EXPECT_EQ(avalanches[1]->smoke3->maxParticles, 0);
    EXPECT_FALSE(avalanches[1]->mb_stop);
}

TEST_F(HazardTest, AvalancheSmokeFadesByTheFramesShare) {
    hw::GameObject* snow = hw::createObject("Snow");
    auto* a = snow->addComponent<Avalanche>();
    // Only one of the three emitters is set, so the fade also has to cope with the two that are
    // missing.
    a->smoke1 = hw::createObject("S1", snow)->addComponent<hw::ParticleEmitter>();
    run(0.1f);
    // Set after the first frames, because an avalanche starts with its smoke capped at 0, as the
    // test above checks.
    a->smoke1->maxParticles = 100;
    a->StopParticle();
    std::vector<int> caps;
    // One frame for each sample: every 0.02 s takes four off the cap, from 100 to 96 and on down
    // to 84.
    for (int i = 0; i < 4; ++i) {
        run(0.02f);
        caps.push_back(a->smoke1->maxParticles);
    }
    EXPECT_EQ(caps, (std::vector<int>{96, 92, 88, 84}));
    run(10.f);
    EXPECT_EQ(a->smoke1->maxParticles, 0);
    EXPECT_FALSE(a->mb_stop);
}

} // namespace
