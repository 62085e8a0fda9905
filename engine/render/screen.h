#pragma once
// Size of the game's screen in pixels: the window's drawable size, or 1280x720 headless.
namespace hw::Screen {

int width();
int height();
void setSize(int width, int height);

// Asks the window to switch between fullscreen and windowed after this frame; the window's loop
// takes the request (true once per request). Without a window nothing happens.
void requestFullscreenToggle();
bool takeFullscreenToggle();

} // namespace hw::Screen
