// The ad-service registry and the event subscriptions every service shares.
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/services/ad_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A service that does nothing but report what the test tells it to, and count its frames.
class ScriptedService : public hw::AdService {
public:
    double advanced = 0.0;
    // Points to a flag in the test, which the destructor sets. The flag must live longer than the
    // service.
    bool* destroyed = nullptr;
    ~ScriptedService() override {
        if (destroyed) *destroyed = true;
    }
    void initialise(const std::string&) override {}
    void loadInterstitial() override {}
    bool isInterstitialReady() const override { return false; }
    void showInterstitial() override {}
    bool isRewardedVideoAvailable() const override { return false; }
    void showRewardedVideo() override {}
    void loadBanner(hw::BannerSize, hw::BannerPosition) override {}
    void showBanner() override {}
    void destroyBanner() override {}
    void setPaused(bool) override {}
    void advance(float realSeconds) override { advanced += realSeconds; }
    // Sends an event to the listeners through report(), as a real service would. The format is
    // fixed, so the texts heard in the tests speak of a reward video.
    void emit(hw::AdEventKind kind) { report({kind, hw::AdFormat::RewardedVideo, false, {}}); }
};

class AdServiceTest : public ::testing::Test {
protected:
    void SetUp() override { hw::Engine::get().reset(); }
    void TearDown() override {
        // Uninstalling here drops a test's service even when an assertion ended that test early,
        // so the next one starts with none.
        hw::installAdService(nullptr);
        hw::Engine::get().reset();
    }
};

TEST_F(AdServiceTest, InstalledServiceIsSteppedWithRealTimeEvenWhenTheGameStandsStill) {
    EXPECT_EQ(hw::adService(), nullptr);
    auto owned = std::make_unique<ScriptedService>();
    // Ownership moves to the registry on the next line, so this plain pointer is kept for looking
    // at the service while it stays installed.
    ScriptedService* service = owned.get();
    hw::installAdService(std::move(owned));
    EXPECT_EQ(hw::adService(), service);
    hw::Time::setTimeScale(0.f);
    for (int i = 0; i < 30; ++i) hw::Engine::get().frame(0.1f);
    // Thirty frames of 0.1 s add up to 3 s of real time. Had the step been scaled like game time,
    // the sum would be 0.
    EXPECT_NEAR(service->advanced, 3.0, 1e-4);

    bool destroyed = false;
    // The flag is attached only now, just before the replacement that has to set it.
    service->destroyed = &destroyed;
    hw::installAdService(std::make_unique<ScriptedService>());
    EXPECT_TRUE(destroyed) << "the replaced service is destroyed";
    EXPECT_NE(hw::adService(), service);
}

TEST_F(AdServiceTest, ListenersHearEventsInOrderUntilCancelled) {
    ScriptedService service;
    std::vector<std::string> heard;
    hw::AdSubscription a = service.subscribe([&](const hw::AdEvent& e) { heard.push_back("a:" + hw::describe(e)); });
    hw::AdSubscription b = service.subscribe([&](const hw::AdEvent&) { heard.push_back("b"); });
    service.emit(hw::AdEventKind::RewardEarned);
    a.cancel();
    service.emit(hw::AdEventKind::Closed);
    {
        // Moving hands over the subscription itself: b becomes inactive, and the listener is not
        // registered a second time.
        hw::AdSubscription moved = std::move(b);
        EXPECT_FALSE(b.active());
        EXPECT_TRUE(moved.active());
        service.emit(hw::AdEventKind::Opened);
    }
    // Nobody hears this event. The moved subscription ended with its scope, and that cancelled it.
    service.emit(hw::AdEventKind::Opened);
    // The first event reaches a and then b. The next two reach only b, which makes four entries
    // from four events.
    EXPECT_EQ(heard, (std::vector<std::string>{"a:reward video earned its reward", "b", "b", "b"}));
}

TEST_F(AdServiceTest, AListenerCancelledByAnEarlierOneIsNotCalledForThatEvent) {
    ScriptedService service;
    int secondCalls = 0;
    // Declared before the first subscription so that its listener can capture it, and filled in
    // afterwards. The listeners are called in the order they subscribed, so the cancel happens
    // before the second one's turn.
    hw::AdSubscription second;
    hw::AdSubscription first = service.subscribe([&](const hw::AdEvent&) { second.cancel(); });
    second = service.subscribe([&](const hw::AdEvent&) { ++secondCalls; });
    service.emit(hw::AdEventKind::Clicked);
    EXPECT_EQ(secondCalls, 0);
}

TEST_F(AdServiceTest, ASubscriptionOutlivingItsServiceIsHarmless) {
    hw::AdSubscription sub;
    {
        ScriptedService service;
        sub = service.subscribe([](const hw::AdEvent&) {});
        EXPECT_TRUE(sub.active());
    }
    EXPECT_FALSE(sub.active());
    // Cancelling after the service has gone must do nothing, as there is no listener list left to
    // remove it from.
    sub.cancel();
}

TEST(AdEventText, NamesFormatKindAndReason) {
    struct Case {
        hw::AdEvent event;
        const char* text;
    };
    // The flag chooses between available and unavailable, and a reason, where there is one,
    // follows after a colon.
    const Case cases[] = {
        {{hw::AdEventKind::Opened, hw::AdFormat::Interstitial, false, {}}, "interstitial opened"},
        {{hw::AdEventKind::Failed, hw::AdFormat::RewardedVideo, false, "none ready"}, "reward video failed: none ready"},
        {{hw::AdEventKind::Availability, hw::AdFormat::Banner, true, {}}, "banner available"},
        {{hw::AdEventKind::Availability, hw::AdFormat::RewardedVideo, false, {}}, "reward video unavailable"},
    };
    for (const Case& c : cases) EXPECT_EQ(hw::describe(c.event), c.text);
}

} // namespace
