#include "engine/physics/bullet_world.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>

namespace hw {

Collider::State::~State() {
    if (world) world->forgetCollider(*proxy.collider);
}

Collider::~Collider() = default;

TriggerFlag& TriggerFlag::operator=(bool on) {
    if (on == on_) return *this;
    on_ = on;
    if (owner_) owner_->triggerSwitched();
    return *this;
}

void Collider::triggerSwitched() {
    if (state_ && state_->world) state_->world->triggerSwitched = true;
}

namespace {

// Builds the collider's shape for the object's current world scale. Returns false (and logs)
// when the settings give no usable shape.
bool buildShape(Collider& c, Collider::State& s) {
    s.shape.reset();
    s.meshData.reset();
    s.meshVertices.clear();
    s.meshIndices.clear();
    const glm::vec3 scale = glm::abs(c.transform().lossyScale());
    s.offset = btTransform(btQuaternion::getIdentity(), toBt(c.center * scale));
    const float uniform = std::max(scale.x, std::max(scale.y, scale.z));
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        const glm::vec3 half = glm::max(glm::abs(box->size) * scale * 0.5f, glm::vec3(1e-3f));
        s.shape = std::make_unique<btBoxShape>(toBt(half));
        // Bullet keeps the margin inside the box; thin boxes need a thinner one.
        s.shape->setMargin(std::min(0.04f, std::min(half.x, std::min(half.y, half.z)) * 0.5f));
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
        s.shape = std::make_unique<btSphereShape>(std::max(std::abs(sphere->radius) * uniform, 1e-3f));
    } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&c)) {
        const int axis = std::clamp(capsule->direction, 0, 2);
        float across = 0.f;
        for (int i = 0; i < 3; ++i)
            if (i != axis) across = std::max(across, scale[i]);
        const float r = std::max(std::abs(capsule->radius) * across, 1e-3f);
        const float cylinder = std::max(0.f, std::abs(capsule->height) * scale[axis] - 2.f * r);
        if (axis == 0) s.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
        else if (axis == 1) s.shape = std::make_unique<btCapsuleShape>(r, cylinder);
        else s.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(&c)) {
        const size_t nv = mesh->vertices.size();
        const size_t ni = mesh->indices.size();
        const bool indicesOk = std::all_of(mesh->indices.begin(), mesh->indices.end(), [&](uint32_t i) { return i < nv; });
        if (ni == 0 || ni % 3 != 0 || !indicesOk) {
            logLine("Physics: mesh collider on " + c.gameObject().name + " has no valid triangles (" +
                    std::to_string(nv) + " vertices, " + std::to_string(ni) + " indices); it is left out");
            return false;
        }
        for (const glm::vec3& v : mesh->vertices) s.meshVertices.push_back(toBt(v * scale));
        for (uint32_t i : mesh->indices) s.meshIndices.push_back(static_cast<int>(i));
        s.meshData = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(ni / 3), s.meshIndices.data(), static_cast<int>(3 * sizeof(int)), static_cast<int>(nv),
            &s.meshVertices[0][0], static_cast<int>(sizeof(btVector3)));
        s.shape = std::make_unique<btBvhTriangleMeshShape>(s.meshData.get(), true);
    } else {
        return false;
    }
    return true;
}

} // namespace

void Collider::onEnable() {
    if (!state_) state_.reset(new State());
    state_->proxy.collider = this;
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
    state_->shape->getAabb(toBt(transform().position(), transform().rotation()) * state_->offset, lo, hi);
    min = toGlm(lo);
    max = toGlm(hi);
}

void Collider::refresh() {
    if (!state_ || !state_->world) return;
    state_->world->unplaceCollider(*this);
    buildShape(*this, *state_.get());
    state_->world->structureDirty = true;
}

} // namespace hw
