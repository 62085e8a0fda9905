/*
 * Builds the particle emitters for falling rain and snow: each builder creates an object, points
 * it at the ground, fills its emitter from the shower's settings and returns the emitter, through
 * which the caller can reach the object and add more to it.
 */
#include "content/setpieces/rain.h"

#include "engine/core/engine.h"

hw::ParticleEmitter* makeRain(const char* name, hw::GameObject* parent, const RainShower& shower) {
    hw::GameObject* o = hw::createObject(name, parent);
    o->transform().setPosition(shower.position);
    o->transform().setEulerAngles({90.f, 0.f, 0.f});  // emits downwards
    auto* e = o->addComponent<hw::ParticleEmitter>();
    e->shape = hw::EmitterShape::Box;
    e->boxSize = {shower.area.x, shower.area.y, 1.f};
    // Rate times lifetime should stay under this cap: the defaults keep about 700 * 1.4 = 980
    // streaks alive.
    e->maxParticles = shower.maxParticles;
    e->emissionRate = shower.rate;
    e->startSpeed = 16.f;
    e->gravityModifier = 0.4f;
    e->startLifetime = shower.lifetime;
    e->startSize = shower.size;
    e->stretch = shower.stretch;
    e->startColor = shower.color;
    e->fadeOut = false;
    e->simulationSpace = hw::SimulationSpace::World;
    return e;
}

hw::ParticleEmitter* makeSnow(const char* name, hw::GameObject* parent, const SnowShower& shower) {
    hw::GameObject* o = hw::createObject(name, parent);
    o->transform().setPosition(shower.position);
    o->transform().setEulerAngles({90.f, 0.f, 0.f});
    auto* e = o->addComponent<hw::ParticleEmitter>();
    e->shape = hw::EmitterShape::Box;
    e->boxSize = {shower.area.x, shower.area.y, 1.f};
    e->maxParticles = shower.maxParticles;
    e->emissionRate = shower.rate;
    // Flakes drift down at a steady few metres a second, never gathering speed.
    e->startSpeed = shower.fallSpeed;
    e->gravityModifier = 0.f;
    // Without gravity a flake covers fallSpeed * lifetime, by default 3.4 * 4.2 = about 14.3 m, so
    // the two must change together.
    e->startLifetime = shower.lifetime;
    e->startSize = shower.size;
    e->startColor = shower.color;
    e->fadeOut = true;
    e->simulationSpace = hw::SimulationSpace::World;
    return e;
}
