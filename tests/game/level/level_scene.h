/*
 * Gives level tests a fixture that clears process-wide state around each test and builds a small
 * level scene in memory. startLevel writes the choices to StaticVariables, registers the scenes,
 * loads one and runs a frame. Building a theme scene goes through buildLevel, which fills `built`
 * with pointers for the test to inspect. realTrucks is read during that build, so it has to be set
 * before startLevel.
 */
#pragma once
// A tiny level scene registered as "City", "Snow" and "Desert": a GameManager on "GameManager"
// with level objects, start points, five truck templates, the controls with both steering
// widgets and the help overlay, the four music objects, the button handler and the real panels.
// "Loading" and "MenuScene" are empty scenes so that the buttons' loads can be seen.
#include "content/level_ui/panels.h"
#include "content/sounds/game_sounds.h"
#include "content/sprites/game_sprites.h"
#include "content/trucks/truck_prefab.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/clip_library.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render_settings.h"
#include "engine/ui/ui_builder.h"
#include "game/core/game_manager.h"
#include "game/core/game_statics.h"
#include "game/core/static_variables.h"
#include "game/ui/level/level_buttons.h"
#include "game/ui/level/panels.h"
#include "game/vehicle/car_controller.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

class LevelSceneTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.f / 60.f;

    // What the last build of a level scene made.
    struct Built {
        GameManager* gm = nullptr;
        std::vector<hw::GameObject*> levels;
        std::vector<hw::GameObject*> starts;
        hw::GameObject* controls = nullptr;
        hw::GameObject* joystick = nullptr;
        hw::GameObject* steering = nullptr;
        hw::GameObject* help = nullptr;
        ButtonEventHandler* buttons = nullptr;
        LevelPanels panels;
    };

    // Real truck prefabs (with physics) instead of bare templates carrying the six tags.
    bool realTrucks = false;
    Built built;

    void SetUp() override { resetAll(); }
    // resetAll installs a fresh in-memory store, so the store is removed after it; in the other
    // order one would stay installed past the test.
    void TearDown() override {
        resetAll();
        hw::prefs::install(nullptr);
    }

    // Engine, preferences, random generator and statics outlive a fixture object, so a test would
    // otherwise start with what the previous one left. The fixed seed repeats the same random
    // sequence on each run.
    void resetAll() {
        registerGameSounds();
        registerGameSprites();
        hw::Engine::get().reset();
        hw::prefs::install(hw::PrefStore::openMemory());
        resetGameStatics();
        hw::Random::seed(7);
        // These statics belong to the class and not to a scene, so they are cleared by hand;
        // Instance could otherwise point at a truck from an earlier test. Both saved angles become
        // the identity rotation, as glm::quat takes w first.
        CarController::Instance = nullptr;
        CarController::canResetNow = false;
        CarController::myLastGoodPos = {glm::vec3(0.f), glm::vec3(0.f)};
        CarController::myLastAngle = {glm::quat(1, 0, 0, 0), glm::quat(1, 0, 0, 0)};
    }

    // Start point i: somewhere distinct, facing a distinct way.
    static glm::vec3 startPosition(int i) { return {10.f * i + 5.f, 1.f, 100.f + i}; }
    // Start 2, for example, lies at (25, 1, 102) with yaw 75. The offsets 5 and 15 keep start 0
    // away from the origin and from zero yaw, so a truck that was never placed can't pass for one
    // placed there.
    static glm::quat startRotation(int i) { return hw::quatFromEuler({0.f, 30.f * i + 15.f, 0.f}); }

    // Builds the scenes and starts `theme`'s scene with the given choices; the first frame has
    // run (set-up done) when it returns.
    void startLevel(const std::string& theme, const std::string& level, const std::string& truck = "T1",
                    int cargo = 0) {
        StaticVariables::sv_themeSelected = theme;
        StaticVariables::sv_levelSelected = level;
        StaticVariables::sv_truckSelected = truck;
        StaticVariables::sv_containerType = cargo;
        auto& engine = hw::Engine::get();
        // The three themes share one builder, which captures `this`, so these scenes may be loaded
        // only while the fixture exists.
        for (const char* name : {"City", "Snow", "Desert"})
            engine.addScene(name, [this](hw::SceneBuild&) { buildLevel(); });
        engine.addScene("Loading", [](hw::SceneBuild&) {});
        engine.addScene("MenuScene", [](hw::SceneBuild&) {});
        const int index = engine.buildIndexOf(theme) >= 0 ? engine.buildIndexOf(theme) : 0;
        ASSERT_TRUE(engine.loadSceneNow(index));
        frame();
    }

    static void frame(float dt = kFrame) { hw::Engine::get().frame(dt); }
    // Rounds up to whole frames: 0.05 s at 0.02 s a frame takes 3. The 1e-4 margin absorbs float
    // error in the summed t, which could otherwise add a frame to an exact multiple.
    static void run(float seconds, float dt = kFrame) {
        for (float t = 0.f; t < seconds - 1e-4f; t += dt) frame(dt);
    }

    static glm::vec2 scaleXY(hw::GameObject* o) {
        const glm::vec3 s = o->transform().localScale();
        return {s.x, s.y};
    }
    static hw::GameObject* truck() { return hw::findWithTag("Vehicle"); }
    static std::string activeScene() { return hw::Engine::get().activeScene()->name(); }

private:
    void buildLevel() {
        // A test can load a theme scene more than once; without this the vectors would grow and
        // still hold objects of the earlier scene.
        built = Built{};
        namespace ui = hw::ui;
        // Names count from 1 and the vector from 0, so levels[0] is Level1. Because they start
        // inactive, a level found active later was switched on by the code under test.
        for (int n = 1; n <= 20; ++n) {
            hw::GameObject* level = hw::createObject("Level" + std::to_string(n));
            level->setActive(false);
            built.levels.push_back(level);
        }
        for (int i = 0; i < 5; ++i) {
            hw::GameObject* start = hw::createObject("StartPoint" + std::to_string(i));
            start->transform().setPosition(startPosition(i));
            start->transform().setRotation(startRotation(i));
            built.starts.push_back(start);
        }
        std::vector<hw::GameObject*> templates;
        for (int k = 0; k < 5; ++k) templates.push_back(realTrucks ? makeTruck(k) : bareTruck(k));
        for (hw::GameObject* t : templates) hw::Engine::get().markAsTemplate(t);

        const char* music[][2] = {{"Ambi_Sound", "music_ambience"},
                                  {"Play_Sound", "music_drive"},
                                  {"LF_Sound", "music_level_failed"},
                                  {"LC_Sound", "music_level_complete"}};
        for (const auto& m : music) {
            auto* source = hw::createObject(m[0])->addComponent<hw::AudioSource>();
            source->clip = hw::findClip(m[1]);
            source->loop = true;
            source->volume = 0.f;
        }

        hw::GameObject* canvas = &ui::makeCanvas("LevelCanvas")->gameObject();
        built.controls = &ui::makeElement(canvas, "Controls", hw::Placement::fill())->gameObject();
        // Both widgets are children of Controls while HelpControls hangs directly on the canvas,
        // so switching Controls off leaves the help overlay alone.
        built.joystick = &ui::makeElement(built.controls, "Joystick", hw::Placement::fill())->gameObject();
        built.steering = &ui::makeElement(built.controls, "Steering", hw::Placement::fill())->gameObject();
        built.help = &ui::makeImage(canvas, "HelpControls", hw::Placement::fill(), "", {1, 1, 1, 1})->gameObject();
        built.buttons = hw::createObject("ButtonEvents")->addComponent<ButtonEventHandler>();
        built.panels = makeLevelPanels(canvas, built.buttons);

        // Created after everything it refers to. Its fields can be filled after addComponent
        // because its set-up comes with the first frame.
        GameManager* gm = hw::createObject("GameManager")->addComponent<GameManager>();
        for (auto* l : built.levels) gm->Levels.push_back(l);
        for (auto* s : built.starts) gm->mt_startPosi.push_back(s);
        for (auto* t : templates) gm->truckTemplates.push_back(t);
        gm->mg_controls = built.controls;
        gm->Joystic_Control = built.joystick;
        gm->Steer_Control = built.steering;
        gm->Help_Controls = built.help;
        gm->levelWinUI = built.panels.levelWinUI;
        gm->levelFailUI = built.panels.levelFailUI;
        gm->levelFailPrePopUpUI = built.panels.levelFailPrePopUpUI;
        gm->mg_pauseUI = built.panels.mg_pauseUI;
        built.gm = gm;
    }

    // A truck template with only the marks the level set-up looks for.
    static hw::GameObject* bareTruck(int k) {
        // k counts from 0 and names from 1, so k = 0 gives "T1", startLevel's default truck.
        hw::GameObject* root = hw::createObject("T" + std::to_string(k + 1));
        root->tag = "Vehicle";
        for (const char* tag : {"CloseTrailer", "OpenTrailer", "Barrel", "Box", "Wood", "Tank"})
            hw::createObject(std::string("Part_") + tag, root)->tag = tag;
        return root;
    }
};
