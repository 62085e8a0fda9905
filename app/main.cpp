/*
 * Parses the command line, then prints the usage, checks layouts or plays the game, in that order
 * of precedence. A refused command line returns 2 before any of them starts.
 */
#include "app/level_check.h"
#include "app/options.h"
#include "app/runner.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    std::string error;
    const auto options = parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "haulway: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    // Nothing is meant to escape the game; should something, the run still ends with its line.
    try {
        if (options->checkAllLevels || !options->checkLevels.empty()) return runLevelChecks(*options);
        return runGame(*options);
    } catch (const std::exception& e) {
        // The exception's text goes to both streams: inside the result line on stdout, as plain
        // text on stderr.
        std::printf("%s\n", resultLine(0, 0, {{"error", std::string("the run stopped: ") + e.what()}}).c_str());
        std::fprintf(stderr, "haulway: the run stopped: %s\n", e.what());
        return 1;
    }
}
