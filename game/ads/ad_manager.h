#pragma once
// The single entry point to ads and the app store. Lives in the boot scene, survives every
// scene load, counts app starts and hands over to the scene at build position 1.
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"

#include <functional>
#include <string>

// The boot scene's ad wrapper as the AdManager sees it: the behaviour that talks to the
// ad-mediation service registers itself here while it lives. Until one exists every ad request
// does nothing.
class AdWrapper {
public:
    static AdWrapper* Instance;

    virtual ~AdWrapper() = default;
    // Shows a loaded interstitial, or starts loading one for a later request.
    virtual void ShowInterstitial() = 0;
    // Shows a reward video when one is available, else nothing.
    virtual void ShowRewardedVideo() = 0;
    // Shows the bottom banner and loads the next one.
    virtual void ShowBanner() = 0;
    virtual void DestroyBanner() = 0;
};

class AdManager : public hw::Behaviour {
public:
    std::string PackageName;
    int rewardnum = 0;
    hw::Ref<hw::GameObject> loadingimage;

    // The registered AdManager; when none is registered, the first one among the loaded scene
    // objects is registered and returned; null when there is none.
    static AdManager* instance();

    void onCreate() override;
    void onDestroy() override;

    // Shows the loading picture and loads build position 1 one second later.
    void CallMenu();
    void callbonus() { CallMenu(); }
    hw::Routine callnextscene();

    // Ad requests, passed to the registered AdWrapper; nothing happens without one.
    void ShowInterstitial();
    // A reward video that grants nothing but OnRewardedEarned's own effect; drops a reward a
    // video control is still waiting for.
    void ShowRewarded();
    // Shows a reward video for a video control of the game: when the service reports the
    // reward of this video, `onReward` runs once (after OnRewardedEarned). A later request
    // replaces a reward that has not come yet. The callback must check its own handles.
    void ShowRewarded(std::function<void()> onReward);
    void Showbanner();
    void Hidebanner();
    // The service reports a completed reward video: with rewardnum 14 runs CallMenu, else nothing.
    void OnRewardedEarned();
    // Opens the game's store listing (its "id" is PackageName) in the system browser, then
    // stores 1 under "Rateclick" whether or not the page could be opened.
    void RateUS();
    // Opens the maker's developer page on the store in the system browser.
    void MoreGames();

    HW_OPERATIONS(AdManager, CallMenu, callbonus, ShowInterstitial, ShowRewarded, Showbanner, Hidebanner,
                  OnRewardedEarned, RateUS, MoreGames)

private:
    std::function<void()> pendingReward_;
    static AdManager* instance_;
    friend void resetGameStatics();
};
