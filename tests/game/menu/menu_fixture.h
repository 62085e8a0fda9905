/*
 * Prepares a fresh engine for each menu test and gives it shortcuts to drive and inspect the menu.
 * SetUp only registers the scenes, so a test has to call openMenu before it asks for the menu, its
 * level page or its buttons. After that, time moves only through frame and run, and the lookups
 * read whatever state the last frame left.
 */
#pragma once
// The real menu scene without its 3D street, with "Loading", the theme level scenes and a boot
// scene as empty stand-ins so that the loads the pages ask for can be seen.
#include "content/scenes/menu_scene.h"
#include "content/sounds/game_sounds.h"
#include "content/sprites/game_sprites.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "game/core/game_statics.h"
#include "game/core/static_variables.h"
#include "game/ui/frontend/level_selection_manager.h"
#include "game/ui/frontend/menu_handler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

class MenuTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.f / 60.f;

    void SetUp() override {
        registerGameSounds();
        registerGameSprites();
        hw::Engine::get().reset();
        // The store lives in memory, so what one test saves cannot reach the next or the player's
        // own settings.
        hw::prefs::install(hw::PrefStore::openMemory());
        resetGameStatics();
        hw::Engine& e = hw::Engine::get();
        e.addScene("Boot", [](hw::SceneBuild&) { hw::createObject("BootThing"); });
        e.addScene("MenuScene", buildMenuScene);
        e.addScene("Loading", [](hw::SceneBuild&) { hw::createObject("LoadingThing"); });
        for (const char* name : {"IceThemeLevels", "CityThemeLevels", "DesertThemeLevels"})
            e.addScene(name, [](hw::SceneBuild&) {});
    }
    void TearDown() override {
        hw::Engine::get().reset();
        hw::prefs::install(nullptr);
    }

    static hw::PrefStore& store() { return hw::prefs::store(); }

    // Builds the menu scene and runs its first frame (the pages open there).
    void openMenu() {
        hw::Engine::get().loadSceneNow(hw::Engine::get().buildIndexOf("MenuScene"));
        frame();
    }
    static void frame() { hw::Engine::get().frame(kFrame); }
    // Rounds to whole frames: 0.5 s gives 30, even if the float division lands a little under 30.
    static void run(float seconds) {
        const long frames = std::lround(seconds / kFrame);
        for (long i = 0; i < frames; ++i) frame();
    }
    // The release gets a frame of its own, so a second call counts as a new press.
    static void pressEscape() {
        hw::Input::feedKey(hw::Key::Escape, true);
        frame();
        hw::Input::feedKey(hw::Key::Escape, false);
        frame();
    }

    // Needs an active scene, as the pointer is not checked.
    static std::string scene() { return hw::Engine::get().activeScene()->name(); }
    static MenuHandler* menu() { return MenuHandler::static_menuHandler; }
    // The level page's manager, also while its page is hidden.
    static LevelSelectionManager* levels() {
        hw::GameObject* page = menu() ? menu()->LevelSelection_Page.get() : nullptr;
        return page ? page->getComponent<LevelSelectionManager>() : nullptr;
    }
    // An empty reference counts as inactive, and so does a page whose parent is switched off.
    static bool active(const hw::Ref<hw::GameObject>& o) { return o && o->activeInHierarchy(); }
    static glm::vec2 scaleOf(const hw::GameObject* o) {
        const glm::vec3 s = o->transform().localScale();
        return {s.x, s.y};
    }
    // Gives null both when no object has the name and when the object has no Button.
    static hw::Button* button(const char* name) {
        hw::GameObject* o = hw::findObject(name);
        return o ? o->getComponent<hw::Button>() : nullptr;
    }
    static std::string key(int level) { return "levelvideo" + std::to_string(level); }
};
