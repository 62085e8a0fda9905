#pragma once
// Command-line options of the haulway executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RunOptions {
    bool headless = false;          // --headless: no window, fixed frame time
    std::string play;               // --play THEME:LEVEL, straight into a level
    std::string scene;              // --scene NAME, start in that scene instead of the boot scene
    std::string truck = "T1";       // --truck Tk
    bool autopilot = false;         // --autopilot
    std::string script;             // --script FILE
    double seconds = -1;            // --seconds N: stop after N seconds (headless default 60)
    uint64_t seed = 1;              // --seed N
    std::string dataDir;            // --data-dir DIR
    std::string screenshot;         // --screenshot FILE
    std::string dumpScene;          // --dump-scene FILE
    double at = -1;                 // --at SECONDS: game time of the screenshot and the scene dump
    bool fullscreen = false;        // --fullscreen
    int width = 1280, height = 720; // --window WxH: window size in pixels
    bool windowGiven = false;       // --window was given (over the size the window had last time)
    bool fpsReport = false;         // --fps-report
    bool fixedStep = false;         // --fixed-step: windowed frames step the game by 1/60 s
    bool help = false;              // --help
    std::vector<std::string> checkLevels;  // --check-level FILE (each one given)
    bool checkAllLevels = false;    // --check-levels: every layout the game ships
    bool cameraCheck = false;       // --camera-check: count frames with the camera inside a solid
    std::string record;             // --record FILE: keep the run for a replay
    std::string replay;             // --replay FILE: play a recorded run back
};

// Parses argv; on a bad option returns nothing and sets `error` to one line saying why.
std::optional<RunOptions> parseOptions(int argc, const char* const* argv, std::string& error);

// The usage text printed by --help.
const char* usageText();
