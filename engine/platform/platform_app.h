#pragma once
// The desktop app: an SDL2 window with an OpenGL 3.3 core context, the event loop that feeds
// hw::Input and steps the engine, and the renderer. Main thread only; one window per process.
//
// The window itself handles Alt+Enter (it toggles fullscreen; the keys reach hw::Input too) and
// serves hw::Screen's fullscreen requests and the screenshot requests.
#include <functional>
#include <optional>
#include <string>

namespace hw {

// Where a window stands on the desktop: its top-left corner and size, screen coordinates.
struct WindowPlacement {
    int x = 0, y = 0, width = 1280, height = 720;
    bool operator==(const WindowPlacement&) const = default;
};

struct PlatformOptions {
    int width = 1280, height = 720;  // window size at start, screen pixels
    // Where the window stood last time: it opens there with that size (over width and height),
    // centred instead when that place lies off every display.
    std::optional<WindowPlacement> placement;
    // Called when the window closes with where it last stood while not fullscreen.
    std::function<void(const WindowPlacement&)> remember;
    bool fullscreen = false;         // start fullscreen
    std::string screenshotPath;      // write a PNG here at screenshotAt, then stop
    double screenshotAt = -1;        // game seconds; below 0: the first frame
    bool fpsReport = false;          // print the frame-time figures as one line on stdout at the end
    bool fixedStep = false;          // step the engine by 1/60 s a frame, whatever the frame took
};

// True when SDL's video starts and an OpenGL 3.3 core window can open (a display is there).
// The answer is kept for the rest of the process.
bool displayAvailable();

// Opens the window and runs frames with the real frame time (1/60 s with fixedStep) until
// keepRunning() returns false, the engine is asked to quit, the window is closed or the
// screenshot is written. Each frame:
// events -> hw::Input (and focus -> Engine::setAppPaused, size -> hw::Screen), Engine::frame,
// the cameras' view, the UI draw list, buffer swap. Returns 0, or 1 when the window or its
// context cannot be made or the screenshot cannot be written (the log says why).
int runWindowed(const PlatformOptions& options, const std::function<bool()>& keepRunning);

} // namespace hw
