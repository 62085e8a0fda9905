#pragma once
// Position, rotation and scale of a game object within its parent.
//
// Axis convention, used everywhere in the game: x points right, y up, z forward. An object's
// forward is its +z axis. Euler angles are in degrees and are applied z first, then x, then y
// (roll, pitch, yaw); a positive yaw turns forward (+z) towards right (+x).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <cstdint>
#include <string_view>
#include <vector>

namespace hw {

class GameObject;

enum class Space { Self, World };

// Quaternion from Euler angles in degrees (z, then x, then y).
glm::quat quatFromEuler(glm::vec3 degrees);
// Euler angles in degrees, each in [0, 360), of a rotation.
glm::vec3 eulerFromQuat(const glm::quat& q);

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    // Hierarchy. Setting a parent keeps the world pose unless worldPositionStays is false.
    Transform* parent() const { return parent_; }
    void setParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int i) const;
    // A child by name, or a path of names separated by '/'; inactive children included.
    Transform* find(std::string_view path) const;
    Transform* root();
    bool isChildOf(const Transform& other) const;

    // Local pose.
    glm::vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(glm::vec3 p) {
        localPosition_ = p;
        localChanged();
    }
    glm::quat localRotation() const { return localRotation_; }
    void setLocalRotation(glm::quat q) {
        localRotation_ = glm::normalize(q);
        localChanged();
    }
    glm::vec3 localScale() const { return localScale_; }
    void setLocalScale(glm::vec3 s) {
        localScale_ = s;
        localChanged();
    }
    glm::vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(glm::vec3 degrees) { setLocalRotation(quatFromEuler(degrees)); }

    // World pose.
    glm::vec3 position() const;
    void setPosition(glm::vec3 p);
    glm::quat rotation() const;
    void setRotation(glm::quat q);
    glm::vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(glm::vec3 degrees) { setRotation(quatFromEuler(degrees)); }
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    // Translation * rotation * scale of the local pose.
    glm::mat4 localMatrix() const;
    // World matrix, cached until this transform or an ancestor changes; the reference is valid
    // until the next change of this transform or an ancestor.
    const glm::mat4& localToWorld() const;
    // Inverse of localToWorld, cached with it. An axis scaled to 0 (here or in an ancestor) maps
    // to 0 instead of to infinity, so points set under a collapsed parent stay finite.
    const glm::mat4& worldToLocal() const;
    // World point of a local point, and back.
    glm::vec3 transformPoint(glm::vec3 p) const;
    glm::vec3 inverseTransformPoint(glm::vec3 p) const;
    glm::vec3 transformDirection(glm::vec3 d) const { return rotation() * d; }
    glm::vec3 inverseTransformDirection(glm::vec3 d) const { return glm::inverse(rotation()) * d; }

    void translate(glm::vec3 delta, Space space = Space::Self);
    void rotate(glm::vec3 eulerDegrees, Space space = Space::Self);
    void rotateAround(glm::vec3 point, glm::vec3 axis, float degrees);
    // Turns forward towards `target`, keeping `worldUp` as close to up as it can.
    void lookAt(glm::vec3 target, glm::vec3 worldUp = glm::vec3(0, 1, 0));

    // Changes whenever the world pose may have changed (this transform's or an ancestor's local
    // pose, or the parent). Lets code that mirrors poses skip the unchanged ones.
    uint64_t worldVersion() const { return version_; }

private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.f};
    glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale_{1.f};

    // A clean transform has clean ancestors, so a dirty one has dirty descendants.
    void markDirty();
    void localChanged() {
        localValid_ = false;
        markDirty();
    }
    void refresh() const;
    // The local matrix is kept apart from the world one: most objects that move do so because
    // an ancestor moved, and their own pose stays as it was.
    mutable glm::mat4 local_{1.f};
    mutable bool localValid_ = false;
    mutable glm::mat4 world_{1.f};
    mutable glm::mat4 worldInverse_{1.f};
    mutable glm::quat worldRotation_{1.f, 0.f, 0.f, 0.f};
    mutable bool dirty_ = true;
    // worldInverse_ matches world_; cleared whenever world_ is worked out again.
    mutable bool inverseValid_ = false;
    uint64_t version_ = 1;
};

} // namespace hw
