/*
 * Checks that a seed fixes the whole sequence of random numbers, that ranges keep to their bounds
 * and that a saved state resumes where it was taken. The generator is shared by the whole program,
 * so each test seeds it before drawing.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <vector>

using namespace hw;

namespace {

std::vector<float> draw(uint64_t seed) {
    Random::seed(seed);
    std::vector<float> v;
    // Each entry adds a float draw and an int draw, so both kinds of range are held to the seed.
    for (int i = 0; i < 100; ++i) v.push_back(Random::range(-5.f, 5.f) + static_cast<float>(Random::range(0, 3)));
    return v;
}

TEST(RandomTest, TheSameSeedGivesTheSameSequenceAndAnotherSeedAnother) {
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));
}

TEST(RandomTest, RangesStayInsideTheirBounds) {
    Random::seed(7);
    bool sawMin = false, sawMaxMinusOne = false;
    for (int i = 0; i < 10000; ++i) {
        const float f = Random::range(2.f, 3.f);
        ASSERT_GE(f, 2.f);
        ASSERT_LE(f, 3.f);
        const int n = Random::range(1, 4);
        ASSERT_GE(n, 1);
        ASSERT_LT(n, 4) << "the upper bound of an int range is exclusive";
        sawMin = sawMin || n == 1;
        sawMaxMinusOne = sawMaxMinusOne || n == 3;
    }
    EXPECT_TRUE(sawMin && sawMaxMinusOne);
    // An empty or reversed range gives its lower bound.
    EXPECT_EQ(Random::range(5, 5), 5);
    EXPECT_EQ(Random::range(5, 2), 5);
}

TEST(RandomTest, ItsStateTakenAndPutBackGoesOnWithTheSameNumbers) {
    Random::seed(11);
    Random::value();
    const uint64_t at = Random::state();
    // Braced initialisers are evaluated left to right, so both lists draw in the same order.
    const std::vector<float> first = {Random::value(), Random::value(), Random::range(0.f, 9.f)};
    Random::seed(99);
    Random::value();
    Random::seed(at);
    EXPECT_EQ((std::vector<float>{Random::value(), Random::value(), Random::range(0.f, 9.f)}), first);
}

} // namespace
