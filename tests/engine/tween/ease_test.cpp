/*
 * Checks the easing curves by rules that hold for a whole group of them, then by a few values
 * worked out by hand. Every listed ease is tested at and just inside its ends, the families are
 * tested for the symmetry between their in, out and in-out forms, and the two springy curves for
 * how far they overshoot. The curves are plain functions of an ease and a time, so the tests share
 * no state.
 */
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace hw;

namespace {

class EveryEase : public ::testing::TestWithParam<Ease> {};

TEST_P(EveryEase, StartsAtZeroEndsExactlyAtOneAndIsContinuousAtBothEnds) {
    const Ease e = GetParam();
    EXPECT_EQ(ease(e, 0.f), 0.f);
    EXPECT_EQ(ease(e, 1.f), 1.f);
    EXPECT_EQ(ease(e, -0.5f), 0.f);
    EXPECT_EQ(ease(e, 1.5f), 1.f);
    // The clamp above must not hide a formula that misses its end points.
    EXPECT_NEAR(ease(e, 1e-6f), 0.f, 2e-3f);
    // The allowance leaves room for curves that are steep or stepped at an end: a circle has
    // already moved by sqrt(2e-6), about 0.0014, and the exponential one starts from 2^-10, about
    // 0.001.
    EXPECT_NEAR(ease(e, 1.f - 1e-6f), 1.f, 2e-3f);
}

// Test names may hold letters, digits and underscores, so each case is named by its enum number.
INSTANTIATE_TEST_SUITE_P(Table, EveryEase, ::testing::ValuesIn(allEases),
                         [](const auto& tp) { return "ease" + std::to_string(static_cast<int>(tp.param)); });

struct Family {
    const char* name;
    Ease in, out, inOut;
    bool inOutIsHalvedIn;  // back and elastic use their own in-out shapes
};

constexpr Family kFamilies[] = {
    {"quad", Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, true},
    {"cubic", Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, true},
    {"quart", Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, true},
    {"quint", Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, true},
    {"sine", Ease::InSine, Ease::OutSine, Ease::InOutSine, true},
    {"expo", Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, true},
    {"circ", Ease::InCirc, Ease::OutCirc, Ease::InOutCirc, true},
    {"back", Ease::InBack, Ease::OutBack, Ease::InOutBack, false},
    {"elastic", Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, false},
    {"bounce", Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, true},
};

TEST(EaseFamilies, OutMirrorsInAndInOutJoinsBothHalves) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        EXPECT_NEAR(ease(f.inOut, 0.5f), 0.5f, 1e-5f);
        for (int i = 1; i < 20; ++i) {
            const float t = i / 20.f;
            // For quad at t = 0.5, in gives 0.25 and out gives 0.75.
            EXPECT_NEAR(ease(f.out, t), 1.f - ease(f.in, 1.f - t), 1e-5f) << "t=" << t;
            // In-out is point-symmetric about its middle.
            EXPECT_NEAR(ease(f.inOut, t), 1.f - ease(f.inOut, 1.f - t), 1e-5f) << "t=" << t;
            // The second half needs no check of its own, since it follows from the symmetry above.
            // For quad at t = 0.25 both sides are 0.125.
            if (f.inOutIsHalvedIn && t < 0.5f) {
                EXPECT_NEAR(ease(f.inOut, t), ease(f.in, 2.f * t) / 2.f, 1e-5f) << "t=" << t;
            }
        }
    }
}

TEST(EaseShapes, SpringAndOutElasticOvershootThenSettleOnOne) {
    for (Ease e : {Ease::Spring, Ease::OutElastic}) {
        SCOPED_TRACE(static_cast<int>(e));
        float peak = 0.f;
        for (int i = 0; i <= 1000; ++i) peak = std::max(peak, ease(e, i / 1000.f));
        EXPECT_GT(peak, 1.02f);
        EXPECT_LT(peak, 1.5f);
        // The last twentieth must stay within 0.02 of one, so a curve still swinging there fails.
        for (int i = 950; i <= 1000; ++i) EXPECT_NEAR(ease(e, i / 1000.f), 1.f, 0.02f) << "t=" << i / 1000.f;
    }
}

TEST(EaseShapes, KnownValues) {
    struct Case {
        Ease e;
        float t, expected;
    };
    // Some of these by hand: OutCubic is 1 - 0.5^3, OutExpo is 1 - 2^-1, InCirc is 1 - sqrt(1 -
    // 0.36), and OutBounce first touches one at 1 / 2.75.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutSine, 0.25f, 0.14644661f},
        {Ease::OutExpo, 0.1f, 0.5f},
        {Ease::InCirc, 0.6f, 0.2f},
        {Ease::OutBounce, 1.f / 2.75f, 1.f},
        {Ease::InBack, 0.5f, -0.0876975f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ease(c.e, c.t), c.expected, 1e-5f) << "ease " << static_cast<int>(c.e) << " t=" << c.t;
    EXPECT_EQ(defaultEase, Ease::OutExpo);
}

} // namespace
