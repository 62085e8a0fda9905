// The layout reader and the level checker over arbitrary layout files, as `--check-level`
// takes them: the input's bytes are the file, checked against the theme's built map and the
// trucks (each built once). A layout is sound, or refused with reasons that name their entry
// and fit the JSON verdict line; nothing throws, hangs or overflows on the way.
#include "content/levels/level_checker.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "engine/prefs/pref_store.h"
#include "engine/prefs/prefs.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

using hw::fuzz::require;

namespace {

struct Checker {
    hw::fuzz::ScratchFolder scratch;
    std::string file = (scratch.path() / "layout.json").string();
    LevelChecker checker;
    Checker() {
        hw::prefs::install(hw::PrefStore::openMemory());
        hw::Engine::get().reset();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Checker c;
    std::ofstream(c.file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    hw::LogCapture quiet;
    const LevelCheck verdict = c.checker.check(c.file);
    require(verdict.readable, "a file that exists is read");
    for (const std::string& e : verdict.errors) {
        require(!e.empty() && e.find(": ") != std::string::npos, "each fault names its entry");
        require(hw::isValidUtf8(e), "each fault is UTF-8 text");
    }
    return 0;
}
