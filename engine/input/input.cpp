/*
 * Turns fed input changes into per-frame state that game code can query. The feed functions only
 * append to a pending list; beginFrame() drops the last frame's changes, takes that list, passes
 * it through the source, the taps and the override, and applies what is left in order. Queries
 * then read the single shared State until the next frame. Virtual axes, tilt and the pad's
 * connection skip the list and change at once. State is reached through state(), whose first call
 * registers the system with the engine, which then drives beginFrame() and clear().
 */
#include "engine/input/input.h"

#include "engine/core/engine.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <limits>
#include <map>
#include <string>

namespace hw {
namespace {

// The counts size the state arrays and come from the last enumerator of each enum, so a value
// appended to an enum has to be named here as well or its index falls outside the array.
constexpr int kKeyCount = static_cast<int>(Key::Equals) + 1;
constexpr int kMouseButtons = 3;
constexpr int kPadAxes = static_cast<int>(GamepadAxis::TriggerRight) + 1;
constexpr int kPadButtons = static_cast<int>(GamepadButton::RightTrigger) + 1;
constexpr int kMousePointer = 0;

// Held state plus the changes of the current frame.
struct Switch {
    bool held = false;
    bool wentDown = false;
    bool wentUp = false;

    // A press and a release applied in the same frame leave held false but both change flags true,
    // so a quick tap is still noticed.
    void set(bool down) {
        if (down == held) return;  // auto-repeat and duplicate releases change nothing
        held = down;
        (down ? wentDown : wentUp) = true;
    }
    // held stays as it is: a key kept down goes on reading as held without a new press.
    void newFrame() { wentDown = wentUp = false; }
};

using Fed = InputEvent;

// Everything clear() resets lives here, and a new field is reset along with the rest unless
// clear() carries it over.
struct State {
    std::array<Switch, kKeyCount> keys{};
    std::array<Switch, kMouseButtons> mouse{};
    std::array<Switch, kPadButtons> padButtons{};
    std::array<float, kPadAxes> padAxes{};
    bool padConnected = false;
    glm::vec2 mousePos{0.f};
    bool mouseMoved = false;
    // Pointer 0 is live from a left press (made while no real touch was down) to its release.
    bool mousePointer = false;
    std::vector<Touch> touches;  // real touches, in the order they began
    std::vector<Touch> events;   // this frame's pointer changes
    std::vector<Fed> pending;
    std::vector<std::pair<int, Input::EventTap>> taps;
    // Last id handed out by addEventTap; it only counts up, so a removed tap's id is not given to
    // a later one.
    int lastTap = 0;
    Input::EventSource source, override;
    // std::less<> lets find() take a string_view without building a std::string for each lookup.
    std::map<std::string, float, std::less<>> axes;
    glm::vec3 accel{0.f};

    // Touches that ended this frame are still in the list, so they have to be left out here.
    bool realTouchDown() const {
        return std::any_of(touches.begin(), touches.end(),
                           [](const Touch& t) { return t.phase != PointerPhase::Ended; });
    }
    // Also finds a touch that ended this frame. The pointer is good only until the list of touches
    // changes.
    Touch* findTouch(int id) {
        for (Touch& t : touches)
            if (t.fingerId == id) return &t;
        return nullptr;
    }
};

// Never destroyed: components still write axes while the engine's own static tears down.
State& raw() {
    static State& s = *new State;
    return s;
}

// Connects the engine's frame and reset hooks to the free functions in Input, which hold the
// actual work.
class InputSystem final : public EngineSystem {
public:
    void beforeFrame() override { Input::beginFrame(); }
    void reset() override { Input::clear(); }
};

State& state() {
    // Both statics are set up once, on the first call. The system is never freed, so the pointer
    // handed to the engine stays good.
    static InputSystem& system = *new InputSystem;
    static const bool registered = (Engine::get().addSystem(&system), true);
    (void)registered;
    return raw();
}

template <class E>
constexpr int indexOf(E e) {
    return static_cast<int>(e);
}

// Ends only the pointer, not the button: the left mouse switch keeps its held state when a finger
// takes over.
void endMousePointer(State& s, glm::vec2 at) {
    s.mousePointer = false;
    s.events.push_back({kMousePointer, at, PointerPhase::Ended});
}

// Codes index the arrays without a check here, so events that a source or override puts in must be
// ones isKnownEvent() accepts.
void apply(State& s, const Fed& f) {
    switch (f.kind) {
    case Fed::Kind::Key:
        s.keys[f.code].set(f.down);
        break;
    case Fed::Kind::MouseButton:
        // A button event carries its own position, so a click lands in the right place even when
        // no move was fed before it.
        s.mousePos = f.position;
        s.mouse[f.code].set(f.down);
        if (f.code != 0) break;
        // A press made while a finger is down starts no pointer, and lifting the finger later does
        // not start one either; that takes a new press.
        if (f.down && !s.mousePointer && !s.realTouchDown()) {
            s.mousePointer = true;
            s.events.push_back({kMousePointer, f.position, PointerPhase::Began});
        } else if (!f.down && s.mousePointer) {
            endMousePointer(s, f.position);
        }
        break;
    case Fed::Kind::MouseMove:
        // mouseMoved needs a real change of position, while a held pointer reports each fed move,
        // even one to the same place.
        if (f.position != s.mousePos) s.mouseMoved = true;
        s.mousePos = f.position;
        if (s.mousePointer) s.events.push_back({kMousePointer, f.position, PointerPhase::Moved});
        break;
    case Fed::Kind::Touch: {
        Touch* t = s.findTouch(f.code);
        if (f.phase == PointerPhase::Began) {
            // A real finger takes over from the mouse, so two pointers never share an id.
            if (s.mousePointer) endMousePointer(s, s.mousePos);
            // A finger id that begins again reuses its entry, so the list never holds an id twice
            // and the touch keeps its place in the order.
            if (t)
                *t = {f.code, f.position, PointerPhase::Began};
            else
                s.touches.push_back({f.code, f.position, PointerPhase::Began});
        } else {
            if (!t || t->phase == PointerPhase::Ended) break;  // a finger we never saw begin
            t->position = f.position;
            // Ended outranks Began, and Began outranks Moved. A touch that begins and moves in one
            // frame still reads as Began; if it also ends in that frame it reads as Ended, while
            // the event list keeps all three changes.
            if (f.phase == PointerPhase::Ended)
                t->phase = PointerPhase::Ended;
            else if (t->phase != PointerPhase::Began)
                t->phase = PointerPhase::Moved;
        }
        s.events.push_back({f.code, f.position, f.phase});
        break;
    }
    case Fed::Kind::PadAxis: {
        s.padAxes[f.code] = f.value;
        const auto axis = static_cast<GamepadAxis>(f.code);
        if (axis != GamepadAxis::TriggerLeft && axis != GamepadAxis::TriggerRight) break;
        Switch& b = s.padButtons[indexOf(axis == GamepadAxis::TriggerLeft ? GamepadButton::LeftTrigger
                                                                        : GamepadButton::RightTrigger)];
        // The threshold depends on the present state. Values 0.6, 0.4, 0.2, 0.4 give down, still
        // down (0.4 is above 0.3), up, still up (0.4 is not above 0.5).
        b.set(b.held ? f.value > 0.3f : f.value > 0.5f);
        break;
    }
    case Fed::Kind::PadButton:
        s.padButtons[f.code].set(f.down);
        break;
    }
}

struct Named {
    const char* name;
    int code;
};

// Searched by code or by name, so the order of rows does not matter. Key::Unknown has no row,
// which is why it has no name and no text reads as it. A new key needs a row, or its name comes
// out empty and cannot be read back.
constexpr Named kKeyNames[] = {
    {"Up", indexOf(Key::Up)}, {"Down", indexOf(Key::Down)}, {"Left", indexOf(Key::Left)},
    {"Right", indexOf(Key::Right)}, {"A", indexOf(Key::A)}, {"B", indexOf(Key::B)}, {"C", indexOf(Key::C)},
    {"D", indexOf(Key::D)}, {"E", indexOf(Key::E)}, {"F", indexOf(Key::F)}, {"G", indexOf(Key::G)},
    {"H", indexOf(Key::H)}, {"I", indexOf(Key::I)}, {"J", indexOf(Key::J)}, {"K", indexOf(Key::K)},
    {"L", indexOf(Key::L)}, {"M", indexOf(Key::M)}, {"N", indexOf(Key::N)}, {"O", indexOf(Key::O)},
    {"P", indexOf(Key::P)}, {"Q", indexOf(Key::Q)}, {"R", indexOf(Key::R)}, {"S", indexOf(Key::S)},
    {"T", indexOf(Key::T)}, {"U", indexOf(Key::U)}, {"V", indexOf(Key::V)}, {"W", indexOf(Key::W)},
    {"X", indexOf(Key::X)}, {"Y", indexOf(Key::Y)}, {"Z", indexOf(Key::Z)}, {"0", indexOf(Key::Num0)},
    {"1", indexOf(Key::Num1)}, {"2", indexOf(Key::Num2)}, {"3", indexOf(Key::Num3)}, {"4", indexOf(Key::Num4)},
    {"5", indexOf(Key::Num5)}, {"6", indexOf(Key::Num6)}, {"7", indexOf(Key::Num7)}, {"8", indexOf(Key::Num8)},
    {"9", indexOf(Key::Num9)}, {"F1", indexOf(Key::F1)}, {"F2", indexOf(Key::F2)}, {"F3", indexOf(Key::F3)},
    {"F4", indexOf(Key::F4)}, {"F5", indexOf(Key::F5)}, {"F6", indexOf(Key::F6)}, {"F7", indexOf(Key::F7)},
    {"F8", indexOf(Key::F8)}, {"F9", indexOf(Key::F9)}, {"F10", indexOf(Key::F10)}, {"F11", indexOf(Key::F11)},
    {"F12", indexOf(Key::F12)}, {"Space", indexOf(Key::Space)}, {"Escape", indexOf(Key::Escape)},
    {"Enter", indexOf(Key::Enter)}, {"Tab", indexOf(Key::Tab)}, {"Backspace", indexOf(Key::Backspace)},
    {"Insert", indexOf(Key::Insert)}, {"Delete", indexOf(Key::Delete)}, {"Home", indexOf(Key::Home)},
    {"End", indexOf(Key::End)}, {"PageUp", indexOf(Key::PageUp)}, {"PageDown", indexOf(Key::PageDown)},
    {"LeftShift", indexOf(Key::LeftShift)}, {"RightShift", indexOf(Key::RightShift)},
    {"LeftCtrl", indexOf(Key::LeftCtrl)}, {"RightCtrl", indexOf(Key::RightCtrl)}, {"Comma", indexOf(Key::Comma)},
    {"Period", indexOf(Key::Period)}, {"Slash", indexOf(Key::Slash)}, {"Minus", indexOf(Key::Minus)},
    {"Equals", indexOf(Key::Equals)},
};

// Kept apart from the key names because the two overlap: "A", for example, is both a key and a pad
// button.
constexpr Named kPadNames[] = {
    {"A", indexOf(GamepadButton::A)}, {"B", indexOf(GamepadButton::B)}, {"X", indexOf(GamepadButton::X)},
    {"Y", indexOf(GamepadButton::Y)}, {"Start", indexOf(GamepadButton::Start)},
    {"Back", indexOf(GamepadButton::Back)}, {"LeftShoulder", indexOf(GamepadButton::LeftShoulder)},
    {"RightShoulder", indexOf(GamepadButton::RightShoulder)}, {"DpadUp", indexOf(GamepadButton::DpadUp)},
    {"DpadDown", indexOf(GamepadButton::DpadDown)}, {"DpadLeft", indexOf(GamepadButton::DpadLeft)},
    {"DpadRight", indexOf(GamepadButton::DpadRight)}, {"LeftTrigger", indexOf(GamepadButton::LeftTrigger)},
    {"RightTrigger", indexOf(GamepadButton::RightTrigger)},
};

// The sizes are compared first because std::equal takes no end for b. The casts matter too:
// std::tolower is undefined for negative char values.
bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The view points at a string literal, so callers may keep it; a code without a row gives an empty
// view.
template <size_t N>
std::string_view nameOf(const Named (&table)[N], int code) {
    for (const Named& n : table)
        if (n.code == code) return n.name;
    return {};
}

template <size_t N>
std::optional<int> codeNamed(const Named (&table)[N], std::string_view name) {
    for (const Named& n : table)
        if (sameLetters(name, n.name)) return n.code;
    return std::nullopt;
}

} // namespace

std::string_view keyName(Key key) { return nameOf(kKeyNames, indexOf(key)); }
std::optional<Key> keyNamed(std::string_view name) {
    if (auto code = codeNamed(kKeyNames, name)) return static_cast<Key>(*code);
    return std::nullopt;
}
std::string_view padButtonName(GamepadButton button) { return nameOf(kPadNames, indexOf(button)); }
std::optional<GamepadButton> padButtonNamed(std::string_view name) {
    if (auto code = codeNamed(kPadNames, name)) return static_cast<GamepadButton>(*code);
    return std::nullopt;
}

namespace Input {

// The key indexes the array directly, so it has to be a real enumerator of Key.
bool getKey(Key key) { return state().keys[indexOf(key)].held; }
bool getKeyDown(Key key) { return state().keys[indexOf(key)].wentDown; }
bool getKeyUp(Key key) { return state().keys[indexOf(key)].wentUp; }

bool getMouseButton(int button) {
    // The range test comes first and short-circuits, so a bad number never reaches the array.
    return button >= 0 && button < kMouseButtons && state().mouse[button].held;
}
bool getMouseButtonDown(int button) {
    return button >= 0 && button < kMouseButtons && state().mouse[button].wentDown;
}
bool getMouseButtonUp(int button) {
    return button >= 0 && button < kMouseButtons && state().mouse[button].wentUp;
}
glm::vec2 mousePosition() { return state().mousePos; }

namespace {
bool mouseIsTouch(const State& s) {
    const Switch& left = s.mouse[0];
    return s.touches.empty() && (left.held || left.wentDown || left.wentUp);
}
} // namespace

// Uses the same tests as getTouch(), so each index below this count finds a touch.
int touchCount() {
    State& s = state();
    if (!s.touches.empty()) return static_cast<int>(s.touches.size());
    return mouseIsTouch(s) ? 1 : 0;
}

Touch getTouch(int index) {
    State& s = state();
    if (!s.touches.empty()) {
        if (index >= 0 && index < static_cast<int>(s.touches.size())) return s.touches[index];
    } else if (index == 0 && mouseIsTouch(s)) {
        const Switch& left = s.mouse[0];
        // The press is tested first: a click that starts and ends within one frame reads as Began
        // here, while pointerEvents() lists both changes.
        PointerPhase phase = left.wentDown  ? PointerPhase::Began
                             : left.wentUp  ? PointerPhase::Ended
                             : s.mouseMoved ? PointerPhase::Moved
                                            : PointerPhase::Stationary;
        return {kMousePointer, s.mousePos, phase};
    }
    return {index, glm::vec2(0.f), PointerPhase::Ended};
}

float getAxis(std::string_view name) {
    State& s = state();
    auto it = s.axes.find(name);
    return it == s.axes.end() ? 0.f : it->second;
}

// Goes straight into the map, not through the pending list, so taps do not see it and a source
// cannot replace it.
void setAxis(std::string_view name, float value) {
    State& s = state();
    float v = std::clamp(value, -1.f, 1.f);
    auto it = s.axes.find(name);
    if (it == s.axes.end())
        s.axes.emplace(std::string(name), v);
    else
        it->second = v;
}

glm::vec3 acceleration() { return state().accel; }
void setAcceleration(glm::vec3 g) { state().accel = g; }

float gamepadAxis(GamepadAxis axis) { return state().padAxes[indexOf(axis)]; }
bool gamepadButton(GamepadButton button) { return state().padButtons[indexOf(button)].held; }
bool gamepadButtonDown(GamepadButton button) { return state().padButtons[indexOf(button)].wentDown; }
bool gamepadConnected() { return state().padConnected; }

Key anyKeyDown() {
    const State& s = state();
    // Starts after Key::Unknown, since returning that value means no key went down.
    for (int k = indexOf(Key::Unknown) + 1; k < kKeyCount; ++k)
        if (s.keys[static_cast<size_t>(k)].wentDown) return static_cast<Key>(k);
    return Key::Unknown;
}

// Triggers count as well, because apply() turns their axis values into button switches. Index 0 is
// a real button, so "none" needs the optional.
std::optional<GamepadButton> anyPadButtonDown() {
    const State& s = state();
    for (int b = 0; b < kPadButtons; ++b)
        if (s.padButtons[static_cast<size_t>(b)].wentDown) return static_cast<GamepadButton>(b);
    return std::nullopt;
}

// Refers to the live list, which beginFrame() clears and refills; copy it to keep events beyond
// the frame.
const std::vector<Touch>& pointerEvents() { return state().events; }

void feedKey(Key key, bool down) {
    state().pending.push_back({Fed::Kind::Key, indexOf(key), down});
}

void feedMouseButton(int button, bool down, glm::vec2 position) {
    // Bad numbers are dropped before they are queued, because apply() uses the number as an index.
    if (button < 0 || button >= kMouseButtons) return;
    state().pending.push_back({Fed::Kind::MouseButton, button, down, PointerPhase::Began, position});
}

void feedMouseMove(glm::vec2 position) {
    state().pending.push_back({Fed::Kind::MouseMove, 0, false, PointerPhase::Moved, position});
}

// Only the phase is filtered here. Whether the finger is known is decided in apply(), since its
// Began may still be waiting in the same list.
void feedTouch(int fingerId, PointerPhase phase, glm::vec2 position) {
    if (phase == PointerPhase::Stationary) return;
    state().pending.push_back({Fed::Kind::Touch, fingerId, false, phase, position});
}

void feedGamepadAxis(GamepadAxis axis, float value) {
    // A trigger cannot go below 0, a stick can: -0.2 becomes 0 for a trigger and stays -0.2 for a
    // stick. The clamp is done on feeding, so events put in by a source are applied with the value
    // they carry.
    float lo = axis == GamepadAxis::TriggerLeft || axis == GamepadAxis::TriggerRight ? 0.f : -1.f;
    state().pending.push_back(
        {Fed::Kind::PadAxis, indexOf(axis), false, PointerPhase::Began, {}, std::clamp(value, lo, 1.f)});
}

void feedGamepadButton(GamepadButton button, bool down) {
    state().pending.push_back({Fed::Kind::PadButton, indexOf(button), down});
}

// Connecting changes only the flag. Disconnecting also releases the trigger buttons, which sit
// among the pad buttons, so they do not stay down without an axis event to lift them.
void setGamepadConnected(bool connected) {
    State& s = state();
    s.padConnected = connected;
    if (connected) return;
    for (Switch& b : s.padButtons) b.set(false);
    s.padAxes.fill(0.f);
}

// Called only for its side effect: the first state() registers the system.
void install() { state(); }

// Moves the callbacks out, replaces the whole State, then puts them back. lastTap is kept with
// them, or a new tap could get the id of one still listening. The pad's connected flag is not kept
// and reads false afterwards.
void clear() {
    State& s = state();
    auto taps = std::move(s.taps);
    auto source = std::move(s.source);
    auto override = std::move(s.override);
    const int lastTap = s.lastTap;
    s = State{};
    s.taps = std::move(taps);
    s.source = std::move(source);
    s.override = std::move(override);
    s.lastTap = lastTap;
}

int addEventTap(EventTap tap) {
    State& s = state();
    // Counting up before use makes the first id 1, so 0 is never a tap's id.
    s.taps.emplace_back(++s.lastTap, std::move(tap));
    return s.lastTap;
}

// An id that is not in the list removes nothing.
void removeEventTap(int id) {
    std::erase_if(state().taps, [id](const auto& t) { return t.first == id; });
}

void setEventSource(EventSource source) { state().source = std::move(source); }

void setEventOverride(EventSource override) { state().override = std::move(override); }

// Keeps apply() inside its arrays. Moves and touches index nothing, so nearly any code from 0 up
// will do, but negative finger ids are refused. The phase test relies on Ended being the last
// phase. Position and value are not looked at.
bool isKnownEvent(const InputEvent& event) {
    int count = 0;
    switch (event.kind) {
    case InputEvent::Kind::Key: count = kKeyCount; break;
    case InputEvent::Kind::MouseButton: count = kMouseButtons; break;
    case InputEvent::Kind::PadAxis: count = kPadAxes; break;
    case InputEvent::Kind::PadButton: count = kPadButtons; break;
    case InputEvent::Kind::MouseMove:
    case InputEvent::Kind::Touch: count = std::numeric_limits<int>::max(); break;
    // Reached when kind holds a number that is no enumerator, as a cast from stored data can
    // produce.
    default: return false;
    }
    const int phase = static_cast<int>(event.phase);
    return event.code >= 0 && event.code < count && phase >= 0 && phase <= static_cast<int>(PointerPhase::Ended);
}

// The old frame has to be put away before the new events are applied: clearing the flags
// afterwards would wipe out the changes just made.
void beginFrame() {
    State& s = state();
    for (Switch& k : s.keys) k.newFrame();
    for (Switch& m : s.mouse) m.newFrame();
    for (Switch& b : s.padButtons) b.newFrame();
    s.mouseMoved = false;
    s.events.clear();
    // Ended touches have had their one frame of being seen. They must go before the next line,
    // which would turn them into Stationary touches that nothing removes.
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == PointerPhase::Ended; });
    for (Touch& t : s.touches) t.phase = PointerPhase::Stationary;
    // Swap out first: a handler run from here must not feed into the list being applied.
    std::vector<Fed> fed;
    // Anything fed from a handler lands in the now empty pending list and waits for the next
    // frame.
    fed.swap(s.pending);
    // Copies: each may set new ones (or none) while it runs.
    if (s.source) {
        auto source = s.source;
        source(fed);
    }
    // Copied after the source has run, so a tap the source adds hears this frame already, while
    // one added or removed by another tap counts from the next frame.
    const auto taps = s.taps;
    for (const auto& tap : taps) tap.second(fed);
    if (s.override) {
        auto override = s.override;
        override(fed);
    }
    // Order matters: a press followed by a release ends up released, the reverse ends up held. s
    // still refers to the live state even if a handler called clear(), which assigns over the same
    // object.
    for (const Fed& f : fed) apply(s, f);
}

} // namespace Input
} // namespace hw
