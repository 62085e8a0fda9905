#pragma once
// A small headless world for driving the trucks: static box grounds (flat or sloped, with a
// chosen friction), a truck from the prefab, and helpers to step and to read the rig.
#include "content/sounds/game_sounds.h"
#include "content/trucks/truck_prefab.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "game/core/game_statics.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/trailer_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// One truck on one ground.
struct Rig {
    hw::GameObject* truck = nullptr;
    CarController* car = nullptr;
    hw::Rigidbody* body = nullptr;
    hw::GameObject* trailer = nullptr;
    hw::Rigidbody* trailerBody = nullptr;
    TrailerController* trailerController = nullptr;
    glm::vec3 kingpinLocal{0.f};  // the fifth wheel in the tractor's frame


    glm::vec3 position() const { return truck->transform().position(); }
    glm::vec3 trailerPosition() const { return trailer->transform().position(); }
    glm::vec3 forward() const { return truck->transform().forward(); }
    // Speed of the tractor's body, m/s.
    float speed() const { return glm::length(body->velocity()); }
    // Linear kinetic energy of tractor and trailer, J.
    double kineticEnergy() const {
        const auto ke = [](const hw::Rigidbody* b) {
            const glm::dvec3 v = b->velocity();
            return 0.5 * b->mass * glm::dot(v, v);
        };
        return ke(body) + ke(trailerBody);
    }
    // Angle between tractor and trailer headings in the tractor's ground plane, degrees.
    float articulation() const {
        const glm::vec3 up = truck->transform().up();
        glm::vec3 a = truck->transform().forward(), b = trailer->transform().forward();
        a -= up * glm::dot(a, up);
        b -= up * glm::dot(b, up);
        const float c = glm::dot(glm::normalize(a), glm::normalize(b));
        return glm::degrees(std::acos(std::clamp(c, -1.f, 1.f)));
    }
    // Distance between the tractor's fifth wheel and the trailer's kingpin, metres.
    float couplingGap() const {
        return glm::distance(truck->transform().transformPoint(kingpinLocal), trailer->transform().position());
    }
    // Every wheel collider of the rig, tractor first.
    std::vector<hw::WheelCollider*> wheels() const {
        std::vector<hw::WheelCollider*> out;
        for (const AxleInfo& a : car->axleInfos) out.insert(out.end(), {a.leftWheel.collider, a.rightWheel.collider});
        for (const AxleInfo& a : trailerController->trailerAxleInfos)
            out.insert(out.end(), {a.leftWheel.collider, a.rightWheel.collider});
        return out;
    }
};

class VehicleWorld : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }

    static void resetAll() {
        registerGameSounds();
        hw::Engine::get().reset();
        hw::Input::clear();
        hw::Random::seed(7);
        resetGameStatics();
        CarController::Instance = nullptr;
        CarController::canResetNow = false;
        CarController::myLastGoodPos = {glm::vec3(0.f), glm::vec3(0.f)};
        CarController::myLastAngle = {glm::quat(1, 0, 0, 0), glm::quat(1, 0, 0, 0)};
    }

    // Rotation of a slope of `percent` rising towards +z after turning it by `yawDegrees`.
    static glm::quat slopeRotation(float percent, float yawDegrees = 0.f) {
        const float pitch = std::atan(percent / 100.f);
        return glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)) *
               glm::angleAxis(-pitch, glm::vec3(1, 0, 0));
    }

    // A static ground box whose top face passes through the origin, tilted by `rotation`.
    static void ground(glm::quat rotation = glm::quat(1, 0, 0, 0), float friction = 0.9f,
                       glm::vec2 size = {400.f, 400.f}) {
        hw::GameObject* g = hw::createObject("Ground");
        g->tag = "ground";
        g->transform().setRotation(rotation);
        g->transform().setPosition(rotation * glm::vec3(0.f, -1.f, 0.f));
        auto* c = g->addComponent<hw::BoxCollider>();
        c->size = {size.x, 2.f, size.y};
        c->material.staticFriction = c->material.dynamicFriction = friction;
    }

    // A static box from `min` to `max` (world, axis aligned).
    static hw::BoxCollider* block(glm::vec3 min, glm::vec3 max, const char* name = "Block") {
        hw::GameObject* g = hw::createObject(name);
        g->transform().setPosition((min + max) * 0.5f);
        auto* c = g->addComponent<hw::BoxCollider>();
        c->size = max - min;
        c->material.staticFriction = c->material.dynamicFriction = 0.9f;
        return c;
    }

    // A flat ground closed by walls `half` metres out on every side.
    static void arena(float half = 150.f) {
        ground(glm::quat(1, 0, 0, 0), 0.9f, {2.f * half + 20.f, 2.f * half + 20.f});
        block({-half - 2.f, 0.f, -half - 2.f}, {half + 2.f, 3.f, -half}, "Wall");
        block({-half - 2.f, 0.f, half}, {half + 2.f, 3.f, half + 2.f}, "Wall");
        block({-half - 2.f, 0.f, -half}, {-half, 3.f, half}, "Wall");
        block({half, 0.f, -half}, {half + 2.f, 3.f, half}, "Wall");
    }

    // Truck `index` standing at `position` with `rotation`, its components created.
    static Rig spawn(int index = 0, glm::vec3 position = glm::vec3(0.f), glm::quat rotation = glm::quat(1, 0, 0, 0)) {
        Rig r;
        r.truck = hw::Engine::get().instantiate([&] {
            hw::GameObject* t = makeTruck(index);
            t->transform().setPosition(position);
            t->transform().setRotation(rotation);
            return t;
        });
        r.car = r.truck->getComponent<CarController>();
        r.body = r.truck->getComponent<hw::Rigidbody>();
        r.trailer = &r.truck->transform().child(0)->gameObject();
        r.trailerBody = r.trailer->getComponent<hw::Rigidbody>();
        r.trailerController = r.trailer->getComponent<TrailerController>();
        r.kingpinLocal = r.trailer->transform().localPosition();
        return r;
    }

    static void frame(float dt = 0.02f) { hw::Engine::get().frame(dt); }
    static void steps(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    static void seconds(float s) { steps(static_cast<int>(std::lround(s / 0.02f))); }
    // Holds or lets go of a key from the next frame on.
    static void key(hw::Key k, bool down) { hw::Input::feedKey(k, down); }
};
