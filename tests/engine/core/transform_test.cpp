#include "engine/core/engine.h"

#include <gtest/gtest.h>

using namespace hw;

namespace {

void expectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::get().reset(); }
    void TearDown() override { Engine::get().reset(); }
};

TEST_F(TransformTest, EulerAnglesRoundTripInZXYOrder) {
    const glm::vec3 cases[] = {{0, 0, 0}, {0, 90, 0}, {30, 45, 60}, {270, 180, 0}, {10, 350, 355}, {80, 20, 5}};
    for (glm::vec3 e : cases) {
        const glm::quat q = quatFromEuler(e);
        const glm::quat back = quatFromEuler(eulerFromQuat(q));
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
    expectNear(eulerFromQuat(quatFromEuler({0, -90, 0})), {0, 270, 0});
}

TEST_F(TransformTest, PositiveYawTurnsForwardTowardsRight) {
    GameObject* o = createObject("o");
    o->transform().setEulerAngles({0, 90, 0});
    expectNear(o->transform().forward(), {1, 0, 0});
    o->transform().setEulerAngles({-90, 0, 0});
    expectNear(o->transform().forward(), {0, 1, 0});  // negative pitch looks up
}

TEST_F(TransformTest, ChildFollowsParentAndReparentingKeepsTheWorldPose) {
    GameObject* parent = createObject("p");
    GameObject* child = createObject("c", parent);
    parent->transform().setPosition({10, 0, 0});
    parent->transform().setEulerAngles({0, 90, 0});
    child->transform().setLocalPosition({0, 0, 2});
    expectNear(child->transform().position(), {12, 0, 0});
    expectNear(child->transform().inverseTransformPoint(child->transform().position()), {0, 0, 0});

    child->transform().setParent(nullptr);
    expectNear(child->transform().position(), {12, 0, 0});
    expectNear(child->transform().eulerAngles(), {0, 90, 0});
    child->transform().setParent(&parent->transform(), false);
    // The local pose (12, 0, 0) is kept and now read in the turned parent.
    expectNear(child->transform().position(), {10, 0, -12});
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
    GameObject* o = createObject("o");
    o->transform().setPosition({1, 1, 1});
    o->transform().lookAt({1, 1, 11});
    expectNear(o->transform().forward(), {0, 0, 1});
    o->transform().lookAt({-9, 1, 1});
    expectNear(o->transform().forward(), {-1, 0, 0});
    expectNear(o->transform().up(), {0, 1, 0});
}

TEST_F(TransformTest, FindWalksPathsAndSeesInactiveChildren) {
    GameObject* root = createObject("Truck");
    GameObject* trailer = createObject("Trailer", root);
    GameObject* back = createObject("TrailerBack", trailer);
    trailer->setActive(false);
    EXPECT_EQ(root->transform().find("Trailer/TrailerBack"), &back->transform());
    EXPECT_EQ(root->transform().find("TrailerBack"), nullptr) << "only direct children by a plain name";
    EXPECT_EQ(root->transform().find("Trailer/Nope"), nullptr);
}

} // namespace
