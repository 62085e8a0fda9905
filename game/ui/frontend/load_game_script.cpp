/*
 * Loads the next scene in stages: onStart resets the display and copies the target name, a delayed
 * call starts the routine that requests the load, and onFrame follows the progress until it lets
 * the scene activate.
 */
#include "game/ui/frontend/load_game_script.h"

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/text.h"
#include "game/core/static_variables.h"

namespace {
constexpr float kSwitchAt = 0.85f;
}

void LoadGameScript::onStart() {
    ChangeScene = false;
    if (hw::Text* t = _loadingText.get()) t->text = "0 %";
    schedule(&LoadGameScript::LoadNextScene, 2.f);
    if (_ProgressBar) _ProgressBar->setFloat("_Progress", 0.f);
    hw::prefs::store().setInt("ISFromLoadingPage", 0);
    levelName = StaticVariables::sv_LoadScene;
}

void LoadGameScript::LoadNextScene() { startRoutine(loadInBackground()); }

hw::Routine LoadGameScript::loadInBackground() {
    if (levelName.empty()) co_return;
    _async = hw::Engine::get().loadSceneAsync(levelName);
    if (!_async) co_return;
    // Holds the new scene back until onFrame sees progress reach kSwitchAt.
    _async->allowSceneActivation = false;
    auto load = _async;
    // Named first: see the note on waits in engine/core/routine.h.
    auto loaded = hw::waitUntil([load] { return load->isDone(); });
    co_await loaded;
}

void LoadGameScript::onFrame() {
    // Before the request exists there is no progress to read; after the switch the last percentage
    // stays.
    if (ChangeScene || !_async) return;
    const float progress = _async->progress();
    if (progress >= kSwitchAt) {
        _async->allowSceneActivation = true;
        ChangeScene = true;
    }
    show(progress);
}

void LoadGameScript::show(float progress) {
    if (_ProgressBar) _ProgressBar->setFloat("_Progress", progress);
    // The cast drops the fraction, so 0.857 shows as 85 %.
    if (hw::Text* t = _loadingText.get()) t->text = std::to_string(static_cast<int>(progress * 100.f)) + " %";
}
