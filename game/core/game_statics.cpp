/*
 * Holds one list of the game's process-wide fields and expands it twice: at namespace scope each
 * entry becomes a definition, and inside resetGameStatics() each becomes an assignment. A field's
 * first value and its reset value therefore come from the same text and cannot drift apart. An
 * entry is the field's name followed by its initial values, or the name alone for an empty or zero
 * field. State the engine keeps for itself (ad service, key bindings, graphics preset) is not in
 * the list, so the reset handles it with separate calls.
 */
#include "game/core/game_statics.h"

#include "engine/input/bindings.h"
#include "engine/render/render_settings.h"
#include "engine/services/ad_service.h"
#include "game/ads/ad_manager.h"
#include "game/ads/new_ui.h"
#include "game/audio/sound.h"
#include "game/cameras/camera_follow.h"
#include "game/cameras/orbit_cameras.h"
#include "game/core/game_manager.h"
#include "game/core/static_variables.h"
#include "game/core/store_manager_zeth.h"
#include "game/rules/save_points.h"
#include "game/setpieces/props.h"
#include "game/ui/frontend/level_selection_manager.h"
#include "game/ui/frontend/load_game_script.h"
#include "game/ui/frontend/menu_backdrop.h"
#include "game/ui/frontend/menu_handler.h"
#include "game/ui/frontend/truck_selection.h"
#include "game/ui/level/level_buttons.h"
#include "game/ui/level/level_replay.h"
#include "game/ui/level/panels.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/input_controls.h"

#include <type_traits>

// Every process-wide field of the game with the value it has when the app starts. The headers
// only declare these fields; this list defines them, so a static added to a class without a line
// here does not link, and resetGameStatics() puts back exactly what the app starts with.
#define HW_GAME_STATICS(X) \
    X(StaticVariables::sv_themeSelected) \
    X(StaticVariables::sv_levelSelected) \
    X(StaticVariables::sv_truckSelected) \
    X(StaticVariables::sv_truckNumber, 0) \
    X(StaticVariables::sv_containerType, 0) \
    X(StaticVariables::sv_LoadScene) \
    X(StaticVariables::sv_levelFailed, false) \
    X(StaticVariables::sv_levelComplete, false) \
    X(StaticVariables::sv_goToLvl, false) \
    X(StaticVariables::sv_tutorialDone, false) \
    X(StaticVariables::sv_rateNO, false) \
    X(StaticVariables::countforlevel, "countforlevel") \
    X(StoreManager_zeth::totalCash, 100) \
    X(GameManager::TOTALSCORE, 0) \
    X(GameManager::LEVELSCORE, 0) \
    X(GameManager::GOODSSCORE, 0) \
    X(GameManager::ChangeControls, 2) \
    X(GameManager::staticscript_GM, nullptr) \
    X(GameManager::mi_runHits, 0) \
    X(GameManager::mb_runResumed, false) \
    X(GameManager::mf_runStartedAt, 0.0) \
    X(GameManager::LASTWIN) \
    X(LevelReplay::recording) \
    X(LevelReplay::wonRun) \
    X(LevelReplay::hasWonRun, false) \
    X(LevelReplay::watching, false) \
    X(LevelReplay::playhead, 0) \
    X(LevelReplay::exitAsked, false) \
    X(LevelReplay::playerStore) \
    X(LevelReplay::frameFilter, 0) \
    X(LoadGameScript::levelName) \
    X(AdManager::instance_, nullptr) \
    X(AdWrapper::Instance, nullptr) \
    X(InputControls::staticScript_IC, nullptr) \
    X(CameraFollow::camviewvalue, 0) \
    X(skibokschange::world, 1) \
    X(SimpleActivatorMenu::mscript_cameraChange, nullptr) \
    X(CameraTouchMovementControl::Instance, nullptr) \
    X(CraneCameraControl::obj, nullptr) \
    X(SavePointHandler::_instance, nullptr) \
    X(LevelWinAnimation::staticscript_levelWin, nullptr) \
    X(LevelFailAnimation::staticscript_levelFail, nullptr) \
    X(LevelFailPrepopUpAnim::Instance_lfprepopUp, nullptr) \
    X(ButtonEventHandler::instance_buttonEventH, nullptr) \
    X(WatchVideoPop::Instance, nullptr) \
    X(CarController::Instance, nullptr) \
    X(CarController::canResetNow, false) \
    X(CarController::myLastGoodPos, glm::vec3(0.f), glm::vec3(0.f)) \
    X(CarController::myLastAngle, glm::quat(1, 0, 0, 0), glm::quat(1, 0, 0, 0)) \
    X(MenuManager::Round, false) \
    X(MenuManager::ReadyAnim, false) \
    X(MenuManager::mb_Rain, false) \
    X(SettingController::Dsound, false) \
    X(SettingController::obj, nullptr) \
    X(TruckSelectionManager::static_truckManager, nullptr) \
    X(TruckSelectionManager::mi_truckNumber, 0) \
    X(TruckSelectionManager::currentButton, 0) \
    X(TruckSelectionManager::UnlockArr) \
    X(CamForTS::Instance, nullptr) \
    X(MenuHandler::static_menuHandler, nullptr) \
    X(LevelSelectionManager::static_levelmgr, nullptr) \
    X(SoundManager::instance, nullptr) \
    X(SoundManager::SetVolumeEvent) \
    X(SoundManager::MuteEvent) \
    X(BGSoundManager::instance, nullptr) \
    X(NewUI::Instance, nullptr) \
    X(NewUI::mgLinks) \
    X(NewUI::mgTextures)

// The type is taken from the header's declaration, so the list never repeats it:
// X(StoreManager_zeth::totalCash, 100) becomes int StoreManager_zeth::totalCash{100}; and an entry
// without values gets empty braces. The variadic part lets an entry carry several values, as
// CarController::myLastGoodPos does.
#define HW_DEFINE_STATIC(field, ...) std::remove_cvref_t<decltype(field)> field{__VA_ARGS__};
// Assigns a freshly built value, so the field's type must be assignable. For a raw pointer such as
// staticscript_GM this only forgets the object; nothing is destroyed.
#define HW_RESET_STATIC(field, ...) field = std::remove_cvref_t<decltype(field)>{__VA_ARGS__};

// Fields that need run-time initialisation are set up in list order. Static initialisers in other
// source files cannot count on these having run yet.
HW_GAME_STATICS(HW_DEFINE_STATIC)

void resetGameStatics() {
    // The instance pointers become null even if their objects still live; callers that go through
    // them then find nothing.
    HW_GAME_STATICS(HW_RESET_STATIC)
    hw::installAdService(nullptr);
    hw::Bindings::resetAll();
    // The same preset GraphicsChoice::Load() falls back on when none is stored.
    hw::setGraphicsPreset(hw::GraphicsPreset::Medium);
}
