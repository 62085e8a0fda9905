#include "engine/core/transform.h"

#include "engine/core/game_object.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {
float wrapDegrees(float d) {
    d = std::fmod(d, 360.f);
    if (d < 0.f) d += 360.f;
    if (d >= 360.f - 1e-4f) d = 0.f;
    return d;
}

// Translation * rotation * scale, written out: the rotation's columns scaled, then the
// translation. Equal to building and multiplying the three matrices, without the products.
glm::mat4 poseMatrix(glm::vec3 t, const glm::quat& q, glm::vec3 s) {
    const glm::mat3 r = glm::mat3_cast(q);
    return {glm::vec4(r[0] * s.x, 0.f), glm::vec4(r[1] * s.y, 0.f), glm::vec4(r[2] * s.z, 0.f), glm::vec4(t, 1.f)};
}

// Inverse of poseMatrix: scale^-1 * rotation^T * translation^-1. A zero scale inverts to 0.
glm::mat4 inversePoseMatrix(glm::vec3 t, const glm::quat& q, glm::vec3 s) {
    const glm::mat3 rt = glm::transpose(glm::mat3_cast(q));
    const glm::vec3 inv(s.x != 0.f ? 1.f / s.x : 0.f, s.y != 0.f ? 1.f / s.y : 0.f, s.z != 0.f ? 1.f / s.z : 0.f);
    // Row k of rotation^T scaled by inv[k]: every column scaled component-wise.
    const glm::mat3 m(rt[0] * inv, rt[1] * inv, rt[2] * inv);
    return {glm::vec4(m[0], 0.f), glm::vec4(m[1], 0.f), glm::vec4(m[2], 0.f), glm::vec4(-(m * t), 1.f)};
}

// a * b for matrices whose last row is (0, 0, 0, 1), as every pose matrix's is. The sums run in
// the order of the full 4x4 product, so the result is the same, without its products by 0 and 1.
glm::mat4 affineProduct(const glm::mat4& a, const glm::mat4& b) {
    glm::mat4 r;
    for (int i = 0; i < 3; ++i) r[i] = a[0] * b[i][0] + a[1] * b[i][1] + a[2] * b[i][2];
    r[3] = a[0] * b[3][0] + a[1] * b[3][1] + a[2] * b[3][2] + a[3];
    return r;
}

// m * (p, 1) for a pose matrix, summed as the full matrix-vector product sums.
glm::vec3 affinePoint(const glm::mat4& m, glm::vec3 p) {
    return (glm::vec3(m[0]) * p.x + glm::vec3(m[1]) * p.y) + (glm::vec3(m[2]) * p.z + glm::vec3(m[3]));
}
} // namespace

glm::quat quatFromEuler(glm::vec3 deg) {
    const glm::vec3 r = glm::radians(deg);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

glm::vec3 eulerFromQuat(const glm::quat& q) {
    // R = Ry * Rx * Rz; m(row, col) reads the rotation matrix.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto at = [&](int row, int col) { return m[col][row]; };
    const float sx = std::clamp(-at(1, 2), -1.f, 1.f);
    float x = std::asin(sx), y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Looking straight up or down: roll and yaw share one axis, so put it all in yaw.
        z = 0.f;
        y = std::atan2(-at(2, 0), at(0, 0));
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

Transform* Transform::child(int i) const {
    return i >= 0 && i < childCount() ? children_[static_cast<size_t>(i)] : nullptr;
}

Transform* Transform::find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (Transform* c : children_) {
        if (c->gameObject().name != head) continue;
        if (slash == std::string_view::npos) return c;
        if (Transform* deeper = c->find(path.substr(slash + 1))) return deeper;
    }
    return nullptr;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this || (parent && parent->isChildOf(*this))) return;
    const bool wasActive = owner_->activeInHierarchy();
    const glm::vec3 pos = position();
    const glm::quat rot = rotation();
    const glm::vec3 scale = lossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    markDirty();
    if (worldPositionStays) {
        setPosition(pos);
        setRotation(rot);
        const glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.f);
        setLocalScale(glm::vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                                ps.z != 0 ? scale.z / ps.z : scale.z));
    }
    owner_->hierarchyChanged(wasActive);
}

glm::mat4 Transform::localMatrix() const {
    if (!localValid_) {
        local_ = poseMatrix(localPosition_, localRotation_, localScale_);
        localValid_ = true;
    }
    return local_;
}

void Transform::markDirty() {
    if (dirty_) return;
    dirty_ = true;
    ++version_;
    for (Transform* c : children_) c->markDirty();
}

void Transform::refresh() const {
    if (!dirty_) return;
    if (parent_) {
        parent_->refresh();
        world_ = affineProduct(parent_->world_, localMatrix());
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
    } else {
        world_ = localMatrix();
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
    inverseValid_ = false;
}

const glm::mat4& Transform::localToWorld() const {
    refresh();
    return world_;
}

const glm::mat4& Transform::worldToLocal() const {
    refresh();
    if (!inverseValid_) {
        bool collapsed = false;
        for (const Transform* t = this; t && !collapsed; t = t->parent_)
            collapsed = t->localScale_.x == 0.f || t->localScale_.y == 0.f || t->localScale_.z == 0.f;
        if (!collapsed) {
            worldInverse_ = glm::inverse(world_);
        } else {
            // No inverse exists: invert pose by pose (local^-1 * parent^-1), each zero scale
            // inverting to 0, so that the collapsed axes map to 0 rather than to infinity.
            const glm::mat4 local = inversePoseMatrix(localPosition_, localRotation_, localScale_);
            worldInverse_ = parent_ ? affineProduct(local, parent_->worldToLocal()) : local;
        }
        inverseValid_ = true;
    }
    return worldInverse_;
}

glm::vec3 Transform::position() const {
    // Reading cleans the cache even for a root, so that the next change counts as one.
    refresh();
    return parent_ ? glm::vec3(world_[3]) : localPosition_;
}

void Transform::setPosition(glm::vec3 p) {
    setLocalPosition(parent_ ? affinePoint(parent_->worldToLocal(), p) : p);
}

glm::quat Transform::rotation() const {
    refresh();
    return worldRotation_;
}

void Transform::setRotation(glm::quat q) { setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q); }

glm::vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::transformPoint(glm::vec3 p) const { return affinePoint(localToWorld(), p); }

glm::vec3 Transform::inverseTransformPoint(glm::vec3 p) const { return affinePoint(worldToLocal(), p); }

void Transform::translate(glm::vec3 delta, Space space) {
    setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(glm::vec3 eulerDegrees, Space space) {
    const glm::quat q = quatFromEuler(eulerDegrees);
    if (space == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void Transform::rotateAround(glm::vec3 point, glm::vec3 axis, float degrees) {
    if (glm::length(axis) < 1e-6f) return;
    const glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(glm::vec3 target, glm::vec3 worldUp) {
    glm::vec3 f = target - position();
    if (glm::length(f) < 1e-6f) return;
    f = glm::normalize(f);
    glm::vec3 r = glm::cross(worldUp, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(glm::vec3(0, 0, 1), f);
    if (glm::length(r) < 1e-6f) r = glm::vec3(1, 0, 0);
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    setRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

} // namespace hw
