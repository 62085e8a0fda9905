#pragma once
// Per-scene look: ambient light, fog and sky, and the detail the graphics preset sets. One per
// scene, made on first use and gone with the scene: `scene->service<RenderSettings>()`, or
// RenderSettings::current() for the active scene.
#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace hw {

// A sky drawn behind everything: a vertical gradient with a sun disc and optional clouds.
// Shared: a behaviour switches skies by assigning another material (settings.skybox = night).
struct SkyMaterial {
    std::string name;
    glm::vec3 topColor{0.25f, 0.5f, 0.9f};      // straight up
    glm::vec3 horizonColor{0.75f, 0.86f, 0.96f};
    glm::vec3 bottomColor{0.55f, 0.6f, 0.65f};  // straight down
    float horizonSharpness = 2.f;   // > 0; larger keeps the horizon colour in a thinner band
    bool sun = true;                // a disc where the main light comes from
    glm::vec3 sunColor{1.f, 0.95f, 0.8f};
    float sunSize = 3.f;            // angular radius, degrees
    float cloudCoverage = 0.f;      // 0 none .. 1 overcast
    glm::vec3 cloudColor{1.f, 1.f, 1.f};
};

enum class FogMode {
    Linear,              // none before start distance, full at end distance
    Exponential,         // 1 - exp(-density * distance)
    ExponentialSquared,  // 1 - exp(-(density * distance)^2)
};

struct RenderSettings {
    glm::vec3 ambientColor{0.55f, 0.6f, 0.68f};  // light that reaches every surface
    float ambientIntensity = 1.f;

    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    glm::vec3 fogColor{0.75f, 0.82f, 0.9f};
    float fogStartDistance = 0.f;  // metres, linear mode
    float fogEndDistance = 300.f;  // metres, linear mode
    float fogDensity = 0.01f;      // per metre, exponential modes

    // The scene's sky; cameras without their own sky and with CameraClear::Sky draw it.
    std::shared_ptr<const SkyMaterial> skybox;

    // Detail: every new scene's settings take these from the graphics preset (setGraphicsPreset).
    // Shadows drawn: 0 none, 1 the baked shadows of static geometry and the flattened shadows of
    // moving bodies (shadows.h), 2 also a real-time shadow map (the GL renderer has none: on a
    // software rasteriser one halves the frame rate; it draws 2 as 1).
    int shadowDetail = 1;
    float drawDistanceScale = 1.f;  // multiplies the cameras' per-layer draw distances
    float particleShare = 1.f;      // share of each emitter's particles drawn (all are simulated)
    float renderScale = 1.f;        // the 3D view is drawn at this share of the window's width and
                                    // height and scaled up to it; the UI keeps every pixel

    // How much of a surface's own colour survives at `distance` metres in front of the eye
    // (along the view direction): 1 with fog off, down to 0 where the fog colour covers it. The
    // renderer's shaders use the same curves.
    float fogVisibility(float distance) const;

    // The active scene's settings, made on first use; null when there is no active scene.
    static RenderSettings* current();
};

// Graphics presets: how much detail the renderer spends its time on.
enum class GraphicsPreset { Low, Medium, High };

// Copies a preset's detail fields (shadows, draw distances, particles, render scale) into
// `settings`; Medium gives the fields' defaults.
void applyDetail(RenderSettings& settings, GraphicsPreset preset);

// The preset in force, Medium until set. Setting it changes the settings of every loaded scene at
// once, and scenes made later start with it.
GraphicsPreset graphicsPreset();
void setGraphicsPreset(GraphicsPreset preset);

} // namespace hw
