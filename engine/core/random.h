#pragma once
// The one random source of the game. Headless runs seed it so that a run can be replayed.
#include <cstdint>

namespace hw::Random {

void seed(uint64_t seed);
// Uniform in [0, 1].
float value();
// Uniform float in [min, max] (inclusive).
float range(float min, float max);
// Uniform int in [min, max) (max exclusive); returns min when max <= min.
int range(int min, int max);

} // namespace hw::Random
