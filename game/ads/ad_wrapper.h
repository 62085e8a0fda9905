#pragma once
// The boot scene's ad wrapper: the one behaviour that talks to the ad-mediation service
// (hw::adService()). Before the boot scene's first frame it registers itself as the AdManager's
// wrapper, starts the service with the game's app key, listens to its events and loads an
// interstitial and a bottom banner. It survives scene loads; a second one (the boot scene entered
// again) removes itself. Without an installed service it logs one line and every request does
// nothing.
#include "engine/core/behaviour.h"
#include "engine/services/ad_service.h"
#include "game/ads/ad_manager.h"

class AdServiceWrapper : public hw::Behaviour, public AdWrapper {
public:
    void onStart() override;
    void onDestroy() override;
    // The app went to the background (true) or came back: the service holds its timers meanwhile.
    void onAppPause(bool paused) override;

    // Shows the loaded interstitial; without one, loads one 1 s of game time later (shown by a
    // later request).
    void ShowInterstitial() override;
    // Shows a reward video when one is available, else nothing.
    void ShowRewardedVideo() override;
    // Puts the loaded banner on screen, then loads the next one for the bottom of the screen.
    void ShowBanner() override;
    void DestroyBanner() override;
    void LoadInterstitial();

    HW_OPERATIONS(AdServiceWrapper, ShowInterstitial, ShowRewardedVideo, ShowBanner, DestroyBanner, LoadInterstitial)

private:
    void onAdEvent(const hw::AdEvent& event);
    hw::AdSubscription subscription_;
};
