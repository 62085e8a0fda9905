#pragma once
// The one random source of the game. Headless runs seed it so that a run can be replayed.
#include <cstdint>

namespace hw::Random {

void seed(uint64_t seed);
// The source's whole state: seed(state()) later goes on with the very numbers that would have
// come next from here (a level replayed from its start).
uint64_t state();
// Uniform in [0, 1].
float value();
// Uniform float in [min, max] (inclusive).
float range(float min, float max);
// Uniform int in [min, max) (max exclusive); returns min when max <= min.
int range(int min, int max);

} // namespace hw::Random
