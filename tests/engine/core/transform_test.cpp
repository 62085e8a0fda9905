#include "engine/core/engine.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace hw;

namespace {

void expectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

void expectNear(const glm::mat4& a, const glm::mat4& b, float eps = 1e-4f) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], eps) << "column " << c << " row " << r;
}

// The world matrix worked out from scratch: each pose's translate * rotate * scale, multiplied
// up the chain.
glm::mat4 fullWorldMatrix(const Transform& t) {
    glm::mat4 m = glm::scale(glm::translate(glm::mat4(1.f), t.localPosition()) * glm::mat4_cast(t.localRotation()),
                             t.localScale());
    return t.parent() ? fullWorldMatrix(*t.parent()) * m : m;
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

// A chain whose scales are non-uniform and mirrored, under turned parents, so that the world
// matrices shear; `other` is a second root to move the child to.
class TransformChainTest : public TransformTest {
protected:
    void SetUp() override {
        TransformTest::SetUp();
        grand = &createObject("grand")->transform();
        parent = &createObject("parent", &grand->gameObject())->transform();
        child = &createObject("child", &parent->gameObject())->transform();
        other = &createObject("other")->transform();
        grand->setLocalPosition({5, -2, 1});
        grand->setLocalEulerAngles({10, 40, 0});
        grand->setLocalScale({2, 1, 0.5f});
        parent->setLocalPosition({1, 2, 3});
        parent->setLocalEulerAngles({0, 25, 70});
        parent->setLocalScale({-1, 3, 1});
        child->setLocalPosition({0.5f, -1, 2});
        child->setLocalEulerAngles({30, 0, 15});
        child->setLocalScale({1, 1, -2});
        other->setLocalPosition({-3, 0, 4});
        other->setLocalEulerAngles({0, 0, 90});
        other->setLocalScale({1, -1, 2});
    }

public:
    Transform* grand = nullptr;
    Transform* parent = nullptr;
    Transform* child = nullptr;
    Transform* other = nullptr;
};

TEST_F(TransformChainTest, MatricesAndPointsMatchTheFullProducts) {
    for (const Transform* t : {grand, parent, child}) {
        const glm::mat4 full = fullWorldMatrix(*t);
        expectNear(t->localToWorld(), full, 1e-5f);
        expectNear(t->worldToLocal(), glm::inverse(full), 1e-4f);
        const glm::vec3 p(0.3f, -4.f, 7.f);
        expectNear(t->transformPoint(p), glm::vec3(full * glm::vec4(p, 1.f)), 1e-4f);
        expectNear(t->inverseTransformPoint(t->transformPoint(p)), p, 1e-4f);
    }
}

// Every change of the object or of an ancestor must drop the cached inverse: each case reads
// the inverses first (so they are cached), changes one thing, and checks the child's inverse
// and a world placement under it against the pose worked out from scratch.
TEST_F(TransformChainTest, CachedInverseFollowsEveryChange) {
    struct Case {
        std::string name;
        std::function<void(TransformChainTest&)> change;
    };
    const Case cases[] = {
        {"ChildPosition", [](auto& f) { f.child->setLocalPosition({4, 4, -1}); }},
        {"ChildRotation", [](auto& f) { f.child->setLocalEulerAngles({0, 120, 0}); }},
        {"ChildMirroredScale", [](auto& f) { f.child->setLocalScale({-3, 0.5f, 1}); }},
        {"ParentWorldPosition", [](auto& f) { f.parent->setPosition({9, 9, 9}); }},
        {"ParentWorldRotation", [](auto& f) { f.parent->setRotation(quatFromEuler({45, 0, 0})); }},
        {"ParentScale", [](auto& f) { f.parent->setLocalScale({1, -2, 4}); }},
        {"GrandparentMoves", [](auto& f) { f.grand->translate({0, 10, 0}, Space::World); }},
        {"GrandparentTurns", [](auto& f) { f.grand->rotate({0, 90, 0}); }},
        {"ReparentKeepingWorldPose", [](auto& f) { f.child->setParent(f.other); }},
        {"ReparentKeepingLocalPose", [](auto& f) { f.child->setParent(f.other, false); }},
        {"Unparent", [](auto& f) { f.child->setParent(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Transform* marker = &createObject("marker", &child->gameObject())->transform();
        for (const Transform* t : {grand, parent, child, other}) (void)t->worldToLocal();
        (void)marker->position();

        c.change(*this);

        expectNear(child->worldToLocal(), glm::inverse(fullWorldMatrix(*child)), 1e-4f);
        const glm::vec3 target(-6.f, 2.5f, 8.f);
        marker->setPosition(target);
        expectNear(marker->position(), target, 1e-4f);
        expectNear(glm::vec3(fullWorldMatrix(*marker)[3]), target, 1e-4f);
    }
}

// A parent scaled to 0 on an axis has no inverse; placing a child under it keeps the child's
// local pose finite (the collapsed axis reads 0) instead of filling it with infinities.
TEST_F(TransformTest, ZeroScaleAncestorKeepsPlacedChildrenFinite) {
    GameObject* grand = createObject("grand");
    GameObject* parent = createObject("parent", grand);
    GameObject* child = createObject("child", parent);
    grand->transform().setLocalScale({1, 0, 1});
    parent->transform().setLocalEulerAngles({30, 20, 0});
    parent->transform().setLocalPosition({1, 0, 0});

    child->transform().setPosition({3, 5, 7});
    const glm::vec3 local = child->transform().localPosition();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(local[i])) << "axis " << i;
    // The world y of everything under the collapsed grandparent is 0; x and z land where asked.
    expectNear(child->transform().position(), {3, 0, 7});
    const glm::vec3 back = parent->transform().inverseTransformPoint({3, 5, 7});
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(back[i])) << "axis " << i;
}

} // namespace
