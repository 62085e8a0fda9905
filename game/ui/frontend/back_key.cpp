/*
 * Clicks the assigned button when the Back action is pressed while that button is shown.
 */
#include "game/ui/frontend/back_key.h"

#include "engine/core/game_object.h"
#include "game/core/game_keys.h"
#include "engine/ui/button.h"

void BackKey::onFrame() {
    hw::Button* b = backButton.get();
    if (b && b->gameObject().activeInHierarchy() && GameKeys::pressed(GameAction::Back)) b->click();
}
