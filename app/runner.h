#pragma once
// Runs the game from parsed options: windowed when a display is there (and --headless was not
// given), otherwise headless with a fixed frame time. Ends with one JSON line on stdout.
#include "app/options.h"

#include <map>
#include <string>

// Returns the process exit code: 0, 1 when the run failed (a script line, the screenshot or the
// scene dump), 2 when it could not start (no such scene or theme, an unreadable or bad script).
int runGame(const RunOptions& options);

// The final JSON line of a run, from the game's current state, with `extra` string fields
// ("script", "error") added.
std::string resultLine(double simSeconds, double wallSeconds, const std::map<std::string, std::string>& extra = {});
