/*
 * Feeds hand-built SDL events through SdlInputFeed and checks what the game then reads from the
 * static Input class. Each test builds an event with one of the fixture's helpers, passes it to
 * send, which hands it to the feed and starts a new input frame, and then queries Input. The feed
 * keeps state between events, such as the window size and the fingers that are down, so the order
 * of sends within a test matters.
 */
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/sdl_input.h"

#include <gtest/gtest.h>

using namespace hw;

namespace {

// SDL events made by hand: no display or SDL start-up needed.
class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::get().reset();
        // Input's state is static and outlives the fixture, while gtest builds a new feed for each
        // test; without clearing, a key held in one test could leak into the next.
        Input::clear();
        // A window of 640x360 points drawn at 1280x720 pixels, as on a high-density screen.
        feed.setWindowSize(640, 360, 1280, 720);
    }
    void TearDown() override { Engine::get().reset(); }

    // One event makes one frame, so pressed-this-frame and released-this-frame answers must be
    // read before the next send.
    void send(SDL_Event e) {
        feed.handle(e);
        Input::beginFrame();
    }
    static SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        return e;
    }
    static SDL_Event mouse(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        e.button.which = which;
        return e;
    }
    // SDL gives finger positions as fractions of the window, 0 to 1 from the top left, unlike the
    // mouse's window points.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event axis(Uint8 a, Sint16 v) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = a;
        e.caxis.value = v;
        return e;
    }

    SdlInputFeed feed;
};

TEST_F(SdlInputTest, KeysMapToTheGamesKeysAndRepeatsAreIgnored) {
    const std::pair<SDL_Keycode, Key> table[] = {
        {SDLK_UP, Key::Up},       {SDLK_w, Key::W},         {SDLK_s, Key::S},   {SDLK_r, Key::R},
        {SDLK_f, Key::F},         {SDLK_c, Key::C},         {SDLK_p, Key::P},   {SDLK_ESCAPE, Key::Escape},
        {SDLK_AC_BACK, Key::Escape}, {SDLK_KP_ENTER, Key::Enter}, {SDLK_F12, Key::F12}, {SDLK_5, Key::Num5},
        {SDLK_y, Key::Y},         {SDLK_o, Key::O},         {SDLK_k, Key::K},   {SDLK_z, Key::Z},
        {SDLK_LSHIFT, Key::LeftShift}, {SDLK_CAPSLOCK, Key::Unknown},
    };
    for (auto [sym, expected] : table) EXPECT_EQ(keyFromSdl(sym), expected) << sym;

    send(key(SDL_KEYDOWN, SDLK_d));
    EXPECT_TRUE(Input::getKeyDown(Key::D));
    send(key(SDL_KEYDOWN, SDLK_d, true));
    EXPECT_TRUE(Input::getKey(Key::D));
    EXPECT_FALSE(Input::getKeyDown(Key::D)) << "a held key's repeats are no new presses";
    send(key(SDL_KEYUP, SDLK_d));
    EXPECT_TRUE(Input::getKeyUp(Key::D));
    EXPECT_FALSE(Input::getKey(Key::D));
}

TEST_F(SdlInputTest, MouseIsInDrawablePixelsFromTheBottomAndTouchMiceAreDropped) {
    send(mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 60));
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    // Points scale by 1280/640 = 2 and y is flipped: x = 100 * 2 = 200, y = 720 - 60 * 2 = 600.
    EXPECT_EQ(Input::mousePosition(), glm::vec2(200, 600));
    // The left button has to be up again here, or the last check would see this press still held.
    send(mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 60));
    send(mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10));
    EXPECT_TRUE(Input::getMouseButton(1));
    send(mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 300, SDL_TOUCH_MOUSEID));
    EXPECT_FALSE(Input::getMouseButton(0)) << "SDL's made-up mouse from a touch must not press";
}

TEST_F(SdlInputTest, FingersGetSmallStableIdsAndPositions) {
    send(finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f));
    send(finger(SDL_FINGERDOWN, 77, 0.1f, 0.9f));
    ASSERT_EQ(Input::touchCount(), 2);
    Touch first = Input::getTouch(0), second = Input::getTouch(1);
    // The order of the touch list is not relied on; the two are told apart by id.
    if (first.fingerId != 0) std::swap(first, second);
    EXPECT_EQ(first.fingerId, 0);
    // x = 0.5 * 1280 = 640, y = 720 - 0.25 * 720 = 540.
    EXPECT_EQ(first.position, glm::vec2(640, 540));
    EXPECT_EQ(second.fingerId, 1);
    EXPECT_NEAR(second.position.y, 72.f, 1e-3f);

    send(finger(SDL_FINGERUP, 9001, 0.5f, 0.25f));
    // Finger 77 still holds id 1, so the lowest free id is 0.
    send(finger(SDL_FINGERDOWN, 5, 0.3f, 0.3f));  // reuses the freed id 0
    bool sawNew = false;
    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch t = Input::getTouch(i);
        if (t.phase == PointerPhase::Began) {
            EXPECT_EQ(t.fingerId, 0);
            sawNew = true;
        }
    }
    EXPECT_TRUE(sawNew);
    send(finger(SDL_FINGERMOTION, 12345, 0.3f, 0.3f));  // a finger never seen going down is ignored
    EXPECT_LE(Input::touchCount(), 2);
}

TEST_F(SdlInputTest, SticksReadUpPositiveAndTriggersZeroToOne) {
    // SDL's stick y is negative when pushed up. The range is lopsided too: 32768 / 32767 is about
    // 1.00003, which EXPECT_FLOAT_EQ would reject, so both extremes must land on 1.
    send(axis(SDL_CONTROLLER_AXIS_LEFTY, -32768));
    EXPECT_FLOAT_EQ(Input::gamepadAxis(GamepadAxis::LeftY), 1.f);
    send(axis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
    EXPECT_FLOAT_EQ(Input::gamepadAxis(GamepadAxis::LeftX), 1.f);
    send(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384));
    EXPECT_NEAR(Input::gamepadAxis(GamepadAxis::TriggerRight), 0.5f, 1e-3f);
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_START;
    send(b);
    EXPECT_TRUE(Input::gamepadButtonDown(GamepadButton::Start));
}

} // namespace
