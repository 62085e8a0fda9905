/*
 * Translates one SDL event at a time into calls on hw::Input. SdlInputFeed::handle picks the case
 * by event type, maps SDL's key, button or axis code through the lookup functions and drops codes
 * that have no counterpart. Positions pass through fromWindow or fromTouch, which rely on the
 * sizes last given to setWindowSize, so a resize must reach the feed before later pointer events.
 * The feed also remembers which fingers are down and which controllers it opened, as later events
 * refer back to them.
 */
#include "engine/platform/sdl_input.h"

#include <algorithm>

namespace hw {

// Works on keycodes, not scancodes, so letters follow the user's keyboard layout: Key::W is the
// key that types w, wherever it sits.
Key keyFromSdl(SDL_Keycode key) {
    switch (key) {
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_w: return Key::W;
    case SDLK_a: return Key::A;
    case SDLK_s: return Key::S;
    case SDLK_d: return Key::D;
    case SDLK_q: return Key::Q;
    case SDLK_e: return Key::E;
    case SDLK_r: return Key::R;
    case SDLK_f: return Key::F;
    case SDLK_c: return Key::C;
    case SDLK_p: return Key::P;
    case SDLK_l: return Key::L;
    case SDLK_y: return Key::Y;
    case SDLK_u: return Key::U;
    case SDLK_i: return Key::I;
    case SDLK_o: return Key::O;
    case SDLK_SPACE: return Key::Space;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_AC_BACK: return Key::Escape;  // a device's back key
    case SDLK_RETURN: return Key::Enter;
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_TAB: return Key::Tab;
    case SDLK_F10: return Key::F10;
    case SDLK_F11: return Key::F11;
    case SDLK_F12: return Key::F12;
    case SDLK_1: return Key::Num1;
    case SDLK_2: return Key::Num2;
    case SDLK_3: return Key::Num3;
    case SDLK_4: return Key::Num4;
    case SDLK_5: return Key::Num5;
    case SDLK_b: return Key::B;
    case SDLK_g: return Key::G;
    case SDLK_h: return Key::H;
    case SDLK_j: return Key::J;
    case SDLK_k: return Key::K;
    case SDLK_m: return Key::M;
    case SDLK_n: return Key::N;
    case SDLK_t: return Key::T;
    case SDLK_v: return Key::V;
    case SDLK_x: return Key::X;
    case SDLK_z: return Key::Z;
    case SDLK_0: return Key::Num0;
    case SDLK_6: return Key::Num6;
    case SDLK_7: return Key::Num7;
    case SDLK_8: return Key::Num8;
    case SDLK_9: return Key::Num9;
    case SDLK_F1: return Key::F1;
    case SDLK_F2: return Key::F2;
    case SDLK_F3: return Key::F3;
    case SDLK_F4: return Key::F4;
    case SDLK_F5: return Key::F5;
    case SDLK_F6: return Key::F6;
    case SDLK_F7: return Key::F7;
    case SDLK_F8: return Key::F8;
    case SDLK_F9: return Key::F9;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_INSERT: return Key::Insert;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftCtrl;
    case SDLK_RCTRL: return Key::RightCtrl;
    case SDLK_COMMA: return Key::Comma;
    case SDLK_PERIOD: return Key::Period;
    case SDLK_SLASH: return Key::Slash;
    case SDLK_MINUS: return Key::Minus;
    case SDLK_EQUALS: return Key::Equals;
    default: return Key::Unknown;
    }
}

namespace {

// Returns false for a button without a counterpart and leaves `out` unset, so callers may read
// `out` only after true.
bool padButton(uint8_t sdl, GamepadButton& out) {
    switch (sdl) {
    case SDL_CONTROLLER_BUTTON_A: out = GamepadButton::A; return true;
    case SDL_CONTROLLER_BUTTON_B: out = GamepadButton::B; return true;
    case SDL_CONTROLLER_BUTTON_X: out = GamepadButton::X; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = GamepadButton::Y; return true;
    case SDL_CONTROLLER_BUTTON_START: out = GamepadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_BACK: out = GamepadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = GamepadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = GamepadButton::RightShoulder; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = GamepadButton::DpadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = GamepadButton::DpadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = GamepadButton::DpadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = GamepadButton::DpadRight; return true;
    default: return false;
    }
}

// Same contract as padButton: `out` is written only when the result is true.
bool padAxis(uint8_t sdl, GamepadAxis& out) {
    switch (sdl) {
    case SDL_CONTROLLER_AXIS_LEFTX: out = GamepadAxis::LeftX; return true;
    case SDL_CONTROLLER_AXIS_LEFTY: out = GamepadAxis::LeftY; return true;
    case SDL_CONTROLLER_AXIS_RIGHTX: out = GamepadAxis::RightX; return true;
    case SDL_CONTROLLER_AXIS_RIGHTY: out = GamepadAxis::RightY; return true;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: out = GamepadAxis::TriggerLeft; return true;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: out = GamepadAxis::TriggerRight; return true;
    default: return false;
    }
}

// SDL mouse buttons 1 left, 2 middle, 3 right; the game's 0 left, 1 right, 2 middle.
int mouseButton(uint8_t sdl) {
    // The result is an index with 0 for left, so "no such button" has to be -1 and callers test
    // for >= 0, not for non-zero.
    switch (sdl) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

} // namespace

// The pointers belong to SDL's controller subsystem, so the feed must be destroyed before SDL is
// shut down.
SdlInputFeed::~SdlInputFeed() {
    for (auto& [id, pad] : controllers_) SDL_GameControllerClose(pad);
}

// Sizes are held to at least 1 because fromWindow divides by the window size, and a window can
// report 0.
void SdlInputFeed::setWindowSize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
    windowW_ = std::max(1, windowWidth);
    windowH_ = std::max(1, windowHeight);
    drawableW_ = std::max(1, drawableWidth);
    drawableH_ = std::max(1, drawableHeight);
}

// Scales from window units to pixels, then turns the y axis over. With a 1280x720 window and a
// 2560x1440 drawable, (100, 50) becomes (200, 1440 - 100) = (200, 1340).
glm::vec2 SdlInputFeed::fromWindow(int x, int y) const {
    const float sx = static_cast<float>(drawableW_) / static_cast<float>(windowW_);
    const float sy = static_cast<float>(drawableH_) / static_cast<float>(windowH_);
    // SDL counts rows from the top; the game from the bottom.
    return {static_cast<float>(x) * sx, static_cast<float>(drawableH_) - static_cast<float>(y) * sy};
}

// SDL gives touches as fractions of the window, so only the drawable size counts: y = 0.25 on 720
// rows gives 0.75 * 720 = 540.
glm::vec2 SdlInputFeed::fromTouch(float x, float y) const {
    return {x * static_cast<float>(drawableW_), (1.f - y) * static_cast<float>(drawableH_)};
}

// Gives the small number under which a finger is fed to Input, assigning one on first sight. With
// `release` the number is returned one last time and then becomes free.
int SdlInputFeed::fingerSlot(SDL_FingerID finger, bool release) {
    auto it = fingers_.find(finger);
    int slot = 0;
    // A finger that is already down keeps its number until it lifts, whatever the others do.
    if (it != fingers_.end()) {
        slot = it->second;
    } else {
        // The lowest number not held by another finger, like a phone's touch indices.
        while (std::any_of(fingers_.begin(), fingers_.end(), [slot](const auto& f) { return f.second == slot; })) ++slot;
        // If fingers hold 0 and 1 and the first lifts, the next new finger gets 0 while the other
        // stays 1.
        fingers_[finger] = slot;
    }
    // Erased only after the slot was read, so the Ended feed still carries the finger's own
    // number.
    if (release) fingers_.erase(finger);
    return slot;
}

// Call it for events in the order SDL delivers them: finger and controller cases depend on what
// earlier events left in the maps.
void SdlInputFeed::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // A held key makes SDL send further key-downs; only the first press is passed on.
        if (e.key.repeat) return;
        if (const Key k = keyFromSdl(e.key.keysym.sym); k != Key::Unknown) Input::feedKey(k, e.type == SDL_KEYDOWN);
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // SDL marks the mouse events it makes from touches with this id; passing them on would
        // count one tap twice, as touch and as click.
        if (e.button.which == SDL_TOUCH_MOUSEID) return;
        if (const int b = mouseButton(e.button.button); b >= 0)
            Input::feedMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, fromWindow(e.button.x, e.button.y));
        return;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return;
        Input::feedMouseMove(fromWindow(e.motion.x, e.motion.y));
        return;
    case SDL_FINGERDOWN:
        Input::feedTouch(fingerSlot(e.tfinger.fingerId, false), PointerPhase::Began, fromTouch(e.tfinger.x, e.tfinger.y));
        return;
    case SDL_FINGERMOTION:
        // fingerSlot would give an unknown finger a new number, so without this test Input could
        // see a Moved that no Began came before.
        if (!fingers_.count(e.tfinger.fingerId)) return;
        Input::feedTouch(fingerSlot(e.tfinger.fingerId, false), PointerPhase::Moved, fromTouch(e.tfinger.x, e.tfinger.y));
        return;
    case SDL_FINGERUP:
        // Likewise an Ended is fed only for a finger whose start was seen.
        if (!fingers_.count(e.tfinger.fingerId)) return;
        Input::feedTouch(fingerSlot(e.tfinger.fingerId, true), PointerPhase::Ended, fromTouch(e.tfinger.x, e.tfinger.y));
        return;
    case SDL_CONTROLLERDEVICEADDED:
        // Here `which` is a device index, good only for opening. A controller that fails to open
        // is not recorded and leaves the connected state as it was.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            // Keyed by instance id, since that is what the removal event carries in `which`.
            controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
            Input::setGamepadConnected(true);
        }
        return;
    case SDL_CONTROLLERDEVICEREMOVED:
        // Controllers that were never opened here are not in the map, and there is nothing to
        // close for them.
        if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
            SDL_GameControllerClose(it->second);
            controllers_.erase(it);
        }
        // With two controllers open, unplugging one still reports connected; the state goes false
        // when the last is gone.
        Input::setGamepadConnected(!controllers_.empty());
        return;
    // The event's controller id is not read, so all open controllers feed the same axes, and
    // likewise the same buttons.
    case SDL_CONTROLLERAXISMOTION: {
        GamepadAxis axis;
        if (!padAxis(e.caxis.axis, axis)) return;
        // Raw values run from -32768 to 32767, so the lowest would give slightly under -1 without
        // the clamp. Triggers start at 0 and so end up in 0 to 1.
        float v = std::max(-1.f, static_cast<float>(e.caxis.value) / 32767.f);
        // SDL's sticks read positive downwards; the game's read positive up.
        if (axis == GamepadAxis::LeftY || axis == GamepadAxis::RightY) v = -v;
        // A stick pushed fully up arrives as -32768, is clamped to -1 and is fed as 1.
        Input::feedGamepadAxis(axis, v);
        return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        GamepadButton button;
        if (padButton(e.cbutton.button, button)) Input::feedGamepadButton(button, e.type == SDL_CONTROLLERBUTTONDOWN);
        return;
    }
    default: return;
    }
}

} // namespace hw
