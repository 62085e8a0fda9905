/*
 * Turns collider components into Bullet shapes and hands them to the physics world of their scene.
 * Enabling creates the state, builds a shape at the object's current scale and registers the
 * collider; disabling unregisters it and drops the state. A triangle mesh also gets a grid of
 * vertical columns over its triangles, so that a box can be ruled out cheaply by its place and
 * height. Refreshing takes the collider out of its place first, because the rebuild frees the
 * shape in use.
 */
#include "engine/physics/bullet_world.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>

namespace hw {

Collider::State::~State() {
    if (world) world->forgetCollider(*proxy.collider);
}

Collider::~Collider() = default;

TriggerFlag& TriggerFlag::operator=(bool on) {
    if (on == on_) return *this;
    on_ = on;
    // A copied flag starts without an owner and so reports to no one. Assigning one flag to
    // another comes through here too and leaves the owner as it was.
    if (owner_) owner_->triggerSwitched();
    return *this;
}

void Collider::triggerSwitched() {
    // This only raises a flag shared by the whole world, so many switches between two looks at it
    // cost no more than one.
    if (state_ && state_->world) state_->world->triggerSwitched = true;
}

namespace {

// Builds the collider's shape for the object's current world scale. Returns false (and logs)
// when the settings give no usable shape.
bool buildShape(Collider& c, Collider::State& s) {
    // The triangle shape points to meshData, which points into the two vectors, so they are
    // released in that order, user before used.
    s.shape.reset();
    s.meshData.reset();
    s.meshVertices.clear();
    s.meshIndices.clear();
    // The absolute value keeps sizes positive on a mirrored object.
    const glm::vec3 scale = glm::abs(c.transform().lossyScale());
    s.offset = btTransform(btQuaternion::getIdentity(), toBt(c.center * scale));
    const float uniform = std::max(scale.x, std::max(scale.y, scale.z));
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        // Bullet takes half extents: a size of 2 at scale 3 gives 3. The floor of 1 mm keeps a
        // flat box from having no thickness.
        const glm::vec3 half = glm::max(glm::abs(box->size) * scale * 0.5f, glm::vec3(1e-3f));
        s.shape = std::make_unique<btBoxShape>(toBt(half));
        // Bullet keeps the margin inside the box; thin boxes need a thinner one.
        s.shape->setMargin(std::min(0.04f, std::min(half.x, std::min(half.y, half.z)) * 0.5f));
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
        // A sphere can't be stretched, so the largest of the three scales sets its radius.
        s.shape = std::make_unique<btSphereShape>(std::max(std::abs(sphere->radius) * uniform, 1e-3f));
    } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&c)) {
        const int axis = std::clamp(capsule->direction, 0, 2);
        float across = 0.f;
        for (int i = 0; i < 3; ++i)
            if (i != axis) across = std::max(across, scale[i]);
        // Bullet wants the straight part without the end caps. Height 2 and radius 0.5 at scale 1
        // leave a cylinder of 1; a height below twice the radius leaves 0, which is a sphere.
        const float r = std::max(std::abs(capsule->radius) * across, 1e-3f);
        const float cylinder = std::max(0.f, std::abs(capsule->height) * scale[axis] - 2.f * r);
        if (axis == 0) s.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
        else if (axis == 1) s.shape = std::make_unique<btCapsuleShape>(r, cylinder);
        else s.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(&c)) {
        const size_t nv = mesh->vertices.size();
        const size_t ni = mesh->indices.size();
        // This holds for an empty index list too, hence the separate test for zero indices. Once
        // all the tests pass there is at least one vertex, which taking the address of
        // meshVertices[0] relies on.
        const bool indicesOk = std::all_of(mesh->indices.begin(), mesh->indices.end(), [&](uint32_t i) { return i < nv; });
        if (ni == 0 || ni % 3 != 0 || !indicesOk) {
            logLine("Physics: mesh collider on " + c.gameObject().name + " has no valid triangles (" +
                    std::to_string(nv) + " vertices, " + std::to_string(ni) + " indices); it is left out");
            return false;
        }
        for (const glm::vec3& v : mesh->vertices) s.meshVertices.push_back(toBt(v * scale));
        for (uint32_t i : mesh->indices) s.meshIndices.push_back(static_cast<int>(i));
        // Bullet keeps these pointers and copies nothing, so the vectors must not grow or change
        // while the shape lives. The stride is a whole btVector3 because it holds a fourth, unused
        // float.
        s.meshData = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(ni / 3), s.meshIndices.data(), static_cast<int>(3 * sizeof(int)), static_cast<int>(nv),
            &s.meshVertices[0][0], static_cast<int>(sizeof(btVector3)));
        s.shape = std::make_unique<btBvhTriangleMeshShape>(s.meshData.get(), true);
        s.meshColumns.build(s.meshVertices, s.meshIndices);
    } else {
        return false;
    }
    return true;
}

} // namespace

void MeshColumns::build(const std::vector<btVector3>& vertices, const std::vector<int>& indices) {
    btVector3 lo3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi3 = -lo3;
    for (const btVector3& v : vertices) {
        lo3.setMin(v);
        hi3.setMax(v);
    }
    // Columns of 4 m, wider on a mesh so large that there would be more than 256 along a side.
    constexpr int kMaxColumns = 256;
    // One cell size serves both directions. A mesh 100 m wide gets 25 columns of 4 m; one 2048 m
    // wide gets 256 columns of 8 m.
    cell = std::max({4.f, (hi3.x() - lo3.x()) / kMaxColumns, (hi3.z() - lo3.z()) / kMaxColumns});
    x0 = lo3.x();
    z0 = lo3.z();
    // A mesh with no extent along an axis would give zero columns, so there is at least one.
    nx = std::max(1, static_cast<int>(std::ceil((hi3.x() - lo3.x()) / cell)));
    nz = std::max(1, static_cast<int>(std::ceil((hi3.z() - lo3.z()) / cell)));
    // The height ranges start inverted, so the first triangle sets both ends, and a column without
    // triangles can't pass the test in mayMeet.
    lo.assign(static_cast<size_t>(nx) * nz, BT_LARGE_FLOAT);
    hi.assign(static_cast<size_t>(nx) * nz, -BT_LARGE_FLOAT);
    // The clamp puts a vertex on the far edge into the last column: 8 m from the origin with two 4
    // m columns gives 2, cut to 1.
    auto column = [&](float v, float origin, int n) {
        return std::clamp(static_cast<int>(std::floor((v - origin) / cell)), 0, n - 1);
    };
    // Two passes over the triangles: count each column's, then file them.
    first.assign(static_cast<size_t>(nx) * nz + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            btVector3 a = vertices[static_cast<size_t>(indices[t])], b = a;
            for (size_t k = 1; k < 3; ++k) {
                a.setMin(vertices[static_cast<size_t>(indices[t + k])]);
                b.setMax(vertices[static_cast<size_t>(indices[t + k])]);
            }
            // A triangle goes into each column its bounding box covers, even those its slanted
            // edge misses. That can cost a needless test later but loses no triangle.
            for (int i = column(a.x(), x0, nx); i <= column(b.x(), x0, nx); ++i)
                for (int k = column(a.z(), z0, nz); k <= column(b.z(), z0, nz); ++k) {
                    const size_t c = static_cast<size_t>(k) * nx + i;
                    if (pass == 0) {
                        lo[c] = std::min(lo[c], a.y());
                        hi[c] = std::max(hi[c], b.y());
                        // Counting one slot ahead lets the running sum turn counts into starts:
                        // counts of 2, 0 and 3 become 0, 2, 2, 5, the last being the total.
                        ++first[c + 1];
                    } else {
                        triangles[static_cast<size_t>(first[c]++)] = static_cast<int>(t / 3);
                    }
                }
        }
        if (pass == 0) {
            for (size_t c = 1; c < first.size(); ++c) first[c] += first[c - 1];
            triangles.resize(static_cast<size_t>(first.back()));
        } else {
            // Filing moved each start to the next column's; put them back.
            for (size_t c = first.size() - 1; c > 0; --c) first[c] = first[c - 1];
            first[0] = 0;
        }
    }
    seen_.assign(indices.size() / 3, 0u);
    walk_ = 0;
}

// False means the box can't touch the mesh; true only means that it overlaps the height range of
// some column.
bool MeshColumns::mayMeet(const btVector3& boxLo, const btVector3& boxHi) const {
    if (nx == 0) return true;
    // These are left unclamped, unlike in build, so that a box wholly beside the mesh gives an
    // empty loop: -2 to -2 becomes 0 to -2.
    const int i0 = static_cast<int>(std::floor((boxLo.x() - x0) / cell)), i1 = static_cast<int>(std::floor((boxHi.x() - x0) / cell));
    const int k0 = static_cast<int>(std::floor((boxLo.z() - z0) / cell)), k1 = static_cast<int>(std::floor((boxHi.z() - z0) / cell));
    for (int i = std::max(i0, 0); i <= std::min(i1, nx - 1); ++i)
        for (int k = std::max(k0, 0); k <= std::min(k1, nz - 1); ++k) {
            const size_t c = static_cast<size_t>(k) * nx + i;
            if (lo[c] <= boxHi.y() && hi[c] >= boxLo.y()) return true;
        }
    return false;
}

void Collider::onEnable() {
    if (!state_) state_.reset(new State());
    state_->proxy.collider = this;
    // The result is not needed here: a collider without a usable shape is still registered, and
    // code such as bounds() checks for the shape.
    buildShape(*this, *state_.get());
    Physics::worldOf(*gameObject().scene()).impl().addCollider(*this);
}

void Collider::onDisable() {
    if (state_ && state_->world) state_->world->removeCollider(*this);
    state_.reset();
}

const std::string& Collider::objectName() const { return gameObject().name; }

Rigidbody* Collider::attachedRigidbody() const { return state_ && state_->placed ? state_->body : nullptr; }

void Collider::bounds(glm::vec3& min, glm::vec3& max) const {
    min = max = glm::vec3(0.f);
    if (!state_ || !state_->placed || !state_->shape) return;
    btVector3 lo, hi;
    // The offset is already scaled, so only the object's position and rotation are applied to it.
    state_->shape->getAabb(toBt(transform().position(), transform().rotation()) * state_->offset, lo, hi);
    min = toGlm(lo);
    max = toGlm(hi);
}

void Collider::refresh() {
    if (!state_ || !state_->world) return;
    // The world must let go of the old shape before buildShape frees it.
    state_->world->unplaceCollider(*this);
    buildShape(*this, *state_.get());
    state_->world->structureDirty = true;
}

} // namespace hw
