/*
 * Turns the preference store's fallback state into a translated sentence and builds a banner
 * around it. The state is read once, while the banner is being built, so a store that fails later
 * does not change a banner already made.
 */
#include "content/level_ui/store_notice.h"

#include "engine/core/translation.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui_builder.h"

namespace {

const char* reasonOf(hw::PrefStore::Fallback why) {
    using Fallback = hw::PrefStore::Fallback;
    switch (why) {
    case Fallback::None: break;
    case Fallback::FolderUnusable: return "the save folder cannot be made";
    case Fallback::FileUnusable: return "the save file cannot be opened";
    case Fallback::FileInUse: return "another program holds the save file";
    case Fallback::DiskFull: return "the disk is full";
    case Fallback::NotReplaced: return "the damaged save file cannot be replaced";
    case Fallback::WriteRefused: return "the save file refuses writes";
    }
    // None, like a value outside the list, gives an empty string and not null, so storeNoticeText
    // can test the first character directly.
    return "";
}

} // namespace

std::string storeNoticeText() {
    const char* reason = reasonOf(hw::prefs::store().fallback());
    return *reason ? hw::tr("Progress is not being saved: {0}", hw::tr(reason)) : std::string();
}

void makeStoreNotice(hw::GameObject* parent, const hw::Placement& at) {
    namespace ui = hw::ui;
    const std::string notice = storeNoticeText();
    hw::Image* plate = ui::makePanel(parent, "StoreNotice", at, {0.55f, 0.12f, 0.1f, 0.9f});
    plate->raycastTarget = false;
    hw::Text* text = ui::makeText(&plate->gameObject(), "Text", hw::Placement::fill(8.f), notice, 24.f);
    text->bold = true;
    text->raycastTarget = false;
    // The banner is built either way; an empty sentence only leaves it inactive.
    plate->gameObject().setActive(!notice.empty());
}
