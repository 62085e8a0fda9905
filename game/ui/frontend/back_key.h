#pragma once
// Escape is the back key on every page: on a page whose way back is a button (the garage's, the
// theme level pages'), the key presses that button as a finger would, while it is shown.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace hw {
class Button;
}

class BackKey : public hw::Behaviour {
public:
    hw::Ref<hw::Button> backButton;  // set by the scene

    // Escape went down this frame and the button is shown: click it.
    void onFrame() override;
};
