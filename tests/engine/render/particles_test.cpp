/*
 * Drives ParticleEmitter through whole engine frames and through direct emit calls, and checks how
 * many particles live, in what order, where they go and how they look. The engine, the random seed
 * and the time scale are shared by the whole process, so the fixture sets them back around each
 * test. Particles are listed from oldest to newest, which several checks rely on when they take
 * the front or back of the list.
 */
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/particles.h"

#include <gtest/gtest.h>

using namespace hw;

namespace {

class ParticlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::get().reset();
        Random::seed(7);
    }
    void TearDown() override {
        Time::setTimeScale(1.f);
        Engine::get().reset();
    }

    ParticleEmitter* makeEmitter(glm::vec3 position = {}) {
        GameObject* o = createObject("emitter");
        o->transform().setPosition(position);
        auto* e = o->addComponent<ParticleEmitter>();
        // Long enough to outlast the runs in these tests, so particles die of age only where a
        // test sets a shorter life.
        e->startLifetime = 100.f;
        return e;
    }
    static void run(int frames, float dt) {
        for (int i = 0; i < frames; ++i) Engine::get().frame(dt);
    }
};

TEST_F(ParticlesTest, RateIsPerSecondOfGameTimeAndTheCapHolds) {
    struct Case {
        float rate;
        int cap;
        int frames;
        float dt;
        float timeScale;
        int expected;
    };
    // The expected count is rate * frames * dt * timeScale, held to the cap: 10 * 8 * 0.25 * 0.5
    // gives 10, while 1000 * 20 * 0.25 would give 5000 and stops at 50.
    const Case cases[] = {
        {10.f, 1000, 8, 0.25f, 1.f, 20},   // 2 s at 10 per second
        {10.f, 1000, 80, 0.025f, 1.f, 20}, // the same in small frames: fractions carry over
        {1000.f, 50, 20, 0.25f, 1.f, 50},  // capped
        {10.f, 1000, 8, 0.25f, 0.f, 0},    // time stands still
        {10.f, 1000, 8, 0.25f, 0.5f, 10},
        {0.f, 1000, 8, 0.25f, 1.f, 0},
    };
    for (const Case& c : cases) {
        Engine::get().reset();
        Time::setTimeScale(c.timeScale);
        ParticleEmitter* e = makeEmitter();
        e->emissionRate = c.rate;
        e->maxParticles = c.cap;
        run(c.frames, c.dt);
        EXPECT_NEAR(e->particleCount(), c.expected, 1) << "rate " << c.rate << " cap " << c.cap << " scale " << c.timeScale;
        EXPECT_LE(e->particleCount(), c.cap);
        Time::setTimeScale(1.f);
    }
}

TEST_F(ParticlesTest, LoweringTheCapRemovesTheOldestAndParticlesDieOfAge) {
    ParticleEmitter* e = makeEmitter();
    e->emissionRate = 4.f;
    e->startLifetime = 3.f;
    run(4, 0.25f);  // 4 particles, one per frame
    ASSERT_EQ(e->particleCount(), 4);
    const float youngest = e->particles().back().age;
    e->maxParticles = 1;
    // With no new births, the one particle left must be the former youngest, one frame older; the
    // lower cap has taken effect by the end of that frame.
    e->emissionRate = 0.f;
    run(1, 0.25f);
    ASSERT_EQ(e->particleCount(), 1);
    EXPECT_FLOAT_EQ(e->particles().front().age, youngest + 0.25f);
    // 12 frames of 0.25 s are 3 s, the full lifetime, so the survivor is gone whatever its age
    // was.
    run(12, 0.25f);
    EXPECT_EQ(e->particleCount(), 0);
    e->maxParticles = 0;
    e->emit(5);
    EXPECT_EQ(e->particleCount(), 0) << "a cap of 0 allows nothing";
}

TEST_F(ParticlesTest, StopEndsEmissionAndANonLoopingEmitterRunsForItsDuration) {
    ParticleEmitter* e = makeEmitter();
    e->emissionRate = 10.f;
    run(4, 0.25f);
    EXPECT_TRUE(e->isPlaying());
    e->stop();
    const int before = e->particleCount();
    run(4, 0.25f);
    EXPECT_FALSE(e->isPlaying());
    EXPECT_EQ(e->particleCount(), before) << "stopping keeps the particles alive";

    ParticleEmitter* once = makeEmitter();
    once->looping = false;
    once->duration = 1.f;
    once->emissionRate = 8.f;
    // 3 s pass, but emission ends after the duration of 1 s: 8 particles and not 24. play then
    // starts emission again, and one frame adds 8 * 0.25 = 2 to them.
    run(12, 0.25f);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_EQ(once->particleCount(), 8);
    once->play();
    run(1, 0.25f);
    EXPECT_EQ(once->particleCount(), 10);

    // Switching the object off clears its particles; switching it on plays again.
    once->gameObject().setActive(false);
    EXPECT_EQ(once->particleCount(), 0);
    once->gameObject().setActive(true);
    EXPECT_TRUE(once->isPlaying());
}

TEST_F(ParticlesTest, ShapesSpeedGravityAndSpaceShapeTheMotion) {
    ParticleEmitter* cone = makeEmitter({10, 0, 0});
    cone->simulationSpace = SimulationSpace::World;
    cone->gameObject().transform().setEulerAngles({90, 0, 0});  // +z points down
    cone->coneRadius = 0.f;
    cone->coneAngle = 10.f;
    cone->startSpeed = 4.f;
    cone->emissionRate = 0.f;
    cone->emit(200);
    for (const Particle& p : cone->particles()) {
        EXPECT_NEAR(glm::length(p.velocity), 4.f, 1e-3f);
        // The axis points to -y, so -velocity.y / 4 is the cosine of the angle to it; within 10
        // degrees it is at least about 0.985.
        EXPECT_GT(-p.velocity.y / 4.f, std::cos(glm::radians(10.f)) - 1e-4f) << "outside the cone";
        EXPECT_NEAR(p.position.x, 10.f, 1e-4f) << "world space starts at the emitter";
    }

    ParticleEmitter* box = makeEmitter({0, 50, 0});
    box->shape = EmitterShape::Box;
    box->boxSize = {20, 2, 4};
    box->startSpeed = 0.f;
    box->gravityModifier = 1.f;
    box->emissionRate = 0.f;
    box->emit(300);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const Particle& p : box->particles()) {
        lo = glm::min(lo, p.position);
        hi = glm::max(hi, p.position);
    }
    // boxSize is the full extent, so x runs from -10 to 10; among 300 particles some are expected
    // near both ends.
    EXPECT_LT(lo.x, -9.f);
    EXPECT_GT(hi.x, 9.f);
    EXPECT_GE(lo.z, -2.f);
    EXPECT_LE(hi.z, 2.f);
    EXPECT_GE(lo.y, -1.f) << "local space: positions are relative to the emitter";
    // Ten frames of 0.1 s at full gravity take the speed from 0 to -9.81.
    run(10, 0.1f);
    EXPECT_NEAR(box->particles().front().velocity.y, -9.81f, 1e-3f);
}

TEST_F(ParticlesTest, TheSameSeedGivesTheSameParticles) {
    auto simulate = [this] {
        Engine::get().reset();
        Random::seed(42);
        ParticleEmitter* e = makeEmitter({1, 2, 3});
        e->emissionRate = 50.f;
        e->gravityModifier = 0.3f;
        e->simulationSpace = SimulationSpace::World;
        run(30, 1.f / 60.f);
        // The particles are copied out because the next call resets the engine that holds the
        // emitter.
        return std::vector<Particle>(e->particles().begin(), e->particles().end());
    };
    const std::vector<Particle> a = simulate();
    const std::vector<Particle> b = simulate();
    ASSERT_EQ(a.size(), b.size());
    // 30 frames of 1/60 s at 50 per second make about 25 particles; this keeps the comparison from
    // passing on two empty lists.
    ASSERT_GT(a.size(), 10u);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position) << i;
        EXPECT_EQ(a[i].velocity, b[i].velocity) << i;
    }
}

// Particles given shorter lives after longer ones die first, out of the order they were made:
// the others live on in their order, however many died before them.
TEST_F(ParticlesTest, DeathsOutOfOrderLeaveTheOthersInTheirOrder) {
    // 3 deaths are fewer than the 8 survivors and 600 are far more, and the order must hold in
    // both situations.
    for (int shortLived : {3, 600}) {
        Engine::get().reset();
        ParticleEmitter* e = makeEmitter();
        e->emissionRate = 0.f;
        e->maxParticles = 2000;
        e->startLifetime = 5.f;
        e->emit(4);
        // A particle takes its lifetime when it is emitted, so changing the setting between the
        // calls makes three groups: four of 5 s, the short ones, then four of 6 s. The lifetime
        // later tells which group a survivor is from.
        e->startLifetime = 0.1f;
        e->emit(shortLived);
        e->startLifetime = 6.f;
        e->emit(4);
        run(1, 0.05f);
        ASSERT_EQ(e->particleCount(), 8 + shortLived) << shortLived;
        run(2, 0.05f);
        ASSERT_EQ(e->particleCount(), 8) << shortLived;
        const auto left = e->particles();
        for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(left[static_cast<size_t>(i)].lifetime, i < 4 ? 5.f : 6.f) << shortLived;
        e->emit(1);
        EXPECT_EQ(e->particleCount(), 9);
        EXPECT_FLOAT_EQ(e->particles().back().age, 0.f) << "the newest comes last";
    }
}

TEST_F(ParticlesTest, ColourFadesAndSizeGrowsOverALife) {
    ParticleEmitter* e = makeEmitter();
    e->startColor = {0.5f, 0.5f, 0.5f, 0.8f};
    e->startSize = 1.f;
    e->endSizeScale = 3.f;
    Particle p;
    p.lifetime = 3.f;
    p.age = 0.f;
    EXPECT_FLOAT_EQ(e->colorOf(p).a, 0.8f);
    EXPECT_FLOAT_EQ(e->sizeOf(p), 1.f);
    p.age = 2.5f;
    // Age 2.5 is five sixths of the life, half way from two thirds to the end, which fits a linear
    // fade that starts at two thirds by default.
    EXPECT_NEAR(e->colorOf(p).a, 0.8f * 0.5f, 1e-5f);
    p.age = 3.f;
    EXPECT_FLOAT_EQ(e->colorOf(p).a, 0.f);
    EXPECT_FLOAT_EQ(e->sizeOf(p), 3.f);
    // Smoke thins from birth: half way through its life, half its alpha.
    e->fadeStart = 0.f;
    p.age = 1.5f;
    EXPECT_NEAR(e->colorOf(p).a, 0.8f * 0.5f, 1e-5f);
    e->fadeOut = false;
    EXPECT_FLOAT_EQ(e->colorOf(p).a, 0.8f);
}

} // namespace
