/*
 * Checks the camera's projection, its visibility rules and the choice of the main camera. Each
 * test gets its cameras from makeCamera, then compares projected points with ones worked out from
 * the transform, asks what is visible, or reads the static camera queries. The screen is set to
 * 1280x720 first, because screen points and the 16:9 shape of the view depend on it. Engine state
 * is shared by the process, so it is reset on both sides of each test.
 */
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"

#include <gtest/gtest.h>

using namespace hw;

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::get().reset();
        Screen::setSize(1280, 720);
    }
    void TearDown() override { Engine::get().reset(); }

    // flushCreation runs last so that the new camera is ready for use without waiting for a frame.
    // Tests get rid of a camera by destroying its game object, not the returned pointer.
    Camera* makeCamera(const char* name, glm::vec3 position, glm::vec3 euler) {
        GameObject* o = createObject(name);
        o->transform().setPosition(position);
        o->transform().setEulerAngles(euler);
        auto* c = o->addComponent<Camera>();
        Engine::get().flushCreation();
        return c;
    }
};

TEST_F(CameraTest, LooksAlongForwardWithRightAndUpOnScreen) {
    struct Pose {
        glm::vec3 position, euler;
    };
    const Pose poses[] = {{{0, 0, 0}, {0, 0, 0}}, {{3, 2, -7}, {0, 90, 0}}, {{0, 10, 0}, {60, 30, 0}},
                          {{-4, 1, 5}, {-20, 200, 10}}};
    for (const Pose& pose : poses) {
        Camera* cam = makeCamera("cam", pose.position, pose.euler);
        const Transform& t = cam->transform();
        const glm::vec3 ahead = t.position() + 5.f * t.forward();
        // Viewport points run from 0 to 1 across the screen, with the middle at 0.5, and z is the
        // distance along forward, here 5.
        const glm::vec3 centre = cam->worldToViewportPoint(ahead);
        EXPECT_NEAR(centre.x, 0.5f, 1e-4f);
        EXPECT_NEAR(centre.y, 0.5f, 1e-4f);
        EXPECT_NEAR(centre.z, 5.f, 1e-4f);
        EXPECT_GT(cam->worldToViewportPoint(ahead + t.right()).x, 0.55f) << "object to the right shows left";
        EXPECT_NEAR(cam->worldToViewportPoint(ahead + t.right()).y, 0.5f, 1e-4f);
        EXPECT_GT(cam->worldToViewportPoint(ahead + t.up()).y, 0.55f) << "object above shows below";
        // A point behind the camera has a negative z, which tells it from one in front.
        EXPECT_LT(cam->worldToViewportPoint(t.position() - t.forward()).z, 0.f);

        // A ray through a screen point passes through what shows there.
        const glm::vec3 target = ahead + 1.5f * t.right() - 0.7f * t.up();
        const glm::vec3 px = cam->worldToScreenPoint(target);
        // worldToScreenPoint and screenPointToRay must undo each other. A dot product above
        // 0.99999 means less than about 0.3 degrees between the two directions.
        const Ray ray = cam->screenPointToRay(glm::vec2(px));
        const glm::vec3 toTarget = glm::normalize(target - ray.origin);
        EXPECT_GT(glm::dot(ray.direction, toTarget), 0.99999f);
        // The camera is removed before the next pose makes its own; the frame of zero length lets
        // the destroy take effect.
        destroy(&cam->gameObject());
        Engine::get().frame(0.f);
    }
}

TEST_F(CameraTest, FieldOfViewIsVerticalAndAspectWidens) {
    Camera* cam = makeCamera("cam", {0, 0, 0}, {0, 0, 0});
    cam->fieldOfView = 90.f;
    // At 45 degrees up, a point sits on the top edge; at 45 degrees right, inside a 16:9 screen.
    EXPECT_NEAR(cam->worldToViewportPoint({0, 1, 1}).y, 1.f, 1e-4f);
    // Half of 90 degrees has a tangent of 1, so at z = 1 the view is 1 high and 16 / 9 wide on
    // each side of the middle: 0.5 + 0.5 * 9 / 16 = 0.78125.
    EXPECT_NEAR(cam->worldToViewportPoint({1, 0, 1}).x, 0.5f + 0.5f * 9.f / 16.f, 1e-4f);
}

TEST_F(CameraTest, LayerDistancesMaskAndFrustumDecideWhatIsDrawn) {
    Camera* cam = makeCamera("cam", {0, 0, 0}, {0, 0, 0});
    cam->farClip = 500.f;
    cam->layerCullDistances[8] = 50.f;
    cam->layerCullDistances[9] = 900.f;  // beyond the far plane: the far plane wins
    // Clears bit 3 alone, so layer 3 is hidden and the other layers keep their bits.
    cam->cullingMask = ~(1u << 3);
    struct Case {
        int layer;
        glm::vec3 centre;
        float radius;
        bool visible;
    };
    // Distance is measured to the nearest point of the sphere. On layer 8, with its limit of 50, a
    // centre at 60 is dropped with radius 1 (59) and drawn with radius 15 (45). Layers -1 and 32
    // lie outside the 32 bits of the mask and are not drawn.
    const Case cases[] = {
        {0, {0, 0, 400}, 1, true},     {0, {0, 0, 520}, 1, false},  // layer 0: 0 means the far plane
        {8, {0, 0, 45}, 1, true},      {8, {0, 0, 60}, 1, false},   {8, {0, 0, 60}, 15, true},  // nearest point counts
        {9, {0, 0, 600}, 1, false},    {3, {0, 0, 10}, 1, false},   // masked out
        {0, {0, 0, -10}, 1, false},    {0, {0, 0, -10}, 11, true},  // behind, unless it reaches in front
        {0, {100, 0, 10}, 1, false},   {-1, {0, 0, 10}, 1, false},  {32, {0, 0, 10}, 1, false},
    };
    const Frustum frustum = cam->frustum(16.f / 9.f);
    for (const Case& c : cases)
        EXPECT_EQ(cam->isVisible(c.layer, c.centre, c.radius, frustum), c.visible)
            << "layer " << c.layer << " at z " << c.centre.z << " r " << c.radius;
    EXPECT_FLOAT_EQ(cam->drawDistance(8), 50.f);
    EXPECT_FLOAT_EQ(cam->drawDistance(9), 500.f);
    // A layer number outside the range gets the far plane's distance.
    EXPECT_FLOAT_EQ(cam->drawDistance(40), 500.f);
}

TEST_F(CameraTest, MainIsTheTaggedCameraElseTheDeepestEnabledOne) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* low = makeCamera("low", {}, {});
    Camera* high = makeCamera("high", {}, {});
    high->depth = 5.f;
    EXPECT_EQ(Camera::main(), high);
    Camera* tagged = makeCamera("tagged", {}, {});
    // The tag wins over depth: -3 is the lowest depth of the three, yet this camera becomes the
    // main one.
    tagged->gameObject().tag = "MainCamera";
    tagged->depth = -3.f;
    EXPECT_EQ(Camera::main(), tagged);
    // The list runs by rising depth, with low's default lying between -3 and 5.
    const std::vector<Camera*> order{tagged, low, high};
    EXPECT_EQ(Camera::allCameras(), order);

    // The current main camera is taken away in three ways in turn: inactive object, disabled
    // component, destroyed object. After the last there is no main camera, though two cameras
    // still exist, and the tagged one returns once its object is active again.
    tagged->gameObject().setActive(false);
    EXPECT_EQ(Camera::main(), high);
    high->setEnabled(false);
    EXPECT_EQ(Camera::main(), low);
    destroy(&low->gameObject());
    Engine::get().frame(0.f);
    EXPECT_EQ(Camera::main(), nullptr);
    tagged->gameObject().setActive(true);
    EXPECT_EQ(Camera::main(), tagged);
}

} // namespace
