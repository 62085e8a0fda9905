/*
 * Holds one screen size for the process; a non-positive width or height leaves that dimension
 * unchanged.
 */
#include "engine/render/screen.h"

namespace hw::Screen {

namespace {
int g_width = 1280;
int g_height = 720;
} // namespace

int width() { return g_width; }
int height() { return g_height; }
void setSize(int w, int h) {
    if (w > 0) g_width = w;
    if (h > 0) g_height = h;
}

} // namespace hw::Screen
