/*
 * Keeps a list of enabled cameras and does the maths between world, view, clip and viewport space.
 * onEnable and onDisable maintain the list, and main() and allCameras() walk it through one shared
 * filter. Projection, picking rays and culling all build on viewMatrix() and projectionMatrix(),
 * so a change of convention in either reaches every one of them. For culling, a caller builds a
 * Frustum once with frustum() and passes it to isVisible() for each object.
 */
#include "engine/render/camera.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/render_settings.h"
#include "engine/render/screen.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace hw {

namespace {

// Enabled cameras in the order they were enabled. Refs, so that a camera freed without its
// onDisable (a scene that never went live) reads as empty instead of dangling.
std::vector<Ref<Camera>>& enabledCameras() {
    static std::vector<Ref<Camera>> cameras;
    return cameras;
}

// Calls fn for each enabled camera whose object is active, in enabling order, until it returns
// true. Behaviours ask for the main camera every frame, so this builds no list.
template <class Fn>
void forEachLiveCamera(Fn fn) {
    auto& list = enabledCameras();
    // Freed cameras must go first, because the loop dereferences each Ref without a check. The
    // loop walks the live list, so fn must not enable or disable cameras.
    std::erase_if(list, [](const Ref<Camera>& r) { return !r; });
    for (const Ref<Camera>& r : list)
        if (r->gameObject().activeInHierarchy() && fn(r.get())) return;
}

} // namespace

Camera* Camera::main() {
    Camera* best = nullptr;
    Camera* tagged = nullptr;
    forEachLiveCamera([&](Camera* c) {
        if (c->gameObject().compareTag("MainCamera")) {
            tagged = c;
            return true;
        }
        // The strict comparison lets the camera enabled first win a tie: depths 0, 2, 2 give the
        // second camera.
        if (!best || c->depth > best->depth) best = c;
        return false;
    });
    return tagged ? tagged : best;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    forEachLiveCamera([&out](Camera* c) {
        out.push_back(c);
        return false;
    });
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

void Camera::onEnable() {
    auto& list = enabledCameras();
    // Enabling twice must not list a camera twice, or allCameras() would return it twice.
    if (std::none_of(list.begin(), list.end(), [this](const Ref<Camera>& r) { return r.get() == this; }))
        list.emplace_back(this);
}

void Camera::onDisable() {
    std::erase_if(enabledCameras(), [this](const Ref<Camera>& r) { return r.get() == this || !r; });
}

glm::mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    // Built from position and rotation alone, which keeps distances in view space in metres. A
    // point 5 m ahead has z = 5 after the inverse and -5 after the flip.
    const glm::mat4 world = glm::translate(glm::mat4(1.f), t.position()) * glm::mat4_cast(t.rotation());
    // Forward is +z in the world and -z in OpenGL's view space.
    return glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, -1.f)) * glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    return glm::perspective(glm::radians(fieldOfView), aspect > 0.f ? aspect : 1.f, nearClip, farClip);
}

float Camera::screenAspect() {
    return static_cast<float>(Screen::width()) / static_cast<float>(std::max(1, Screen::height()));
}

glm::vec3 Camera::worldToViewportPoint(glm::vec3 world) const {
    const glm::vec4 view = viewMatrix() * glm::vec4(world, 1.f);
    const glm::vec4 clip = projectionMatrix(screenAspect()) * view;
    const float distance = -view.z;
    // For a perspective projection clip.w equals the distance ahead, so a point level with the
    // camera would divide by about zero; it reports the screen centre instead. Behind the camera w
    // is negative and x and y come out mirrored, so callers should check the sign of z first.
    if (std::abs(clip.w) < 1e-6f) return {0.5f, 0.5f, distance};
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, distance};
}

glm::vec3 Camera::worldToScreenPoint(glm::vec3 world) const {
    const glm::vec3 v = worldToViewportPoint(world);
    return {v.x * static_cast<float>(Screen::width()), v.y * static_cast<float>(Screen::height()), v.z};
}

Ray Camera::viewportPointToRay(glm::vec2 viewport) const {
    const glm::mat4 inv = glm::inverse(projectionMatrix(screenAspect()) * viewMatrix());
    // Maps 0..1 to -1..1, so 0.75 becomes 0.5, undoing the last step of worldToViewportPoint().
    const glm::vec2 ndc = viewport * 2.f - 1.f;
    glm::vec4 nearPoint = inv * glm::vec4(ndc, -1.f, 1.f);
    glm::vec4 farPoint = inv * glm::vec4(ndc, 1.f, 1.f);
    // The inverse projection leaves w other than 1, so both points need this divide before they
    // can be subtracted.
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    return {glm::vec3(nearPoint), glm::normalize(glm::vec3(farPoint - nearPoint))};
}

Ray Camera::screenPointToRay(glm::vec2 pixels) const {
    const glm::vec2 size(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    return viewportPointToRay(pixels / size);
}

float Camera::drawDistance(int layer) const {
    if (layer < 0 || layer >= kLayerCount) return farClip;
    const float d = layerCullDistances[static_cast<size_t>(layer)];
    if (d <= 0.f) return farClip;
    const Scene* scene = gameObject().scene();
    const RenderSettings* settings = scene ? scene->findService<RenderSettings>() : nullptr;
    // With a cull distance of 200 and a scale of 1.5 the layer is drawn to 300 m, or to farClip if
    // that is nearer. Without a scene or settings the scale is 1.
    return std::min(d * (settings ? settings->drawDistanceScale : 1.f), farClip);
}

Frustum::Frustum(const glm::mat4& viewProjection) {
    // Gribb and Hartmann: the planes are sums and differences of the matrix rows.
    const glm::mat4 m = glm::transpose(viewProjection);
    // After the transpose m[i] is row i. A point is inside when -w <= x <= w, which gives the
    // planes w + x >= 0 and w - x >= 0, and likewise for y and z.
    const glm::vec4 rows[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    // Unit normals make the plane equation yield metres, which intersectsSphere() compares with a
    // radius.
    for (int i = 0; i < 6; ++i) planes[i] = rows[i] / glm::length(glm::vec3(rows[i]));
}

bool Frustum::intersectsSphere(glm::vec3 centre, float radius) const {
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    return true;
}

Frustum Camera::frustum(float aspect) const { return Frustum(projectionMatrix(aspect) * viewMatrix()); }

bool Camera::isVisible(int layer, glm::vec3 centre, float radius, const Frustum& frustum) const {
    // The range check comes before the shift, which is undefined for a negative count or one of 32
    // and above.
    if (layer < 0 || layer >= kLayerCount || !(cullingMask & (1u << layer))) return false;
    // Measured straight from the camera, not along its view axis: a sphere 210 m away with radius
    // 15 passes a limit of 200, since its nearest point is at 195.
    if (glm::length(centre - transform().position()) - radius > drawDistance(layer)) return false;
    return frustum.intersectsSphere(centre, radius);
}

} // namespace hw
