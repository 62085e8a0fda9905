#pragma once
// Falling and collapsing hazards the truck sets off by driving into trigger volumes: avalanches,
// rocks and containers held until released, objects blown over, mud at the tyres, plates that
// drop behind the rig and plates that fly in ahead of it. None decides a level's outcome: the
// truck meets the bodies and the failure rules judge.
//
// A held body is a kinematic rigid body; releasing it makes it a normal physics body.
//
// The rig brings about ten colliders into a volume (cab, chassis, markers, trailer bed ...).
// Volumes that react to any body therefore act once per entry of a body tree (the rig, or any
// other loose body): when its first collider comes in, and on leaving when its last goes out.
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particles.h"

#include <array>
#include <glm/glm.hpp>
#include <utility>
#include <vector>

// Counts the colliders of each body tree (everything under one root object) inside a volume.
class EntryCount {
public:
    // True when `other` is the first collider of its tree to come in.
    bool enter(hw::Collider& other);
    // True when `other` was the last collider of its tree inside.
    bool exit(hw::Collider& other);

private:
    std::vector<std::pair<hw::Ref<hw::GameObject>, int>> inside_;
};

// Holds (kinematic) or releases the body on each object; objects without one are skipped.
void holdBodies(const std::vector<hw::Ref<hw::GameObject>>& objects, bool held);
// Releases the bodies of `objects`, lightens them to 0.3 kg and, once the release has reached
// the physics world (after the next step), blows them away from `centre` with `force` (radius
// 10 m, upward modifier 10). Run it as a routine of the behaviour that sets it off.
hw::Routine blowOver(std::vector<hw::Ref<hw::GameObject>> objects, glm::vec3 centre, float force);

// --- Avalanches ---

class Avalanche : public hw::Behaviour {
public:
    glm::vec3 mv_movePosi{0.f};  // the slide, along the object's own axes, metres
    float scaleValue_x = 1.f, scaleValue_y = 1.f, scaleValue_z = 1.f;  // the swollen scale
    hw::Ref<hw::ParticleEmitter> smoke1, smoke2, smoke3;
    bool mb_stop = false;  // the smoke is dying away

    void onStart() override;
    void onFrame() override;
    // The smoke starts; 3 s later the snow slides and swells.
    void CallAvalanche();
    // The slide (1 s) and the swelling (2 s, then StopParticle).
    void AvalancheNow();
    void StopParticle();

    HW_OPERATIONS(Avalanche, CallAvalanche, AvalancheNow, StopParticle)

private:
    std::array<hw::ParticleEmitter*, 3> emitters() const;
};

class AvalancheControl : public hw::Behaviour {
public:
    std::vector<hw::Ref<Avalanche>> mscript_callAvalanche;

    // Starts avalanche `_fall` (0-based); an index outside the array does nothing.
    void CallAvalancheNow(int _fall);
};

// On a volume "Trig_1" or "Trig_2" under the AvalancheControl's object: the cab entering starts
// avalanche 0 or 1, on every entry.
class TrigAvalanche : public hw::Behaviour {
public:
    hw::Ref<AvalancheControl> mscript_controlA;

    void onStart() override;
    void onTriggerEnter(hw::Collider& other) override;
};

// --- Held bodies released by a volume ---

// Holds every body on its object and below it until FallRocks.
class RocksFall : public hw::Behaviour {
public:
    std::vector<hw::Ref<hw::Rigidbody>> mrb_child;

    void onStart() override;
    void FallRocks();

    HW_OPERATIONS(RocksFall, FallRocks)
};

// The cab entering releases its RocksFall.
class DropRocks : public hw::Behaviour {
public:
    hw::Ref<RocksFall> mscript_drop;

    void onTriggerEnter(hw::Collider& other) override;
};

// A body entering releases every Opponents body.
class TrigRollObjects : public hw::Behaviour {
public:
    std::vector<hw::Ref<hw::GameObject>> Opponents;

    void onStart() override;
    void onTriggerEnter(hw::Collider& other) override;
    void onTriggerExit(hw::Collider& other) override { entries_.exit(other); }

private:
    EntryCount entries_;
};

// As TrigRollObjects, with the containers' slide heard once ("ContianerSllides_Sound").
class ContFallwithSound : public hw::Behaviour {
public:
    std::vector<hw::Ref<hw::GameObject>> Opponents;
    hw::Ref<hw::AudioSource> maudio_rain;

    void onStart() override;
    void onTriggerEnter(hw::Collider& other) override;
    void onTriggerExit(hw::Collider& other) override { entries_.exit(other); }

private:
    EntryCount entries_;
};

// A body entering releases every Objects body, lightens it to 0.3 kg and blows it over (force
// 200 from the volume, radius 10, upward modifier 10): once per entry.
class TrigForceFall : public hw::Behaviour {
public:
    std::vector<hw::Ref<hw::GameObject>> Objects;

    void onStart() override;
    void onTriggerEnter(hw::Collider& other) override;
    void onTriggerExit(hw::Collider& other) override { entries_.exit(other); }

private:
    EntryCount entries_;
};

// --- Mud ---

// A body entering splashes mud at each tyre of the registered truck: a copy of Fountains[0] at
// every tyre, turned to 90 degrees about the vertical in 0.1 s, gone again when its splash is
// over. The last collider leaving destroys Fountains[0], so a second entry splashes nothing.
class TrigMud : public hw::Behaviour {
public:
    std::vector<hw::Ref<hw::GameObject>> Fountains;
    float splashLife = 2.5f;  // seconds a splash copy stays

    void onTriggerEnter(hw::Collider& other) override;
    void onTriggerExit(hw::Collider& other) override;

private:
    EntryCount entries_;
};

// --- Collapsing plates and flying plates ---

// On each plate of a collapsing path (its own body, held; its own trigger volume over it): when
// the trailer's rear "TrailerBack" leaves, the plate drops with a mass of 2 to 9; 15 s after the
// first body left, it is removed.
class TrigPathPlatesFall1 : public hw::Behaviour {
public:
    void onStart() override;
    void onTriggerExit(hw::Collider& other) override;

private:
    bool removing_ = false;
};

// The truck's rear "CarBack" entering raises the camera to view 6; leaving puts it back to 1.
class TrigPathPlatesFall2 : public hw::Behaviour {
public:
    void onTriggerEnter(hw::Collider& other) override;
    void onTriggerExit(hw::Collider& other) override;
};

// The truck's front "CarFront" entering flies each BoxWay plate to its target (local position)
// over 0.5 s, linear, after its own delay.
class PlatesFlyIn : public hw::Behaviour {
public:
    static constexpr int kPlates = 8;
    std::vector<hw::Ref<hw::GameObject>> BoxWay;  // at least kPlates
    std::array<glm::vec3, kPlates> targets = {{{44.9f, 31.07f, -59.31f},
                                               {39.8f, 31.28f, -71.6f},
                                               {34.7f, 31.52f, -83.9f},
                                               {29.6f, 31.76f, -96.2f},
                                               {24.5f, 32.f, -108.5f},
                                               {19.4f, 32.2f, -120.8f},
                                               {14.3f, 32.44f, -133.1f},
                                               {9.2f, 32.68f, -145.4f}}};

    void onTriggerEnter(hw::Collider& other) override;

protected:
    explicit PlatesFlyIn(std::array<float, kPlates> delays) : delays_(delays) {}

private:
    std::array<float, kPlates> delays_;
};

class joinpath : public PlatesFlyIn {
public:
    joinpath() : PlatesFlyIn({0.6f, 2.f, 4.f, 5.f, 6.f, 6.5f, 7.f, 7.5f}) {}
};

class TrigPathPlatesFall3 : public PlatesFlyIn {
public:
    TrigPathPlatesFall3() : PlatesFlyIn({0.6f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.f, 6.5f}) {}
};
