#pragma once
// Runs the game from parsed options: windowed when a display is there (and --headless was not
// given), otherwise headless with a fixed frame time. Ends with one JSON line on stdout.
#include "app/options.h"

#include <string>

// Returns the process exit code.
int runGame(const RunOptions& options);

// The final JSON line of a run, from the game's current state.
std::string resultLine(double simSeconds, double wallSeconds);
