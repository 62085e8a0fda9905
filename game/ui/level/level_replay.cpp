/*
 * Records a level run as its starting state plus the frame time and input events of each frame,
 * and plays the last won run back by feeding these to the engine in place of the live ones. On
 * creation the component records or plays, depending on the static flag watching. A win copies the
 * recording to wonRun; WatchReplay swaps the player's store for an in-memory copy, sets the flag
 * and loads the theme scene, where playback starts. It ends with the recorded frames, an exit
 * request or the component's destruction, and stopPlayback then returns the player's store.
 */
#include "game/ui/level/level_replay.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui_system.h"
#include "game/cameras/camera_follow.h"
#include "game/core/game_manager.h"
#include "game/core/static_variables.h"
#include "game/setpieces/props.h"
#include "game/vehicle/car_controller.h"

#include <algorithm>

namespace {

// A live press (mouse or finger) going down inside the element's rect on screen.
bool pressInside(const hw::InputEvent& e, hw::GameObject* element) {
    const bool press = (e.kind == hw::InputEvent::Kind::MouseButton && e.code == 0 && e.down) ||
                       (e.kind == hw::InputEvent::Kind::Touch && e.phase == hw::PointerPhase::Began);
    if (!press || !element || !element->activeInHierarchy()) return false;
    const auto layout = hw::ui::layoutOf(*element);
    if (!layout) return false;
    // The inverse matrix takes the screen position into the element's own space, so the test also
    // holds for a moved, scaled or rotated element.
    const glm::vec3 local = glm::inverse(layout->toScreen) * glm::vec3(e.position, 1.f);
    return layout->rect.contains(glm::vec2(local));
}

bool escapeDown(const hw::InputEvent& e) {
    return e.kind == hw::InputEvent::Kind::Key && e.down && e.code == static_cast<int>(hw::Key::Escape);
}

} // namespace

void LevelReplay::onCreate() {
    if (watching) {
        startPlayback();
    } else {
        startRecording();
    }
}

void LevelReplay::startRecording() {
    LevelRunRecord& r = recording;
    // Starts from an empty record, which drops the frames of a run that was lost or abandoned.
    r = LevelRunRecord{};
    r.random = hw::Random::state();
    r.physicsLag = hw::Engine::get().physicsLag();
    r.timeScale = hw::Time::timeScale();
    r.store = hw::prefs::store().entries();
    r.theme = StaticVariables::sv_themeSelected;
    r.level = StaticVariables::sv_levelSelected;
    r.truck = StaticVariables::sv_truckSelected;
    r.container = StaticVariables::sv_containerType;
    r.controls = GameManager::ChangeControls;
    r.cameraView = CameraFollow::camviewvalue;
    r.sky = skibokschange::world;
    r.resuming = CarController::canResetNow;
    r.goodPositions = {CarController::myLastGoodPos[0], CarController::myLastGoodPos[1]};
    r.goodAngles = {CarController::myLastAngle[0], CarController::myLastAngle[1]};
    r.hits = GameManager::mi_runHits;
    r.resumed = GameManager::mb_runResumed;
    // Kept as an age, since the clock will read differently at playback: a run started at 100 and
    // recorded from 130 stores 30, and playback beginning at 500 sets the start to 470.
    r.startedAgo = hw::Time::time() - GameManager::mf_runStartedAt;
    // Adds one entry per call until kMostFrames is reached. Later frames are dropped, and RunWon
    // refuses a recording that is full.
    tap_ = hw::Input::addEventTap([](const std::vector<hw::InputEvent>& events) {
        if (recording.frames.size() < kMostFrames) recording.frames.push_back({hw::Time::unscaledDeltaTime(), events});
    });
}

void LevelReplay::startPlayback() {
    const LevelRunRecord& r = wonRun;
    StaticVariables::sv_themeSelected = r.theme;
    StaticVariables::sv_levelSelected = r.level;
    StaticVariables::sv_truckSelected = r.truck;
    StaticVariables::sv_containerType = r.container;
    GameManager::ChangeControls = r.controls;
    CameraFollow::camviewvalue = r.cameraView;
    skibokschange::world = r.sky;
    CarController::canResetNow = r.resuming;
    for (size_t i = 0; i < 2; ++i) {
        CarController::myLastGoodPos[i] = r.goodPositions[i];
        CarController::myLastAngle[i] = r.goodAngles[i];
    }
    GameManager::mi_runHits = r.hits;
    GameManager::mb_runResumed = r.resumed;
    GameManager::mf_runStartedAt = hw::Time::time() - r.startedAgo;
    // Restoring the random state repeats the same numbers only while the level draws them in the
    // same order as in the recorded run.
    hw::Random::seed(r.random);
    hw::Engine::get().setPhysicsLag(r.physicsLag);
    hw::Time::setTimeScale(r.timeScale);
    hw::Input::clear();

    playhead = 0;
    exitAsked = false;
    playing_ = true;
    // Reads the entry at playhead without advancing it; playFrame takes the events of that entry
    // and then moves on. The filter therefore has to run before the event override in a frame, or
    // times and events would be paired one frame apart.
    frameFilter = hw::Engine::get().addFrameTimeFilter([](float live) {
        return playhead < wonRun.frames.size() ? wonRun.frames[playhead].dt : live;
    });
    hw::Ref<LevelReplay> self(this);
    hw::Input::setEventOverride([self](std::vector<hw::InputEvent>& events) {
        if (LevelReplay* replay = self.get()) replay->playFrame(events);
    });
    hw::logLine("Watching the replay of " + r.theme + " " + r.level + " (" + std::to_string(r.frames.size()) + " frames)");
}

void LevelReplay::playFrame(std::vector<hw::InputEvent>& events) {
    // The live events are checked before they are replaced below, as this is the only place where
    // the viewer's own exit press is seen. The request is carried out later, in onFrame.
    for (const hw::InputEvent& e : events)
        if (escapeDown(e) || pressInside(e, exitButton.get())) exitAsked = true;
    // With three recorded frames, the first three calls feed entries 0 to 2 and the fourth ends
    // playback, leaving its live events untouched.
    if (playhead >= wonRun.frames.size()) {
        // The win's frame has played: the player takes over from here, on the watched run's panel.
        playing_ = false;
        stopPlayback();
        hw::logLine("Replay watched to its end");
        return;
    }
    events = wonRun.frames[playhead++].events;
}

void LevelReplay::stopPlayback() {
    // Makes a repeated call harmless, as the end of the recording, an early exit and destruction
    // can each lead here.
    if (!watching) return;
    watching = false;
    exitAsked = false;
    hw::Engine::get().removeFrameTimeFilter(frameFilter);
    hw::Input::setEventOverride({});
    // Putting the player's store back discards the in-memory copy with everything the watched
    // level wrote to it.
    if (playerStore) hw::prefs::install(std::move(playerStore));
}

void LevelReplay::onFrame() {
    if (!playing_ || !watching || !exitAsked) return;
    // Cleared first so that onDestroy does not stop the playback again when this scene is
    // unloaded.
    playing_ = false;
    stopPlayback();
    hw::logLine("Replay left early");
    StaticVariables::sv_goToLvl = true;
    StaticVariables::sv_LoadScene = SceneNames::MENU;
    hw::Engine::get().loadScene("Loading");
}

void LevelReplay::onDestroy() {
    hw::Input::removeEventTap(tap_);
    // The level loaded to be watched unloads this one first: only the one playing stops it.
    if (playing_) stopPlayback();
}

// A win reached while watching must not replace the stored run. A full recording may lack its last
// frames, so it is refused, and an earlier won run can then no longer be watched either.
void LevelReplay::RunWon() {
    if (watching) return;
    hasWonRun = recording.frames.size() < kMostFrames;
    if (hasWonRun) wonRun = recording;
}

void LevelReplay::WatchReplay() {
    if (!hasWonRun || watching) return;
    // The level writes into a copy of the store as the run found it: watching keeps nothing.
    auto copy = hw::PrefStore::openMemory();
    for (const hw::PrefStore::Entry& e : wonRun.store) copy->write(e);
    // The store is swapped and the flag set before the load, because the new scene reads both as
    // it is created. If the load fails, both are undone.
    playerStore = hw::prefs::exchange(std::move(copy));
    watching = true;
    if (!hw::Engine::get().loadScene(wonRun.theme)) {
        watching = false;
        hw::prefs::install(std::move(playerStore));
    }
}

void ReplayBadge::onLateFrame() {
    // Compares first, so setActive is called only when the watching state has changed.
    if (hw::GameObject* b = badge.get(); b && b->activeSelf() != LevelReplay::watching) b->setActive(LevelReplay::watching);
}
