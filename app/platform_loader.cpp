/*
 * Locates the desktop module as a shared library, opens it and asks its entry function for the
 * table. The outcome is kept in function statics, so later calls repeat neither the search nor the
 * log line.
 */
#include "app/platform_loader.h"

#include "engine/core/log.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kModuleFile = "libhaulway_platform.so";

} // namespace

const hw::PlatformModule* loadPlatformModule() {
    static bool tried = false;
    static const hw::PlatformModule* module = nullptr;
    if (tried) return module;
    // Set before the attempt, so a failure counts too: later calls return null at once.
    tried = true;
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // Beside the executable in a build tree; in <prefix>/lib/haulway once installed.
    std::filesystem::path file = error ? std::filesystem::path(kModuleFile) : exe.parent_path() / kModuleFile;
    // For /usr/bin/haulway this gives /usr/lib/haulway.
    if (!error && !std::filesystem::exists(file, error))
        file = exe.parent_path().parent_path() / "lib" / "haulway" / kModuleFile;
    // RTLD_NOW makes unresolved symbols fail here, where null can be returned, not at a later
    // call.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        hw::logLine(std::string("Window: the desktop module could not be loaded (") + (why ? why : file.string()) +
                    "); running headless");
        return nullptr;
    }
    using Entry = const hw::PlatformModule* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "haulwayPlatformModule"));
    if (!entry) {
        hw::logLine("Window: " + file.string() + " has no platform entry; running headless");
        dlclose(handle);
        return nullptr;
    }
    // The handle stays open, because closing it could unmap the table.
    module = entry();
    return module;
}
