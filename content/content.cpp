/*
 * Gathers the registration calls of the content folders behind one function and finds, from the
 * running executable's place, the folder content files are read from. Both results sit in
 * function-local statics, so the work is done at the first call.
 */
#include "content/content.h"

#include "content/setpieces/setpieces.h"
#include "content/sounds/game_sounds.h"
#include "content/sprites/game_sprites.h"
#include "content/traffic/traffic.h"
#include "content/zones/zones.h"

#include <filesystem>
#include <system_error>

void registerContent() {
    static const bool registered = [] {
        registerGameSounds();
        registerGameSprites();
        registerZonePrefabs();
        registerSetPieces();
        registerTrafficPrefabs();
        return true;
    }();
    (void)registered;
}

const std::string& contentDir() {
    static const std::string dir = [] {
        // An executable at /opt/game/bin/run gives /opt/game/share/haulway, taken if the link
        // could be read and a levels folder is there.
        std::error_code error;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
        const std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "haulway";
        if (!error && std::filesystem::is_directory(installed / "levels", error)) return installed.string();
        return std::string(HW_CONTENT_DIR);
    }();
    return dir;
}
