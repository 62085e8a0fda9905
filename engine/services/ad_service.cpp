/*
 * Delivers ad events to subscribers and holds the process's one installed service, advanced from
 * the frame loop. A subscription refers weakly to the listener list, so it can outlive the
 * service; entries are shared, so one removed during a delivery stays valid until that delivery
 * ends.
 */
#include "engine/services/ad_service.h"

#include "engine/core/engine.h"

#include <algorithm>
#include <utility>

namespace hw {

struct AdSubscription::Entry {
    uint64_t id;
    AdListener fn;
    bool live = true;
};

struct AdSubscription::Listeners {
    std::vector<std::shared_ptr<Entry>> entries;
    // Starts at 1 because id 0 marks an empty subscription.
    uint64_t nextId = 1;
};

AdSubscription& AdSubscription::operator=(AdSubscription&& other) noexcept {
    if (this != &other) {
        // The listener held so far is dropped first; without the self check, a self-move would
        // cancel it.
        cancel();
        listeners_ = std::move(other.listeners_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void AdSubscription::cancel() {
    if (auto list = listeners_.lock()) {
        std::erase_if(list->entries, [&](const std::shared_ptr<Entry>& e) {
            if (e->id != id_) return false;
            // A delivery in progress walks its own copy of the list, so erasing alone would not
            // stop it from calling this entry.
            e->live = false;
            return true;
        });
    }
    listeners_.reset();
    id_ = 0;
}

bool AdSubscription::active() const { return id_ != 0 && !listeners_.expired(); }

AdService::AdService() : listeners_(std::make_shared<AdSubscription::Listeners>()) {}
AdService::~AdService() = default;

AdSubscription AdService::subscribe(AdListener listener) {
    AdSubscription s;
    s.id_ = listeners_->nextId++;
    s.listeners_ = listeners_;
    listeners_->entries.push_back(std::make_shared<AdSubscription::Entry>(AdSubscription::Entry{s.id_, std::move(listener)}));
    return s;
}

void AdService::report(const AdEvent& event) {
    // A snapshot: listeners may subscribe, cancel, or even replace this service while we walk.
    const auto snapshot = listeners_->entries;
    // Listeners added during the walk first hear the next event.
    for (const auto& e : snapshot)
        if (e->live) e->fn(event);
}

std::string describe(const AdEvent& event) {
    // Indexed by the AdFormat value, so the order must follow the enum.
    static const char* const kFormats[] = {"interstitial", "reward video", "banner"};
    std::string out = kFormats[static_cast<int>(event.format)];
    switch (event.kind) {
    case AdEventKind::RewardEarned: out += " earned its reward"; break;
    case AdEventKind::Opened: out += " opened"; break;
    case AdEventKind::Closed: out += " closed"; break;
    case AdEventKind::Failed: out += " failed"; break;
    case AdEventKind::Clicked: out += " clicked"; break;
    case AdEventKind::Availability: out += event.available ? " available" : " unavailable"; break;
    case AdEventKind::Impression: out += " seen"; break;
    }
    if (!event.message.empty()) out += ": " + event.message;
    return out;
}

namespace {

// Owns the installed service and steps it from the frame loop.
class AdServiceSlot final : public EngineSystem {
public:
    std::unique_ptr<AdService> service;
    void update(float, float unscaledDt) override {
        if (service) service->advance(unscaledDt);
    }
};

AdServiceSlot& slot() {
    // Never destroyed: the engine keeps a pointer to it until the process ends.
    static AdServiceSlot& s = *new AdServiceSlot;
    // Runs once, on the first call, so the slot joins the engine a single time however often it is
    // asked for.
    static const bool registered = (Engine::get().addSystem(&s), true);
    (void)registered;
    return s;
}

} // namespace

AdService* adService() { return slot().service.get(); }

// The new service is in place before the old one is destroyed.
void installAdService(std::unique_ptr<AdService> service) { slot().service = std::move(service); }

} // namespace hw
