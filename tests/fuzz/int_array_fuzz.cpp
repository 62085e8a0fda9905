// The int-array form over arbitrary stored text: decoding never reads past the text, a value
// that does not decode gives the default or an empty array with a log line, and what decodes
// writes back to the same array.
#include "engine/core/log.h"
#include "engine/prefs/pref_forms.h"
#include "engine/prefs/pref_store.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

using hw::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto store = hw::PrefStore::openMemory();
    hw::LogCapture quiet;
    store->setString("IngameTrucks", std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<int> values = hw::getIntArray(*store, "IngameTrucks", 0, 5);
    if (!quiet.lines.empty()) {
        require(quiet.lines.size() == 1, "one line for a damaged value");
        require(values.empty() || values == std::vector<int>(5, 0), "a damaged value gives the default or nothing");
        return 0;
    }
    require(size % 4 == 0 && size >= 4, "only whole Base64 groups holding the type byte decode");
    hw::setIntArray(*store, "Copy", values);
    require(hw::getIntArray(*store, "Copy", 7, 1) == values, "what decodes writes back the same");
    return 0;
}
