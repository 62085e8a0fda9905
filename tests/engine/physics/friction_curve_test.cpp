// The tyre's friction curve: rising to its peak grip, easing down to the sliding grip, and
// holding the sliding grip for every slip beyond (a locked or spinning wheel never regains its
// peak), the same backwards as forwards.
#include "engine/physics/wheel_collider.h"

#include <gtest/gtest.h>

namespace {

struct CurveCase {
    float slip;
    float value;
};

class FrictionCurve : public ::testing::TestWithParam<CurveCase> {};

TEST_P(FrictionCurve, GivesItsGripAtEverySlip) {
    hw::WheelFrictionCurve curve;
    curve.extremumSlip = 0.4f;
    curve.extremumValue = 1.f;
    curve.asymptoteSlip = 0.8f;
    curve.asymptoteValue = 0.5f;
    const CurveCase& c = GetParam();
    EXPECT_NEAR(curve.evaluate(c.slip), c.value, 1e-5f);
    EXPECT_NEAR(curve.evaluate(-c.slip), c.value, 1e-5f) << "backwards";
}

INSTANTIATE_TEST_SUITE_P(Slips, FrictionCurve,
                         ::testing::Values(CurveCase{0.f, 0.f}, CurveCase{0.2f, 0.5f}, CurveCase{0.4f, 1.f},
                                           CurveCase{0.6f, 0.75f}, CurveCase{0.8f, 0.5f}, CurveCase{1.f, 0.5f},
                                           CurveCase{5.f, 0.5f}, CurveCase{1000.f, 0.5f}));

} // namespace
