#pragma once
// The two value forms the game keeps on top of plain store values.
//
// Bool form: an int, 1 for true and 0 for false. Only a stored 1 reads as true.
// Int-array form: a string, the standard Base64 (padded) of the type byte 1 followed by each
// element as a little-endian 32-bit two's-complement int. [1,0,0,0,0] is stored as
// "AQEAAAAAAAAAAAAAAAAAAAAAAAAA".
#include "engine/prefs/pref_store.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace hw {

bool getBool(const PrefStore& store, std::string_view key);
void setBool(PrefStore& store, std::string_view key, bool value);

// Absent key: `defaultSize` copies of `defaultValue`. A stored value that is not Base64 (or is
// empty) logs a line and also gives the default array. A decoded value whose length does not fit
// whole elements, or whose type byte is not that of an int array, logs a line and gives an empty
// array.
std::vector<int> getIntArray(const PrefStore& store, std::string_view key, int defaultValue,
                             int defaultSize);
void setIntArray(PrefStore& store, std::string_view key, const std::vector<int>& values);

// The stored int nearest to `value`: sums and differences of stored ints are worked out in 64
// bits and saturate at the limits of the 32-bit form instead of wrapping round.
int toStoredInt(int64_t value);

// Adds `amount` to the int under `key` (absent: `def`) and stores the saturated sum; returns it.
int addToStoredInt(PrefStore& store, std::string_view key, int64_t amount, int def = 0);

// The same on the process-wide store (prefs::store()).
bool getBool(std::string_view key);
void setBool(std::string_view key, bool value);
std::vector<int> getIntArray(std::string_view key, int defaultValue, int defaultSize);
void setIntArray(std::string_view key, const std::vector<int>& values);

} // namespace hw
