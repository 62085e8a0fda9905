#include "engine/platform/platform_app.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/gl_renderer.h"
#include "engine/platform/screenshot.h"
#include "engine/render/screenshot_request.h"
#include "engine/platform/sdl_input.h"
#include "engine/render/screen.h"
#include "engine/ui/ui_system.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <optional>
#include <sched.h>
#include <string>
#include <utility>
#include <vector>

namespace hw {

namespace {

// Owns the window and its context. Copying is deleted because two copies would free the same
// handles.
struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    // The context goes before the window it was made for; the null checks cover a window that
    // never got that far.
    ~Window() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
    }
};

// Mesa's software rasteriser starts one tile thread per core it may run on. The game's own
// thread shares those cores, so one tile thread is always waiting behind it, and the frame
// with it; twice as many tile threads split each frame finer and finish together. Set before
// the first context, and only when the player has not chosen a number.
void spreadSoftwareRasterThreads() {
    if (std::getenv("LP_NUM_THREADS")) return;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int count = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
    setenv("LP_NUM_THREADS", std::to_string(std::clamp(2 * count, 2, 16)).c_str(), 0);
}

// A window with a current OpenGL 3.3 core context, with 4x multisampling when a GPU gives it;
// false with SDL's reason in `error`.
bool openWindow(Window& w, int x, int y, int width, int height, Uint32 extraFlags, std::string& error) {
    spreadSoftwareRasterThreads();
    for (int samples : {4, 0}) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // shadows darken each pixel once
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        w.window = SDL_CreateWindow("Haulway", x, y, width, height,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | extraFlags);
        if (w.window) w.context = SDL_GL_CreateContext(w.window);
        if (w.context && SDL_GL_MakeCurrent(w.window, w.context) == 0) {
            // A software rasteriser pays for every sample: it draws better without them.
            const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            const bool software = name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe"));
            if (samples == 0 || !software) return true;
        }
        error = SDL_GetError();
        if (w.context) SDL_GL_DeleteContext(w.context);
        if (w.window) SDL_DestroyWindow(w.window);
        w.context = nullptr;
        w.window = nullptr;
    }
    return false;
}

// True when at least a 64 x 64 pixel corner of the placement lies on some display, so the
// player can reach the window to move it.
bool onSomeDisplay(const WindowPlacement& p) {
    const SDL_Rect window{p.x, p.y, p.width, p.height};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect display, shared;
        if (SDL_GetDisplayBounds(i, &display) == 0 && SDL_IntersectRect(&window, &display, &shared) &&
            shared.w >= 64 && shared.h >= 64)
            return true;
    }
    return false;
}

WindowPlacement placementOf(SDL_Window* window) {
    WindowPlacement p;
    SDL_GetWindowPosition(window, &p.x, &p.y);
    SDL_GetWindowSize(window, &p.width, &p.height);
    return p;
}

bool isFullscreen(SDL_Window* window) { return SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP; }

// Mean and 99th percentile of a series of milliseconds.
std::pair<double, double> meanAndP99(std::vector<double> ms) {
    if (ms.empty()) return {0.0, 0.0};
    const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    const size_t at = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(ms.size()))) - 1;
    return {mean, ms[std::min(at, ms.size() - 1)]};
}

// The whole frame, and the part of it the game's own frame (simulation, behaviours, UI layout)
// took; the rest is drawing and the swap.
void printFrameReport(const std::vector<double>& ms, const std::vector<double>& gameMs, const FrameStats& stats) {
    const auto [mean, p99] = meanAndP99(ms);
    const auto [gameMean, gameP99] = meanAndP99(gameMs);
    std::printf("{\"fps_mean\":%.1f,\"frame_ms_mean\":%.3f,\"frame_ms_p99\":%.3f,\"game_ms_mean\":%.3f,"
                "\"game_ms_p99\":%.3f,\"frames\":%zu,\"draw_calls\":%d,\"triangles\":%d}\n",
                mean > 0 ? 1000.0 / mean : 0.0, mean, p99, gameMean, gameP99, ms.size(), stats.drawCalls, stats.triangles);
    std::fflush(stdout);
}

} // namespace

bool displayAvailable() {
    static const bool available = [] {
        // A desktop session names its display; without one SDL may still grab a bare console
        // or an unseen framebuffer, which is not a window anybody sees.
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const bool named = (x11 && *x11) || (wayland && *wayland) || std::getenv("SDL_VIDEODRIVER");
        if (!named) return false;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        bool ok = false;
        {
            Window w;
            std::string error;
            ok = openWindow(w, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 64, 64, SDL_WINDOW_HIDDEN, error);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return ok;
    }();
    return available;
}

int runWindowed(const PlatformOptions& options, const std::function<bool()>& keepRunning) {
    // Touches are fed as touches; the mouse SDL would make up from them is dropped.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logLine(std::string("No window: SDL video does not start (") + SDL_GetError() + ")");
        return 1;
    }
    const bool pads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!pads) logLine(std::string("Game controllers are not available: ") + SDL_GetError());

    int exitCode = 0;
    {
        Window w;
        std::string error;
        const Uint32 flags = SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        WindowPlacement at{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
                           std::max(1, options.width), std::max(1, options.height)};
        if (const auto& last = options.placement; last && last->width > 0 && last->height > 0) {
            at.width = last->width;
            at.height = last->height;
            if (onSomeDisplay(*last)) {
                at.x = last->x;
                at.y = last->y;
            } else {
                logLine("The window's last place is off every display: opening it centred");
            }
        }
        if (!openWindow(w, at.x, at.y, at.width, at.height, flags, error)) {
            logLine("No window: " + error);
            exitCode = 1;
        } else {
            // Vsync where the display has it; a failure only means frames are not paced.
            SDL_GL_SetSwapInterval(1);
            GlRenderer renderer;
            if (!renderer.init(error)) {
                logLine("No renderer: " + error);
                exitCode = 1;
            } else {
                SdlInputFeed feed;
                int drawW = 0, drawH = 0;
                auto resized = [&] {
                    int winW = 0, winH = 0;
                    SDL_GetWindowSize(w.window, &winW, &winH);
                    SDL_GL_GetDrawableSize(w.window, &drawW, &drawH);
                    feed.setWindowSize(winW, winH, drawW, drawH);
                    Screen::setSize(drawW, drawH);
                };
                resized();
                auto toggleFullscreen = [&] {
                    SDL_SetWindowFullscreen(w.window, isFullscreen(w.window) ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    resized();
                };
                // Where the window stands while windowed: what the next run opens at.
                std::optional<WindowPlacement> windowed;
                if (!isFullscreen(w.window)) windowed = placementOf(w.window);

                Engine& engine = Engine::get();
                using Clock = std::chrono::steady_clock;
                Clock::time_point last = Clock::now();
                std::vector<double> frameMs, gameMs;
                // The figures cover the scene running at the end (a level, not its loading
                // screen), from the frame that first draws it.
                const Scene* figuresScene = nullptr;
                int64_t frames = 0;
                bool running = true;
                bool shotTaken = options.screenshotPath.empty();
                setScreenshotsServed(true);
                while (running) {
                    SDL_Event e;
                    while (SDL_PollEvent(&e)) {
                        feed.handle(e);
                        if (e.type == SDL_QUIT) running = false;
                        if (e.type == SDL_WINDOWEVENT) {
                            const auto ev = e.window.event;
                            if (ev == SDL_WINDOWEVENT_FOCUS_LOST && !engine.appPaused()) engine.setAppPaused(true);
                            if (ev == SDL_WINDOWEVENT_FOCUS_GAINED && engine.appPaused()) engine.setAppPaused(false);
                            if (ev == SDL_WINDOWEVENT_SIZE_CHANGED || ev == SDL_WINDOWEVENT_RESIZED) resized();
                            if ((ev == SDL_WINDOWEVENT_MOVED || ev == SDL_WINDOWEVENT_SIZE_CHANGED) && !isFullscreen(w.window))
                                windowed = placementOf(w.window);
                        }
                        if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_RETURN &&
                            (e.key.keysym.mod & KMOD_ALT))
                            toggleFullscreen();
                    }
                    if (!running || !keepRunning() || engine.quitRequested()) break;

                    const Clock::time_point now = Clock::now();
                    const double realDt = std::chrono::duration<double>(now - last).count();
                    last = now;
                    // The first frames pay for shader compiles and uploads; the figures leave them out.
                    if (frames >= 2) frameMs.push_back(realDt * 1000.0);
                    engine.frame(frames == 0 || options.fixedStep ? 1.f / 60.f : static_cast<float>(realDt));
                    if (frames >= 2)
                        gameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - now).count());
                    if (engine.activeScene() != figuresScene) {
                        figuresScene = engine.activeScene();
                        frameMs.clear();
                        gameMs.clear();
                    }
                    ++frames;

                    renderer.drawWorld(drawW, drawH);
                    renderer.drawUi(ui::currentDrawList(), drawW, drawH);

                    if (!shotTaken && Time::time() + 1e-9 >= std::max(0.0, options.screenshotAt)) {
                        shotTaken = true;
                        running = false;
                        if (writeFramebufferPng(options.screenshotPath, drawW, drawH, error)) {
                            logLine("Screenshot written: " + options.screenshotPath);
                        } else {
                            logLine("Screenshot not written: " + error);
                            exitCode = 1;
                        }
                    }
                    if (std::optional<ScreenshotRequest> asked = takeScreenshotRequest()) {
                        std::string why;
                        const bool written = writeFramebufferPng(asked->path, drawW, drawH, why);
                        if (asked->done) asked->done(written, why);
                    }
                    SDL_GL_SwapWindow(w.window);
                    renderer.endFrame();
                    if (Screen::takeFullscreenToggle()) toggleFullscreen();
                }
                if (windowed && options.remember) options.remember(*windowed);
                setScreenshotsServed(false);
                if (!shotTaken) {
                    // The run ended (its script, --seconds, an outcome, the window closed) first.
                    logLine("Screenshot not written: the run ended at " + std::to_string(Time::time()) +
                            " s, before the screenshot's time");
                    exitCode = 1;
                }
                if (options.fpsReport) printFrameReport(frameMs, gameMs, renderer.stats());
            }
        }
    }
    if (pads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return exitCode;
}

} // namespace hw
