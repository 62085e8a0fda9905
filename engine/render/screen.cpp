/*
 * Keeps the screen size and one pending fullscreen request in process-wide state; requests made
 * before a take collapse into one.
 */
#include "engine/render/screen.h"

namespace hw::Screen {

namespace {
int g_width = 1280;
int g_height = 720;
bool g_toggleFullscreen = false;
} // namespace

int width() { return g_width; }
int height() { return g_height; }
// A side of zero or less keeps its previous value.
void setSize(int w, int h) {
    if (w > 0) g_width = w;
    if (h > 0) g_height = h;
}

void requestFullscreenToggle() { g_toggleFullscreen = true; }
bool takeFullscreenToggle() {
    const bool asked = g_toggleFullscreen;
    g_toggleFullscreen = false;
    return asked;
}

} // namespace hw::Screen
