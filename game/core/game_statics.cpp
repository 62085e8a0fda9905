/*
 * Returns the game's process-wide state to its app-start values in one run of assignments. Text
 * choices become empty, flags false and instance pointers null, so handlers that look up the level
 * controller find none and skip their work. The preference store is left alone, so saved cash and
 * progress survive the reset. A static field added to one of these classes needs its own line
 * here, with the same value as its initializer.
 */
#include "game/core/game_statics.h"

#include "game/core/game_manager.h"
#include "game/core/static_variables.h"
#include "game/vehicle/car_controller.h"
#include "game/core/store_manager_zeth.h"
#include "game/rules/save_points.h"
#include "game/ads/ad_manager.h"
#include "engine/services/ad_service.h"
#include "game/cameras/camera_follow.h"
#include "game/vehicle/input_controls.h"
#include "game/ui/frontend/load_game_script.h"
#include "game/ui/frontend/truck_selection.h"
#include "game/ui/frontend/menu_backdrop.h"
#include "game/ui/frontend/menu_handler.h"
#include "game/ui/frontend/level_selection_manager.h"
#include "game/ui/level/level_buttons.h"
#include "game/ui/level/panels.h"
#include "game/audio/sound.h"
#include "game/ads/new_ui.h"

void resetGameStatics() {
    StaticVariables::sv_themeSelected.clear();
    StaticVariables::sv_levelSelected.clear();
    StaticVariables::sv_truckSelected.clear();
    StaticVariables::sv_truckNumber = 0;
    StaticVariables::sv_containerType = 0;
    StaticVariables::sv_LoadScene.clear();
    StaticVariables::sv_levelFailed = false;
    StaticVariables::sv_levelComplete = false;
    StaticVariables::sv_goToLvl = false;
    StaticVariables::sv_tutorialDone = false;
    StaticVariables::sv_rateNO = false;
    // Holds the name of a key and not a count, so it goes back to its text; clearing it like the
    // choices above would lose the key.
    StaticVariables::countforlevel = "countforlevel";
    // Same value as GetCash's default for a missing key. With 1600 stored, totalCash is 100 from
    // here until the next GetCash sets it to 1600.
    StoreManager_zeth::totalCash = 100;
    GameManager::TOTALSCORE = 0;
    GameManager::LEVELSCORE = 0;
    GameManager::GOODSSCORE = 0;
    GameManager::ChangeControls = 2;
    // A plain pointer: clearing it destroys no controller, it only hides a live one from callers.
    GameManager::staticscript_GM = nullptr;
    LoadGameScript::levelName.clear();
    AdManager::instance_ = nullptr;
    InputControls::staticScript_IC = nullptr;
    CameraFollow::camviewvalue = 0;
    SimpleActivatorMenu::mscript_cameraChange = nullptr;
    SavePointHandler::_instance = nullptr;
    AdWrapper::Instance = nullptr;
    hw::installAdService(nullptr);
    LevelWinAnimation::staticscript_levelWin = nullptr;
    LevelFailAnimation::staticscript_levelFail = nullptr;
    LevelFailPrepopUpAnim::Instance_lfprepopUp = nullptr;
    ButtonEventHandler::instance_buttonEventH = nullptr;
    WatchVideoPop::Instance = nullptr;
    CarController::Instance = nullptr;
    CarController::canResetNow = false;
    CarController::myLastGoodPos = {glm::vec3(0.f), glm::vec3(0.f)};
    // glm's quaternion constructor takes w first, so (1, 0, 0, 0) is the identity rotation.
    CarController::myLastAngle = {glm::quat(1, 0, 0, 0), glm::quat(1, 0, 0, 0)};
    MenuManager::Round = false;
    MenuManager::ReadyAnim = false;
    MenuManager::mb_Rain = false;
    SettingController::Dsound = false;
    SettingController::obj = nullptr;
    TruckSelectionManager::static_truckManager = nullptr;
    TruckSelectionManager::mi_truckNumber = 0;
    TruckSelectionManager::currentButton = 0;
    TruckSelectionManager::UnlockArr.clear();
    CamForTS::Instance = nullptr;
    MenuHandler::static_menuHandler = nullptr;
    LevelSelectionManager::static_levelmgr = nullptr;
    SoundManager::instance = nullptr;
    SoundManager::SetVolumeEvent.clear();
    SoundManager::MuteEvent.clear();
    BGSoundManager::instance = nullptr;
    NewUI::Instance = nullptr;
    NewUI::mgLinks = {};
    NewUI::mgTextures = {};
}
