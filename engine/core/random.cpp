/*
 * Each draw advances one shared 64-bit state and mixes it into a result, so equal seeds and equal
 * call order repeat the sequence.
 */
#include "engine/core/random.h"

namespace hw::Random {

namespace {
// SplitMix64: small, fast and the same on every platform and standard library.
uint64_t g_state = 0x9E3779B97F4A7C15ull;

uint64_t next() {
    uint64_t z = (g_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
} // namespace

void seed(uint64_t s) { g_state = s; }

uint64_t state() { return g_state; }

// The top 24 bits, 0 to 16777215, fit a float exactly; dividing by 16777215 makes 1 reachable.
float value() { return static_cast<float>(next() >> 40) / static_cast<float>((1u << 24) - 1); }

float range(float min, float max) { return min + (max - min) * value(); }

int range(int min, int max) {
    if (max <= min) return min;
    // For range(3, 7) the span is 4, so remainders 0 to 3 give 3 to 6.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return min + static_cast<int>(next() % span);
}

} // namespace hw::Random
