/*
 * Splits the loading screen in two: onStart copies the scene name and schedules the background
 * load, while onFrame moves the bar and releases the new scene. They meet in _async; with an empty
 * name no load begins and no switch follows.
 */
#include "game/ui/frontend/load_game_script.h"

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/text.h"
#include "game/core/static_variables.h"

#include <algorithm>

void LoadGameScript::onStart() {
    ChangeScene = false;
    shown_ = 0.f;
    waited_ = 0.f;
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
    // Holds the new scene back even when it is ready; onFrame lifts this once the bar is full too.
    _async->allowSceneActivation = false;
    auto load = _async;
    // Named first: see the note on waits in engine/core/routine.h.
    auto loaded = hw::waitUntil([load] { return load->isDone(); });
    co_await loaded;
}

void LoadGameScript::onFrame() {
    if (ChangeScene) return;
    const float dt = hw::Time::unscaledDeltaTime();
    waited_ += dt;
    float target = kWaitShare * std::min(1.f, waited_ / 2.f);
    const bool ready = _async && _async->progress() >= kSwitchAt;
    if (_async) target = std::max(target, std::min(1.f, _async->progress() / kSwitchAt));
    // A load progress of 0.425 counts as 0.425 / 0.85 = half the bar. The step limit allows 1.5 *
    // 0.02 = 0.03 in a 0.02 s frame, and the outer max keeps the bar from moving back.
    shown_ = std::max(shown_, std::min(target, shown_ + kFillPerSecond * dt));
    show(shown_);
    if (ready && shown_ >= 1.f) {
        _async->allowSceneActivation = true;
        ChangeScene = true;
    }
}

void LoadGameScript::show(float progress) {
    if (_ProgressBar) _ProgressBar->setFloat("_Progress", progress);
    if (hw::Text* t = _loadingText.get()) t->text = std::to_string(static_cast<int>(progress * 100.f)) + " %";
}
