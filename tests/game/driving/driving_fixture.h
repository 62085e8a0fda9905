#pragma once
// A tiny level for the driving controls: a stand-in truck whose controller does not drive (so a
// test sets its speed), and helpers to step frames.
#include "content/sounds/game_sounds.h"
#include "content/sprites/game_sprites.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/prefs/pref_store.h"
#include "engine/prefs/prefs.h"
#include "game/core/game_statics.h"
#include "game/vehicle/car_controller.h"

#include <gtest/gtest.h>

class DrivingTest : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }

    static void resetAll() {
        registerGameSounds();
        registerGameSprites();
        hw::Engine::get().reset();
        hw::Input::clear();
        hw::Time::setTimeScale(1.f);
        hw::prefs::install(hw::PrefStore::openMemory());
        resetGameStatics();
        CarController::Instance = nullptr;
    }

    static constexpr float kFrame = 1.f / 60.f;
    static void frame(float dt = kFrame) { hw::Engine::get().frame(dt); }
    static void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) frame(dt);
    }

    struct Truck {
        hw::GameObject* object = nullptr;
        CarController* car = nullptr;
        hw::Rigidbody* body = nullptr;
    };
    // Tagged "Vehicle", a floating body, and a disabled controller holding that body: the
    // pedals write its input record and stop or restart its body; nothing else moves it.
    static Truck standInTruck() {
        Truck t;
        t.object = hw::createObject("T1");
        t.object->tag = "Vehicle";
        t.object->addComponent<hw::BoxCollider>()->size = {2.f, 2.f, 6.f};
        t.body = t.object->addComponent<hw::Rigidbody>();
        t.body->useGravity = false;
        t.body->mass = 8000.f;
        t.car = t.object->addComponent<CarController>();
        t.car->rb_vehicle = t.body;
        t.car->setEnabled(false);
        return t;
    }
};
