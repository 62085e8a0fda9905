#pragma once
// The game's painted UI sprites, all named "ui/...": the menu backdrop, the pedals (up and
// pressed), the arrows, the icons of the round buttons, the star and the coin. The skins of the
// engine's widgets ("ui/panel", "ui/button", "ui/wheel" ...) come with the engine's UI.
#include <string>
#include <vector>

// Registers every sprite above once, each painted at its first hw::findSprite; later calls do
// nothing. Main thread only.
void registerGameSprites();
// Names of the sprites above, for tools and tests.
const std::vector<std::string>& gameSpriteNames();
