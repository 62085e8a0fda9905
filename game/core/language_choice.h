#pragma once
// The language the player reads: the one last chosen on the settings page, kept in the
// preference store under kLanguageKey (a catalogue's code, "en" or "zh_CN"), else the one the
// environment asks for (LC_ALL, LC_MESSAGES, LANG). The catalogues must have been found
// (hw::translation::setCatalogueFolder) before either is called.

inline constexpr const char* kLanguageKey = "Language";

// Shows the stored language, or the environment's when none is stored or the stored one is
// not on offer any more. Call once the store is open, before the first scene is built.
void applyLanguageChoice();
// The settings page's language button: the next language on offer after the one in use (the
// first after the source strings), shown at once and stored.
void chooseNextLanguage();
