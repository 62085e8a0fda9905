/*
 * Keeps the saved choice, the listener volume and the button's picture in step. The first start
 * stores the default; after that SwitchSound flips the stored string, while CheckSound and
 * RestoreSavedVolume apply it again. The choice is not cached here: it is read from the preference
 * store whenever it is needed, so several instances share one state.
 */
#include "game/audio/sound_switch.h"

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/image.h"

#include <cmath>
#include <string>

namespace {

constexpr const char* kSoundKey = "Sound";
constexpr const char* kFirstRunKey = "OneTimeSoundCheck";

bool soundOn() { return hw::prefs::store().getString(kSoundKey) == "On"; }

bool primaryPointerWentDown() {
    if (hw::Input::getMouseButtonDown(0)) return true;
    return hw::Input::touchCount() > 0 && hw::Input::getTouch(0).phase == hw::PointerPhase::Began;
}

// Leaves room for rounding: 1.000005 on an axis still counts as 1, 1.001 does not.
bool isUnitScale(glm::vec3 s) {
    constexpr float kTolerance = 0.00001f;
    return std::abs(s.x - 1.f) <= kTolerance && std::abs(s.y - 1.f) <= kTolerance &&
           std::abs(s.z - 1.f) <= kTolerance;
}

} // namespace

void SoundOnOff::showPicture(size_t index) {
    if (Btn_Sound && index < OnOff_Btns.size()) Btn_Sound->sprite = OnOff_Btns[index];
}

void SoundOnOff::onStart() {
    hw::PrefStore& store = hw::prefs::store();
    if (store.getInt(kFirstRunKey) != 0) return;
    hw::logLine("SoundOn");
    store.setString(kSoundKey, "On");
    store.setInt(kFirstRunKey, 1);
    hw::AudioListener::setVolume(1.f);
}

void SoundOnOff::onFrame() {
    // The press counts only on the frame it begins, so holding the pointer down does not toggle
    // again.
    if (!primaryPointerWentDown() || gameObject().name != "Btn_Sound") return;
    if (Btn_Sound && isUnitScale(Btn_Sound->transform().localScale())) SwitchSound();
}

void SoundOnOff::CheckSound() {
    if (!soundOn()) {
        hw::AudioListener::setVolume(0.f);
        showPicture(1);
        return;
    }
    hw::AudioListener::setVolume(1.f);
    hw::logLine("wat hapen::" + std::to_string(OnOff_Btns.size()));
    showPicture(0);
}

void SoundOnOff::RestoreSavedVolume() {
    const bool firstRunDone = hw::prefs::store().getInt(kFirstRunKey) != 0;
    // Before the first run the saved string is missing and soundOn() would answer off, so the flag
    // is tested first.
    hw::AudioListener::setVolume(!firstRunDone || soundOn() ? 1.f : 0.f);
}

void SoundOnOff::SwitchSound() {
    hw::PrefStore& store = hw::prefs::store();
    if (!soundOn()) {
        showPicture(0);
        hw::logLine("On");
        store.setString(kSoundKey, "On");
        hw::AudioListener::setVolume(1.f);
        return;
    }
    showPicture(1);
    hw::AudioListener::setVolume(0.f);
    store.setString(kSoundKey, "Off");
    hw::logLine("Off");
}
