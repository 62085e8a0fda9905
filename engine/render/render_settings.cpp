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

void applyDetail(RenderSettings& settings, GraphicsPreset preset) {
    const RenderSettings defaults;
    switch (preset) {
    case GraphicsPreset::Low:
        settings.shadowDetail = 0;
        settings.drawDistanceScale = 0.6f;
        settings.particleShare = 0.35f;
        settings.renderScale = 0.5f;
        return;
    case GraphicsPreset::Medium:
        settings.shadowDetail = defaults.shadowDetail;
        settings.drawDistanceScale = defaults.drawDistanceScale;
        settings.particleShare = defaults.particleShare;
        settings.renderScale = defaults.renderScale;
        return;
    case GraphicsPreset::High:
        settings.shadowDetail = 2;
        settings.drawDistanceScale = 1.25f;
        settings.particleShare = 1.f;
        settings.renderScale = 1.f;
        return;
    }
}

namespace {

GraphicsPreset g_preset = GraphicsPreset::Medium;

// Gives every scene the preset's detail before its builder runs.
class PresetSystem final : public EngineSystem {
public:
    void sceneCreated(Scene& scene) override { applyDetail(scene.service<RenderSettings>(), g_preset); }
};

} // namespace

GraphicsPreset graphicsPreset() { return g_preset; }

void setGraphicsPreset(GraphicsPreset preset) {
    static PresetSystem& system = *new PresetSystem;
    static const bool registered = (Engine::get().addSystem(&system), true);
    (void)registered;
    g_preset = preset;
    if (RenderSettings* settings = RenderSettings::current()) applyDetail(*settings, preset);
}

} // namespace hw
