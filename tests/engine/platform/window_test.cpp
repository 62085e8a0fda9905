// The window's conventions, under a display only (CI gives it one with xvfb-run): it opens where
// it stood last time, centred when that place is off every display, and a fullscreen request
// leaves the remembered place at the windowed one.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/platform_app.h"
#include "engine/render/screen.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <vector>

using namespace hw;

namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") || !displayAvailable()) GTEST_SKIP() << "no display to open a window on";
        Engine::get().reset();
    }
    void TearDown() override { Engine::get().reset(); }

    // Runs a few frames from `placement`; returns what the window asked to be remembered.
    std::optional<WindowPlacement> runFrom(std::optional<WindowPlacement> placement, int frames = 5,
                                           const std::function<void(int)>& atFrame = {}) {
        PlatformOptions options;
        options.placement = placement;
        std::optional<WindowPlacement> remembered;
        options.remember = [&](const WindowPlacement& p) { remembered = p; };
        int n = 0;
        EXPECT_EQ(runWindowed(options, [&] {
                      if (atFrame) atFrame(n);
                      return ++n < frames;
                  }),
                  0);
        return remembered;
    }
};

TEST_F(WindowTest, ItOpensWhereItStoodLastTimeWithThatSize) {
    const auto remembered = runFrom(WindowPlacement{40, 30, 800, 600});
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->width, 800);
    EXPECT_EQ(remembered->height, 600);
    EXPECT_EQ(remembered->x, 40);
    EXPECT_EQ(remembered->y, 30);
    EXPECT_EQ(Screen::width(), 800);
}

TEST_F(WindowTest, APlaceOffEveryDisplayOpensCentred) {
    LogCapture log;
    const auto remembered = runFrom(WindowPlacement{-50000, -50000, 640, 480});
    EXPECT_TRUE(log.contains("off every display"));
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->width, 640) << "the size is kept";
    EXPECT_GE(remembered->x, 0);
    EXPECT_GE(remembered->y, 0);
}

TEST_F(WindowTest, FullscreenOnRequestAndTheWindowedPlaceIsWhatIsRemembered) {
    int fullWidth = 0;
    const auto remembered = runFrom(WindowPlacement{20, 20, 800, 600}, 8, [&](int frame) {
        if (frame == 2) Screen::requestFullscreenToggle();
        if (frame == 6) fullWidth = Screen::width();
    });
    EXPECT_GT(fullWidth, 800) << "the window filled the display";
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->width, 800);
    EXPECT_EQ(remembered->height, 600);
}

// Events as the desktop would send them, queued from inside the window's loop.
void push(SDL_Event e) { SDL_PushEvent(&e); }

SDL_Event altEnter() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    return e;
}

SDL_Event focus(bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

// (Only the way in: on the bare X server the tests run on, the way out does not give the window
// its old size back.)
TEST_F(WindowTest, AltEnterGoesFullscreen) {
    int fullWidth = 0;
    runFrom(WindowPlacement{20, 20, 800, 600}, 12, [&](int frame) {
        if (frame == 2) push(altEnter());
        if (frame == 10) fullWidth = Screen::width();
    });
    EXPECT_GT(fullWidth, 800);
}

// A fixed step makes the game's clock count frames, however long each one takes to draw, so
// that two runs draw the same frames.
TEST_F(WindowTest, AFixedStepAdvancesTheGameBySixtiethsWhateverTheFramesTake) {
    PlatformOptions options;
    options.fixedStep = true;
    int n = 0;
    ASSERT_EQ(runWindowed(options, [&] {
                  std::this_thread::sleep_for(std::chrono::milliseconds(n % 2 ? 40 : 1));
                  return ++n <= 12;
              }),
              0);
    EXPECT_NEAR(Time::time(), 12.0 / 60.0, 1e-4);
}

class PauseWatch : public Behaviour {
public:
    std::vector<bool>* seen = nullptr;
    void onAppPause(bool paused) override { seen->push_back(paused); }
};

TEST_F(WindowTest, LosingAndRegainingFocusPausesAndResumesTheApp) {
    std::vector<bool> seen;
    createObject("Watch")->addComponent<PauseWatch>()->seen = &seen;
    // The watcher listens from before the window opens: a focus event the X server sends with
    // the new window can come before the first frame.
    Engine::get().frame(1.f / 60.f);
    bool pausedBetween = false;
    // The X server sends focus events of its own for a new window, late on a busy machine, so
    // the pushed pair comes after a few frames and what is checked is what it must leave: paused
    // between the two, and the last word a resume.
    runFrom(std::nullopt, 14, [&](int frame) {
        if (frame == 8) push(focus(false));
        if (frame == 10) pausedBetween = Engine::get().appPaused();
        if (frame == 11) push(focus(true));
    });
    EXPECT_TRUE(pausedBetween);
    EXPECT_FALSE(Engine::get().appPaused());
    ASSERT_FALSE(seen.empty());
    EXPECT_NE(std::find(seen.begin(), seen.end(), true), seen.end()) << "the behaviours heard the pause";
    EXPECT_FALSE(seen.back()) << "and then the resume";
}

} // namespace
