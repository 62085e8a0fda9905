#include "app/level_check.h"
#include "app/options.h"
#include "app/runner.h"

#include <cstdio>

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
    if (options->checkAllLevels || !options->checkLevels.empty()) return runLevelChecks(*options);
    return runGame(*options);
}
