#pragma once
// The game's own ad service: house cards that promote the game's other themes and trucks.
//  - An interstitial is a full-screen card; its close button "AdClose" is greyed out with a
//    count-down and refuses until the card has been up for a while (2 s).
//  - A reward video is a card that counts down ("Reward in 5"), then reports the reward and
//    takes itself down.
//  - The banner is a strip at the bottom (or top) of the screen.
// Loads take a short time. Every time here is real time, so cards count down while the game is
// paused at time scale 0; while the service is paused (the app is in the background) they hold.
// Cards are drawn above every other canvas and catch every press: nothing under them can be
// pressed. They are made under `host` (the ad singleton's object, which survives scene loads),
// so they stay up across scene loads until they close.
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/services/ad_service.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <string>

struct LocalAdSettings {
    float loadSeconds = 0.5f;        // real seconds any load takes
    float closeLockSeconds = 2.f;    // an interstitial cannot be closed before this
    float rewardSeconds = 5.f;       // a reward video's count-down
    int sortingOrder = 30000;        // above every canvas of the game
};

// On the root of a card or the banner: what the player did to it, read by the service at its
// next advance.
class HouseAdCard : public hw::Behaviour {
public:
    bool closable = false;        // AdClose may take the card down
    bool closeRequested = false;
    int presses = 0;              // presses on the ad itself (not on AdClose)

    // Bound to "AdClose": asks the service to take the card down; refused while not closable.
    void Close();
    void onPointerDown(const hw::PointerEvent& event) override;

    HW_OPERATIONS(HouseAdCard, Close)
};

class LocalAdService : public hw::AdService {
public:
    explicit LocalAdService(LocalAdSettings settings = {});

    // Where cards and the banner are made; when it is empty, they go under a root of their own
    // that survives scene loads.
    hw::Ref<hw::GameObject> host;

    void initialise(const std::string& appKey) override;
    void loadInterstitial() override;
    bool isInterstitialReady() const override;
    void showInterstitial() override;
    bool isRewardedVideoAvailable() const override;
    void showRewardedVideo() override;
    void loadBanner(hw::BannerSize size, hw::BannerPosition position) override;
    void showBanner() override;
    void destroyBanner() override;
    void setPaused(bool paused) override;
    void advance(float realSeconds) override;

    // The card on screen (interstitial or reward video), or null.
    hw::GameObject* card() const { return card_.root.get(); }
    // The banner on screen, or null.
    hw::GameObject* banner() const { return banner_.get(); }

private:
    struct Load {
        bool loading = false;
        bool ready = false;
        float left = 0.f;  // real seconds until loaded
    };
    enum class CardKind { None, Interstitial, Reward };
    struct Card {
        CardKind kind = CardKind::None;
        hw::Ref<hw::GameObject> root;
        hw::Ref<HouseAdCard> state;
        hw::Ref<hw::Button> closeButton;
        hw::Ref<hw::GameObject> closeIcon, picture;
        hw::Ref<hw::Text> countdown;  // AdClose's seconds, or the reward's "Reward in N"
        hw::Ref<hw::Image> fill;      // the reward's progress bar
        float elapsed = 0.f;
        int presses = 0;
    };

    void fail(hw::AdFormat format, const std::string& why);
    void startLoad(Load& load, hw::AdFormat format);
    void advanceLoad(Load& load, hw::AdFormat format, float dt);
    void advanceCard(float dt);
    void refreshCard();
    void takeDownCard();
    hw::GameObject* cardParent();

    LocalAdSettings settings_;
    bool initialised_ = false;
    bool paused_ = false;
    Load interstitial_, rewarded_, bannerLoad_;
    hw::BannerSize bannerSize_ = hw::BannerSize::Standard;
    hw::BannerPosition bannerPosition_ = hw::BannerPosition::Bottom;
    Card card_;
    hw::Ref<hw::GameObject> banner_;
    int bannerPresses_ = 0;
    hw::Ref<hw::GameObject> ownRoot_;
    int nextPromo_ = 0;
    int nextBannerPromo_ = 0;
};
