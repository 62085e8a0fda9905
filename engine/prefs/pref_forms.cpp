/*
 * Packs bools and int arrays into the plain ints and strings of a PrefStore and unpacks them
 * again. An array goes through setIntArray as a type byte and little-endian words into
 * encodeBase64; getIntArray runs the same path backwards and checks each stage. The overloads
 * without a store argument forward to prefs::store(). Sums are formed in 64 bits and narrowed by
 * toStoredInt.
 */
#include "engine/prefs/pref_forms.h"

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace hw {

namespace {

// The store's array type numbering is float 0, int 1, bool 2, string 3, Vector2 4, Vector3 5,
// Quaternion 6, Color 7; the game only keeps int arrays.
constexpr std::uint8_t kIntArrayType = 1;
constexpr const char* kIntArrayTypeName = "int";

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each 3 bytes form a 24-bit group that is cut into four 6-bit indices. Bytes 1, 1, 0 give 0, 16,
// 4, 0, which is "AQEA".
std::string encodeBase64(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The last group may have only 1 or 2 bytes. n bytes fill n + 1 characters and '=' fills
        // the rest, so a single byte 1 becomes "AQ==".
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = std::uint32_t(bytes[i]) << 16;
        if (n > 1) group |= std::uint32_t(bytes[i + 1]) << 8;
        if (n > 2) group |= bytes[i + 2];
        for (std::size_t c = 0; c < 4; ++c)
            out += c <= n ? kAlphabet[(group >> (18 - 6 * c)) & 0x3f] : '=';
    }
    return out;
}

// Inverse of kAlphabet, -1 for characters outside it. '=' also gives -1, which is how decodeBase64
// rejects misplaced padding.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Strict padded Base64: whole groups of four, padding only at the very end.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
    // Empty text passes this test and decodes to an empty vector, not to nullopt, so callers must
    // check for both.
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::size_t padding = 0;
        if (i + 4 == text.size() && text[i + 3] == '=') padding = text[i + 2] == '=' ? 2 : 1;
        std::uint32_t group = 0;
        for (std::size_t c = 0; c < 4 - padding; ++c) {
            const int v = sextet(text[i + c]);
            if (v < 0) return std::nullopt;
            group |= std::uint32_t(v) << (18 - 6 * c);
        }
        bytes.push_back(std::uint8_t(group >> 16));
        // One '=' means two bytes in the group, two mean one byte.
        if (padding < 2) bytes.push_back(std::uint8_t(group >> 8));
        if (padding < 1) bytes.push_back(std::uint8_t(group));
    }
    return bytes;
}

} // namespace

bool getBool(const PrefStore& store, std::string_view key) { return store.getInt(key) == 1; }

void setBool(PrefStore& store, std::string_view key, bool value) {
    store.setInt(key, value ? 1 : 0);
}

std::vector<int> getIntArray(const PrefStore& store, std::string_view key, int defaultValue,
                             int defaultSize) {
    // A negative size counts as 0; cast directly to size_t it would ask for a huge vector.
    const std::vector<int> defaults(static_cast<std::size_t>(std::max(defaultSize, 0)),
                                    defaultValue);
    if (!store.hasKey(key)) return defaults;

    const auto bytes = decodeBase64(store.getString(key));
    // The empty case must be handled before the size() - 1 and the [0] below.
    if (!bytes || bytes->empty()) {
        logLine("Preference " + std::string(key) +
                " does not hold a Base64 array; using the default");
        return defaults;
    }
    // Type byte plus whole words: 21 bytes hold (21 - 1) / 4 = 5 elements.
    if ((bytes->size() - 1) % 4 != 0) {
        logLine("Corrupt preference file for " + std::string(key));
        return {};
    }
    if ((*bytes)[0] != kIntArrayType) {
        logLine(std::string(key) + " is not a " + kIntArrayTypeName + " array");
        return {};
    }
    std::vector<int> values;
    values.reserve((bytes->size() - 1) / 4);
    for (std::size_t i = 1; i < bytes->size(); i += 4) {
        // Lowest byte first: FE FF FF FF gives 0xFFFFFFFE, which the cast to int32_t turns into
        // -2.
        const std::uint32_t word =
            std::uint32_t((*bytes)[i]) | std::uint32_t((*bytes)[i + 1]) << 8 |
            std::uint32_t((*bytes)[i + 2]) << 16 | std::uint32_t((*bytes)[i + 3]) << 24;
        values.push_back(static_cast<std::int32_t>(word));
    }
    return values;
}

// An empty array still stores its type byte, so it reads back as empty and not as the default.
void setIntArray(PrefStore& store, std::string_view key, const std::vector<int>& values) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(1 + values.size() * 4);
    bytes.push_back(kIntArrayType);
    for (int value : values) {
        const auto word = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(std::uint8_t(word >> shift));
    }
    store.setString(key, encodeBase64(bytes));
}

bool getBool(std::string_view key) { return getBool(prefs::store(), key); }
void setBool(std::string_view key, bool value) { setBool(prefs::store(), key, value); }
std::vector<int> getIntArray(std::string_view key, int defaultValue, int defaultSize) {
    return getIntArray(prefs::store(), key, defaultValue, defaultSize);
}
void setIntArray(std::string_view key, const std::vector<int>& values) {
    setIntArray(prefs::store(), key, values);
}

int toStoredInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The stored int is widened before adding, so 2147483647 plus 1 saturates at 2147483647. A value
// stored under another kind counts as `def` and is replaced.
int addToStoredInt(PrefStore& store, std::string_view key, int64_t amount, int def) {
    const int sum = toStoredInt(static_cast<int64_t>(store.getInt(key, def)) + amount);
    store.setInt(key, sum);
    return sum;
}

} // namespace hw
