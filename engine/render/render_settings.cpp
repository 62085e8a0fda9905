/*
 * Turns a distance into the share of surface colour that fog leaves, and finds the active scene's
 * settings.
 */
#include "engine/render/render_settings.h"

#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>

namespace hw {

float RenderSettings::fogVisibility(float distance) const {
    if (!fog) return 1.f;
    const float d = std::max(0.f, distance);
    switch (fogMode) {
    case FogMode::Linear: {
        const float span = fogEndDistance - fogStartDistance;
        // An empty or reversed span would divide by zero or flip the ramp, so fog becomes a hard
        // step at the end distance.
        if (span <= 0.f) return d < fogEndDistance ? 1.f : 0.f;
        return std::clamp((fogEndDistance - d) / span, 0.f, 1.f);
    }
    case FogMode::Exponential: return std::exp(-fogDensity * d);
    case FogMode::ExponentialSquared: {
        const float k = fogDensity * d;
        return std::exp(-k * k);
    }
    }
    return 1.f;
}

RenderSettings* RenderSettings::current() {
    Scene* scene = Engine::get().activeScene();
    return scene ? &scene->service<RenderSettings>() : nullptr;
}

} // namespace hw
