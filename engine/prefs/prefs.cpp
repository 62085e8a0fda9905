/*
 * Keeps the process-wide store in one function-local static that install, exchange and store() all
 * reach through installed(), and builds the paths a caller can open a store from. Opening the file
 * is left to the caller: without an earlier install, store() creates an in-memory store.
 */
#include "engine/prefs/prefs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

namespace hw::prefs {

namespace {

std::unique_ptr<PrefStore>& installed() {
    static std::unique_ptr<PrefStore> store;
    return store;
}

std::string homeDir() {
    // An empty HOME counts as unset, so the password database is asked next.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

} // namespace

void install(std::unique_ptr<PrefStore> store) { installed() = std::move(store); }

std::unique_ptr<PrefStore> exchange(std::unique_ptr<PrefStore> store) {
    // After the swap the parameter holds the previous store, which is returned still open.
    std::swap(installed(), store);
    return store;
}

PrefStore& store() {
    auto& current = installed();
    if (!current) current = PrefStore::openMemory();
    return *current;
}

std::string defaultDataDir() {
    namespace fs = std::filesystem;
    // Relative values are not meant to be honoured, so they fall back like an unset variable.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        return (fs::path(xdg) / "haulway").string();
    return (fs::path(homeDir()) / ".local" / "share" / "haulway").string();
}

std::string storePathIn(const std::string& dataDir) {
    return (std::filesystem::path(dataDir) / "prefs.sqlite3").string();
}

} // namespace hw::prefs
