/*
 * Works out how much of a surface's colour survives fog, and copies a preset's four detail fields
 * into scene settings. The chosen preset lives in one variable shared by the whole program.
 * Setting it updates the active scene directly, while an engine system applies it to scenes as
 * they are created.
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
        // An empty or reversed range becomes a hard edge at the end distance, which also avoids
        // dividing by zero.
        if (span <= 0.f) return d < fogEndDistance ? 1.f : 0.f;
        // With start 100 and end 300, a distance of 150 gives 150 / 200 = 0.75.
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
    // Medium is the look the settings start with; low and high move away from it.
    RenderSettings detail;
    // Medium matches neither branch, so the struct's defaults are copied.
    if (preset == GraphicsPreset::Low) {
        detail.shadowDetail = 0;
        detail.drawDistanceScale = 0.6f;
        detail.particleShare = 0.35f;
        detail.renderScale = 0.5f;
    } else if (preset == GraphicsPreset::High) {
        detail.shadowDetail = 2;
        detail.drawDistanceScale = 1.25f;
        detail.particleShare = 1.f;
        detail.renderScale = 1.f;
    }
    settings.shadowDetail = detail.shadowDetail;
    settings.drawDistanceScale = detail.drawDistanceScale;
    settings.particleShare = detail.particleShare;
    settings.renderScale = detail.renderScale;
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
    // Never deleted, so the pointer the engine holds stays valid through static destruction at
    // exit.
    static PresetSystem& system = *new PresetSystem;
    static const bool registered = (Engine::get().addSystem(&system), true);
    (void)registered;
    g_preset = preset;
    if (RenderSettings* settings = RenderSettings::current()) applyDetail(*settings, preset);
}

} // namespace hw
