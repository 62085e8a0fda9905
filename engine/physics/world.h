#pragma once
// The physics world of a scene and the types its events and queries hand out.
//
// One world per scene (`scene->service<PhysicsWorld>()`), made on first use by a body, collider,
// wheel or joint of that scene and destroyed with it. Units: metres, kilograms, seconds; gravity
// 9.81 m/s^2 down (-y). The engine steps every world once per physics step (0.02 s), after the
// behaviours' onPhysicsStep:
//   1. components added, enabled, disabled or switched since the last step join or leave
//   2. transforms moved by game code since the last step are taken over by their bodies (teleport)
//   3. drag, then the wheels probe the ground and prepare their rows
//   4. the world step: contacts, joints and wheel friction are solved together
//   5. body poses are written back to their objects' transforms
//   6. trigger and contact events are collected, then dispatched to the objects' components
// Events are never sent from inside the solver, so handlers may disable, destroy or move things.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace hw {

class Collider;
class GameObject;
class Rigidbody;
class Scene;

// Surface properties of a collider. Contacts use the average of the two sides; the solid
// colliders of one body all touch with the material of its first collider.
struct PhysicsMaterial {
    float dynamicFriction = 0.6f;  // coefficient while sliding
    float staticFriction = 0.6f;   // coefficient at rest (wheels holding on a slope use it)
    float bounciness = 0.f;        // 0 no bounce ... 1 elastic
};

struct ContactPoint {
    glm::vec3 point{0.f};    // world, metres
    glm::vec3 normal{0.f};   // world, unit, pointing from the other collider towards this one
    float separation = 0.f;  // metres, negative when overlapping
};

// What onContact / onContactExit receive, seen from the receiving object: `gameObject`,
// `collider` and `rigidbody` are the other side. Valid only during the call.
struct Collision {
    GameObject* gameObject = nullptr;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;          // the other side's body, null for static colliders
    glm::vec3 relativeVelocity{0.f};         // other minus this at the first contact, m/s
    std::vector<ContactPoint> contacts;      // empty for onContactExit
    glm::vec3 impulse{0.f};                  // total impulse of this step on the receiver, N*s
};

struct RaycastHit {
    glm::vec3 point{0.f};    // world, metres
    glm::vec3 normal{0.f};   // world, unit
    float distance = 0.f;    // from the ray origin, metres
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // body the collider belongs to, null for static colliders
    GameObject* gameObject() const;  // the collider's own object
};

// Layer mask that accepts every layer (bit n accepts GameObject::layer n).
constexpr int allLayers = ~0;

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    glm::vec3 gravity() const;
    void setGravity(glm::vec3 g);  // m/s^2, wakes every body
    // Solver iterations per step for contacts, joints and wheels (default 10).
    int solverIterations() const;
    void setSolverIterations(int n);

    // Closest collider hit by the ray within maxDistance (metres) on the layers of layerMask;
    // triggers are skipped unless hitTriggers. Fills `hit` and returns true on a hit.
    bool raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit,
                 int layerMask = allLayers, bool hitTriggers = false);

    // Which colliders a query may meet; empty: every one.
    using ColliderFilter = std::function<bool(const Collider&)>;

    // The two queries below see the world as the last physics step left it: moves and new
    // colliders of this frame count from the next step. So they never change what a step does
    // (a camera asking each frame leaves the simulation as it would be without it).

    // Sweeps a sphere of `radius` from `origin` along `direction` (any length) for up to
    // maxDistance metres: the first solid collider it would touch that `accept` lets through
    // (triggers never). `hit.distance` is how far the sphere's centre can go before it touches.
    bool sphereCast(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance, RaycastHit& hit,
                    const ColliderFilter& accept = {});
    // The first solid collider that `accept` lets through and that a sphere of `radius` at
    // `centre` overlaps, or null.
    Collider* overlapSphere(glm::vec3 centre, float radius, const ColliderFilter& accept = {});

    // One physics step of dt seconds (normally called by the engine; see the order above).
    // Collected events are dispatched by dispatchEvents().
    void step(float dt);
    void dispatchEvents();

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// Queries on the active scene's world.
namespace Physics {
bool raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit,
             int layerMask = allLayers, bool hitTriggers = false);
bool sphereCast(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance, RaycastHit& hit,
                const PhysicsWorld::ColliderFilter& accept = {});
Collider* overlapSphere(glm::vec3 centre, float radius, const PhysicsWorld::ColliderFilter& accept = {});
glm::vec3 gravity();
void setGravity(glm::vec3 g);
// The world of the scene, made on first use.
PhysicsWorld& worldOf(Scene& scene);
} // namespace Physics

namespace detail {
// Owner of a component's Bullet-side state. A copied component (instantiate) starts without
// state; the state is made when the copy is enabled.
template <class T>
class PhysicsState {
public:
    PhysicsState() = default;
    PhysicsState(const PhysicsState&) {}
    PhysicsState& operator=(const PhysicsState&) { return *this; }
    ~PhysicsState();
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset(T* p = nullptr);

private:
    T* p_ = nullptr;
};
} // namespace detail

} // namespace hw
