/*
 * Fills the engine's scene list and hooks a click sound to button presses, after registering the
 * content that the scenes and the sound refer to.
 */
#include "content/scenes/build_list.h"

#include "content/content.h"
#include "content/scenes/flow_scenes.h"
#include "content/scenes/garage_scene.h"
#include "content/scenes/level_scene.h"
#include "content/scenes/menu_backdrop.h"
#include "content/scenes/menu_scene.h"
#include "content/themes.h"
#include "engine/audio/clip_library.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "game/audio/sound.h"

void registerBuildList() {
    registerContent();
    // Every button a finger presses ticks, through the effects pool that outlives the scenes.
    hw::Button::pointerClickFeedback = [] { SoundManager::Instance()->PlayAudioClip(hw::findClip("ui_click")); };
    hw::Engine& e = hw::Engine::get();
    e.addScene("Boot", buildBootScene);
    e.addScene("Splash", buildSplashScene);
    e.addScene("MenuScene", [](hw::SceneBuild& build) {
        buildMenuBackdrop(build);
        buildMenuScene(build);
    });
    e.addScene("Loading", buildLoadingScene);
    e.addScene("Garage_Select", buildGarageScene);
    for (const Theme& theme : themes()) e.addScene(theme.name, levelScene(theme));
    // A second loop keeps the theme scenes together: with n themes, theme i lands at position 5 +
    // i and its level list at 5 + n + i.
    for (const Theme& theme : themes()) e.addScene(theme.levelListScene, themeLevelsScene(theme.name));
}
