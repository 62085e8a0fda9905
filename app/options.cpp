/*
 * Turns argv into a RunOptions, or into a one-line refusal. A first pass checks the encoding of
 * the arguments, a second walks them left to right, with options that need a value consuming the
 * next argument. The number helpers accept a text only as a whole, and refusals that quote a value
 * pass it through the escaping helper. The first problem found ends parsing, and the half-filled
 * options are dropped.
 */
#include "app/options.h"

#include "engine/core/utf8.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// The longest run a --seconds or --at may ask for: a week of game time.
constexpr double kLongestRun = 7.0 * 86400.0;

// The whole text has to be the number: "12s" stops at the s, so ptr falls short of end and it is
// refused. from_chars also reads "inf" and "nan", which the isfinite test turns away. It ignores
// the locale, so the decimal mark is a point everywhere.
bool parseNumber(std::string_view text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// Empty text, a minus sign, trailing characters and values beyond 64 bits all return false. The
// window parser counts on the empty case to refuse "x720".
bool parseUnsigned(std::string_view text, uint64_t& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// An argument as a refusal quotes it: control characters (a newline, a tab) written as escapes,
// so the refusal stays one line.
std::string shown(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Plain char may be signed, and then the bytes of a multi-byte UTF-8 character would be
        // negative and pass the test for control characters. As unsigned they are 0x80 or more and
        // are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            constexpr char kHex[] = "0123456789abcdef";
            // High four bits first, then the low four: an escape byte 0x1b gives digits 1 and b,
            // written as \x1b.
            out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xf]};
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

// The text is a string literal, so the pointer stays valid for the whole run and the caller frees
// nothing.
const char* usageText() {
    return "usage: haulway [options]\n"
           "  --headless               run without a window, with a fixed frame time\n"
           "  --play THEME:LEVEL       start in a level, e.g. --play City:Level1\n"
           "  --scene NAME             start in the named scene (e.g. Garage_Select) instead of the boot\n"
           "  --truck Tk               truck for --play, T1 to T5 (default T1)\n"
           "  --autopilot              drive the level's route through the on-screen controls\n"
           "  --script FILE            run timed clicks, keys, waits and checks from FILE; the run ends\n"
           "                           with the script\n"
           "  --seconds N              stop after N seconds (headless: 60, or a level's outcome)\n"
           "  --seed N                 seed of the random source (default 1)\n"
           "  --data-dir DIR           folder of the saved progress\n"
           "  --screenshot FILE        write a PNG of the window (with --at SECONDS) and stop\n"
           "  --dump-scene FILE        write the loaded scenes as JSON (at --at SECONDS, else at the end)\n"
           "  --at SECONDS             game time of the screenshot and the scene dump\n"
           "  --fullscreen             start in fullscreen (F11 toggles)\n"
           "  --window WxH             window size in pixels (default: as last time, else 1280x720); headless,\n"
           "                           the screen's size (default 1280x720)\n"
           "  --fps-report             print frame-time figures of the last scene (a level, not its\n"
           "                           loading screen) at the end\n"
           "  --fixed-step             in the window too, step the game by 1/60 s a frame, so that runs\n"
           "                           draw the same frames (to compare frame costs)\n"
           "  --camera-check           count the frames the main camera spent inside a solid (result line)\n"
           "  --record FILE            keep the run (its start, every frame's input, a state hash a second)\n"
           "  --replay FILE            play a recorded run back (in the window, or with --headless without)\n"
           "                           and check it goes the same way\n"
           "  --check-level FILE       check a level layout against its map and the trucks, print one\n"
           "                           JSON line per file and stop (0: all sound, 1: faults, 2: unreadable)\n"
           "  --check-levels           the same for every layout the game ships\n";
}

std::optional<RunOptions> parseOptions(int argc, const char* const* argv, std::string& error) {
    RunOptions o;
    // Runs over the arguments before any option is read, so the refusals further down quote valid
    // text only. It starts at 1, leaving the program name unchecked.
    for (int i = 1; i < argc; ++i) {
        if (!hw::isValidUtf8(argv[i])) {
            // The bad argument is named by position, not quoted. The one before it has already
            // passed the check, so it can be shown as a landmark; at position 1 that would be the
            // program name, which is left out.
            error = "argument " + std::to_string(i) + (i > 1 ? " (after " + shown(argv[i - 1]) + ")" : "") +
                    " is not UTF-8 text";
            return std::nullopt;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Fetches the value of the current option. Moving i here makes the loop step over the
        // value, so it is not read as an option itself; on failure the error is already set and
        // the caller just returns.
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        // This view points into argv. Storing it in a RunOptions string copies the text, so the
        // result does not depend on argv afterwards.
        std::string_view v;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--autopilot") {
            o.autopilot = true;
        } else if (arg == "--fullscreen") {
            o.fullscreen = true;
        } else if (arg == "--fps-report") {
            o.fpsReport = true;
        } else if (arg == "--fixed-step") {
            o.fixedStep = true;
        } else if (arg == "--camera-check") {
            o.cameraCheck = true;
        } else if (arg == "--record" || arg == "--replay") {
            if (!value(v)) return std::nullopt;
            (arg == "--record" ? o.record : o.replay) = v;
        } else if (arg == "--check-levels") {
            o.checkAllLevels = true;
        } else if (arg == "--check-level") {
            if (!value(v)) return std::nullopt;
            // Repeats add up here, while a repeated single-value option such as --scene keeps its
            // last value.
            o.checkLevels.emplace_back(v);
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad option later on the line is still refused
            // instead of the help being shown.
            o.help = true;
        } else if (arg == "--play") {
            if (!value(v)) return std::nullopt;
            // Only the presence of a colon is tested; the theme and level names are passed on as
            // typed.
            if (v.find(':') == std::string_view::npos) {
                error = "--play wants THEME:LEVEL, e.g. City:Level1";
                return std::nullopt;
            }
            o.play = v;
        } else if (arg == "--scene") {
            if (!value(v)) return std::nullopt;
            o.scene = v;
        } else if (arg == "--truck") {
            if (!value(v)) return std::nullopt;
            // The length is tested first, so both characters exist when they are read; "T10"
            // already fails on length.
            if (v.size() != 2 || v[0] != 'T' || v[1] < '1' || v[1] > '5') {
                error = "--truck wants T1 to T5";
                return std::nullopt;
            }
            o.truck = v;
        } else if (arg == "--script") {
            if (!value(v)) return std::nullopt;
            o.script = v;
        } else if (arg == "--data-dir") {
            if (!value(v)) return std::nullopt;
            o.dataDir = v;
        } else if (arg == "--screenshot") {
            if (!value(v)) return std::nullopt;
            o.screenshot = v;
        } else if (arg == "--dump-scene") {
            if (!value(v)) return std::nullopt;
            o.dumpScene = v;
        } else if (arg == "--seconds" || arg == "--at") {
            if (!value(v)) return std::nullopt;
            double n = 0;
            // Zero is allowed. Negative numbers are refused, so the default of -1 in RunOptions
            // cannot be typed in.
            if (!parseNumber(v, n) || n < 0 || n > kLongestRun) {
                // The cast to int makes the limit read 604800, without decimals.
                error = std::string(arg) + " wants a number of seconds up to " +
                        std::to_string(static_cast<int>(kLongestRun)) + ", not '" + shown(v) + "'";
                return std::nullopt;
            }
            (arg == "--seconds" ? o.seconds : o.at) = n;
        } else if (arg == "--window") {
            if (!value(v)) return std::nullopt;
            const auto x = v.find('x');
            uint64_t w = 0, h = 0;
            // The missing x is tested first, since the later parts use its position. "1920x1080"
            // splits at 4 into 1920 and 1080; "800x600x2" leaves "600x2", which is not a whole
            // number.
            if (x == std::string_view::npos || !parseUnsigned(v.substr(0, x), w) || !parseUnsigned(v.substr(x + 1), h) ||
                w < 320 || h < 240 || w > 7680 || h > 4320) {
                error = "--window wants WIDTHxHEIGHT, e.g. 1920x1080, not '" + shown(v) + "'";
                return std::nullopt;
            }
            // The limits just checked keep both values far inside the range of int.
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
            o.windowGiven = true;
        } else if (arg == "--seed") {
            if (!value(v)) return std::nullopt;
            if (!parseUnsigned(v, o.seed)) {
                error = "--seed wants a whole number, not '" + shown(v) + "'";
                return std::nullopt;
            }
        } else {
            error = "unknown option '" + shown(arg) + "' (see --help)";
            return std::nullopt;
        }
    }
    // Combinations are not judged here: --play and --scene given together are both passed on.
    return o;
}
