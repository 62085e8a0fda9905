#pragma once
// The level-selection page of the menu: which levels are open, and the reward-video counters
// that open the locked ones. One counter per level number, shared by all three themes:
// "levelvideo" + N holds the videos still to watch before level N opens (0 or less, or no entry,
// is open). A level choice goes to the garage through the loading screen.
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"

#include <vector>

namespace hw {
class Image;
class Scrollbar;
class Text;
} // namespace hw

// One per level page. The per-level arrays are indexed by level - 1; missing entries (and
// empty references) are skipped.
class LevelSelectionManager : public hw::Behaviour {
public:
    // The enabled page; null when there is none.
    static LevelSelectionManager* static_levelmgr;

    // Level markers in level order; the menu also knows them as its level items.
    std::vector<hw::Ref<hw::GameObject>> mg_lvlShow;
    hw::Ref<hw::Image> btn_lvl1, btn_lvl2, btn_lvl3, btn_lvl4, btn_lvl5, btn_lvl6, btn_lvl7, btn_lvl8, btn_lvl9,
        btn_lvl10;
    // Per level: the video icon, the counter of videos still needed, the lock (enabled = locked).
    std::vector<hw::Ref<hw::Image>> WatchVideos;
    std::vector<hw::Ref<hw::Text>> texts;
    std::vector<hw::Ref<hw::Image>> Lock_lvl;
    // Level-button pictures of each theme (5 for Snow and Desert, 10 for City).
    std::vector<hw::SpriteRef> mg_snowPointer, mg_cityPointer, mg_desertPointer;
    hw::Ref<hw::GameObject> RateUs_PopUp, Share_PopUp;
    hw::Ref<hw::Scrollbar> levelsHorizontalScrollbar;
    int totalLevels = 10;
    // Set once the pop animation has started since the last marker animation.
    bool mb_popNow = false;
    int currrentWatchVideoLevel = 0;
    hw::Ref<hw::GameObject> mg_lvlPopEffect;

    void onEnable() override;
    void onDisable() override;
    // Hides the rate and share pop-ups.
    void onCreate() override;
    // Markers back, theme pictures, and the locks and counters from the store (creating the
    // counters that are missing, level N with N + 1, for levels 2 to 10 and any further level
    // the page has a counter for).
    void onStart() override;

    // Level-button pictures of StaticVariables::sv_themeSelected; another theme changes nothing.
    void ThemeSelected();
    // Animates the markers of the chosen theme by its progress key.
    void ThemePointer();
    // The first five markers to scale (6.4, 1.75) at once.
    void RemovePointers();
    // Marker animations; SnowShow also starts the 3 s pop delay.
    void SnowShow(int lvls);
    void CityShow(int lvls);
    void DesertShow(int lvls);
    // Pulses mg_lvlPopEffect without end (tween "PopEffect").
    void LvlIconAnimation();
    // Scrolls the strip over 0.5 s towards the first locked level.
    void ShowCurrentUnlockedLevel();
    // Sets the strip's scroll bar (0..1).
    void ChangeValue(float scrollVal);
    // A level button: a locked level only logs; an open one goes to the garage.
    void ClickedOnLevel(int lvlNumber);
    void checkLevelStatus(int lvlNumber);
    // A level's video control: remembers the level that the next watched video counts for.
    void WatchVideolevelOn(int clickedInd);
    void ShareToUnlock(int clickedInd);
    // Counts one watched video for the remembered level; at 0 or less it shows open at once.
    void checkVideoStatus();
    // Opens level N and shows it open.
    void UnlockThisLevel(int levelNumber);
    void UnLockAllLevelsVisually();
    // Stores 0 under "levelvideo" + 1 ... 10.
    static void UnLockAllLevels();
    // Opens level `levelNumber` in every theme: stores 0 under "levelvideo" + levelNumber.
    // The page shows the change the next time it is built.
    static void UnlockNextLevel(int levelNumber);
    void Remove_RatePopup();
    void Remove_SharePopup();

    HW_OPERATIONS(LevelSelectionManager, ThemeSelected, ThemePointer, RemovePointers, LvlIconAnimation,
                  ShowCurrentUnlockedLevel, checkVideoStatus, UnLockAllLevelsVisually, UnLockAllLevels,
                  Remove_RatePopup, Remove_SharePopup)

private:
    hw::Routine popDelay(float seconds);
    std::vector<hw::Image*> levelButtons() const;
    hw::GameObject* marker(int index) const;
    // Shows level N open: counter and video icon hidden, lock off.
    void showOpen(int levelNumber);
};
