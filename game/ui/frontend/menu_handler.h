#pragma once
// The menu scene's page flow: the main page under the animated title, the settings page and the
// level page, switched with scale tweens and panel slides; the menu and level-page music; the
// back key; the first-run progress keys and the sound switch; and which page the scene opens on.
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"

#include <vector>

namespace hw {
class AudioSource;
class Image;
class PanelSlideAnimator;
class Text;
} // namespace hw
class KeysPage;

struct EnumClass {
    enum class MenuState { Main = 0, ThemePage = 1, levelSelectionPage = 2, SettingsPage = 3, AwardsPage = 4, RankingPage = 5 };
};

// One per menu scene, on an object of its own (its timed routines must outlive the pages it
// hides). Every reference is set by the scene builder and may be left empty: a missing element
// is skipped.
class MenuHandler : public hw::Behaviour {
public:
    // The enabled menu; null when there is none.
    static MenuHandler* static_menuHandler;

    hw::Ref<hw::GameObject> Menu_Page, Setting_Page, LevelSelection_Page;
    // The awards and ranking pages, each with a board that grows in when the page opens.
    hw::Ref<hw::GameObject> Awards_Page, Ranking_Page, Awards_Board, Ranking_Board;
    hw::Ref<hw::PanelSlideAnimator> script_menuUI, script_settingsUI, scriptLevelUI;
    hw::Ref<hw::GameObject> gameTitle;
    hw::Ref<hw::GameObject> btn_playGame, btn_settings, btn_moreGames_Menu, btn_achiev, btn_lb, btn_sound;
    // Shared by the settings and level pages.
    hw::Ref<hw::GameObject> btn_moreGames, btn_home;
    hw::Ref<hw::Image> Settings, Panel_Sett, up_panel2, up_strip2, down_strip2, BlackPanel_Sett, integer;
    hw::Ref<hw::Image> sterring, joystick;
    hw::Ref<hw::Text> sterring_Text, joystick_Text, Changecontrl_Text;
    hw::Ref<hw::Image> levelTitle;
    hw::Ref<hw::GameObject> mg_map, up_panel, up_strip, down_strip;
    hw::Ref<hw::GameObject> mg_lvl1, mg_lvl2, mg_lvl3, mg_lvl4, mg_lvl5, mg_lvl6, mg_lvl7, mg_lvl8, mg_lvl9, mg_lvl10;
    hw::Ref<hw::GameObject> btn_Back, LS_Home, LS_Mg;
    // The scrolling content of the level strip; placed by the City progress when the page opens.
    hw::Ref<hw::GameObject> LS_ViewPort;
    EnumClass::MenuState stateMenu = EnumClass::MenuState::Main;
    hw::Ref<hw::GameObject> mg_menuCamera;
    // Found at creation by the object names "Menu_BG" and "LS_BG".
    hw::Ref<hw::AudioSource> Menu_BG, LS_BG;
    // Sound-button pictures: 0 sound on, 1 sound off. Both are needed; with fewer the picture
    // stays as it is.
    std::vector<hw::SpriteRef> OnOff_Btns;
    hw::Ref<hw::Image> Btn_Sound;
    // The keys panel, over the settings page while it is open.
    hw::Ref<KeysPage> Keys_Page;

    void onEnable() override;
    void onDisable() override;
    // First-run sound set-up and the saved sound setting; finds the two music sources.
    void onCreate() override;
    // Hides every page, writes the missing progress keys and opens the main page, or the level
    // page when StaticVariables::sv_goToLvl is set (which it clears).
    void onStart() override;
    // The back key (Escape): the level page reopens the City level page, the keys panel closes
    // (or first drops the key it asks for), the settings, awards and ranking pages go to the main
    // page, the main page ignores it.
    void onFrame() override;

    // The main page with its title animation and music; hides the other pages 0.25 s later.
    void GameTitle();
    // Main-page buttons in (up to 3.6 s of delays); state Main.
    void MenuUI();
    // Main-page buttons and title out; the main page hides 0.25 s later.
    void RemovePlay();
    // The City level page.
    void Play();
    // 1 Snow, 2 City, 3 Desert: the level page of that theme; other numbers do nothing.
    void ThemeSelected(int themeNumber);
    // The level page of StaticVariables::sv_themeSelected, with its music and strip position.
    void LevelSelectionUI();
    // The settings page; its extra image shows 1 s after each opening.
    void SettingsMenu();
    // The awards page, and the ranking page (AWARDS and RANKING on the main page).
    void AwardsMenu();
    void RankingMenu();
    // Opens the keys panel over the settings page (the cross-promotion overlay hides) / closes it.
    void KeysMenu();
    void KeysBack();
    // Toggles the saved "Sound" setting, the listener volume and the button's picture.
    void SwitchSound();
    // Applies the saved "Sound" setting: anything but "On" silences the game.
    void CheckSound();
    // Activates the menu camera.
    void TutorialDone();
    // Marks the tutorial done for this run of the app, then the main page.
    void TutorialComplete();
    // Creates "b", "a", "c", "x" with 1 and "countforlevel" with 0 where missing.
    void PlayerPrefsStart();
    void RemoveMenuUI() {}
    void SignInAuthentication() {}

    HW_OPERATIONS(MenuHandler, GameTitle, MenuUI, RemovePlay, Play, LevelSelectionUI, SettingsMenu, AwardsMenu, RankingMenu,
                  KeysMenu, KeysBack, SwitchSound,
                  CheckSound, TutorialDone, TutorialComplete, PlayerPrefsStart, RemoveMenuUI, SignInAuthentication)

private:
    hw::Routine hideLater(hw::Ref<hw::GameObject> page, float seconds);
    hw::Routine showSettingsExtras();
    hw::Routine pointersAgain();
    // Opens one of the pages that only show records: the main page goes, the home button comes.
    void recordsPage(hw::GameObject* page, hw::GameObject* board, EnumClass::MenuState state);
    void firstRunSound();
    void showSoundPicture(int index);
    std::vector<hw::GameObject*> levelItems() const;
};
