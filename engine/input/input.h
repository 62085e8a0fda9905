#pragma once
// Player input: keys, mouse, touch, gamepad, virtual axes and device tilt.
//
// The platform (or a script, or a test) feeds events; game code queries state. Events fed
// between two frames are applied together at the start of the next frame (the input system's
// beforeFrame), in the order they were fed, so "Down"/"Up" queries are true for exactly one
// frame. The input system registers itself with the engine on first use of any function here;
// Engine::reset clears all state. Main thread only.
//
// Positions are window pixels with the origin at the bottom-left corner.
// The mouse's left button acts as touch 0 while no real touch is down, so game code written for
// touch works with the mouse. Escape is the back key. Without a tilt sensor acceleration() is 0.
#include <glm/glm.hpp>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace hw {

// Recorded runs keep keys and pad buttons by their index here: new ones go at the end.
enum class Key {
    Unknown, Up, Down, Left, Right, W, A, S, D, Q, E, R, F, C, P, Y, U, I, O, L, Space, Escape, Enter, Tab, F10, F11,
    F12, Num1, Num2, Num3, Num4, Num5,
    B, G, H, J, K, M, N, T, V, X, Z, Num0, Num6, Num7, Num8, Num9, F1, F2, F3, F4, F5, F6, F7, F8, F9,
    Backspace, Insert, Delete, Home, End, PageUp, PageDown, LeftShift, RightShift, LeftCtrl, RightCtrl,
    Comma, Period, Slash, Minus, Equals,
};
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight };
// The two triggers also read as buttons: down above half-way, up again below 0.3 (so a trigger
// held near the middle does not chatter).
enum class GamepadButton {
    A, B, X, Y, Start, Back, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight, LeftTrigger,
    RightTrigger,
};

// Names of keys and pad buttons as players and scripts write them ("Up", "K", "1", "F11",
// "Space"; "A", "Start", "DpadUp", "RightTrigger"), matched without regard to case. Unknown
// names give nothing; Key::Unknown has no name.
std::string_view keyName(Key key);
std::optional<Key> keyNamed(std::string_view name);
std::string_view padButtonName(GamepadButton button);
std::optional<GamepadButton> padButtonNamed(std::string_view name);
enum class PointerPhase { Began, Moved, Stationary, Ended };

// One fed input change as the input system keeps it until the next frame applies it: what a
// recorded run stores and a replay feeds back.
struct InputEvent {
    enum class Kind { Key, MouseButton, MouseMove, Touch, PadAxis, PadButton } kind = Kind::Key;
    int code = 0;  // the key, mouse button, finger, pad axis or pad button (its enum's index)
    bool down = false;
    PointerPhase phase = PointerPhase::Began;
    glm::vec2 position{0.f};
    float value = 0.f;
};

struct Touch {
    int fingerId;
    glm::vec2 position;  // window pixels, origin bottom-left
    PointerPhase phase;
};

namespace Input {

// --- Queries (game code). "Down"/"Up" are true only in the frame the change was fed. ---
bool getKey(Key key);
bool getKeyDown(Key key);
bool getKeyUp(Key key);
// Mouse buttons: 0 left, 1 right, 2 middle; other numbers read as never pressed.
bool getMouseButton(int button);
bool getMouseButtonDown(int button);
bool getMouseButtonUp(int button);
// Last fed mouse position (window pixels).
glm::vec2 mousePosition();
// Touches of this frame, including ones that ended this frame (phase Ended). While no real touch
// is down, the mouse's left button is touch 0 when it is held or changed this frame.
int touchCount();
// Touch `index` (0..touchCount()-1); an out-of-range index gives an Ended touch at the origin.
Touch getTouch(int index);
// Virtual axes by name ("Horizontal", "Vertical"), -1..1; an axis never set reads 0.
float getAxis(std::string_view name);
// Sets a virtual axis (clamped to -1..1); seen at once. Written by the on-screen joystick.
void setAxis(std::string_view name, float value);
// Device tilt in g; (0, 0, 0) without a sensor.
glm::vec3 acceleration();
// Sticks -1..1 (y up is positive), triggers 0..1; 0 with no pad.
float gamepadAxis(GamepadAxis axis);
bool gamepadButton(GamepadButton button);
bool gamepadButtonDown(GamepadButton button);
bool gamepadConnected();
// The first key (in the order of Key) / pad button that went down this frame; Key::Unknown /
// nothing when none did. For "press the new key" prompts.
Key anyKeyDown();
std::optional<GamepadButton> anyPadButtonDown();

// Pointer changes of this frame in the order they happened (the UI dispatches these): mouse
// left-button presses, moves while held and releases as pointer 0 (while no real touch is down),
// and every real touch change. Stationary never appears here.
const std::vector<Touch>& pointerEvents();

// --- Feeding (platform, scripts, tests). Seen in the next frame. ---
void feedKey(Key key, bool down);
void feedMouseButton(int button, bool down, glm::vec2 position);
void feedMouseMove(glm::vec2 position);
// A real touch: Began, then any Moved, then Ended. Stationary is ignored.
void feedTouch(int fingerId, PointerPhase phase, glm::vec2 position);
void feedGamepadAxis(GamepadAxis axis, float value);
void feedGamepadButton(GamepadButton button, bool down);
// Seen at once; a disconnect also releases the pad's buttons and centres its axes.
void setGamepadConnected(bool connected);
// Sets the device tilt in g (a sensor, or a test); seen at once.
void setAcceleration(glm::vec3 g);

// At the start of every frame the events fed since the last one go, in this order, through:
//   the source (a recorded run played back puts its own events in place of the live ones),
//   the taps (each sees the run's input for the frame: what the source left),
//   the override (a replay inside the game puts its recorded events in place of the run's,
//   reading those only for its own way out),
// and then apply. Sources and taps are kept over clear().
using EventTap = std::function<void(const std::vector<InputEvent>&)>;
using EventSource = std::function<void(std::vector<InputEvent>& events)>;
// Records a run. Several taps may listen (a run recorded whole, a level recorded from its
// start), each called in the order added; the id removes it again.
int addEventTap(EventTap tap);
void removeEventTap(int id);
// Empty: none.
void setEventSource(EventSource source);
void setEventOverride(EventSource override);
// True when the event's kind, phase and code are ones the input system knows: what a recorded
// run may play back.
bool isKnownEvent(const InputEvent& event);

// All state back to nothing pressed, no touches, axes 0, pending events dropped.
void clear();

// Registers the input system with the engine now (any other call here does too). A system that
// reads input from its own beforeFrame calls this before registering itself, so it runs after.
void install();

// Applies the fed events and starts a new input frame. The input system calls this at the start
// of every engine frame; call it directly only to drive input without the engine.
void beginFrame();

} // namespace Input
} // namespace hw
