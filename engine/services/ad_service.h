#pragma once
// The ad-mediation service as the game sees it: interstitials, reward videos and a banner, and
// the events the service reports back. Every call and every event is on the main thread; events
// may be reported from inside a call (a show reports "opened" at once) or from a later frame.
//
// One service is installed for the process (installAdService); the registry calls its
// advance() once per frame, after routines and before onLateFrame, with the frame's real time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hw {

enum class AdFormat { Interstitial, RewardedVideo, Banner };

// Banner sizes of the mediation standard, in density-independent points: 320x50, 320x90,
// 300x250, 728x90.
enum class BannerSize { Standard, Large, Rectangle, Leaderboard };
enum class BannerPosition { Top, Bottom };

enum class AdEventKind {
    RewardEarned,  // a reward video has earned its reward
    Opened,        // an ad is on screen
    Closed,        // an ad left the screen
    Failed,        // a load or a show did not work; `message` says why
    Clicked,       // the player pressed the ad itself
    Availability,  // an ad became ready (`available` true) or stopped being ready
    Impression,    // an ad was seen (counted once per show)
};

struct AdEvent {
    AdEventKind kind = AdEventKind::Opened;
    AdFormat format = AdFormat::Interstitial;
    bool available = false;  // Availability only
    std::string message;     // Failed: the reason; else what was shown, if anything
};

// "interstitial opened", "reward video failed: none ready"..., for log lines.
std::string describe(const AdEvent& event);

using AdListener = std::function<void(const AdEvent&)>;

// Keeps a listener subscribed while it lives; moving it moves the subscription. Safe to destroy
// after the service is gone.
class AdSubscription {
public:
    AdSubscription() = default;
    AdSubscription(AdSubscription&&) noexcept = default;
    AdSubscription& operator=(AdSubscription&& other) noexcept;
    AdSubscription(const AdSubscription&) = delete;
    AdSubscription& operator=(const AdSubscription&) = delete;
    ~AdSubscription() { cancel(); }

    // Stops the listener; it is not called again, even by an event being reported right now.
    void cancel();
    bool active() const;

private:
    friend class AdService;
    struct Entry;
    struct Listeners;
    std::weak_ptr<Listeners> listeners_;
    uint64_t id_ = 0;
};

class AdService {
public:
    AdService();
    virtual ~AdService();
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    // Starts the service with the app's key for it. Loads before this fail (Failed event).
    virtual void initialise(const std::string& appKey) = 0;
    // Starts loading an interstitial; Availability(true) once it is ready. A load while one is
    // loading or ready changes nothing.
    virtual void loadInterstitial() = 0;
    virtual bool isInterstitialReady() const = 0;
    // Shows the ready interstitial (Opened, Impression, later Closed); without one reports Failed.
    virtual void showInterstitial() = 0;
    // Reward videos load by themselves once the service is initialised and again after each show.
    virtual bool isRewardedVideoAvailable() const = 0;
    // Shows a reward video (Opened, Impression, later RewardEarned then Closed); without one
    // reports Failed.
    virtual void showRewardedVideo() = 0;
    // Starts loading a banner of this size for this edge of the screen; Availability(true) when
    // loaded. A banner on screen stays there while the next one loads.
    virtual void loadBanner(BannerSize size, BannerPosition position) = 0;
    // Puts the loaded banner on screen; without one reports Failed.
    virtual void showBanner() = 0;
    // Takes the banner off the screen and drops it; the next one must be loaded again.
    virtual void destroyBanner() = 0;
    // While paused (the app is in the background) the service's timers hold.
    virtual void setPaused(bool paused) = 0;
    // Once per frame with the frame's real seconds, called by the registry.
    virtual void advance(float realSeconds) { (void)realSeconds; }

    // Calls `listener` with every event from now on, while the returned subscription lives.
    // Listeners run in the order they subscribed; one may subscribe or cancel others.
    [[nodiscard]] AdSubscription subscribe(AdListener listener);

protected:
    // Hands an event to every listener subscribed when it is reported.
    void report(const AdEvent& event);

private:
    std::shared_ptr<AdSubscription::Listeners> listeners_;
};

// The installed service, or null when none is (every caller checks).
AdService* adService();
// Installs `service` for the process, destroying the one installed before; null uninstalls.
// Not from inside one of the old service's calls or events.
void installAdService(std::unique_ptr<AdService> service);

} // namespace hw
