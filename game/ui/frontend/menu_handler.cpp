/*
 * Runs the menu scene by switching page objects on and off and tweening their elements in and out.
 * Start-up applies the saved sound setting, fills in missing preferences and then opens either the
 * main page or the level page. Opening a page activates its object, starts its entrances and
 * records the page in stateMenu, which the back key later reads to decide where to go. Pages being
 * left are deactivated by a short timed routine, so their exit tweens have time to play. Delayed
 * tweens outlive a page change, so old ones have to be stopped before new ones start on the same
 * element.
 */
#include "game/ui/frontend/menu_handler.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/single_instance.h"
#include "game/core/game_keys.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/panel_slide_animator.h"
#include "engine/ui/text.h"
#include "game/ads/new_ui.h"
#include "game/core/static_variables.h"
#include "game/ui/frontend/keys_page.h"
#include "game/ui/frontend/level_selection_manager.h"

#include <initializer_list>

using hw::Ease;
using hw::GameObject;
using hw::Tween;

namespace {

// Slightly longer than the 0.21 s shrink of the main-page buttons in RemovePlay, so they reach
// zero before their page is deactivated.
constexpr float kPageHideDelay = 0.25f;

// Like the other helpers here, skips a null target, which lets callers pass whatever an unset
// scene reference yields without checking it first.
void scaleXY(GameObject* o, glm::vec2 to, float time, Ease ease, float delay = 0.f) {
    if (o) Tween::scaleXY(o, to, time).delay(delay).ease(ease);
}

void scaleXY(hw::Component* c, glm::vec2 to, float time, Ease ease, float delay = 0.f) {
    if (c) scaleXY(&c->gameObject(), to, time, ease, delay);
}

void scaleXYZ(GameObject* o, glm::vec3 to, float time, Ease ease, float delay = 0.f) {
    if (o) Tween::scaleTo(o, to, time).delay(delay).ease(ease);
}

void enableAll(std::initializer_list<hw::Component*> list, bool enabled) {
    for (hw::Component* c : list)
        if (c) c->setEnabled(enabled);
}

void slide(hw::PanelSlideAnimator* a, bool in) {
    if (!a) return;
    if (in)
        a->slideIn();
    else
        a->slideOut();
}

void fadeVolume(hw::AudioSource* source, float to, float time, float delay = 0.f) {
    if (source) Tween::volumeTo(&source->gameObject(), to, time).delay(delay);
}

void playFadingIn(hw::AudioSource* source) {
    if (!source) return;
    source->play();
    fadeVolume(source, 0.7f, 2.5f, 0.3f);
}

// Has to run before new tweens are started on the same objects, because it drops everything queued
// on them, new ones included.
void stopTweens(std::initializer_list<GameObject*> list) {
    for (GameObject* o : list)
        if (o) Tween::stopAll(o);
}

hw::AudioSource* sourceNamed(const char* name) {
    return hw::getComponentOf<hw::AudioSource>(hw::findObject(name));
}

} // namespace

void MenuHandler::onEnable() { hw::claimInstance(static_menuHandler, this); }

void MenuHandler::onDisable() { hw::releaseInstance(static_menuHandler, this); }

// firstRunSound comes first because CheckSound mutes the game for any stored value other than
// "On", and a fresh store holds no setting yet. The music sources are looked up here so that the
// page opened in onStart can already fade them.
void MenuHandler::onCreate() {
    firstRunSound();
    CheckSound();
    Menu_BG = sourceNamed("Menu_BG");
    LS_BG = sourceNamed("LS_BG");
}

// All pages go off first, so the page opened at the end is the one left active whatever state the
// scene was saved in.
void MenuHandler::onStart() {
    for (GameObject* page :
         {Setting_Page.get(), LevelSelection_Page.get(), Menu_Page.get(), Awards_Page.get(), Ranking_Page.get()})
        if (page) page->setActive(false);
    enableAll({integer, Panel_Sett, BlackPanel_Sett, sterring, joystick, sterring_Text, joystick_Text, Settings,
                levelTitle},
               false);
    // Runs before any page opens because LevelSelectionUI reads the City progress, and a key
    // created here with 1 selects the first strip row.
    PlayerPrefsStart();
    hw::prefs::store().setString(GameSaveData::prefs_tutDone, "true");
    TutorialDone();
    if (StaticVariables::sv_goToLvl) {
        // The flag is static and outlives the scene, so it is cleared on use; otherwise the next
        // visit to the menu would land on the level page as well.
        StaticVariables::sv_goToLvl = false;
        LevelSelectionUI();
    } else {
        GameTitle();
    }
}

void MenuHandler::onFrame() {
    if (!GameKeys::pressed(GameAction::Back)) return;
    // An open keys panel takes the press and returns even while busy, so a single press can't also
    // leave the settings page underneath.
    if (KeysPage* keys = Keys_Page.get(); keys && keys->gameObject().activeInHierarchy()) {
        if (!keys->Busy()) KeysBack();
        return;
    }
    switch (stateMenu) {
    case EnumClass::MenuState::levelSelectionPage:
        // Play stores "City" as the theme, so pressing Back on a Snow or Desert page replaces that
        // choice.
        Play();
        break;
    case EnumClass::MenuState::ThemePage:
    case EnumClass::MenuState::SettingsPage:
    case EnumClass::MenuState::AwardsPage:
    case EnumClass::MenuState::RankingPage:
        GameTitle();
        break;
    case EnumClass::MenuState::Main:
        break;
    }
}

std::vector<GameObject*> MenuHandler::levelItems() const {
    return {mg_lvl1, mg_lvl2, mg_lvl3, mg_lvl4, mg_lvl5, mg_lvl6, mg_lvl7, mg_lvl8, mg_lvl9, mg_lvl10};
}

// Takes a Ref rather than a raw pointer and resolves it only after the wait, since the routine
// resumes in a later frame.
hw::Routine MenuHandler::hideLater(hw::Ref<GameObject> page, float seconds) {
    co_await hw::waitSeconds(seconds);
    if (GameObject* p = page.get()) p->setActive(false);
}

// Clears away what any other page may have left, then brings in the main page, so it can be called
// from every state. Elements that are already at zero simply get a tween to the value they have.
void MenuHandler::GameTitle() {
    if (KeysPage* keys = Keys_Page.get()) keys->gameObject().setActive(false);
    if (GameObject* page = Menu_Page.get()) page->setActive(true);
    // The activeSelf test keeps pages that are already off from getting a needless timer.
    for (GameObject* page : {Setting_Page.get(), LevelSelection_Page.get(), Awards_Page.get(), Ranking_Page.get()})
        if (page && page->activeSelf()) startRoutine(hideLater(page, kPageHideDelay));
    for (GameObject* board : {Awards_Board.get(), Ranking_Board.get()}) scaleXY(board, {0.f, 0.f}, 0.25f, Ease::Linear);
    if (LevelSelectionManager* levels = LevelSelectionManager::static_levelmgr) levels->RemovePointers();

    enableAll({integer, Panel_Sett, BlackPanel_Sett, sterring, joystick, sterring_Text, joystick_Text,
                Changecontrl_Text, Settings},
               false);
    slide(script_settingsUI, false);
    // Entrances of the shared buttons still waiting for their delay would bring them back here.
    stopTweens({btn_moreGames, btn_home, btn_sound});
    scaleXY(btn_moreGames.get(), {0.f, 0.f}, 0.5f, Ease::Spring);
    scaleXY(btn_home.get(), {0.f, 0.f}, 0.3f, Ease::Spring);
    scaleXY(btn_sound.get(), {0.f, 0.f}, 0.5f, Ease::Spring);
    for (hw::Component* c : {down_strip2.get(), up_strip2.get(), up_panel2.get()})
        scaleXY(c, {0.f, 0.f}, 0.5f, Ease::Spring);

    // The title starts moving at once and takes 0.8 s, while its growth and fade-in wait for 3 s,
    // so those begin well after it has arrived.
    if (GameObject* title = gameTitle.get()) {
        Tween::moveTo(title, {108.f, 234.f, 0.f}, 0.8f).local().ease(Ease::Spring);
        Tween::scaleTo(title, {1.f, 1.f, 1.f}, 0.5f).delay(3.f).ease(Ease::Spring);
        Tween::fadeTo(title, 1.f, 0.5f).delay(3.f).ease(Ease::Spring);
    }

    enableAll({levelTitle}, false);
    slide(scriptLevelUI, false);
    // A duration of zero snaps the level items and the back button away, unlike the map and strips
    // below, which shrink over 0.5 s.
    for (GameObject* item : levelItems()) scaleXY(item, {0.f, 0.f}, 0.f, Ease::OutExpo);
    scaleXY(btn_Back.get(), {0.f, 0.f}, 0.f, Ease::OutExpo);
    for (GameObject* o : {mg_map.get(), down_strip.get(), up_strip.get(), up_panel.get()})
        scaleXY(o, {0.f, 0.f}, 0.5f, Ease::Spring);

    // Must follow the stopTweens call above: MenuUI queues the sound button's entrance at 3.6 s,
    // and stopping afterwards would cancel it. By then the button's 0.5 s shrink has long
    // finished.
    MenuUI();

    playFadingIn(Menu_BG);
    // The level music is faded to silence but not stopped; playFadingIn calls play on it again
    // when the level page opens.
    fadeVolume(LS_BG, 0.f, 0.5f);

    scaleXY(LS_Home.get(), {0.f, 0.f}, 0.5f, Ease::Spring);
    scaleXY(LS_Mg.get(), {0.f, 0.f}, 0.5f, Ease::Spring);

    if (NewUI* overlay = NewUI::Instance) overlay->ShowAllNewUI(0);
}

// The delays stagger the entrances: more-games at 1.0 s, settings at 1.3 s, and the others between
// 3.2 s and 3.6 s. The state becomes Main immediately, so Back is already ignored while buttons
// are still arriving.
void MenuHandler::MenuUI() {
    slide(script_menuUI, true);
    scaleXY(btn_playGame.get(), {0.8f, 0.75f}, 0.2f, Ease::Linear, 3.4f);
    scaleXY(btn_settings.get(), {1.f, 1.f}, 1.2f, Ease::OutElastic, 1.3f);
    scaleXY(btn_moreGames_Menu.get(), {1.f, 1.f}, 1.2f, Ease::OutElastic, 1.0f);
    scaleXY(btn_achiev.get(), {3.56f, 1.31f}, 1.2f, Ease::OutElastic, 3.5f);
    scaleXY(btn_lb.get(), {20.f, 4.48f}, 0.f, Ease::Linear, 3.2f);
    scaleXY(btn_sound.get(), {3.08f, 1.23f}, 0.5f, Ease::Spring, 3.6f);
    stateMenu = EnumClass::MenuState::Main;
}

// Leaves stateMenu alone; the method that opens the next page sets it. A caller that wants the
// sound button on its own page must queue that entrance after this call, because the button's
// tweens are stopped here.
void MenuHandler::RemovePlay() {
    // Entrances still waiting for their delay would bring the buttons back on the next page.
    stopTweens({btn_playGame, gameTitle, btn_settings, btn_moreGames_Menu, btn_achiev, btn_lb, btn_sound});
    scaleXY(btn_playGame.get(), {0.f, 0.f}, 0.21f, Ease::Linear);
    scaleXYZ(gameTitle.get(), {0.f, 0.f, 0.f}, 0.1f, Ease::Linear);
    for (GameObject* o : {btn_settings.get(), btn_moreGames_Menu.get(), btn_achiev.get(), btn_lb.get()})
        scaleXY(o, {0.f, 0.f}, 0.21f, Ease::OutElastic);
    scaleXY(btn_sound.get(), {0.f, 0.f}, 0.5f, Ease::Spring);
    if (Menu_Page) startRoutine(hideLater(Menu_Page, kPageHideDelay));
}

void MenuHandler::Play() {
    // Set before LevelSelectionUI, which opens the page for whichever theme is stored.
    StaticVariables::sv_themeSelected = "City";
    LevelSelectionUI();
    RemovePlay();
}

void MenuHandler::ThemeSelected(int themeNumber) {
    static const char* const themes[] = {"Snow", "City", "Desert"};
    // Guards the array index below: 1 to 3 map to entries 0 to 2, so 3 gives themes[2], "Desert".
    if (themeNumber < 1 || themeNumber > 3) return;
    StaticVariables::sv_themeSelected = themes[themeNumber - 1];
    LevelSelectionUI();
}

// Puts elements in their starting pose with zero-length tweens, then queues the entrances. The
// theme must already be stored in StaticVariables, and the strip is placed twice: a default
// position first, then one that follows the City progress.
void MenuHandler::LevelSelectionUI() {
    if (GameObject* page = LevelSelection_Page.get()) page->setActive(true);
    scaleXYZ(gameTitle.get(), {0.f, 0.f, 0.f}, 0.1f, Ease::Linear);

    GameObject* strip = LS_ViewPort.get();
    if (strip) {
        const float z = strip->transform().localPosition().z;
        // Default place for the strip, used when the stored progress falls outside 1 to 20. The
        // current z is kept here, while the progress placement below sets it to 0.
        Tween::moveTo(strip, {6518.f, -20.f, z}, 0.f).local().ease(Ease::Linear);
    }

    scaleXY(levelTitle.get(), {3.f, 3.f}, 0.f, Ease::Linear);
    // Snapped to zero because both buttons are shared with the settings page and may still be at
    // full size; they grow back after 2.2 s below.
    scaleXY(btn_moreGames.get(), {0.f, 0.f}, 0.f, Ease::Linear);
    scaleXY(btn_home.get(), {0.f, 0.f}, 0.f, Ease::Linear);

    slide(scriptLevelUI, true);

    if (LevelSelectionManager* levels = LevelSelectionManager::static_levelmgr) {
        levels->ThemeSelected();
        levels->ThemePointer();
    }

    scaleXY(mg_map.get(), {1.f, 1.f}, 0.2f, Ease::Spring);
    for (GameObject* o : {btn_Back.get(), btn_moreGames.get(), btn_home.get()})
        scaleXY(o, {1.f, 1.f}, 0.5f, Ease::Spring, 2.2f);
    scaleXY(up_panel.get(), {1.f, 3.f}, 0.3f, Ease::Spring);
    scaleXY(up_strip.get(), {1.f, 1.f}, 0.3f, Ease::Spring);
    scaleXY(down_strip.get(), {1.f, 1.f}, 0.3f, Ease::Spring);
    scaleXY(LS_Home.get(), {1.f, 1.f}, 0.5f, Ease::Spring, 1.f);
    scaleXY(LS_Mg.get(), {1.f, 1.f}, 0.5f, Ease::Spring, 1.f);

    enableAll({levelTitle}, true);
    // Repeats the title and pointer set-up one second later, once the entrances have started.
    startRoutine(pointersAgain());

    stateMenu = EnumClass::MenuState::levelSelectionPage;

    fadeVolume(Menu_BG, 0.f, 0.5f);
    playFadingIn(LS_BG);

    struct StripRow {
        int upTo;  // City progress values upTo - 1 and upTo
        float worldX, localX;
    };
    // The row is picked by position, two progress values to a row, so rows must stay in ascending
    // order without gaps.
    static const StripRow rows[] = {
        {2, 8347.f, 6518.f},  {4, 7515.f, 5711.f},   {6, 6682.f, 4092.f},   {8, 5900.f, 4104.f},
        {10, 5082.f, 3313.5f}, {12, 4283.f, 2515.f}, {14, 3473.f, 1709.f},  {16, 2702.f, 10920.f},
        {18, 1858.f, 10920.f}, {20, 997.f, 1013.f},
    };
    const int v = hw::prefs::store().getInt(GameSaveData::prefs_cityLvl);
    if (strip && v >= 1 && v <= 20) {
        // Integer division pairs the values: 5 and 6 both give index 2 (x 6682), and 20 gives
        // index 9, the last row. The range test above keeps the index inside the table.
        const StripRow& row = rows[(v - 1) / 2];
        strip->transform().setLocalPosition({row.localX, -20.f, 0.f});
        // Without .local() the target is a world position, unlike the earlier move of the strip,
        // hence the separate worldX and localX columns.
        Tween::moveTo(strip, {row.worldX, -20.f, 0.f}, 0.f).ease(Ease::Linear);
    }
    if (NewUI* overlay = NewUI::Instance) overlay->HideNewAllUI();
}

hw::Routine MenuHandler::pointersAgain() {
    co_await hw::waitSeconds(1.f);
    enableAll({levelTitle}, true);
    if (LevelSelectionManager* levels = LevelSelectionManager::static_levelmgr) levels->ThemePointer();
}

// stateMenu stays as it was, so after the panel closes Back acts for the page beneath it.
void MenuHandler::KeysMenu() {
    KeysPage* keys = Keys_Page.get();
    if (!keys) return;
    keys->gameObject().setActive(true);
    if (NewUI* overlay = NewUI::Instance) overlay->HideNewAllUI();
}

void MenuHandler::KeysBack() {
    KeysPage* keys = Keys_Page.get();
    // Closing a panel that isn't open does nothing, which keeps a stray call from bringing the
    // overlay back.
    if (!keys || !keys->gameObject().activeSelf()) return;
    keys->gameObject().setActive(false);
    if (NewUI* overlay = NewUI::Instance) overlay->ShowAllNewUI(0);
}

void MenuHandler::SettingsMenu() {
    if (KeysPage* keys = Keys_Page.get()) keys->gameObject().setActive(false);
    if (GameObject* page = Setting_Page.get()) page->setActive(true);
    scaleXYZ(gameTitle.get(), {0.f, 0.f, 0.f}, 0.1f, Ease::Linear);
    // Comes before the entrances below because it stops the sound button's tweens and shrinks it
    // over 0.5 s; the entrance queued at 1.2 s then starts from a finished shrink.
    RemovePlay();
    enableAll({BlackPanel_Sett}, true);

    scaleXY(btn_home.get(), {1.f, 1.f}, 0.5f, Ease::Spring, 1.f);
    scaleXY(btn_sound.get(), {1.f, 1.f}, 0.5f, Ease::Spring, 1.2f);
    scaleXY(btn_moreGames.get(), {1.f, 1.f}, 0.5f, Ease::Spring, 1.5f);
    for (hw::Component* c : {Settings.get(), Panel_Sett.get(), up_panel2.get(), up_strip2.get(), down_strip2.get()})
        scaleXY(c, {1.f, 1.f}, 0.5f, Ease::Spring);

    enableAll({Panel_Sett, Settings, sterring, joystick, sterring_Text, joystick_Text, Changecontrl_Text}, true);

    slide(script_menuUI, false);
    slide(script_settingsUI, true);

    startRoutine(showSettingsExtras());
    stateMenu = EnumClass::MenuState::SettingsPage;
}

void MenuHandler::AwardsMenu() { recordsPage(Awards_Page, Awards_Board, EnumClass::MenuState::AwardsPage); }

void MenuHandler::RankingMenu() { recordsPage(Ranking_Page, Ranking_Board, EnumClass::MenuState::RankingPage); }

// Without a page it returns before touching anything, so the main page and stateMenu stay valid. A
// missing board only loses its animation.
void MenuHandler::recordsPage(GameObject* page, GameObject* board, EnumClass::MenuState state) {
    if (!page) return;
    page->setActive(true);
    RemovePlay();
    if (board) {
        // Gives the board a zero start in x and y so that it grows on each opening; z is set to 1
        // because the tween changes only x and y.
        board->transform().setLocalScale({0.f, 0.f, 1.f});
        scaleXY(board, {1.f, 1.f}, 0.5f, Ease::Spring, 0.1f);
    }
    scaleXY(btn_home.get(), {1.f, 1.f}, 0.5f, Ease::Spring, 0.5f);
    if (NewUI* overlay = NewUI::Instance) overlay->HideNewAllUI();
    stateMenu = state;
}

hw::Routine MenuHandler::showSettingsExtras() {
    co_await hw::waitSeconds(1.f);
    enableAll({integer, BlackPanel_Sett}, true);
}

void MenuHandler::firstRunSound() {
    hw::PrefStore& store = hw::prefs::store();
    // The stored marker limits this to one run, so a player's later "Off" is not overwritten at
    // the next start.
    if (store.getInt("OneTimeSoundCheck") != 0) return;
    store.setString("Sound", "On");
    store.setInt("OneTimeSoundCheck", 1);
    hw::AudioListener::setVolume(1.f);
}

void MenuHandler::showSoundPicture(int index) {
    // The size test covers both indexes that callers pass, 0 and 1.
    if (hw::Image* picture = Btn_Sound.get(); picture && OnOff_Btns.size() >= 2) picture->sprite = OnOff_Btns[index];
}

void MenuHandler::CheckSound() {
    if (hw::prefs::store().getString("Sound") != "On") {
        hw::AudioListener::setVolume(0.f);
        showSoundPicture(1);
    } else {
        hw::AudioListener::setVolume(1.f);
        showSoundPicture(0);
    }
}

void MenuHandler::SwitchSound() {
    hw::PrefStore& store = hw::prefs::store();
    // Uses the same test as CheckSound, so any value other than "On" counts as off and the first
    // press turns sound on.
    if (store.getString("Sound") != "On") {
        showSoundPicture(0);
        store.setString("Sound", "On");
        hw::AudioListener::setVolume(1.f);
    } else {
        showSoundPicture(1);
        hw::AudioListener::setVolume(0.f);
        store.setString("Sound", "Off");
    }
}

void MenuHandler::TutorialDone() {
    if (GameObject* camera = mg_menuCamera.get()) camera->setActive(true);
}

void MenuHandler::TutorialComplete() {
    StaticVariables::sv_tutorialDone = true;
    GameTitle();
}

// Writes only absent keys, so existing progress survives. Level progress counts from 1, which the
// strip lookup and the garage's "minus 3" sum both rely on.
void MenuHandler::PlayerPrefsStart() {
    hw::PrefStore& store = hw::prefs::store();
    for (const std::string* key : {&GameSaveData::prefs_cityLvl, &GameSaveData::prefs_snowLvl,
                                   &GameSaveData::prefs_desertLvl, &GameSaveData::prefs_trucks})
        if (!store.hasKey(*key)) store.setInt(*key, 1);
    if (!store.hasKey(StaticVariables::countforlevel)) store.setInt(StaticVariables::countforlevel, 0);
}
