#pragma once
// The global sound switch: the saved choice "Sound" ("On", anything else is off) applied to the
// listener volume, with the sound button's picture.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"

#include <vector>

namespace hw {
class Image;
}

class SoundOnOff : public hw::Behaviour {
public:
    // Index 0 the sound-on picture, 1 the sound-off picture.
    std::vector<hw::SpriteRef> OnOff_Btns;
    // The sound button's image.
    hw::Ref<hw::Image> Btn_Sound;

    // First run ("OneTimeSoundCheck" 0 or missing): stores "On", marks the check done, full volume.
    void onStart() override;
    // On the object named "Btn_Sound" and while Btn_Sound stands at scale (1, 1, 1): a primary
    // pointer press anywhere on the screen toggles the switch.
    void onFrame() override;

    // Applies the saved choice to the listener volume and the button.
    void CheckSound();
    // Toggles the saved choice, the listener volume and the button.
    void SwitchSound();
    // Puts the listener volume back to the saved choice: 1 for "On", 0 for anything else; 1
    // before the first run's default has been written (the default is on). Whatever leaves a
    // silent pause or a level calls this instead of turning the sound full on.
    static void RestoreSavedVolume();

    HW_OPERATIONS(SoundOnOff, CheckSound, SwitchSound)

private:
    void showPicture(size_t index);
};
