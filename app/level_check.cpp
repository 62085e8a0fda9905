/*
 * Gathers the layouts to check, runs them through one shared checker and prints a JSON verdict for
 * each, folding the outcomes into a single exit code. The engine and the preferences are reset
 * around the work.
 */
#include "app/level_check.h"

#include "content/levels/level_checker.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/prefs/prefs.h"

#include <cstdio>
#include <nlohmann/json.hpp>

int runLevelChecks(const RunOptions& options) {
    // The maps and trucks are built into a scene that never runs; nothing is saved.
    hw::prefs::install(hw::PrefStore::openMemory());
    hw::Engine::get().reset();
    std::vector<std::string> files = options.checkLevels;
    if (options.checkAllLevels)
        for (const std::string& f : shippedLayoutFiles()) files.push_back(f);
    if (files.empty()) {
        hw::logLine("--check-levels: no layouts found");
        return 1;
    }
    LevelChecker checker;
    bool unreadable = false, faulty = false;
    for (const std::string& file : files) {
        const LevelCheck c = checker.check(file);
        nlohmann::json line = {{"file", c.file}, {"ok", c.ok()}};
        if (!c.ok()) line["errors"] = c.errors;
        // Invalid UTF-8 in an error text would make a plain dump throw; with replace, the line
        // still prints.
        std::printf("%s\n", line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
        unreadable = unreadable || !c.readable;
        faulty = faulty || !c.ok();
    }
    std::fflush(stdout);
    hw::Engine::get().reset();
    hw::prefs::install(nullptr);
    // Unreadable outranks faulty: one layout of each kind gives 2.
    return unreadable ? 2 : faulty ? 1 : 0;
}
