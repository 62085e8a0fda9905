#include "engine/render/particles.h"

#include "engine/core/engine.h"
#include "engine/core/random.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace hw {

namespace {

constexpr float kGravity = 9.81f;

// Steps every enabled emitter once per frame on game time.
class ParticleStepper : public EngineSystem {
public:
    void add(ParticleEmitter* e) {
        // A second entry for the same emitter would step it twice per frame.
        if (std::none_of(emitters_.begin(), emitters_.end(), [e](const Ref<ParticleEmitter>& r) { return r.get() == e; }))
            emitters_.emplace_back(e);
    }
    void remove(ParticleEmitter* e) {
        // Also sweeps out references that have become null, which update() merely skips.
        std::erase_if(emitters_, [e](const Ref<ParticleEmitter>& r) { return r.get() == e || !r; });
    }
    void update(float dt, float) override {
        if (dt <= 0.f) return;
        for (size_t i = 0; i < emitters_.size(); ++i)
            if (ParticleEmitter* e = emitters_[i].get(); e && e->isActiveAndEnabled()) e->simulate(dt);
    }
    void reset() override { emitters_.clear(); }

private:
    std::vector<Ref<ParticleEmitter>> emitters_;
};

ParticleStepper& stepper() {
    static ParticleStepper s;
    // A static initialiser runs once, so the stepper is added to the engine at the first use only.
    static const bool registered = (Engine::get().addSystem(&s), true);
    (void)registered;
    return s;
}

} // namespace

void ParticleEmitter::onEnable() {
    stepper().add(this);
    if (playOnAwake) play();
}

void ParticleEmitter::onDisable() {
    stepper().remove(this);
    playing_ = false;
    clear();
}

// Restarts the duration clock; live particles and the emission carry are kept.
void ParticleEmitter::play() {
    playing_ = true;
    elapsed_ = 0.f;
}

void ParticleEmitter::stop() { playing_ = false; }

void ParticleEmitter::clear() {
    particles_.clear();
    first_ = 0;
    emitCarry_ = 0.f;
}

// Works whether or not the emitter is playing; what exceeds the cap is dropped.
void ParticleEmitter::emit(int count) {
    for (int i = 0; i < count && particleCount() < maxParticles; ++i) spawn(0.f);
}

glm::vec4 ParticleEmitter::colorOf(const Particle& p) const {
    glm::vec4 c = startColor;
    if (fadeOut && p.lifetime > 0.f) {
        const float left = 1.f - p.age / p.lifetime;
        c.a *= std::clamp(left / std::max(1e-3f, 1.f - fadeStart), 0.f, 1.f);
    }
    return c;
}

float ParticleEmitter::sizeOf(const Particle& p) const {
    const float t = p.lifetime > 0.f ? std::clamp(p.age / p.lifetime, 0.f, 1.f) : 0.f;
    return startSize * (1.f + (endSizeScale - 1.f) * t);
}

void ParticleEmitter::simulate(float dt) {
    glm::vec3 gravity(0.f, -kGravity * gravityModifier, 0.f);
    if (simulationSpace == SimulationSpace::Local) gravity = transform().inverseTransformDirection(gravity);
    // Rain and snow fall at their start speed: without gravity the velocities stay as they are.
    const glm::vec3 pull = gravity * dt;
    // One past the last particle that dies in this step, found on the way.
    size_t lastDead = first_;
    if (pull == glm::vec3(0.f)) {
        for (size_t i = first_; i < particles_.size(); ++i) {
            Particle& p = particles_[i];
            p.age += dt;
            p.position += p.velocity * dt;
            if (p.age >= p.lifetime) lastDead = i + 1;
        }
    } else {
        for (size_t i = first_; i < particles_.size(); ++i) {
            Particle& p = particles_[i];
            p.age += dt;
            p.velocity += pull;
            p.position += p.velocity * dt;
            if (p.age >= p.lifetime) lastDead = i + 1;
        }
    }
    dropDead(lastDead);
    const int cap = std::max(0, maxParticles);
    if (particleCount() > cap) first_ = particles_.size() - static_cast<size_t>(cap);

    if (!playing_) return;
    elapsed_ += dt;
    float emitTime = dt;
    if (!looping && elapsed_ >= duration) {
        emitTime = std::max(0.f, dt - (elapsed_ - duration));
        playing_ = false;
    }
    emitCarry_ += std::max(0.f, emissionRate) * emitTime;
    const int due = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(due);
    // Particles that do not fit under the cap are not owed later.
    const int room = std::min(due, cap - particleCount());
    for (int i = 0; i < room; ++i) spawn(Random::range(0.f, emitTime));
}

void ParticleEmitter::dropDead(size_t last) {
    const auto dead = [](const Particle& p) { return p.age >= p.lifetime; };
    // The particles die about in the order they were made: the dead lie among the first few.
    // Those before the last dead one close up towards it, and the live part starts later.
    size_t to = last;
    for (size_t i = last; i-- > first_;)
        if (!dead(particles_[i])) particles_[--to] = particles_[i];
    first_ = to;
    if (first_ > 256 && first_ * 2 > particles_.size()) {
        particles_.erase(particles_.begin(), particles_.begin() + static_cast<std::ptrdiff_t>(first_));
        first_ = 0;
    }
}

void ParticleEmitter::spawn(float preAge) {
    glm::vec3 pos(0.f), dir(0.f, 0.f, 1.f);
    if (shape == EmitterShape::Box) {
        pos = glm::vec3(Random::range(-0.5f, 0.5f), Random::range(-0.5f, 0.5f), Random::range(-0.5f, 0.5f)) * boxSize;
    } else {
        const float azimuth = Random::range(0.f, glm::two_pi<float>());
        // The square root spreads points evenly over the disc's area; without it they would crowd
        // the centre.
        const float radial = std::sqrt(Random::value());
        const glm::vec2 across(std::cos(azimuth), std::sin(azimuth));
        pos = glm::vec3(across * (radial * std::max(0.f, coneRadius)), 0.f);
        // Particles from the rim of the disc leave at the full cone angle, from its centre
        // straight ahead; a point source spreads at random within the cone.
        const float spread = coneRadius > 0.f ? radial : std::sqrt(Random::value());
        const float tilt = glm::radians(std::clamp(coneAngle, 0.f, 180.f)) * spread;
        dir = glm::vec3(across * std::sin(tilt), std::cos(tilt));
    }
    Particle p;
    // The minimum keeps the age fraction's divisor above zero.
    p.lifetime = std::max(1e-3f, startLifetime);
    p.velocity = dir * startSpeed;
    p.position = pos;
    // World particles take the emitter's pose once, here, so moving it later leaves them behind.
    if (simulationSpace == SimulationSpace::World) {
        p.position = transform().transformPoint(pos);
        p.velocity = transform().transformDirection(p.velocity);
    }
    // Spread the particles of one frame over the frame, so a high rate gives no visible bands.
    p.age = preAge;
    // The head start uses the launch velocity alone; gravity begins with the next step.
    p.position += p.velocity * preAge;
    particles_.push_back(p);
}

} // namespace hw
