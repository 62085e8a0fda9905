#pragma once
// The desktop app: an SDL2 window with an OpenGL 3.3 core context, the event loop that feeds
// hw::Input and steps the engine, and the renderer. Main thread only; one window per process.
//
// Keys the window itself handles (they reach hw::Input too): F11 toggles fullscreen, F12 writes
// a screenshot into the data folder and logs its path.
#include <functional>
#include <string>

namespace hw {

struct PlatformOptions {
    int width = 1280, height = 720;  // window size at start, screen pixels
    bool fullscreen = false;         // start fullscreen (F11 toggles)
    std::string screenshotPath;      // write a PNG here at screenshotAt, then stop
    double screenshotAt = -1;        // game seconds; below 0: the first frame
    bool fpsReport = false;          // print the frame-time figures as one line on stdout at the end
    std::string dataDir;             // where F12 screenshots go ("screenshots/" inside it)
};

// True when SDL's video starts and an OpenGL 3.3 core window can open (a display is there).
// The answer is kept for the rest of the process.
bool displayAvailable();

// Opens the window and runs frames with the real frame time until keepRunning() returns false,
// the engine is asked to quit, the window is closed or the screenshot is written. Each frame:
// events -> hw::Input (and focus -> Engine::setAppPaused, size -> hw::Screen), Engine::frame,
// the cameras' view, the UI draw list, buffer swap. Returns 0, or 1 when the window or its
// context cannot be made or the screenshot cannot be written (the log says why).
int runWindowed(const PlatformOptions& options, const std::function<bool()>& keepRunning);

} // namespace hw
