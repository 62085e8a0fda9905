// The script reader over arbitrary bytes: a script is read whole or refused with its line
// number, in words that fit the run's JSON result line, and nothing it accepts waits longer
// than a day.
#include "app/script.h"
#include "engine/core/utf8.h"
#include "tests/fuzz/fuzz_support.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using hw::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto lines = parseScript(text, error);
    if (!lines) {
        require(error.starts_with("line "), "a refused script names the line");
        require(hw::isValidUtf8(error), "the reason is UTF-8 text");
        return 0;
    }
    require(error.empty(), "a script read whole has no error");
    int previous = 0;
    for (const ScriptLine& line : *lines) {
        require(line.number > previous, "lines keep their order");
        previous = line.number;
        for (const std::string& word : line.args) require(hw::isValidUtf8(word), "every word is UTF-8 text");
        require(std::isfinite(line.seconds), "every number is finite");
        if (line.command != ScriptCommand::ExpectTimescale)
            require(line.seconds >= 0.0 && line.seconds <= 86400.0, "no wait is negative or longer than a day");
        if (line.command == ScriptCommand::Drag)
            require(line.from[0] >= 0.f && line.from[1] >= 0.f, "a drag starts at a pixel");
    }
    return 0;
}
