#pragma once
// A small headless world for the physics tests: reset engine, a ground slab, boxes, stepping.
#include "engine/core/engine.h"
#include "engine/physics/physics.h"

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include <string>

namespace hw::test {

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::get().reset(); }
    void TearDown() override { Engine::get().reset(); }

public:

    // Physics steps at the game's fixed 0.02 s, one frame each.
    static void step(int steps = 1) {
        for (int i = 0; i < steps; ++i) Engine::get().frame(0.02f);
    }
    static void seconds(float s) { step(static_cast<int>(s / 0.02f + 0.5f)); }

    // A static slab whose top face passes through the origin, tilted about x (positive raises
    // +z) by `slopeDegrees`.
    static BoxCollider* ground(float friction = 0.6f, float slopeDegrees = 0.f) {
        GameObject* g = createObject("Ground");
        g->tag = "ground";
        g->transform().setRotation(glm::angleAxis(glm::radians(-slopeDegrees), glm::vec3(1, 0, 0)));
        auto* box = g->addComponent<BoxCollider>();
        box->size = glm::vec3(400.f, 2.f, 400.f);
        box->center = glm::vec3(0.f, -1.f, 0.f);
        box->material.dynamicFriction = box->material.staticFriction = friction;
        return box;
    }

    static Rigidbody* box(const std::string& name, glm::vec3 position, glm::vec3 size = glm::vec3(1.f),
                          float mass = 1.f) {
        GameObject* o = createObject(name);
        o->transform().setPosition(position);
        o->addComponent<BoxCollider>()->size = size;
        auto* rb = o->addComponent<Rigidbody>();
        rb->mass = mass;
        return rb;
    }

    static float slopeDegrees(float percent) { return glm::degrees(std::atan(percent / 100.f)); }
};

} // namespace hw::test
