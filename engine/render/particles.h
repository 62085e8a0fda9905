#pragma once
// Particle emitters for rain, snow, smoke, dust and mud. Simulated on game time in the engine's
// update step (so they run headless and stop with time scale 0), with the game's random source
// (hw::Random), so a seeded run gives the same particles. The renderer draws them as soft
// camera-facing discs, stretched along their motion when `stretch` is set.
//
// Emission direction is the emitter's +z: point an emitter down (pitch 90) for rain.
#include "engine/core/component.h"

#include <glm/glm.hpp>
#include <span>
#include <vector>

namespace hw {

enum class EmitterShape {
    Cone,  // from a disc of coneRadius across +z, spreading up to coneAngle from +z
    Box,   // from anywhere in a box of boxSize, moving along +z
};

enum class SimulationSpace {
    Local,  // particles move with the emitter's object
    World,  // particles stay where they were emitted
};

struct Particle {
    glm::vec3 position{0.f};  // emitter space (Local) or world space (World), metres
    glm::vec3 velocity{0.f};  // same space, metres per second
    float age = 0.f;          // seconds since emission
    float lifetime = 1.f;     // seconds
};

class ParticleEmitter : public Component {
public:
    // The particle cap. Lowering it removes the oldest particles above it at the next step.
    int maxParticles = 1000;
    float emissionRate = 10.f;    // particles per second of game time while playing
    float startSpeed = 5.f;       // metres per second along the emission direction
    glm::vec4 startColor{1.f};    // colour and alpha of every particle
    float startSize = 0.2f;       // diameter in metres at emission
    float endSizeScale = 1.f;     // diameter at the end of life, as a multiple of startSize
    float startLifetime = 5.f;    // seconds
    bool fadeOut = true;          // alpha falls to 0 over the end of each life:
    float fadeStart = 2.f / 3.f;  // from this fraction of it on (0: from birth, as smoke thins)
    EmitterShape shape = EmitterShape::Cone;
    float coneAngle = 25.f;       // degrees
    float coneRadius = 1.f;       // metres
    glm::vec3 boxSize{1.f};       // metres, emitter space
    float gravityModifier = 0.f;  // multiples of 9.81 m/s² pulling down in the world
    SimulationSpace simulationSpace = SimulationSpace::Local;
    bool playOnAwake = true;      // starts playing whenever it is enabled
    bool looping = true;          // else emission stops `duration` seconds after play()
    float duration = 5.f;
    float stretch = 0.f;          // drawn this many seconds of motion long (streaks for rain)

    // Starts (or restarts) emission; existing particles live on.
    void play();
    // Stops emission; existing particles live out their lives.
    void stop();
    // Removes every particle now.
    void clear();
    // Emitting: play() was called and neither stop() nor the end of a non-looping duration came.
    bool isPlaying() const { return playing_; }
    // Emits `count` particles now, as far as the cap allows.
    void emit(int count);
    int particleCount() const { return static_cast<int>(particles_.size() - first_); }
    // The live particles, oldest first; valid until the next simulate(), emit() or clear().
    std::span<const Particle> particles() const { return {particles_.data() + first_, particles_.size() - first_}; }

    // Colour and diameter (metres) of a particle at its age.
    glm::vec4 colorOf(const Particle& p) const;
    float sizeOf(const Particle& p) const;

    // Advances by `dt` seconds: ages and moves particles, drops dead ones and those above the
    // cap, emits. The particle system calls it every frame for active, enabled emitters.
    void simulate(float dt);

    void onEnable() override;
    void onDisable() override;

private:
    void spawn(float preAge);

    // Drops the dead ones among the live particles, keeping the order of the others; `last`
    // is one past the last dead one (first_ when none died).
    void dropDead(size_t last);

    // particles_[first_..] are the live particles; the dead ones before them are given back now
    // and then, so that a steady shower does not shift every particle down at every step.
    std::vector<Particle> particles_;
    size_t first_ = 0;
    bool playing_ = false;
    float elapsed_ = 0.f;      // seconds since play()
    float emitCarry_ = 0.f;    // fractional particles owed by the emission rate
};

} // namespace hw
