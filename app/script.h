#pragma once
// Scripted play: lines run one after another against the running game, through the same input
// path a player's finger and keyboard take.
//
// One line each, words split on blanks, "double quotes" around a word with blanks (inside them
// a backslash escapes a quote or a backslash), '#' outside quotes starts a comment, blank lines
// are skipped:
//   wait SECONDS              let the game run
//   wait-scene NAME [TIMEOUT] until NAME is the active scene and has run a frame (default 30 s)
//   click NAME                pointer down, then up a frame later, at the centre of the element
//   hold NAME SECONDS         pointer down at the centre, up after SECONDS
//   key NAME                  a key down for one frame, then up (Escape, Space, P, Up, F10 ...)
//   hold-key NAME SECONDS     a key down, up after SECONDS (as a driver holds Up or Left)
//   drag X Y DX DY SECONDS    a finger down at window pixel (X, Y), moved by (DX, DY) evenly
//                             over SECONDS, then up; whatever is under it (the steering wheel,
//                             an orbit camera, or nothing)
//   autopilot on|off          the autopilot drives the running and later levels, or lets go
//   wait-outcome TIMEOUT      until the running level is won or lost
//   dump FILE                 writes the scene dump (engine/inspect) to FILE
//   expect-scene NAME         the active scene
//   expect-outcome won|lost   the last level's outcome
//   expect-text NAME TEXT     the active text element of that name shows exactly TEXT
//   expect-active NAME        an object of that name is active in the hierarchy
//   expect-inactive NAME      objects of that name exist and none is active in the hierarchy
//   expect-pref KEY VALUE     the preference store holds VALUE under KEY; a list like
//                             [1,0,0,0,0] (and any value of "IngameTrucks") means the int-array
//                             form, compared decoded
//   expect-timescale VALUE    the game's time scale
// A NAME with a '/' matches the end of an object's path ("LevelWinUI/mg_home"), so one of
// several objects of the same name can be picked. A click or hold presses the first active UI
// element of that name that a finger at its centre would press, as the UI's hit test finds it:
// the press reaches the element, or what is hit there is the element or lies inside it (a label
// on it) and the press goes on up past it. It fails, naming the element and the point, when the
// centre is off the screen, nothing is hit there (masked out, scrolled away, faded, letting the
// pointer through), something else is on top (a control inside the element counts), or no
// element of that name is active. A drag fails when it starts or ends off the screen.
// expect-text reads the element's own text, or else the first active text below it (a button's
// label).
//
// Waits and timeouts count the real time of the run (Time::realtimeSinceStartup, the fixed
// frame time when headless), so a paused game (time scale 0) does not hold the script.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class ScriptCommand {
    Wait,
    WaitScene,
    Click,
    Hold,
    Key,
    HoldKey,
    Drag,
    Autopilot,
    WaitOutcome,
    Dump,
    ExpectScene,
    ExpectOutcome,
    ExpectText,
    ExpectActive,
    ExpectInactive,
    ExpectPref,
    ExpectTimescale,
};

struct ScriptLine {
    int number = 0;                 // line in the file, from 1
    ScriptCommand command = ScriptCommand::Wait;
    std::vector<std::string> args;  // the words after the command, quotes taken off
    double seconds = 0.0;           // wait, holds, drag and timeouts: seconds; expect-timescale: the value
    int key = 0;                    // key and hold-key: the hw::Key, as an int
    std::array<float, 2> from{};    // drag: where the finger goes down, window pixels
    std::array<float, 2> by{};      // drag: how far it moves, window pixels
    bool on = false;                // autopilot on
    std::optional<std::vector<int>> list;  // expect-pref with the int-array form
};

// Parses a whole script. On the first bad line returns nothing and sets `error` to
// "line N: what is wrong".
std::optional<std::vector<ScriptLine>> parseScript(std::string_view text, std::string& error);

// What a script needs from the run it is part of.
struct ScriptHost {
    std::function<void(bool)> setAutopilot;
    // "won", "lost" or "running" for the last level that ran; "none" before any has.
    std::function<std::string()> outcome;
};

class ScriptPlayer {
public:
    ScriptPlayer(std::vector<ScriptLine> lines, ScriptHost host);

    // Runs what is due now; call once between two frames (before each engine frame). Returns
    // false once the script has ended or failed, true while it waits for frames.
    bool step();

    bool finished() const { return index_ >= lines_.size() && !failed(); }
    bool failed() const { return !error_.empty(); }
    // "line N: ..." once a line has failed; empty before.
    const std::string& error() const { return error_; }
    // The number of the line running or next to run; 0 once every line is done.
    int currentLine() const { return index_ < lines_.size() ? lines_[index_].number : 0; }

private:
    enum class Progress { Waiting, Done, Failed };
    Progress advance(const ScriptLine& line);
    Progress fail(const ScriptLine& line, const std::string& what);
    Progress press(const ScriptLine& line, double holdSeconds);
    Progress drag(const ScriptLine& line, double elapsed);
    Progress expected(const ScriptLine& line, const std::string& want, const std::string& found);
    Progress expectText(const ScriptLine& line);
    Progress expectActive(const ScriptLine& line, bool wantActive);
    Progress expectPref(const ScriptLine& line);

    std::vector<ScriptLine> lines_;
    ScriptHost host_;
    size_t index_ = 0;
    int phase_ = 0;           // progress within the current line
    double startedAt_ = 0.0;  // real time the current line started
    int64_t sceneSeenAt_ = -1;  // wait-scene: frame the scene was first seen active
    float pressX_ = 0.f, pressY_ = 0.f;  // window pixels of the current press
    std::string error_;
};
