// The store's open path over arbitrary files: the input's bytes are written as the store file in
// a fresh folder and opened. Whatever the file held, the game gets a store that reads back what
// it writes, and a store that went to the file opens again cleanly with those values.
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

using hw::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    static const hw::fuzz::ScratchFolder scratch;
    const fs::path& dir = scratch.path();
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    const std::string path = (dir / "prefs.sqlite3").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    hw::LogCapture quiet;
    bool onFile = false;
    {
        auto store = hw::PrefStore::openFile(path);
        for (const hw::PrefStore::Entry& e : store->entries()) store->write(e);
        {
            hw::PrefStore::Transaction win(*store);
            store->setInt("IngameCash", 6100);
            store->setString("Sound", "Off");
        }
        require(store->getInt("IngameCash") == 6100, "an int reads back");
        require(store->getString("Sound") == "Off", "a string reads back");
        onFile = !store->inMemory();
    }
    if (!onFile) return 0;
    const std::size_t linesBefore = quiet.lines.size();
    auto again = hw::PrefStore::openFile(path);
    require(quiet.lines.size() == linesBefore, "a store the game made or kept opens without a word");
    require(!again->inMemory(), "it opens on its file");
    require(again->getInt("IngameCash") == 6100 && again->getString("Sound") == "Off", "it kept the writes");
    return 0;
}
