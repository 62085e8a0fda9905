#include "game/ui/frontend/back_key.h"

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"

void BackKey::onFrame() {
    hw::Button* b = backButton.get();
    if (b && b->gameObject().activeInHierarchy() && hw::Input::getKeyDown(hw::Key::Escape)) b->click();
}
