/*
 * Connects the game's ad requests to the ad service and carries earned rewards back to AdManager.
 * onStart claims the shared wrapper slot, initialises the service, subscribes and asks for the
 * first loads; onDestroy cancels the subscription and gives the slot back. Each request looks the
 * service up again and does nothing when there is none.
 */
#include "game/ads/ad_wrapper.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/single_instance.h"
#include "game/ads/store_settings.h"

void AdServiceWrapper::onStart() {
    // A second wrapper leaves before it subscribes; otherwise both would hear an earned reward and
    // pass it on.
    if (AdWrapper::Instance && AdWrapper::Instance != this) {
        hw::destroy(&gameObject());
        return;
    }
    hw::claimInstance(AdWrapper::Instance, static_cast<AdWrapper*>(this));
    if (!gameObject().transform().parent()) hw::Engine::get().dontDestroyOnLoad(&gameObject());
    hw::AdService* service = hw::adService();
    if (!service) {
        hw::logLine("Ads: no ad service installed; ad requests do nothing");
        return;
    }
    service->initialise(StoreSettings::adAppKey);
    subscription_ = service->subscribe([this](const hw::AdEvent& e) { onAdEvent(e); });
    service->loadInterstitial();
    service->loadBanner(hw::BannerSize::Standard, hw::BannerPosition::Bottom);
}

void AdServiceWrapper::onDestroy() {
    subscription_.cancel();
    hw::releaseInstance(AdWrapper::Instance, static_cast<AdWrapper*>(this));
}

void AdServiceWrapper::onAppPause(bool paused) {
    if (hw::AdService* service = hw::adService()) service->setPaused(paused);
}

void AdServiceWrapper::ShowInterstitial() {
    hw::AdService* service = hw::adService();
    if (!service) return;
    if (service->isInterstitialReady()) {
        service->showInterstitial();
    } else if (!isScheduled(&AdServiceWrapper::LoadInterstitial)) {
        // The isScheduled test keeps a single load pending, however many requests come within that
        // second.
        schedule(&AdServiceWrapper::LoadInterstitial, 1.f);
    }
}

void AdServiceWrapper::LoadInterstitial() {
    if (hw::AdService* service = hw::adService()) service->loadInterstitial();
}

void AdServiceWrapper::ShowRewardedVideo() {
    hw::AdService* service = hw::adService();
    if (!service) return;
    if (service->isRewardedVideoAvailable())
        service->showRewardedVideo();
    else
        hw::logLine("Ads: no reward video ready");
}

void AdServiceWrapper::ShowBanner() {
    hw::AdService* service = hw::adService();
    if (!service) return;
    // Showing uses up the loaded banner. LocalAdService ignores a load request while one is still
    // ready, so the reverse order would leave no next banner on its way.
    service->showBanner();
    service->loadBanner(hw::BannerSize::Standard, hw::BannerPosition::Bottom);
}

void AdServiceWrapper::DestroyBanner() {
    if (hw::AdService* service = hw::adService()) service->destroyBanner();
}

void AdServiceWrapper::onAdEvent(const hw::AdEvent& event) {
    hw::logLine("Ads: " + hw::describe(event));
    // Every event is logged, but only an earned reward goes further.
    if (event.kind != hw::AdEventKind::RewardEarned) return;
    if (AdManager* manager = AdManager::instance()) manager->OnRewardedEarned();
}
