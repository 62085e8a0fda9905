#pragma once
// Perspective cameras: how the world is seen. Data and maths only; the platform's renderer
// draws what every enabled camera sees, in increasing depth.
//
// A camera looks along its object's +z (forward) with +x to the right and +y up on screen.
// View space follows OpenGL (the camera looks down -z), so the view matrix flips z; the
// projection maps view space to clip space with depth -1..1.
#include "engine/core/component.h"

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace hw {

struct SkyMaterial;

constexpr int kLayerCount = 32;

enum class CameraClear {
    Sky,         // the sky (the camera's own, else the scene's); the clear colour without one
    SolidColor,  // the clear colour
    DepthOnly,   // keeps what earlier cameras drew and draws over it
};

// The six clip planes of a view-projection matrix, normalised, facing inwards.
struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& viewProjection);
    // True when the sphere (world space) is at least partly inside.
    bool intersectsSphere(glm::vec3 centre, float radius) const;
};

struct Ray {
    glm::vec3 origin{0.f};
    glm::vec3 direction{0.f, 0.f, 1.f};  // unit length
};

class Camera : public Component {
public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClip = 0.3f;     // metres
    float farClip = 1000.f;    // metres
    // Per-layer draw distances in metres; 0 draws the layer out to the far plane.
    std::array<float, kLayerCount> layerCullDistances{};
    uint32_t cullingMask = 0xffffffffu;  // bit n set: objects on layer n are drawn
    CameraClear clear = CameraClear::Sky;
    glm::vec4 clearColor{0.19f, 0.3f, 0.47f, 1.f};
    float depth = 0.f;  // cameras draw in increasing depth, later ones over earlier ones
    // This camera's own sky; null uses the scene's (RenderSettings::skybox).
    std::shared_ptr<const SkyMaterial> skybox;

    // The main camera: the first enabled camera tagged "MainCamera", else the enabled camera with
    // the highest depth; null when no camera is enabled. Valid until cameras change.
    static Camera* main();
    // Enabled cameras on active objects, in increasing depth (ties keep the order they were
    // enabled in). Valid until cameras change.
    static std::vector<Camera*> allCameras();

    void onEnable() override;
    void onDisable() override;

    // World to view space (OpenGL convention, see above). No scale: the object's scale is ignored.
    glm::mat4 viewMatrix() const;
    // View to clip space for a width / height aspect ratio.
    glm::mat4 projectionMatrix(float aspect) const;
    // Aspect ratio of the game's screen (hw::Screen).
    static float screenAspect();

    // A world point in viewport coordinates: x and y 0..1 from the bottom-left corner of the
    // screen, z the distance in metres in front of the camera (negative behind it).
    glm::vec3 worldToViewportPoint(glm::vec3 world) const;
    // The same in screen pixels (hw::Screen), origin bottom-left; z in metres.
    glm::vec3 worldToScreenPoint(glm::vec3 world) const;
    // The ray from the camera through a viewport point (0..1) or a screen point (pixels), starting
    // on the near plane.
    Ray viewportPointToRay(glm::vec2 viewport) const;
    Ray screenPointToRay(glm::vec2 pixels) const;

    // How far objects on `layer` are drawn (metres): its cull distance times the scene's
    // RenderSettings::drawDistanceScale, at most the far plane; the far plane for 0 or for a
    // layer outside 0..31.
    float drawDistance(int layer) const;
    // The view frustum for a width / height aspect ratio.
    Frustum frustum(float aspect) const;
    // Whether an object on `layer` with the bounding sphere (centre, radius), world space, is
    // drawn: the layer is in the culling mask, the nearest point of the sphere lies within the
    // layer's draw distance, and the sphere touches `frustum` (this camera's, from frustum()).
    bool isVisible(int layer, glm::vec3 centre, float radius, const Frustum& frustum) const;
};

} // namespace hw
