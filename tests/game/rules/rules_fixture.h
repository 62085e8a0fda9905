#pragma once
// A tiny level for the rule tests: a level controller on "GameManager" with a pre-fail pop-up,
// a truck body tagged "Vehicle", and marker colliders on kinematic bodies of their own that a
// test places where it wants (a teleport each).
#include "content/sounds/game_sounds.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "game/core/game_manager.h"
#include "game/core/game_statics.h"
#include "game/core/static_variables.h"
#include "game/core/store_manager_zeth.h"

#include <gtest/gtest.h>

#include <string>

class RulesTest : public ::testing::Test {
protected:
    // Far from every zone of a test.
    static constexpr glm::vec3 kAway{0.f, 0.f, -100.f};

    void SetUp() override {
        registerGameSounds();
        hw::Engine::get().reset();
        hw::prefs::install(hw::PrefStore::openMemory());
        resetGameStatics();
        log.lines.clear();
        hw::GameObject* gmObject = hw::createObject("GameManager");
        popUp = hw::createObject("PrePopUp");
        gm = gmObject->addComponent<GameManager>();
        gm->levelFailPrePopUpUI = popUp;
        truck = hw::createObject("Truck");
        truck->tag = "Vehicle";
        truck->transform().setPosition({0.f, 0.f, 50.f});
        truckBody = truck->addComponent<hw::Rigidbody>();
        truckBody->useGravity = false;
        truck->addComponent<hw::BoxCollider>();
    }
    void TearDown() override {
        hw::Engine::get().reset();
        resetGameStatics();
        hw::prefs::install(nullptr);
    }

    static void run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 50.f + 0.5f); i < n; ++i) hw::Engine::get().frame(0.02f);
    }
    // A trigger box of `size` at `position` carrying behaviour T.
    template <class T>
    T* makeZone(const std::string& name, glm::vec3 position, glm::vec3 size = glm::vec3(6.f)) {
        hw::GameObject* zone = hw::createObject(name);
        zone->transform().setPosition(position);
        auto* box = zone->addComponent<hw::BoxCollider>();
        box->size = size;
        box->isTrigger = true;
        return zone->addComponent<T>();
    }
    // A small collider on a kinematic body of its own, named (and tagged) as a rig part.
    static hw::GameObject* makeMarker(const std::string& name, const std::string& tag = "Untagged") {
        hw::GameObject* m = hw::createObject(name);
        m->tag = tag;
        m->transform().setPosition(kAway);
        m->addComponent<hw::BoxCollider>()->size = glm::vec3(0.5f);
        m->addComponent<hw::Rigidbody>()->isKinematic = true;
        return m;
    }
    static void place(hw::GameObject* marker, glm::vec3 position) { marker->transform().setPosition(position); }

    hw::LogCapture log;
    hw::GameObject* popUp = nullptr;
    GameManager* gm = nullptr;
    hw::GameObject* truck = nullptr;
    hw::Rigidbody* truckBody = nullptr;
};
