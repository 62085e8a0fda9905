// The option reader over arbitrary command lines (the input's bytes split at each NUL into
// arguments): options are taken whole or refused with one line, in words that fit the run's JSON
// result line, and every number taken is in its range.
#include "app/options.h"
#include "engine/core/utf8.h"
#include "tests/fuzz/fuzz_support.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using hw::fuzz::require;

namespace {

bool isTime(double seconds) { return seconds == -1.0 || (std::isfinite(seconds) && seconds >= 0.0 && seconds <= 7 * 86400.0); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args{"haulway"};
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (std::size_t pos = 0; pos <= bytes.size() && args.size() < 64;) {
        const std::size_t end = std::min(bytes.find('\0', pos), bytes.size());
        args.emplace_back(bytes.substr(pos, end - pos));
        pos = end + 1;
    }
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);

    std::string error;
    const auto options = parseOptions(static_cast<int>(args.size()), argv.data(), error);
    if (!options) {
        require(!error.empty() && error.find('\n') == std::string::npos, "a refusal is one line");
        require(hw::isValidUtf8(error), "the reason is UTF-8 text");
        return 0;
    }
    const RunOptions& o = *options;
    for (const std::string* s : {&o.play, &o.scene, &o.truck, &o.script, &o.dataDir, &o.screenshot, &o.dumpScene,
                                 &o.record, &o.replay})
        require(hw::isValidUtf8(*s), "every text taken is UTF-8");
    for (const std::string& f : o.checkLevels) require(hw::isValidUtf8(f), "every layout named is UTF-8");
    require(isTime(o.seconds) && isTime(o.at), "--seconds and --at are unset or up to a week");
    require(o.width >= 320 && o.width <= 7680 && o.height >= 240 && o.height <= 4320, "the window fits a screen");
    require(o.truck.size() == 2 && o.truck[0] == 'T' && o.truck[1] >= '1' && o.truck[1] <= '5', "the truck is T1 to T5");
    require(o.play.empty() || o.play.find(':') != std::string::npos, "--play names THEME:LEVEL");
    return 0;
}
