#pragma once
// Turns SDL events into hw::Input feeds: keys, the mouse, real touches and game controllers.
// Positions become drawable pixels with the origin at the bottom-left, the same space as
// hw::Screen and the UI draw list. Main thread only.
#include "engine/input/input.h"

#include <SDL2/SDL.h>
#include <cstdint>
#include <map>

namespace hw {

// The game's key for an SDL key, Key::Unknown for keys the game does not use.
Key keyFromSdl(SDL_Keycode key);

class SdlInputFeed {
public:
    SdlInputFeed() = default;
    SdlInputFeed(const SdlInputFeed&) = delete;
    SdlInputFeed& operator=(const SdlInputFeed&) = delete;
    // Closes the game controllers it opened.
    ~SdlInputFeed();

    // The window's size in SDL coordinates and its drawable size in pixels (they differ on
    // high-density screens). Call at start and after every resize.
    void setWindowSize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    // Feeds the event to hw::Input if it is an input event (key, mouse, touch, controller).
    // Mouse events that SDL makes up from touches are dropped: the touches themselves count.
    void handle(const SDL_Event& event);

private:
    glm::vec2 fromWindow(int x, int y) const;
    glm::vec2 fromTouch(float x, float y) const;
    int fingerSlot(SDL_FingerID finger, bool release);

    int windowW_ = 1280, windowH_ = 720, drawableW_ = 1280, drawableH_ = 720;
    std::map<SDL_FingerID, int> fingers_;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
};

} // namespace hw
