/*
 * Switches the parts of a promotion overlay on and off and keeps one button pulsing. The public
 * calls work on object references set elsewhere, and null ones are skipped. Showing or hiding the
 * whole overlay, and disabling it, ends in the same refresh, which reads the saved social flags
 * and hides the buttons already used. Creation registers the instance and then starts with
 * everything hidden.
 */
#include "game/ads/new_ui.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/single_instance.h"
#include "engine/core/translation.h"
#include "engine/prefs/pref_forms.h"
#include "engine/services/browser.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ui/motion/ui_motion.h"

#include <string>

namespace {

void setActive(const hw::Ref<hw::GameObject>& object, bool active) {
    if (hw::GameObject* o = object.get()) o->setActive(active);
}

// Social status key and the footer button hidden once that action is done, in refresh order.
struct SocialButton {
    // The key is read as a saved boolean, while the button text must equal the name of a direct
    // child of the footer exactly, or nothing is hidden.
    const char* key;
    const char* button;
};
constexpr SocialButton kSocialButtons[] = {
    {"ratedNew", "RateBtn"},
    {"subscribed", "SubScribe"},
    {"liked", "FBLike"},
    {"followed", "Follow"},
};

} // namespace

void NewUI::onCreate() {
    Instance = this;
    HideNewAllUI();
}

void NewUI::onDisable() { refreshSocialButtons(); }

void NewUI::onDestroy() { hw::releaseInstance(Instance, this); }

void NewUI::HideNewAllUI() {
    for (const auto& panel : panels) setActive(panel, false);
    HideBanner();
    refreshSocialButtons();
}

// Old pulses are cleared from all buttons before the index is checked, so a val of -1 still ends
// the previous highlight. With four buttons, 3 pulses the last one and 4 pulses none.
void NewUI::ShowAllNewUI(int val) {
    for (const auto& panel : panels) setActive(panel, true);

    for (const auto& entry : buttons) {
        hw::GameObject* button = entry.get();
        if (!button) continue;
        for (TweenLoop* pulse : button->getComponents<TweenLoop>()) {
            // The pulse is stopped and undone now, so the new one measures the button's own scale.
            hw::Tween::stopAll(button);
            pulse->restore();
            hw::Engine::get().destroy(pulse);
        }
    }
    if (val >= 0 && val < static_cast<int>(buttons.size())) {
        if (hw::GameObject* button = buttons[static_cast<size_t>(val)].get()) {
            auto* pulse = button->addComponent<TweenLoop>();
            pulse->colr = tweenColor;
            pulse->needColor = true;
        }
    }

    refreshSocialButtons();

    if (hw::GameObject* badge = mGamesLabel.get()) {
        badge->setActive(true);
        if (auto* number = badge->getComponentInChildren<hw::Text>(true))
            number->text = std::to_string(hw::Random::range(1, 5));
    }
}

// This only ever hides: a social button switched off here is not switched on again when its panel
// is shown.
void NewUI::refreshSocialButtons() {
    for (const auto& label : allTxts) {
        hw::Text* text = label.get();
        if (!text) continue;
        text->text = hw::tr(" For \nupdates");
        // Deactivating the parent takes the label and its siblings off screen together; a label
        // without a parent only gets the text.
        if (hw::Transform* parent = text->transform().parent()) parent->gameObject().setActive(false);
    }
    // The footer is index 2, so at least three panels are needed; with fewer, the labels are still
    // handled but no button is.
    hw::GameObject* footer = panels.size() > 2 ? panels[2].get() : nullptr;
    if (!footer) return;
    for (const SocialButton& s : kSocialButtons) {
        if (!hw::getBool(s.key)) continue;
        for (hw::Transform* child : footer->transform().children())
            if (child->gameObject().name == s.button) {
                child->gameObject().setActive(false);
                break;
            }
    }
}

// An index past the end leaves every panel hidden: with two panels, ShowFooter hides both and
// shows none.
void NewUI::showOnlyPanel(size_t index) {
    for (const auto& panel : panels) setActive(panel, false);
    if (index < panels.size()) setActive(panels[index], true);
}

void NewUI::ShowHeader() { showOnlyPanel(0); }

void NewUI::ShowKMiddle() { showOnlyPanel(1); }

void NewUI::ShowFooter() { showOnlyPanel(2); }

void NewUI::ShowBanner() {
    if (hw::Image* banner = bannerImage.get()) banner->gameObject().setActive(true);
}

void NewUI::HideBanner() {
    if (hw::Image* banner = bannerImage.get()) banner->gameObject().setActive(false);
}

void NewUI::ShowGame(int i) {
    if (i < 0 || i >= static_cast<int>(mgLinks.size())) return;
    const std::string& link = mgLinks[static_cast<size_t>(i)];
    hw::logLine("mgLinks[i]=" + link);
    if (!link.empty()) hw::openUrl(link);
}

void NewUI::MoreGames() { setActive(mGamesLabel, false); }

void NewUI::SetTitle() {
    if (hw::Text* t = titleLeft.get()) t->text = popups4Heading;
    if (hw::Text* t = titleRight.get()) t->text = popups4Heading;
}
