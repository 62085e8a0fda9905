#pragma once
// Static geometry batching: merges the meshes of a subtree that never moves into a few large
// meshes, so that a map of hundreds of pieces costs a few draw calls.
#include <cstddef>

namespace hw {

class GameObject;

struct StaticBatchResult {
    int batches = 0;         // merged meshes made
    int renderersMerged = 0; // renderers folded into them (now disabled)
};

// Merges the enabled, opaque mesh renderers that are neither shadows nor cast one on active objects under
// `root` (root included) into new child objects of root named "StaticBatch", one per layer,
// texture and square ground cell of `cellSize` metres (so that culling still works on large
// maps), each at most `maxVertices` vertices. Colours are baked into the vertices; the merged
// renderers are disabled and their objects keep everything else (colliders, behaviours).
// The merged arrays are made at their first need (Mesh::made(), the renderer's upload), from the
// pieces' meshes, which must not be edited afterwards; their bounds and counts are right at once.
// Call once the subtree is placed (at the end of a scene build); later moves of merged pieces no
// longer show.
StaticBatchResult batchStaticMeshes(GameObject& root, float cellSize = 64.f, size_t maxVertices = 65536);

} // namespace hw
