/*
 * Keeps the level page in step with the stored video counters and turns a click on an open level
 * into a scene load. onStart resets the markers, sets the theme pictures and then draws the locks
 * from the store; checkVideoStatus and UnlockThisLevel write the store first and redraw their
 * level after it. Marker animation runs apart from this: a theme's show method picks
 * mg_lvlPopEffect and clears mb_popNow, and LvlIconAnimation later pulses that marker.
 */
#include "game/ui/frontend/level_selection_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/single_instance.h"
#include "engine/prefs/pref_forms.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "game/core/static_variables.h"
#include "game/setpieces/props.h"

#include <algorithm>
#include <string>

namespace {

std::string videoKey(int levelNumber) { return "levelvideo" + std::to_string(levelNumber); }

// An index out of range gives null, which lets callers pass levelNumber - 1 unchecked: with ten
// entries, 9 is the last one found, while -1 and 10 give null.
template <class T>
T* entry(const std::vector<hw::Ref<T>>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index].get() : nullptr;
}

void setShown(hw::Component* c, bool shown) {
    if (c) c->gameObject().setActive(shown);
}

void enableGraphic(hw::Component* c, bool enabled) {
    if (c) c->setEnabled(enabled);
}

// Theme progress values that pick how many markers Snow and Desert animate: 2 to 5 as they are,
// anything else 1.
int markerCount(int progress) { return progress >= 2 && progress <= 5 ? progress : 1; }

} // namespace

void LevelSelectionManager::onEnable() { hw::claimInstance(static_levelmgr, this); }

void LevelSelectionManager::onDisable() { hw::releaseInstance(static_levelmgr, this); }

void LevelSelectionManager::onCreate() {
    if (hw::GameObject* p = RateUs_PopUp.get()) p->setActive(false);
    if (hw::GameObject* p = Share_PopUp.get()) p->setActive(false);
}

void LevelSelectionManager::onStart() {
    RemovePointers();
    ThemeSelected();
    // Levels 2 to 5 open by winning the level before them, never by video.
    for (int n = 2; n <= 5; ++n) {
        setShown(entry(WatchVideos, n - 1), false);
        setShown(entry(texts, n - 1), false);
    }
    // Every level of the page gets its counter: a page of more than ten levels would otherwise
    // leave levels 11 and on open from the start.
    hw::PrefStore& store = hw::prefs::store();
    const int last = std::max(10, static_cast<int>(texts.size()));
    for (int n = 2; n <= last; ++n) {
        // An existing entry is kept, so progress and a stored 0 survive the next visit. On a first
        // visit level 2 gets 3 videos and level 10 gets 11. Level 1 gets no entry here and so
        // counts as open.
        if (!store.hasKey(videoKey(n))) store.setInt(videoKey(n), n + 1);
        const int count = store.getInt(videoKey(n));
        if (hw::Text* t = entry(texts, n - 1)) t->text = std::to_string(count);
        if (count >= 1) {
            setShown(entry(texts, n - 1), true);
            enableGraphic(entry(Lock_lvl, n - 1), true);
        } else {
            showOpen(n);
        }
    }
}

std::vector<hw::Image*> LevelSelectionManager::levelButtons() const {
    return {btn_lvl1, btn_lvl2, btn_lvl3, btn_lvl4, btn_lvl5, btn_lvl6, btn_lvl7, btn_lvl8, btn_lvl9, btn_lvl10};
}

hw::GameObject* LevelSelectionManager::marker(int index) const { return entry(mg_lvlShow, index); }

void LevelSelectionManager::ThemeSelected() {
    const std::string& theme = StaticVariables::sv_themeSelected;
    const std::vector<hw::SpriteRef>* pictures = nullptr;
    int count = 0;
    if (theme == "Snow") {
        pictures = &mg_snowPointer;
        count = 5;
    } else if (theme == "City") {
        pictures = &mg_cityPointer;
        count = 10;
    } else if (theme == "Desert") {
        pictures = &mg_desertPointer;
        count = 5;
    } else {
        return;
    }
    const std::vector<hw::Image*> buttons = levelButtons();
    for (int i = 0; i < count && i < static_cast<int>(pictures->size()); ++i)
        if (buttons[i]) buttons[i]->sprite = (*pictures)[i];
}

// Progress 3 in Snow or Desert animates three markers, while 0 or 7 falls back to one, so lvls - 1
// is never negative there. CityShow ignores the number it is given.
void LevelSelectionManager::ThemePointer() {
    const std::string& theme = StaticVariables::sv_themeSelected;
    hw::PrefStore& store = hw::prefs::store();
    if (theme == "Snow")
        SnowShow(markerCount(store.getInt(GameSaveData::prefs_snowLvl)));
    else if (theme == "City")
        CityShow(store.getInt(GameSaveData::prefs_cityLvl));
    else if (theme == "Desert")
        DesertShow(markerCount(store.getInt(GameSaveData::prefs_desertLvl)));
}

void LevelSelectionManager::RemovePointers() {
    for (int i = 0; i < 5; ++i) {
        if (hw::GameObject* m = marker(i)) {
            const glm::vec3 s = m->transform().localScale();
            m->transform().setLocalScale({6.4f, 1.75f, s.z});
        }
    }
}

void LevelSelectionManager::SnowShow(int lvls) {
    mb_popNow = false;
    for (int i = 0; i < lvls; ++i)
        if (hw::GameObject* m = marker(i))
            hw::Tween::scaleXY(m, {1.5f, 1.75f}, 0.5f).delay(0.15f).ease(hw::Ease::Spring);
    // The last marker shown is the one to pulse: with lvls 3 that is index 2. The 3 s wait
    // outlasts the entrance, which is timed to end after 0.15 + 0.5 s.
    mg_lvlPopEffect = marker(lvls - 1);
    startRoutine(popDelay(3.f));
}

void LevelSelectionManager::CityShow(int) {
    mb_popNow = false;
    for (int i = 0; i < 10; ++i) {
        if (hw::GameObject* m = marker(i)) hw::Tween::scaleXY(m, {6.3f, 2.2f}, 0.2f).ease(hw::Ease::Spring);
        if (hw::Image* lock = entry(Lock_lvl, i))
            hw::Tween::scaleXY(&lock->gameObject(), {0.72f, 0.72f}, 0.2f).ease(hw::Ease::Spring);
    }
    mg_lvlPopEffect = marker(9);
}

void LevelSelectionManager::DesertShow(int lvls) {
    mb_popNow = false;
    // Markers come in one after another: the first starts at 1.2 s, the fifth at 1.2 + 0.2 * 4 = 2
    // s.
    for (int i = 0; i < lvls; ++i)
        if (hw::GameObject* m = marker(i))
            hw::Tween::scaleXY(m, {1.f, 1.f}, 0.5f).delay(1.2f + 0.2f * static_cast<float>(i)).ease(hw::Ease::Spring);
    mg_lvlPopEffect = marker(lvls - 1);
}

hw::Routine LevelSelectionManager::popDelay(float seconds) {
    co_await hw::waitSeconds(seconds);
    // Tested after the wait, not before it: if SnowShow ran twice within 3 s, the first routine to
    // wake starts the pulse and the second finds the flag set and leaves.
    if (!mb_popNow) {
        mb_popNow = true;
        LvlIconAnimation();
    }
}

void LevelSelectionManager::LvlIconAnimation() {
    hw::GameObject* target = mg_lvlPopEffect.get();
    // An entrance tween or an earlier endless pulse could still be writing the same scale, so it
    // is stopped before the new pulse starts.
    if (target) hw::Tween::stopAll(target);
    hw::logLine("ItweenPOP executed");
    if (!target) return;
    hw::Tween::scaleXY(target, {0.9f, 0.9f}, 1.f)
        .name("PopEffect")
        .ease(hw::Ease::InOutSine)
        .loop(hw::LoopKind::PingPong);
}

// Looks for the lowest level whose counter is above 0; when there is none, first stays totalLevels
// + 1. The early return also guards the division below.
void LevelSelectionManager::ShowCurrentUnlockedLevel() {
    if (totalLevels <= 0) return;
    int first = totalLevels + 1;
    for (int a = 1; a <= totalLevels; ++a) {
        if (hw::prefs::store().getInt(videoKey(a)) > 0) {
            first = a;
            hw::logLine("UNLOCKE LEVEL" + std::to_string(a));
            break;
        }
    }
    // With ten levels, level 6 gives 6 * 0.45 / 10 = 0.27, and no locked level gives 0.495.
    const float end = static_cast<float>(first) * 0.45f / static_cast<float>(totalLevels);
    // The tween outlives this call, so the callback holds a reference it can test instead of a
    // bare this, which could be gone before the 0.5 s are over.
    hw::Ref<LevelSelectionManager> self(this);
    hw::Tween::value(&gameObject(), 0.f, end, 0.5f, [self](float v) {
        if (LevelSelectionManager* page = self.get()) page->ChangeValue(v);
    }).ease(hw::Ease::Linear);
}

void LevelSelectionManager::ChangeValue(float scrollVal) {
    if (hw::Scrollbar* bar = levelsHorizontalScrollbar.get()) bar->setValue(scrollVal);
}

void LevelSelectionManager::ClickedOnLevel(int lvlNumber) { checkLevelStatus(lvlNumber); }

void LevelSelectionManager::checkLevelStatus(int lvlNumber) {
    const int count = hw::prefs::store().getInt(videoKey(lvlNumber));
    if (count > 0) {
        hw::logLine("Locked this level" + std::to_string(count));
        return;
    }
    hw::Text* counter = entry(texts, lvlNumber - 1);
    hw::Image* video = entry(WatchVideos, lvlNumber - 1);
    if (counter && video) {
        setShown(counter, false);
        setShown(video, false);
    }
    // These statics carry the choice to the next scenes and must be set before loadScene: the
    // loading screen copies sv_LoadScene when it starts.
    StaticVariables::sv_containerType = 2;
    StaticVariables::sv_levelSelected = "Level" + std::to_string(lvlNumber);
    skibokschange::world = hw::Random::range(1, 3);
    StaticVariables::sv_LoadScene = "Garage_Select";
    hw::Engine::get().loadScene("Loading");
    hw::logLine("load::" + std::to_string(StaticVariables::sv_containerType));
}

void LevelSelectionManager::WatchVideolevelOn(int clickedInd) { currrentWatchVideoLevel = clickedInd; }

void LevelSelectionManager::ShareToUnlock(int clickedInd) { currrentWatchVideoLevel = clickedInd; }

void LevelSelectionManager::checkVideoStatus() {
    const int n = currrentWatchVideoLevel;
    hw::PrefStore& store = hw::prefs::store();
    // The store is changed first and then read back, so the label shows the saved value. A counter
    // of 3 becomes 2 and the text follows; 1 becomes 0 and the level is shown open.
    hw::addToStoredInt(store, videoKey(n), -1);
    const int count = store.getInt(videoKey(n));
    if (count <= 0) {
        showOpen(n);
    } else if (hw::Text* t = entry(texts, n - 1)) {
        t->text = std::to_string(count);
    }
}

// Touches widgets only: a level whose stored counter is still above 0 would look open yet refuse
// the click.
void LevelSelectionManager::showOpen(int levelNumber) {
    setShown(entry(texts, levelNumber - 1), false);
    setShown(entry(WatchVideos, levelNumber - 1), false);
    enableGraphic(entry(Lock_lvl, levelNumber - 1), false);
}

void LevelSelectionManager::UnlockThisLevel(int levelNumber) {
    hw::prefs::store().setInt(videoKey(levelNumber), 0);
    showOpen(levelNumber);
}

void LevelSelectionManager::UnLockAllLevelsVisually() {
    for (int n = 2; n <= static_cast<int>(texts.size()); ++n) UnlockThisLevel(n);
}

// Needs no page, and a page already on screen keeps its locks until onStart runs again, though a
// click there already finds these levels open.
void LevelSelectionManager::UnLockAllLevels() {
    for (int n = 1; n <= 10; ++n) hw::prefs::store().setInt(videoKey(n), 0);
}

void LevelSelectionManager::UnlockNextLevel(int levelNumber) { hw::prefs::store().setInt(videoKey(levelNumber), 0); }

void LevelSelectionManager::Remove_RatePopup() {
    if (hw::GameObject* p = RateUs_PopUp.get()) p->setActive(false);
}

void LevelSelectionManager::Remove_SharePopup() {
    if (hw::GameObject* p = Share_PopUp.get()) p->setActive(false);
}
