/*
 * Turns script text into checked ScriptLine records, then plays them one by one against the
 * running game. Parsing splits each line into words, looks the first one up in a table and
 * converts the arguments; the first bad line rejects the whole script, so nothing of it plays. The
 * player keeps its place in index_ and phase_: step calls advance on the current line until one
 * has to wait for a frame or fails. Presses, drags and keys spread their events over several
 * steps, while the expect lines look at the game once and settle at once. Any handler that waits
 * must raise phase_ first, since phase 0 restarts the line's clock.
 */
#include "app/script.h"


#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/core/utf8.h"
#include "engine/inspect/scene_dump.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_forms.h"
#include "engine/prefs/prefs.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// The finger a script presses with; far from the ids real touches and the autopilot use.
constexpr int kScriptFinger = 9201;
constexpr double kDefaultSceneTimeout = 30.0;
// The longest a script line may wait or hold: a day of the run's time.
constexpr double kLongestScriptWait = 86400.0;
// Slack for comparing times. Ten frames of 0.1 s add up to 0.9999999999999999 in doubles, and
// without the slack a one second wait could take a frame too many.
constexpr double kEpsilon = 1e-9;

// The whole word has to be the number: "1.5s" leaves ptr short of the end and fails. from_chars
// also reads "inf" and "nan", which isfinite turns away. `out` may have been written even when the
// result is false.
bool parseNumber(std::string_view text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

bool parseInt(std::string_view text, int& out) {
    // from_chars takes a minus sign but no plus, so a leading plus is dropped here. A lone "+"
    // leaves nothing and fails, as does a number too large for an int.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

// "[1,0,0]" (blanks allowed) as a list of ints.
std::optional<std::vector<int>> parseList(std::string_view text) {
    std::string packed;
    for (char c : text)
        if (c != ' ' && c != '\t') packed += c;
    if (packed.size() < 2 || packed.front() != '[' || packed.back() != ']') return std::nullopt;
    std::vector<int> out;
    std::string_view body(packed.data() + 1, packed.size() - 2);
    // "[]" is a valid, empty list; the loop below would reject it, because it expects a number
    // first.
    if (body.empty()) return out;
    while (true) {
        const size_t comma = body.find(',');
        int v = 0;
        // With no comma left, substr takes the rest of the body. An empty item fails in parseInt:
        // "[1,]" reads 1, then finds "" after the comma and returns nothing.
        if (!parseInt(body.substr(0, comma), v)) return std::nullopt;
        out.push_back(v);
        if (comma == std::string_view::npos) return out;
        body.remove_prefix(comma + 1);
    }
}

// Writes the blank-free form that parseList reads back, so {1, 0, 0} becomes "[1,0,0]" and an
// empty list "[]".
std::string listText(const std::vector<int>& values) {
    std::string s = "[";
    for (size_t i = 0; i < values.size(); ++i) s += (i ? "," : "") + std::to_string(values[i]);
    return s + "]";
}

std::string numberText(double v) {
    char buf[32];
    // %g keeps six significant digits and drops trailing zeros: 30.0 becomes "30" and 1234567.0
    // becomes "1.23457e+06". Text made here is therefore not exact enough to compare large or long
    // values by.
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Splits a line into words; false with the reason on an unclosed quote.
bool splitWords(std::string_view line, std::vector<std::string>& words, std::vector<bool>& wasQuoted,
                std::string& why) {
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // Counting '\r' as a blank lets scripts with CRLF line ends work, since parseScript cuts
        // only at '\n'.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // An empty pair of quotes still yields a word, so an empty text can be given as an
            // argument. `words` and `wasQuoted` grow together, and later code relies on their
            // indexes matching.
            std::string word;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                // A backslash before anything else is kept as it stands, so "a\b" stays three
                // characters long. The length test keeps a backslash at the very end of the line
                // from reading past it.
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    word += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    word += line[i++];
                }
            }
            if (!closed) {
                why = "a quote is not closed";
                return false;
            }
            words.push_back(std::move(word));
            wasQuoted.push_back(true);
        } else {
            // A bare word ends at a blank or at '#', so a#b gives the word a and a comment. A
            // quote in the middle of a bare word is an ordinary character.
            const size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') ++i;
            words.emplace_back(line.substr(start, i - start));
            wasQuoted.push_back(false);
        }
    }
    return true;
}

// One row of the command table. The argument limits leave out the command word itself, and `usage`
// completes the message "NAME wants ...".
struct CommandName {
    const char* name;
    ScriptCommand command;
    const char* usage;
    size_t minArgs, maxArgs;
};
// The only place where command names are spelled. A new command needs a row here, a case in
// readLine if its words need checking or converting, and a case in ScriptPlayer::advance, without
// which it would count as done at once.
constexpr CommandName kCommands[] = {
    {"wait", ScriptCommand::Wait, "SECONDS", 1, 1},
    {"wait-scene", ScriptCommand::WaitScene, "NAME [TIMEOUT]", 1, 2},
    {"click", ScriptCommand::Click, "NAME", 1, 1},
    {"hold", ScriptCommand::Hold, "NAME SECONDS", 2, 2},
    {"key", ScriptCommand::Key, "NAME", 1, 1},
    {"hold-key", ScriptCommand::HoldKey, "NAME SECONDS", 2, 2},
    {"drag", ScriptCommand::Drag, "X Y DX DY SECONDS", 5, 5},
    {"autopilot", ScriptCommand::Autopilot, "on or off", 1, 1},
    {"wait-outcome", ScriptCommand::WaitOutcome, "TIMEOUT", 1, 1},
    {"dump", ScriptCommand::Dump, "FILE", 1, 1},
    {"expect-scene", ScriptCommand::ExpectScene, "NAME", 1, 1},
    {"expect-outcome", ScriptCommand::ExpectOutcome, "won or lost", 1, 1},
    {"expect-text", ScriptCommand::ExpectText, "NAME TEXT (quote a text with blanks)", 2, 2},
    {"expect-active", ScriptCommand::ExpectActive, "NAME", 1, 1},
    {"expect-inactive", ScriptCommand::ExpectInactive, "NAME", 1, 1},
    {"expect-pref", ScriptCommand::ExpectPref, "KEY VALUE", 2, 2},
    {"expect-timescale", ScriptCommand::ExpectTimescale, "VALUE", 1, 1},
};

// Checks the words of one line and fills in its numbers; false with the reason.
bool readLine(ScriptLine& line, const CommandName& cmd, std::vector<std::string> args, const std::vector<bool>& wasQuoted,
              std::string& why) {
    // An int-array value may be written with blanks: "[1, 0, 0]".
    if (cmd.command == ScriptCommand::ExpectPref && args.size() > 2 && !wasQuoted[1] && args[1].starts_with('[')) {
        // The pieces "[1,", "0," and "0]" are glued back to "[1,0,0]". This has to come before the
        // count check, which allows two arguments and would otherwise refuse the list.
        for (size_t i = 2; i < args.size(); ++i) args[1] += args[i];
        args.resize(2);
    }
    if (args.size() < cmd.minArgs || args.size() > cmd.maxArgs) {
        why = std::string(cmd.name) + " wants " + cmd.usage;
        return false;
    }
    // Reads a duration for any command that has one: zero is fine, while negative values and those
    // above a day are refused. The reason goes into `why`, so callers just return false.
    auto seconds = [&](const std::string& word, double& out) {
        if (!parseNumber(word, out) || out < 0) {
            why = std::string(cmd.name) + " wants a number of seconds, not '" + word + "'";
            return false;
        }
        if (out > kLongestScriptWait) {
            why = std::string(cmd.name) + " wants at most " + std::to_string(static_cast<int>(kLongestScriptWait)) +
                  " seconds, not '" + word + "'";
            return false;
        }
        return true;
    };
    switch (cmd.command) {
    case ScriptCommand::Wait:
    case ScriptCommand::WaitOutcome:
        if (!seconds(args[0], line.seconds)) return false;
        break;
    case ScriptCommand::WaitScene:
        // The default goes in first and a second word, if given, overwrites it.
        line.seconds = kDefaultSceneTimeout;
        if (args.size() == 2 && !seconds(args[1], line.seconds)) return false;
        break;
    case ScriptCommand::Hold:
        if (!seconds(args[1], line.seconds)) return false;
        break;
    case ScriptCommand::Key:
    case ScriptCommand::HoldKey: {
        // The name is resolved while parsing, so a misspelled key is reported before the first
        // line plays.
        const auto key = hw::keyNamed(args[0]);
        if (!key) {
            why = "no key named '" + args[0] + "'";
            return false;
        }
        line.key = static_cast<int>(*key);
        // A plain key line leaves `seconds` at 0, which advance then uses as its hold time.
        if (cmd.command == ScriptCommand::HoldKey && !seconds(args[1], line.seconds)) return false;
        break;
    }
    case ScriptCommand::Drag: {
        double v[4];
        // The first two words are the starting point and may not be negative; the last two are
        // distances and may. "drag 100 200 -50 0 0.5" gives from {100, 200}, by {-50, 0} and 0.5
        // seconds. Whether the points fit the screen is tested when the line runs, against the
        // size it has then.
        for (int i = 0; i < 4; ++i) {
            const bool point = i < 2;
            if (parseNumber(args[i], v[i]) && (!point || v[i] >= 0)) continue;
            why = std::string("drag wants ") + (point ? "a pixel on the screen" : "a number of pixels") + ", not '" +
                  args[i] + "'";
            return false;
        }
        line.from = {static_cast<float>(v[0]), static_cast<float>(v[1])};
        line.by = {static_cast<float>(v[2]), static_cast<float>(v[3])};
        if (!seconds(args[4], line.seconds)) return false;
        break;
    }
    case ScriptCommand::Autopilot:
        if (args[0] != "on" && args[0] != "off") {
            why = "autopilot wants on or off, not '" + args[0] + "'";
            return false;
        }
        line.on = args[0] == "on";
        break;
    case ScriptCommand::ExpectOutcome:
        if (args[0] != "won" && args[0] != "lost") {
            why = "expect-outcome wants won or lost, not '" + args[0] + "'";
            return false;
        }
        break;
    case ScriptCommand::ExpectPref:
        // "IngameTrucks" holds the int-array form, so its value is always a list.
        if ((args[1].starts_with('[') && !wasQuoted[1]) || args[0] == "IngameTrucks") {
            // Having a list is what makes expectPref compare decoded ints. A quoted "[1,0]" under
            // another key leaves it unset and is compared as plain text.
            line.list = parseList(args[1]);
            if (!line.list) {
                why = "'" + args[1] + "' is not a list of whole numbers like [1,0,0,0,0]";
                return false;
            }
        }
        break;
    case ScriptCommand::ExpectTimescale:
        // Goes straight to parseNumber because this is a value and not a duration: neither the
        // lower limit of zero nor the limit of a day applies.
        if (!parseNumber(args[0], line.seconds)) {
            why = "expect-timescale wants a number, not '" + args[0] + "'";
            return false;
        }
        break;
    // The remaining commands take names, texts or a file, kept as written. Whether such an object
    // or scene exists can only be told when the line runs.
    default:
        break;
    }
    // Moved last, because the cases above still read the words.
    line.args = std::move(args);
    return true;
}

// --- Looking at the game ---

bool nameMatches(const hw::GameObject& o, const std::string& name) {
    // Without a slash the object's own name must be equal. With one, the text must be the end of
    // the path and start at a part's border: "LevelWinUI/mg_home" fits "Canvas/LevelWinUI/mg_home"
    // but not "Canvas/OldLevelWinUI/mg_home". The size test keeps the index of the slash before it
    // from wrapping below zero.
    if (name.find('/') == std::string::npos) return o.name == name;
    const std::string path = hw::inspect::pathOf(o);
    return path == name || (path.size() > name.size() && path.ends_with(name) && path[path.size() - name.size() - 1] == '/');
}

// The order in which the engine visits objects is kept, and it decides which of several namesakes
// press tries first. The pointers are meant for use within the same step; the player stores none
// of them.
std::vector<hw::GameObject*> activeNamed(const std::string& name) {
    std::vector<hw::GameObject*> out;
    hw::Engine::get().forEachLiveObject([&](hw::GameObject& o) {
        if (nameMatches(o, name)) out.push_back(&o);
    });
    return out;
}

std::string pointText(glm::vec2 p) {
    return "(" + std::to_string(static_cast<int>(std::lround(p.x))) + ", " +
           std::to_string(static_cast<int>(std::lround(p.y))) + ")";
}

std::string pathText(const hw::GameObject& o) { return "'" + hw::inspect::pathOf(o) + "'"; }

bool onScreen(glm::vec2 p) {
    // The far edges count as on the screen: with a width of 1280, x = 1280 passes.
    return p.x >= 0.f && p.y >= 0.f && p.x <= static_cast<float>(hw::Screen::width()) &&
           p.y <= static_cast<float>(hw::Screen::height());
}

std::string screenText() { return std::to_string(hw::Screen::width()) + "x" + std::to_string(hw::Screen::height()); }

// The mask on the element or around it whose rect leaves the point out, if there is one.
const hw::GameObject* maskLeavingOut(glm::vec2 at, const hw::GameObject& element) {
    // Starts at the element itself and climbs to the root, so the nearest mask that leaves the
    // point out is the one reported. Masks that are switched off are passed over.
    for (const hw::Transform* t = &element.transform(); t; t = t->parent()) {
        const hw::GameObject& o = t->gameObject();
        const auto* mask = o.getComponent<hw::RectMask>();
        if (!mask || !mask->isActiveAndEnabled()) continue;
        const auto layout = hw::ui::layoutOf(o);
        if (layout && !hw::ui::screenBounds(*layout).contains(at)) return &o;
    }
    return nullptr;
}

// Why a finger going down at `at` would not press the element; nothing when it would. The
// finger has to be on the screen, and the UI's own hit test (the one real presses go through)
// has to find the element there: the press reaches it, or the graphic hit is the element's own
// or one inside it (a label, an icon) and the press goes on up to an element around it. A
// control inside the element that takes the press for itself lies on top of it. The mask and
// the nothing-hit reasons only explain a miss; the hit test alone decides.
std::optional<std::string> missedPress(glm::vec2 at, const hw::GameObject& element) {
    const std::string where = " at " + pointText(at);
    if (!onScreen(at)) return pathText(element) + " is off the " + screenText() + " screen" + where;
    const hw::ui::PointerHit hit = hw::ui::pointerHit(at);
    // The plain case: the element is among the objects the press reaches.
    if (std::find(hit.receivers.begin(), hit.receivers.end(), &element) != hit.receivers.end()) return std::nullopt;
    if (hit.graphic) {
        // A panel with a button over its centre shows why both tests are needed. The graphic hit
        // lies inside the panel, but the button is the primary and also inside it, so the panel
        // would not get the press. With a mere label there, the primary is not below the panel and
        // the press counts. The code relies on `primary` being set whenever `graphic` is.
        const bool hitInside = hit.graphic->transform().isChildOf(element.transform());
        const bool takenInside = hit.primary != &element && hit.primary->transform().isChildOf(element.transform());
        if (hitInside && !takenInside) return std::nullopt;
    }
    // The mask is asked first because it explains the miss better than whatever else happens to be
    // hit at that point.
    if (const hw::GameObject* mask = maskLeavingOut(at, element))
        return pathText(element) + " is masked out by " + pathText(*mask) + where;
    if (!hit.graphic) return pathText(element) + " is not hit" + where + ": a finger there meets nothing";
    return pathText(*hit.primary) + " is on top" + where;
}

// For a press that found no active element of that name: where an inactive one is, and what
// hides it (the outermost inactive object on its path); empty when there is none on a canvas.
std::string hiddenNote(const std::string& name) {
    for (hw::GameObject* o : hw::inspect::loadedObjects()) {
        if (!nameMatches(*o, name) || o->activeInHierarchy()) continue;
        const auto layout = hw::ui::layoutOf(*o);
        if (!layout) continue;
        const hw::GameObject* off = o;
        // The climb does not stop at the first inactive object, so the last one found, nearest the
        // root, stays in `off`. With Menu and Panel both off in Menu/Panel/Button, the note names
        // Menu. activeSelf is needed here, since activeInHierarchy is false for everything below
        // Menu.
        for (const hw::Transform* t = &o->transform(); t; t = t->parent())
            if (!t->gameObject().activeSelf()) off = &t->gameObject();
        const std::string state = off == o ? " is inactive" : " is inside inactive " + pathText(*off);
        return " (" + pathText(*o) + " at " + pointText(layout->screenCenter()) + state + ")";
    }
    return "";
}

std::string sceneName() {
    hw::Scene* s = hw::Engine::get().activeScene();
    // Without an active scene the name reads "none", so messages always have something to show and
    // "expect-scene none" passes.
    return s ? s->name() : "none";
}

// The text a text check reads on an object: its own, else the first active one below it.
hw::Text* shownText(hw::GameObject& o) {
    // An own text that is switched off does not end the search; the objects below are still tried.
    if (auto* t = o.getComponent<hw::Text>(); t && t->isActiveAndEnabled()) return t;
    for (hw::Text* t : o.getComponentsInChildren<hw::Text>())
        if (t->isActiveAndEnabled()) return t;
    return nullptr;
}

// The stored value as a script would write it, and whether it is a string.
std::string storedText(const hw::PrefStore& store, const std::string& key, bool& isString) {
    isString = false;
    // The type is found by asking twice with different defaults: equal answers mean a stored
    // value, different ones mean both defaults came back. A stored 5 gives 5 and 5; a string gives
    // INT_MIN and INT_MAX, then -1 and 1, and is read as a string. A missing key would look like a
    // string too, so the caller checks hasKey first.
    const int a = store.getInt(key, INT_MIN), b = store.getInt(key, INT_MAX);
    if (a == b) return std::to_string(a);
    const float f = store.getFloat(key, -1.f), g = store.getFloat(key, 1.f);
    if (f == g) return numberText(f);
    isString = true;
    return store.getString(key);
}

} // namespace

std::optional<std::vector<ScriptLine>> parseScript(std::string_view text, std::string& error) {
    std::vector<ScriptLine> lines;
    int number = 0;
    // `pos` may equal the size once, for the empty line after a final newline, and size + 1 ends
    // the loop. "wait 1\n" has 7 bytes: the first pass sets pos to 7, the second reads an empty
    // line and sets it to 8.
    for (size_t pos = 0; pos <= text.size();) {
        const size_t nl = text.find('\n', pos);
        const std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        // Counted before anything is skipped, so blank and comment lines keep the numbers in
        // messages equal to those in the file.
        ++number;
        // Checked before splitting because later messages quote words from the line. Splitting by
        // bytes is then sound: in UTF-8 no byte of a longer character equals a blank, a quote or
        // '#'.
        if (!hw::isValidUtf8(raw)) {
            error = "line " + std::to_string(number) + ": not UTF-8 text";
            return std::nullopt;
        }
        std::vector<std::string> words;
        std::vector<bool> wasQuoted;
        std::string why;
        if (!splitWords(raw, words, wasQuoted, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
        if (words.empty()) continue;
        const CommandName* cmd = nullptr;
        // A command in quotes is not recognised and is reported as unknown.
        for (const CommandName& c : kCommands)
            if (words[0] == c.name && !wasQuoted[0]) cmd = &c;
        if (!cmd) {
            error = "line " + std::to_string(number) + ": unknown command '" + words[0] + "'";
            return std::nullopt;
        }
        ScriptLine line;
        line.number = number;
        line.command = cmd->command;
        // The command word leaves both lists, so that args[0] and wasQuoted[0] speak of the first
        // argument.
        words.erase(words.begin());
        wasQuoted.erase(wasQuoted.begin());
        if (!readLine(line, *cmd, std::move(words), wasQuoted, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptLine> lines, ScriptHost host)
    : lines_(std::move(lines)), host_(std::move(host)) {}

// Lines that finish at once run on within the same call, so a row of checks sees the game between
// the same two frames. After a failure index_ stays on the bad line, which lets currentLine name
// it, and further calls return false without doing anything.
bool ScriptPlayer::step() {
    while (index_ < lines_.size() && !failed()) {
        const Progress p = advance(lines_[index_]);
        if (p == Progress::Waiting) return true;
        if (p == Progress::Failed) return false;
        ++index_;
        phase_ = 0;
    }
    return false;
}

ScriptPlayer::Progress ScriptPlayer::fail(const ScriptLine& line, const std::string& what) {
    // The error text doubles as the failed flag, and the "line N: " prefix makes sure it is not
    // empty even if `what` is.
    error_ = "line " + std::to_string(line.number) + ": " + what;
    return Progress::Failed;
}

ScriptPlayer::Progress ScriptPlayer::advance(const ScriptLine& line) {
    const double now = hw::Time::realtimeSinceStartup();
    // The start time is taken again for as long as phase_ is 0. A waiting case that left it there
    // would see no time pass and could not end or time out.
    if (phase_ == 0) startedAt_ = now;
    const double elapsed = now - startedAt_;
    switch (line.command) {
    case ScriptCommand::Wait:
        phase_ = 1;
        return elapsed + kEpsilon >= line.seconds ? Progress::Done : Progress::Waiting;
    case ScriptCommand::WaitScene: {
        // Forgets the frame an earlier wait-scene line may have left behind.
        if (phase_ == 0) sceneSeenAt_ = -1;
        phase_ = 1;
        const int64_t frame = hw::Time::frameCount();
        if (sceneName() == line.args[0]) {
            if (sceneSeenAt_ < 0) sceneSeenAt_ = frame;
            // Seen first at frame 120, the scene is accepted from frame 121 on, so it has had a
            // frame to run. If another scene takes over in between, the count starts afresh.
            if (frame > sceneSeenAt_) return Progress::Done;
        } else {
            sceneSeenAt_ = -1;
        }
        if (elapsed + kEpsilon >= line.seconds)
            return fail(line, "expected scene " + line.args[0] + " within " + numberText(line.seconds) + " s, found " +
                                  sceneName());
        return Progress::Waiting;
    }
    case ScriptCommand::Click:
        return press(line, 0.0);
    case ScriptCommand::Hold:
        return press(line, line.seconds);
    case ScriptCommand::Key:
    case ScriptCommand::HoldKey: {
        // A plain key line holds for no time: down for one frame, up the next.
        const auto key = static_cast<hw::Key>(line.key);
        // Three steps at least: the first feeds the key down, a later one feeds it up, and the one
        // after that finishes. Waiting once more after the release gives the game a frame with the
        // key up before the next line acts.
        if (phase_ == 0) {
            hw::Input::feedKey(key, true);
            phase_ = 1;
            return Progress::Waiting;
        }
        if (phase_ == 1) {
            if (elapsed + kEpsilon < line.seconds) return Progress::Waiting;
            hw::Input::feedKey(key, false);
            phase_ = 2;
            return Progress::Waiting;
        }
        return Progress::Done;
    }
    case ScriptCommand::Drag:
        return drag(line, elapsed);
    case ScriptCommand::Autopilot:
        // A host without this callback is allowed; the line then does nothing and counts as done.
        if (host_.setAutopilot) host_.setAutopilot(line.on);
        return Progress::Done;
    case ScriptCommand::WaitOutcome: {
        phase_ = 1;
        // Without an outcome callback this stays "none", so the wait runs into its timeout. The
        // outcome is looked at before the clock, so a win in the very step the time runs out still
        // counts.
        const std::string outcome = host_.outcome ? host_.outcome() : "none";
        if (outcome == "won" || outcome == "lost") return Progress::Done;
        if (elapsed + kEpsilon >= line.seconds)
            return fail(line, "expected an outcome within " + numberText(line.seconds) + " s, found " + outcome);
        return Progress::Waiting;
    }
    case ScriptCommand::Dump: {
        std::string why;
        if (!hw::inspect::writeSceneDump(line.args[0], why)) return fail(line, "dump: " + why);
        return Progress::Done;
    }
    case ScriptCommand::ExpectScene:
        if (sceneName() == line.args[0]) return Progress::Done;
        return expected(line, "scene " + line.args[0], sceneName());
    case ScriptCommand::ExpectOutcome: {
        const std::string outcome = host_.outcome ? host_.outcome() : "none";
        if (outcome == line.args[0]) return Progress::Done;
        return expected(line, "outcome " + line.args[0], outcome);
    }
    case ScriptCommand::ExpectText:
        return expectText(line);
    case ScriptCommand::ExpectActive:
    case ScriptCommand::ExpectInactive:
        return expectActive(line, line.command == ScriptCommand::ExpectActive);
    case ScriptCommand::ExpectPref:
        return expectPref(line);
    case ScriptCommand::ExpectTimescale: {
        const double scale = hw::Time::timeScale();
        // A small tolerance, because a scale of 0.3 held in a float reads back as about
        // 0.30000001.
        if (std::abs(scale - line.seconds) <= 1e-4) return Progress::Done;
        return expected(line, "time scale " + numberText(line.seconds), numberText(scale));
    }
    }
    // Each case above returns, so only a command that has no case gets here.
    return Progress::Done;
}

ScriptPlayer::Progress ScriptPlayer::expected(const ScriptLine& line, const std::string& want, const std::string& found) {
    return fail(line, "expected " + want + ", found " + found);
}

// Serves click and hold, which differ only in the hold time. Phase 0 finds an element and puts the
// finger down, phase 1 lifts it once the time is up, and phase 2 finishes a frame later.
ScriptPlayer::Progress ScriptPlayer::press(const ScriptLine& line, double holdSeconds) {
    const std::string& name = line.args[0];
    const char* verb = line.command == ScriptCommand::Hold ? "hold " : "click ";
    if (phase_ == 0) {
        std::optional<std::string> missed;
        for (hw::GameObject* o : activeNamed(name)) {
            const auto at = hw::ui::screenPointOf(o);
            // An object without a screen point is passed over with no reason noted. If that holds
            // for all of them, the message says that no active UI element has the name.
            if (!at) continue;
            std::optional<std::string> why = missedPress(*at, *o);
            if (!why) {
                // The point is kept so that the finger lifts where it went down, even if the
                // element moves or disappears while held.
                pressX_ = at->x;
                pressY_ = at->y;
                hw::Input::feedTouch(kScriptFinger, hw::PointerPhase::Began, *at);
                phase_ = 1;
                return Progress::Waiting;
            }
            // Only the first reason is kept; a later namesake that can be pressed makes it
            // irrelevant.
            if (!missed) missed = std::move(why);
        }
        return fail(line, verb + name + ": " + missed.value_or("no active UI element named " + name + hiddenNote(name)));
    }
    if (phase_ == 1) {
        if (hw::Time::realtimeSinceStartup() - startedAt_ + kEpsilon < holdSeconds) return Progress::Waiting;
        hw::Input::feedTouch(kScriptFinger, hw::PointerPhase::Ended, {pressX_, pressY_});
        phase_ = 2;
        return Progress::Waiting;
    }
    return Progress::Done;
}

ScriptPlayer::Progress ScriptPlayer::drag(const ScriptLine& line, double elapsed) {
    const glm::vec2 from{line.from[0], line.from[1]};
    const glm::vec2 to = from + glm::vec2(line.by[0], line.by[1]);
    if (phase_ == 0) {
        // Both ends are tested before the finger goes down, so a refused drag leaves no touch
        // behind. Points between two on a rectangular screen lie on it as well.
        for (glm::vec2 p : {from, to})
            if (!onScreen(p)) return fail(line, "drag: " + pointText(p) + " is off the " + screenText() + " screen");
        hw::Input::feedTouch(kScriptFinger, hw::PointerPhase::Began, from);
        phase_ = 1;
        return Progress::Waiting;
    }
    if (phase_ == 1) {
        // The share of the way covered. A drag by 300 pixels over 2 s from x = 100 stands at 0.25
        // after half a second, which is x = 175. Zero seconds count as the full way, which also
        // avoids dividing by zero.
        const double t = line.seconds > 0 ? std::min(1.0, elapsed / line.seconds) : 1.0;
        // At a share of 1 this move lands on the end point, and the lift follows in the same step.
        hw::Input::feedTouch(kScriptFinger, hw::PointerPhase::Moved, glm::mix(from, to, static_cast<float>(t)));
        if (t + kEpsilon < 1.0) return Progress::Waiting;
        hw::Input::feedTouch(kScriptFinger, hw::PointerPhase::Ended, to);
        phase_ = 2;
        return Progress::Waiting;
    }
    return Progress::Done;
}

ScriptPlayer::Progress ScriptPlayer::expectText(const ScriptLine& line) {
    const std::string& name = line.args[0];
    const std::string want = name + " to show " + quoted(line.args[1]);
    std::vector<std::string> shown;
    for (hw::GameObject* o : activeNamed(name))
        if (hw::Text* t = shownText(*o)) {
            // One object showing the text is enough when several share the name. The comparison is
            // exact, including case and blanks.
            if (t->text == line.args[1]) return Progress::Done;
            shown.push_back(quoted(t->text));
        }
    if (shown.empty()) return expected(line, want, "no active text element named " + name);
    std::string found = shown[0];
    // At most four of the texts found go into the message.
    for (size_t i = 1; i < shown.size() && i < 4; ++i) found += ", " + shown[i];
    return expected(line, want, found);
}

ScriptPlayer::Progress ScriptPlayer::expectActive(const ScriptLine& line, bool wantActive) {
    const std::string& name = line.args[0];
    bool any = false, active = false;
    // Goes through the loaded objects and not activeNamed, because inactive ones have to be seen
    // too. One active namesake is enough to make expect-inactive fail.
    for (hw::GameObject* o : hw::inspect::loadedObjects())
        if (nameMatches(*o, name)) {
            any = true;
            active = active || o->activeInHierarchy();
        }
    // `any` keeps expect-inactive from passing on a misspelled name that fits no object.
    if (any && active == wantActive) return Progress::Done;
    return expected(line, name + (wantActive ? " active" : " inactive"),
                    !any ? "no object named " + name : active ? "it active" : "it inactive");
}

ScriptPlayer::Progress ScriptPlayer::expectPref(const ScriptLine& line) {
    const hw::PrefStore& store = hw::prefs::store();
    const std::string& key = line.args[0];
    const std::string& value = line.args[1];
    const std::string want = "pref " + key + " " + (line.list ? listText(*line.list) : value);
    if (!store.hasKey(key)) return expected(line, want, "no value");
    bool isString = false;
    const std::string stored = storedText(store, key, isString);
    if (line.list) {
        // A list can only match a stored string, so a stored number is refused before decoding.
        if (!isString) return expected(line, want, stored + " (not the int-array form)");
        const std::vector<int> values = hw::getIntArray(store, key, 0, 0);
        // Text that is there but decodes to no ints is reported as it is stored, not as an empty
        // list.
        if (values.empty() && !stored.empty()) return expected(line, want, quoted(stored) + " (not the int-array form)");
        if (values == *line.list) return Progress::Done;
        return expected(line, want, listText(values));
    }
    if (stored == value) return Progress::Done;
    double x = 0, y = 0;
    // Numbers may differ by one part in ten thousand, or by 0.0001 when the expected value is
    // below 1 in size: 2000 allows 0.2. A stored float has already been cut to six digits by
    // numberText, and "0.750" should match 0.75. A stored string gets no such leeway.
    if (!isString && parseNumber(value, x) && parseNumber(stored, y) && std::abs(x - y) <= 1e-4 * std::max(1.0, std::abs(x)))
        return Progress::Done;
    return expected(line, want, isString ? quoted(stored) : stored);
}
