#pragma once
// Falling rain and snow: a flat box of streaks (or flakes) that emits straight down from where
// it stands.
#include "engine/core/game_object.h"
#include "engine/render/particles.h"

#include <glm/glm.hpp>

struct RainShower {
    glm::vec3 position{0.f};       // world (or parent-local) centre of the emitting box, metres
    glm::vec2 area{46.f, 46.f};    // size of the box across the ground, metres
    float rate = 700.f;            // streaks per second
    int maxParticles = 1100;
    float lifetime = 1.4f;         // seconds a streak falls
    float size = 0.06f;            // streak width, metres
    float stretch = 0.035f;        // streak length per unit of speed
    glm::vec4 color{0.82f, 0.86f, 0.96f, 0.6f};
};

// Creates `name` under `parent` (null: the scene's root) with the rain emitter.
hw::ParticleEmitter* makeRain(const char* name, hw::GameObject* parent, const RainShower& shower);

struct SnowShower {
    glm::vec3 position{0.f};
    glm::vec2 area{50.f, 50.f};
    float rate = 520.f;  // flakes per second
    int maxParticles = 2400;
    float lifetime = 4.2f;  // seconds a flake falls, at fallSpeed: from above the truck to the road
    float fallSpeed = 3.4f;  // metres per second
    float size = 0.2f;
    glm::vec4 color{0.96f, 0.97f, 1.f, 0.9f};
};

// Creates `name` under `parent` (null: the scene's root) with a slow, drifting snowfall.
hw::ParticleEmitter* makeSnow(const char* name, hw::GameObject* parent, const SnowShower& shower);
