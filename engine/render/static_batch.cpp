/*
 * Merges static meshes in two passes. The first walks the subtree, sorts eligible renderers into
 * groups by layer, texture and ground cell, queues their meshes in root's space and disables them.
 * The second creates one child object for each merged mesh, after the walk has ended, so the walk
 * never meets the new batches.
 */
#include "engine/render/static_batch.h"

#include "engine/core/engine.h"
#include "engine/render/mesh_renderer.h"

#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace hw {

StaticBatchResult batchStaticMeshes(GameObject& root, float cellSize, size_t maxVertices) {
    struct Key {
        int layer;
        const Sprite* texture;
        int cellX, cellZ;
        bool operator<(const Key& o) const {
            return std::tie(layer, texture, cellX, cellZ) < std::tie(o.layer, o.texture, o.cellX, o.cellZ);
        }
    };
    struct Group {
        SpriteRef texture;
        std::vector<std::shared_ptr<Mesh>> meshes;
    };
    // Without a positive size the cells become huge, yet floor still splits them at zero: centres
    // at x = -5 and x = 5 land in cells -1 and 0.
    const float cell = cellSize > 0.f ? cellSize : 1e9f;
    const glm::mat4 toRoot = root.transform().worldToLocal();

    std::map<Key, Group> groups;
    StaticBatchResult result;
    root.visit(
        [&](GameObject& o) {
            if (!o.activeInHierarchy()) return;
            for (MeshRenderer* r : o.getComponents<MeshRenderer>()) {
                if (!r->enabled() || !r->mesh || r->castsShadow || r->isShadow || r->color.a < 1.f || !r->mesh->valid()) continue;
                const glm::vec3 centre = o.transform().transformPoint(r->mesh->sphereCentre());
                const Key key{o.layer, r->texture.get(), static_cast<int>(std::floor(centre.x / cell)),
                              static_cast<int>(std::floor(centre.z / cell))};
                Group& g = groups[key];
                g.texture = r->texture;
                // A full mesh is closed and a new one started. A single piece larger than
                // `maxVertices` is not split, so its batch exceeds the limit.
                if (g.meshes.empty() || g.meshes.back()->vertexCount() + r->mesh->vertexCount() > maxVertices) {
                    g.meshes.push_back(std::make_shared<Mesh>());
                    g.meshes.back()->name = "StaticBatch";
                }
                // The matrix goes from the piece to the world and then into root's space, because
                // the batch becomes root's child.
                appendMeshLater(*g.meshes.back(), r->mesh, toRoot * o.transform().localToWorld(), r->color);
                r->setEnabled(false);
                ++result.renderersMerged;
            }
        },
        false);

    for (auto& [key, group] : groups) {
        for (auto& mesh : group.meshes) {
            GameObject* batch = createObject("StaticBatch", &root);
            batch->layer = key.layer;
            auto* r = batch->addComponent<MeshRenderer>();
            r->mesh = mesh;
            r->texture = group.texture;
            ++result.batches;
        }
    }
    return result;
}

} // namespace hw
