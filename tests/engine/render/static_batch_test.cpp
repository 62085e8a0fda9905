/*
 * Builds small maps of boxes under one root, merges them with batchStaticMeshes and looks at what
 * comes out. Merging switches off the renderers it took and adds children named StaticBatch to the
 * root, which batches() collects for the checks. The tests cover which pieces may share a mesh,
 * that a batch made on need equals one merged at once, and how the vertex limit splits a group.
 * The engine is reset before and after each test, so no objects carry over.
 */
#include "engine/core/engine.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/mesh_shapes.h"
#include "engine/render/static_batch.h"

#include <gtest/gtest.h>

using namespace hw;

namespace {

class StaticBatchTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::get().reset(); }
    void TearDown() override { Engine::get().reset(); }

    // The position is in world space even though the piece has a parent: with the root at x = 100,
    // a piece given x = 100 sits right on it.
    MeshRenderer* piece(GameObject* parent, glm::vec3 position, glm::vec4 color = glm::vec4(1.f)) {
        GameObject* o = createObject("piece", parent);
        o->transform().setPosition(position);
        auto* r = o->addComponent<MeshRenderer>();
        r->mesh = makeBox({2, 2, 2});
        r->color = color;
        return r;
    }
    // Looks at direct children only and knows a batch by its object's name.
    static std::vector<MeshRenderer*> batches(GameObject* root) {
        std::vector<MeshRenderer*> out;
        for (Transform* t : root->transform().children())
            if (t->gameObject().name == "StaticBatch") out.push_back(t->gameObject().getComponent<MeshRenderer>());
        return out;
    }
};

TEST_F(StaticBatchTest, MergesByCellLayerAndTextureAndLeavesMovingPiecesAlone) {
    GameObject* root = createObject("Map");
    root->transform().setPosition({100, 0, 0});
    MeshRenderer* a = piece(root, {100, 0, 0}, {1, 0, 0, 1});
    MeshRenderer* b = piece(root, {110, 0, 5});
    // It is 190 away from the nearest other piece, more than the cell size of 64 used below.
    MeshRenderer* far = piece(root, {300, 0, 0});    // another cell
    MeshRenderer* other = piece(root, {105, 0, 0});  // another layer
    other->gameObject().layer = 9;
    MeshRenderer* textured = piece(root, {101, 0, 0});
    auto sprite = std::make_shared<Sprite>();
    textured->texture = sprite;
    MeshRenderer* vehicle = piece(root, {102, 0, 0});
    vehicle->castsShadow = true;
    MeshRenderer* glass = piece(root, {103, 0, 0}, {1, 1, 1, 0.5f});
    MeshRenderer* off = piece(root, {104, 0, 0});
    // Switching off the object leaves the renderer's own flag on, so enabled() below still tells
    // whether merging touched it.
    off->gameObject().setActive(false);
    Engine::get().flushCreation();

    const StaticBatchResult result = batchStaticMeshes(*root, 64.f);
    // The groups are a with b, then far, other and textured alone: five renderers in four batches.
    // The shadow caster, the half transparent piece and the inactive one stay out.
    EXPECT_EQ(result.renderersMerged, 5);
    EXPECT_EQ(result.batches, 4);
    for (MeshRenderer* r : {a, b, far, other, textured}) EXPECT_FALSE(r->enabled());
    for (MeshRenderer* r : {vehicle, glass, off}) EXPECT_TRUE(r->enabled());

    const auto made = batches(root);
    ASSERT_EQ(made.size(), 4u);
    const MeshRenderer* pair = nullptr;
    // A box has 24 vertices, four for each face, so 48 marks the batch made of two.
    for (const MeshRenderer* r : made)
        if (r->mesh->vertexCount() == 48u) pair = r;
    ASSERT_NE(pair, nullptr) << "the two plain pieces of one cell share one mesh";
    // Merged in the root's space, so the batch sits where the pieces were.
    Engine::get().flushCreation();
    glm::vec3 centre;
    float radius;
    pair->worldBounds(centre, radius);
    // The boxes reach from x = 99 to 111 and from z = -1 to 6. A batch that applied the root's
    // offset twice would be centred at 205.
    EXPECT_NEAR(centre.x, 105.f, 1e-4f);
    EXPECT_NEAR(centre.z, 2.5f, 1e-4f);
    // The first colour belongs to a, the red piece, because pieces are merged in the order they
    // were added. One renderer colour could not serve both pieces.
    EXPECT_EQ(pair->mesh->made().colors.front(), glm::vec4(1, 0, 0, 1)) << "the renderer's colour is baked in";
    bool texturedKept = false;
    for (const MeshRenderer* r : made) {
        if (r->texture == sprite) texturedKept = true;
        if (r->gameObject().layer == 9) {
            EXPECT_EQ(r->mesh->made().positions.size(), 24u);
        }
    }
    EXPECT_TRUE(texturedKept);
}

TEST_F(StaticBatchTest, BatchesAreMadeAtTheirFirstNeedAsMergingAtOnceWouldMakeThem) {
    // A piece that is itself merged (on need, or at once for the expected batch), as a map's
    // block of buildings is.
    auto block = [](bool later) {
        // Both ways use the same parts in the same order, so their arrays can be compared element
        // by element.
        auto m = std::make_shared<Mesh>();
        const std::pair<MeshRef, glm::mat4> parts[] = {
            {makeCylinder(1.f, 4.f, 6), glm::translate(glm::mat4(1.f), {3, 2, 0})},
            {makeBox({2, 1, 2}), glm::rotate(glm::mat4(1.f), 0.4f, glm::vec3(0, 1, 0))}};
        for (const auto& [mesh, at] : parts) {
            if (later) appendMeshLater(*m, mesh, at);
            else appendMesh(*m, *mesh, at);
        }
        return m;
    };
    GameObject* root = createObject("Map");
    root->transform().setPosition({20, 0, 0});
    MeshRenderer* turned = piece(root, {22, 1, 3}, {0.5f, 1, 1, 1});
    turned->transform().setEulerAngles({0, 33, 0});
    // This piece stands exactly at the root, so its matrix into the root's space is the identity.
    // The last check on lazyBlock depends on that.
    MeshRenderer* blockPiece = piece(root, {20, 0, 0});
    const auto lazyBlock = block(true);
    blockPiece->mesh = lazyBlock;
    MeshRenderer* plain = piece(root, {25, 0, 4});
    Engine::get().flushCreation();

    // The pieces are appended in the order they were created, which the exact comparison of arrays
    // needs. A second block is built for it, so lazyBlock is not touched before its pending state
    // is checked.
    Mesh expected;
    const glm::mat4 toRoot = root->transform().worldToLocal();
    appendMesh(expected, *turned->mesh, toRoot * turned->transform().localToWorld(), turned->color);
    appendMesh(expected, *block(false), toRoot * blockPiece->transform().localToWorld());
    appendMesh(expected, *plain->mesh, toRoot * plain->transform().localToWorld());

    batchStaticMeshes(*root, 64.f);
    const auto made = batches(root);
    ASSERT_EQ(made.size(), 1u);
    const Mesh& batch = *made[0]->mesh;
    // Bounds and counts are read before made(), and the pending checks come after them: knowing
    // the size of a batch must not build its arrays.
    EXPECT_EQ(batch.boundsMin, expected.boundsMin);
    EXPECT_EQ(batch.boundsMax, expected.boundsMax);
    EXPECT_EQ(batch.vertexCount(), expected.positions.size());
    EXPECT_EQ(batch.triangleCount(), expected.triangleCount());
    EXPECT_TRUE(batch.pending()) << "nothing has needed the arrays yet";
    EXPECT_TRUE(lazyBlock->pending()) << "a piece that stands where it was merged is not made for its batch";

    // From here on the arrays exist, so pending() has to be checked above this line.
    const Mesh& arrays = batch.made();
    EXPECT_EQ(arrays.positions, expected.positions);
    EXPECT_EQ(arrays.normals, expected.normals);
    EXPECT_EQ(arrays.colors, expected.colors);
    EXPECT_EQ(arrays.uvs, expected.uvs);
    EXPECT_EQ(arrays.indices, expected.indices);
}

TEST_F(StaticBatchTest, SplitsAtTheVertexLimit) {
    GameObject* root = createObject("Map");
    for (int i = 0; i < 5; ++i) piece(root, {static_cast<float>(i) * 3.f, 0, 0});
    // The boxes stand between x = 0 and 12, within one cell, so the limit alone splits them. Two
    // boxes use 48 of 50 vertices, and a third would need 72.
    const StaticBatchResult result = batchStaticMeshes(*root, 64.f, 50);
    EXPECT_EQ(result.renderersMerged, 5);
    EXPECT_EQ(result.batches, 3);  // 24 vertices a box: 2 + 2 + 1
}

} // namespace
