/*
 * Runs the garage, where the player browses five trucks, unlocks them and starts a level with the
 * chosen one. Ownership lives in a stored array of flags, and both cash purchases and video
 * countdowns end by setting a truck's flag there; the widgets are then refreshed from the store.
 * Browsing also tells the garage camera which stand to glide to. Starting a level passes the truck
 * and theme on through static variables before the loading scene is opened. A separate component
 * shows one truck from a numbered list and reloads the scene when the number changes.
 */
#include "game/ui/frontend/truck_selection.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/single_instance.h"
#include "engine/core/time.h"
#include "engine/core/translation.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_forms.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/static_variables.h"
#include "game/core/store_manager_zeth.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kTrucks = 5;
const char* const kOwnedText = "这辆卡车可用";
// Differs from the text above only by its trailing space, which still makes it a different string
// for hw::tr.
const char* const kOwnedTextAfterBrowsing = "这辆卡车可用 ";

// Trucks are indexed from 0 but the keys count from 1, so index 1 gives "truckvideo2".
std::string videoKey(int truckIndex) { return "truckvideo" + std::to_string(truckIndex + 1); }

void setShown(hw::Component* c, bool shown) {
    if (c) c->gameObject().setActive(shown);
}

// Gives null for an index outside the list as well as for an empty reference, so lists filled in
// the scene may be shorter than the number of trucks.
template <class T>
T* at(const std::vector<hw::Ref<T>>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)].get() : nullptr;
}

} // namespace

// --- TruckSelectionManager ---

std::vector<int> TruckSelectionManager::readTruckFlags() {
    std::vector<int> flags = hw::getIntArray(StoreManager_zeth::IngameTrucks, 0, kTrucks);
    // A damaged value reads as fewer elements (or none); the garage indexes all five.
    if (flags.size() < kTrucks) flags.resize(kTrucks, 0);
    return flags;
}

// Marks the first truck as owned in the returned copy and in UnlockArr, without storing it. Code
// that writes flags back starts from readTruckFlags instead, so this forced value isn't saved. The
// write to index 0 relies on readTruckFlags returning at least five elements.
std::vector<int> TruckSelectionManager::readOwnedFlags() {
    std::vector<int> flags = readTruckFlags();
    flags[0] = 1;
    UnlockArr = flags;
    return flags;
}

void TruckSelectionManager::onEnable() { hw::claimInstance(static_truckManager, this); }

void TruckSelectionManager::onDisable() { hw::releaseInstance(static_truckManager, this); }

void TruckSelectionManager::onStart() {
    hw::PrefStore& store = hw::prefs::store();
    // Each missing countdown starts at the truck's own number: 2 for the second truck, up to 5 for
    // the fifth. Existing keys are kept so that videos already watched still count.
    for (int k = 2; k <= kTrucks; ++k) {
        const std::string key = "truckvideo" + std::to_string(k);
        if (!store.hasKey(key)) store.setInt(key, k);
    }
    for (int i = 1; i < kTrucks; ++i)
        if (hw::Text* t = at(texts, i)) t->text = std::to_string(store.getInt(videoKey(i), 0));
    hideVideoControls();

    auto sound = [](const char* name) { return hw::getComponentOf<hw::AudioSource>(hw::findObject(name)); };
    Move_Sound = sound("MoveCam_Sound");
    Bg_Sound = sound("Bg_Sound");
    Rain_Sound = sound("Rain_Sound");
    if (hw::AudioSource* bg = Bg_Sound.get()) {
        bg->play();
        hw::Tween::volumeTo(&bg->gameObject(), 0.7f, 2.5f);
    }
    if (hw::AudioSource* rain = Rain_Sound.get()) {
        rain->play();
        hw::Tween::volumeTo(&rain->gameObject(), 0.5f, 3.f);
    }

    if (hw::Image* prev = Btn_Prev.get()) prev->setEnabled(false);
    mi_truckNumber = 0;
    if (hw::GameObject* first = at(mg_truckArray, 0)) first->setActive(true);

    // Each theme's progress starts at 1 once the menu has created the keys, so subtracting 3
    // leaves the levels gained: 1+1+1 gives 0, and 4+2+1 gives 4.
    mi_unlockedTrucks = store.getInt(GameSaveData::prefs_snowLvl, 0) + store.getInt(GameSaveData::prefs_cityLvl, 0) +
                        store.getInt(GameSaveData::prefs_desertLvl, 0) - 3;

    // Needs mi_truckNumber set first. Its message is replaced by the next line, but the call also
    // refreshes UnlockArr.
    UnlockTextChange();
    setMessage(hw::tr(kOwnedText));
    writeCashLine();
}

void TruckSelectionManager::NextTruck() {
    if (mi_truckNumber == kTrucks - 1) return;
    browseTo(mi_truckNumber + 1);
}

void TruckSelectionManager::PrevTruck() {
    if (mi_truckNumber == 0) return;
    browseTo(mi_truckNumber - 1);
}

// The index is stored first because UnlockTextChange reads it. Checkbutton runs after showTruck so
// that an owned truck ends with the owned message and no video controls.
void TruckSelectionManager::browseTo(int index) {
    mi_truckNumber = index;
    UnlockTextChange();
    showTruck(index);
    Checkbutton(index);
    writeCashLine();
    schedule(&TruckSelectionManager::De_Lay_Sound, 0.35f);
}

void TruckSelectionManager::showTruck(int index) {
    // The arrows are disabled at the two ends, matching NextTruck and PrevTruck, which stop there
    // instead of wrapping round.
    if (hw::Image* next = Btn_Next.get()) next->setEnabled(index != kTrucks - 1);
    if (hw::Image* prev = Btn_Prev.get()) prev->setEnabled(index != 0);
    if (CamForTS* cam = CamForTS::Instance) {
        switch (index) {
        case 0: cam->At_FirstTruck(); break;
        case 1: cam->At_SecTruck(); break;
        case 2: cam->At_ThirdTruck(); break;
        case 3: cam->At_ForthTruck(); break;
        default: cam->At_FifthTruck(); break;
        }
    }
    if (index == 0) {
        hideVideoControls();
        return;
    }
    // A countdown of 0 means the truck was unlocked through videos, so the message panel is
    // hidden. A truck bought with cash keeps its remaining count and still shows the panel.
    if (hw::prefs::store().getInt(videoKey(index), 0) == 0) {
        setVideoControlShown(index, false);
        setMessageShown(false);
    } else {
        setMessageShown(true);
    }
    for (int i = 1; i < kTrucks; ++i)
        if (i != index) setVideoControlShown(i, false);
}

void TruckSelectionManager::TruckToStart() { Checkpurchase(mi_truckNumber); }

// Has three outcomes: an owned truck starts the level, too little cash leads back to the menu, and
// otherwise the truck is bought. Buying doesn't start the level; the next press does, because the
// flag then reads 1.
void TruckSelectionManager::Checkpurchase(int truckIndex) {
    if (truckIndex < 0 || truckIndex >= kTrucks) return;
    const std::vector<int> owned = readOwnedFlags();
    const int flag = owned[static_cast<size_t>(truckIndex)];
    if (flag == 1) {
        hw::logLine("go to lvl with truck " + std::to_string(1));
        // The value 2 passes every test in FurtherProcess (at least 2, at most 3, 4 or 5), so an
        // owned truck is never held back by level progress.
        mi_unlockedTrucks = 2;
        FurtherProcess();
        return;
    }
    hw::logLine("Exists in purchase " + std::to_string(flag));
    const int price = StoreManager_zeth::truckPrices[static_cast<size_t>(truckIndex)];
    // The comparison is strict, so cash exactly equal to the price is enough to buy.
    if (price > StoreManager_zeth::GetCash()) {
        StaticVariables::sv_LoadScene = "MenuScene";
        hw::Engine::get().loadScene("Loading");
        return;
    }
    StoreManager_zeth::DeductCashAndUpdate(price);
    std::vector<int> flags = readTruckFlags();
    flags[static_cast<size_t>(truckIndex)] = 1;
    hw::setIntArray(StoreManager_zeth::IngameTrucks, flags);
    // Must come after the flags are saved, because Checkbutton reads ownership from the store
    // again.
    Checkbutton(truckIndex);
}

// Picks the truck by mi_truckNumber, not by the index given to Checkpurchase; TruckToStart keeps
// the two equal by passing mi_truckNumber.
void TruckSelectionManager::FurtherProcess() {
    if (mi_truckNumber == 0) {
        hw::logLine("T1");
        startLevelWith("T1");
    } else if (mi_truckNumber == 1) {
        if (mi_unlockedTrucks >= 2) startLevelWith("T2");
    } else if (mi_truckNumber == 2) {
        if (mi_unlockedTrucks <= 3) startLevelWith("T3");
    } else if (mi_truckNumber == 3) {
        if (mi_unlockedTrucks <= 4) startLevelWith("T4");
    } else if (mi_truckNumber == 4) {
        if (mi_unlockedTrucks <= 5) startLevelWith("T5");
    }
    UnlockTextChange();
}

void TruckSelectionManager::startLevelWith(const char* truckName) {
    // A garage entered on its own (no theme chosen on the level page) starts City Level 1,
    // rather than a loading screen with nothing to load.
    const std::string& theme = StaticVariables::sv_themeSelected;
    if (theme != "Snow" && theme != "City" && theme != "Desert") {
        hw::logLine("No theme chosen: the garage starts City Level1");
        StaticVariables::sv_themeSelected = "City";
        StaticVariables::sv_levelSelected = "Level1";
    }
    StaticVariables::sv_truckSelected = truckName;
    // Copied after the fallback above, so it names one of the three themes even when none had been
    // chosen.
    StaticVariables::sv_LoadScene = StaticVariables::sv_themeSelected;
    hw::Engine::get().loadScene("Loading");
}

void TruckSelectionManager::UnlockTextChange() {
    const std::vector<int> owned = readOwnedFlags();
    const int i = std::clamp(mi_truckNumber, 0, kTrucks - 1);
    if (owned[static_cast<size_t>(i)] == 1)
        setMessage(hw::tr(kOwnedTextAfterBrowsing));
    else
        setMessage(hw::tr("解锁卡车需要 {0} 现金", StoreManager_zeth::truckPrices[static_cast<size_t>(i)]));
}

// Btn_Buy must hold two pictures whenever Btn_Play is set: 1 for an owned truck, 0 for one still
// to buy. A truck that isn't owned keeps the price message UnlockTextChange has already written.
void TruckSelectionManager::Checkbutton(int Checknumber) {
    const std::vector<int> owned = readOwnedFlags();
    const bool isOwned = Checknumber >= 0 && Checknumber < kTrucks && owned[static_cast<size_t>(Checknumber)] == 1;
    hw::Image* play = Btn_Play.get();
    if (isOwned) {
        if (play) play->sprite = Btn_Buy[1];
        hw::logLine("Exists in purchase " + std::to_string(Checknumber));
        setMessage(hw::tr(kOwnedText));
        hideVideoControls();
    } else if (play) {
        play->sprite = Btn_Buy[0];
    }
    writeCashLine();
}

// These handlers store the zero-based truck index, one less than the number in their name;
// checkWatchVideoUnlock later acts on it.
void TruckSelectionManager::watchvideo2btn() { currentButton = 1; }
void TruckSelectionManager::watchvideo3btn() { currentButton = 2; }
void TruckSelectionManager::watchvideo4btn() { currentButton = 3; }
void TruckSelectionManager::watchvideo5btn() {
    currentButton = 4;
    hw::logLine("you have clicked videos btn");
}

// Counts one video for the truck in currentButton, or clears its countdown outright. The third
// truck goes 3, 2, 1, 0 and is unlocked on reaching 0; until then only the number on screen
// changes. Index 0 is refused because the first truck has no countdown.
void TruckSelectionManager::checkWatchVideoUnlock(bool UnlockImmediatly) {
    const int c = currentButton;
    if (c < 1 || c >= kTrucks) return;
    hw::PrefStore& store = hw::prefs::store();
    const std::string key = videoKey(c);
    if (UnlockImmediatly)
        store.setInt(key, 0);
    else
        hw::addToStoredInt(store, key, -1);
    const int count = store.getInt(key, 0);
    if (hw::Text* t = at(texts, c)) t->text = std::to_string(count);
    if (count != 0) return;
    setVideoControlShown(c, false);
    setMessageShown(false);
    std::vector<int> flags = readTruckFlags();
    flags[static_cast<size_t>(c)] = 1;
    hw::setIntArray(StoreManager_zeth::IngameTrucks, flags);
    if (hw::Image* play = Btn_Play.get()) play->sprite = Btn_Buy[1];
    setMessage(hw::tr(kOwnedText));
}

// Borrows currentButton to run the normal unlock for each truck, then leaves it at 0, a value
// checkWatchVideoUnlock ignores.
void TruckSelectionManager::unlockAllTrucksVisually() {
    for (int c = 1; c < kTrucks; ++c) {
        currentButton = c;
        checkWatchVideoUnlock(true);
    }
    currentButton = 0;
}

// Changes only the store, not the widgets. The key uses the truck's number and the flag its index,
// so k = 2 clears "truckvideo2" and sets flags[1].
void TruckSelectionManager::unlockAllTrucks() {
    for (int k = 2; k <= kTrucks; ++k) {
        hw::prefs::store().setInt("truckvideo" + std::to_string(k), 0);
        std::vector<int> flags = readTruckFlags();
        flags[static_cast<size_t>(k - 1)] = 1;
        hw::setIntArray(StoreManager_zeth::IngameTrucks, flags);
    }
}

void TruckSelectionManager::BackToLevelSelection() {
    // MenuHandler::onStart reads this flag and opens the level page instead of the main page.
    StaticVariables::sv_goToLvl = true;
    StaticVariables::sv_LoadScene = "MenuScene";
    hw::Engine::get().loadScene("Loading");
}

void TruckSelectionManager::ShareToUnlock(int) {}

void TruckSelectionManager::De_Lay_Sound() {
    if (hw::AudioSource* s = Move_Sound.get()) s->play();
}

void TruckSelectionManager::writeCashLine() {
    if (hw::Text* t = Cash_Avail.get()) t->text = hw::tr("现金：{0}", StoreManager_zeth::GetCash());
}

void TruckSelectionManager::setMessage(const std::string& message) {
    if (hw::Text* t = mtext_locks.get()) t->text = message;
}

void TruckSelectionManager::setMessageShown(bool shown) {
    setShown(panel_text.get(), shown);
    setShown(mtext_locks.get(), shown);
}

void TruckSelectionManager::setVideoControlShown(int index, bool shown) {
    setShown(at(texts, index), shown);
    setShown(at(WatchVideos, index), shown);
}

void TruckSelectionManager::hideVideoControls() {
    for (int i = 1; i < kTrucks; ++i) setVideoControlShown(i, false);
}

// --- CamForTS ---

void CamForTS::onCreate() {
    Instance = this;
    // A stand already assigned in the scene is kept; otherwise the camera heads for the first
    // truck.
    if (!camPos) camPos = Truck1_CamPos;
}

void CamForTS::onDestroy() {
    // Clears the pointer only if it still refers to this object, so destroying an older camera
    // doesn't drop a newer one.
    if (Instance == this) Instance = nullptr;
}

void CamForTS::onFrame() {
    const float dt = hw::Time::deltaTime();
    if (hw::GameObject* stand = camPos.get()) {
        hw::Transform& me = transform();
        // Covers a fraction of the remaining distance each frame, which makes the camera slow down
        // as it arrives: a 0.02 s frame moves it 4% of the way. The cap at 1 stops frames longer
        // than 0.5 s from overshooting.
        const float t = std::clamp(2.f * dt, 0.f, 1.f);
        const glm::vec3 p = me.position();
        const glm::vec3 s = stand->transform().position() + glm::vec3(0.5f, 0.f, 0.f);
        me.setPosition(p + (s - p) * t);
        me.setRotation(glm::slerp(me.rotation(), stand->transform().rotation(), std::min(2.f * dt, 1.f)));
    }

    // These keys move only the camera; the selected truck in TruckSelectionManager stays the same.
    if (hw::Input::getKeyDown(hw::Key::P)) At_FirstTruck();
    if (hw::Input::getKeyDown(hw::Key::Y)) At_SecTruck();
    if (hw::Input::getKeyDown(hw::Key::U)) At_ThirdTruck();
    if (hw::Input::getKeyDown(hw::Key::I)) At_ForthTruck();
    if (hw::Input::getKeyDown(hw::Key::O)) At_FifthTruck();

    if (hw::Input::getMouseButtonDown(0)) {
        hw::Camera* eye = hw::Camera::main();
        if (!eye) return;
        const hw::Ray ray = eye->screenPointToRay(hw::Input::mousePosition());
        // Cleared before each cast so that no data from an earlier click remains in the member.
        hit = hw::RaycastHit{};
        if (!hw::Physics::raycast(ray.origin, ray.direction, 50000.f, hit)) return;
        const hw::GameObject* touched = hit.gameObject();
        if (touched && (touched->name == "Nextbtn" || touched->name == "Previewbtn")) hw::logLine("clicked");
    }
}

void CamForTS::At_FirstTruck() { camPos = Truck1_CamPos; }
void CamForTS::At_SecTruck() { camPos = Truck2_CamPos; }
void CamForTS::At_ThirdTruck() { camPos = Truck3_CamPos; }
void CamForTS::At_ForthTruck() { camPos = Truck4_CamPos; }
void CamForTS::At_FifthTruck() { camPos = Truck5_CamPos; }

// --- TruckSelection ---

void TruckSelection::onStart() {
    hw::logLine("selected truck at Start: " + std::to_string(StaticVariables::sv_truckNumber));
    TruckChoice();
}

// Truck numbers count from 1, so number 3 activates entry 2. A number outside 1 to 8 returns
// before RemoveTruck and leaves the current truck showing.
void TruckSelection::TruckChoice() {
    const int n = StaticVariables::sv_truckNumber;
    hw::logLine("Truck Choice called: " + std::to_string(n));
    if (n < 1 || n > 8) return;
    RemoveTruck();
    if (hw::GameObject* truck = at(mg_truckArray, n - 1)) truck->setActive(true);
}

void TruckSelection::RemoveTruck() {
    hw::logLine("Remove called");
    for (size_t i = 0; i < mg_truckArray.size(); ++i) {
        if (hw::GameObject* truck = mg_truckArray[i].get()) truck->setActive(false);
        hw::logLine("Rmove:" + std::to_string(i));
    }
}

// The number is kept in a static variable, so it survives the reload and onStart shows the new
// truck.
void TruckSelection::Truck(int truckID) {
    StaticVariables::sv_truckNumber = truckID;
    hw::logLine("selected truck: " + std::to_string(truckID));
    hw::Engine::get().reloadScene();
}

void TruckSelection::LoadLevel() { hw::Engine::get().reloadScene(); }
