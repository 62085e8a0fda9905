/*
 * Keeps one ad manager alive across scene loads, counts app starts in the stored preferences and
 * passes ad requests on to the registered AdWrapper, if there is one. Entering the boot scene
 * leads from onCreate through CallMenu to callnextscene, which waits a second and loads scene 1. A
 * reward callback is parked in pendingReward_ when a video is requested and taken out again in
 * OnRewardedEarned.
 */
#include "game/ads/ad_manager.h"

#include "engine/core/engine.h"
#include "engine/prefs/pref_forms.h"
#include "engine/prefs/prefs.h"
#include "engine/services/browser.h"
#include "game/ads/store_settings.h"

#include <utility>

AdManager* AdManager::instance() {
    if (!instance_) instance_ = hw::Engine::get().findObjectOfType<AdManager>();
    return instance_;
}

void AdManager::onCreate() {
    if (instance_ && instance_ != this) {
        // The boot scene was entered again: the first AdManager stays, counts no new start, and
        // hands over to the first scene once more so that the player is not left on the boot
        // screen.
        hw::destroy(&gameObject());
        instance_->CallMenu();
        return;
    }
    instance_ = this;
    hw::Engine::get().dontDestroyOnLoad(&gameObject());
    auto& store = hw::prefs::store();
    // A count that reads 0 is written back as 0, so the key exists; the add below then makes the
    // very first start 1.
    if (store.getInt("sessioncount") == 0) store.setInt("sessioncount", 0);
    if (store.getInt("Rateclick") == 0) store.setInt("Rateclick", 0);
    hw::addToStoredInt(store, "sessioncount", 1);
    CallMenu();
}

void AdManager::onDestroy() {
    // Only the registered manager clears the pointer, so a duplicate being destroyed leaves the
    // survivor registered.
    if (instance_ == this) instance_ = nullptr;
}

void AdManager::CallMenu() {
    if (hw::GameObject* image = loadingimage.get()) image->setActive(true);
    startRoutine(callnextscene());
}

hw::Routine AdManager::callnextscene() {
    co_await hw::waitSeconds(1.f);
    hw::Engine::get().loadScene(1);
}

void AdManager::ShowInterstitial() {
    if (AdWrapper* wrapper = AdWrapper::Instance) wrapper->ShowInterstitial();
}

void AdManager::ShowRewarded() {
    pendingReward_ = nullptr;
    if (AdWrapper* wrapper = AdWrapper::Instance) wrapper->ShowRewardedVideo();
}

void AdManager::ShowRewarded(std::function<void()> onReward) {
    pendingReward_ = std::move(onReward);
    if (AdWrapper* wrapper = AdWrapper::Instance) wrapper->ShowRewardedVideo();
}

void AdManager::Showbanner() {
    if (AdWrapper* wrapper = AdWrapper::Instance) wrapper->ShowBanner();
}

void AdManager::Hidebanner() {
    if (AdWrapper* wrapper = AdWrapper::Instance) wrapper->DestroyBanner();
}

void AdManager::OnRewardedEarned() {
    if (rewardnum == 14) CallMenu();
    // The member is emptied before the call, so the callback may request another video and park a
    // new reward.
    if (auto reward = std::exchange(pendingReward_, nullptr)) reward();
}

void AdManager::RateUS() {
    hw::openUrl("https://" + StoreSettings::storeHost + "/store/apps/details?id=" + hw::percentEncode(PackageName));
    hw::prefs::store().setInt("Rateclick", 1);
}

void AdManager::MoreGames() {
    hw::openUrl("https://" + StoreSettings::developerHost + "/store/apps/developer?id=" +
                hw::percentEncode(StoreSettings::developerId));
}
