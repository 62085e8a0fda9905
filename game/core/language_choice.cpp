/*
 * Settles the language at start and steps through those on offer, writing the store only when the
 * player moves to another.
 */
#include "game/core/language_choice.h"

#include "engine/core/log.h"
#include "engine/core/translation.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/language_switch.h"

#include <algorithm>
#include <string>

void applyLanguageChoice() {
    const std::string stored = hw::prefs::store().getString(kLanguageKey);
    const auto& offered = hw::translation::languages();
    std::string code = stored;
    if (!stored.empty() && std::find(offered.begin(), offered.end(), stored) == offered.end()) {
        hw::logLine("Language '" + stored + "' is not on offer; following the system's");
        code.clear();
    }
    // Also reached when a stored code was dropped above; the store keeps that code.
    if (code.empty()) code = hw::translation::languageFromEnvironment();
    hw::switchLanguage(code);
}

void chooseNextLanguage() {
    const auto& offered = hw::translation::languages();
    if (offered.empty()) return;
    const auto at = std::find(offered.begin(), offered.end(), hw::translation::language());
    // The end test comes first, since at + 1 is invalid there. The last language wraps to the
    // first.
    const std::string next = at == offered.end() || at + 1 == offered.end() ? offered.front() : *(at + 1);
    if (hw::switchLanguage(next)) hw::prefs::store().setString(kLanguageKey, next);
}
