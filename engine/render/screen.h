#pragma once
// Size of the game's screen in pixels: the window's drawable size, or 1280x720 headless.
namespace hw::Screen {

int width();
int height();
void setSize(int width, int height);

} // namespace hw::Screen
