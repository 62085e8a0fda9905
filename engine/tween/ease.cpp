#include "engine/tween/ease.h"

#include <cmath>
#include <numbers>

namespace hw {

namespace {

constexpr float pi = std::numbers::pi_v<float>;
// Overshoot of the back eases, about 10 %.
constexpr float backC1 = 1.70158f;
constexpr float backC3 = backC1 + 1.f;
constexpr float backC2 = backC1 * 1.525f;
// Periods of the elastic eases: a third of the time for in/out, 4.5 swings for in-out.
constexpr float elasticC4 = 2.f * pi / 3.f;
constexpr float elasticC5 = 2.f * pi / 4.5f;

float pow2(float t) { return t * t; }
float powN(float t, int n) {
    float r = 1.f;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}

// In, out and in-out of the polynomial families t^n.
float inPoly(float t, int n) { return powN(t, n); }
float outPoly(float t, int n) { return 1.f - powN(1.f - t, n); }
float inOutPoly(float t, int n) {
    return t < 0.5f ? powN(2.f, n - 1) * powN(t, n) : 1.f - powN(-2.f * t + 2.f, n) / 2.f;
}

float outBounce(float t) {
    // Four parabolic arcs, each lower than the last, meeting 1 at their tops.
    constexpr float n1 = 7.5625f;
    constexpr float d1 = 2.75f;
    if (t < 1.f / d1) return n1 * t * t;
    if (t < 2.f / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

float inBounce(float t) { return 1.f - outBounce(1.f - t); }

float spring(float t) {
    // A sine whose frequency rises with t, damped by (1 - t)^2.2 and pushed up by 20 % early on:
    // it overshoots 1 within the first half and rings down to rest on 1.
    const float s = std::sin(t * pi * (0.2f + 2.5f * t * t * t)) * std::pow(1.f - t, 2.2f) + t;
    return s * (1.f + 1.2f * (1.f - t));
}

} // namespace

float ease(Ease e, float t) {
    // The formulas reach their end points only up to rounding (and in-expo not at all at 0).
    if (!(t > 0.f)) return 0.f;
    if (t >= 1.f) return 1.f;
    switch (e) {
    case Ease::Linear: return t;
    case Ease::InQuad: return inPoly(t, 2);
    case Ease::OutQuad: return outPoly(t, 2);
    case Ease::InOutQuad: return inOutPoly(t, 2);
    case Ease::InCubic: return inPoly(t, 3);
    case Ease::OutCubic: return outPoly(t, 3);
    case Ease::InOutCubic: return inOutPoly(t, 3);
    case Ease::InQuart: return inPoly(t, 4);
    case Ease::OutQuart: return outPoly(t, 4);
    case Ease::InOutQuart: return inOutPoly(t, 4);
    case Ease::InQuint: return inPoly(t, 5);
    case Ease::OutQuint: return outPoly(t, 5);
    case Ease::InOutQuint: return inOutPoly(t, 5);
    case Ease::InSine: return 1.f - std::cos(t * pi / 2.f);
    case Ease::OutSine: return std::sin(t * pi / 2.f);
    case Ease::InOutSine: return -(std::cos(pi * t) - 1.f) / 2.f;
    case Ease::InExpo: return std::pow(2.f, 10.f * t - 10.f);
    case Ease::OutExpo: return 1.f - std::pow(2.f, -10.f * t);
    case Ease::InOutExpo:
        return t < 0.5f ? std::pow(2.f, 20.f * t - 10.f) / 2.f : (2.f - std::pow(2.f, -20.f * t + 10.f)) / 2.f;
    case Ease::InCirc: return 1.f - std::sqrt(1.f - pow2(t));
    case Ease::OutCirc: return std::sqrt(1.f - pow2(t - 1.f));
    case Ease::InOutCirc:
        return t < 0.5f ? (1.f - std::sqrt(1.f - pow2(2.f * t))) / 2.f
                        : (std::sqrt(1.f - pow2(-2.f * t + 2.f)) + 1.f) / 2.f;
    case Ease::InBack: return backC3 * t * t * t - backC1 * t * t;
    case Ease::OutBack: return 1.f + backC3 * powN(t - 1.f, 3) + backC1 * pow2(t - 1.f);
    case Ease::InOutBack:
        return t < 0.5f ? pow2(2.f * t) * ((backC2 + 1.f) * 2.f * t - backC2) / 2.f
                        : (pow2(2.f * t - 2.f) * ((backC2 + 1.f) * (t * 2.f - 2.f) + backC2) + 2.f) / 2.f;
    case Ease::InElastic: return -std::pow(2.f, 10.f * t - 10.f) * std::sin((t * 10.f - 10.75f) * elasticC4);
    case Ease::OutElastic: return std::pow(2.f, -10.f * t) * std::sin((t * 10.f - 0.75f) * elasticC4) + 1.f;
    case Ease::InOutElastic:
        return t < 0.5f ? -(std::pow(2.f, 20.f * t - 10.f) * std::sin((20.f * t - 11.125f) * elasticC5)) / 2.f
                        : std::pow(2.f, -20.f * t + 10.f) * std::sin((20.f * t - 11.125f) * elasticC5) / 2.f + 1.f;
    case Ease::InBounce: return inBounce(t);
    case Ease::OutBounce: return outBounce(t);
    case Ease::InOutBounce:
        return t < 0.5f ? (1.f - outBounce(1.f - 2.f * t)) / 2.f : (1.f + outBounce(2.f * t - 1.f)) / 2.f;
    case Ease::Spring: return spring(t);
    }
    return t;
}

} // namespace hw
