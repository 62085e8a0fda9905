#pragma once
// Internal to engine/physics: the Bullet side of the world and of each component. Only the
// physics sources include this header; game code sees the public headers without Bullet.
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/tyre_sweep.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/wheel_rows.h"
#include "engine/physics/world.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace hw {

inline btVector3 toBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat toGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline btTransform toBt(glm::vec3 p, glm::quat q) { return btTransform(toBt(q), toBt(p)); }

// v held within lo..hi; a NaN stays NaN.
inline float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

bool finite(const btVector3& v);
bool finite(const btTransform& t);

// What a Bullet collision object stands for. Categories decide which pairs are tested.
enum class ProxyKind : uint8_t {
    Body,           // a rigid body's compound (dynamic or kinematic)
    StaticSolid,    // a solid collider without a body
    StaticTrigger,  // a trigger without a body
    BodyTrigger,    // a trigger that moves with a body
};

struct Proxy {
    ProxyKind kind = ProxyKind::StaticSolid;
    Rigidbody* body = nullptr;      // the body (Body) or the body followed (BodyTrigger)
    Collider* collider = nullptr;   // the collider (every kind but Body)
};

// The body's compound child or the collider a Bullet object and child index stand for.
Collider* colliderOf(const btCollisionObject* object, int childIndex);

struct Rigidbody::State {
    PhysicsWorld::Impl* world = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;  // the shape of a body without solid colliders
    std::unique_ptr<btRigidBody> rb;
    std::vector<Collider*> children;  // compound child i is children[i]
    bool direct = false;              // one child at the body's frame: its shape is used as it is
    std::vector<WheelCollider*> wheels;
    Proxy proxy;
    bool inWorld = false;
    bool shapeDirty = true;
    int depth = 0;  // number of body ancestors, for parent-first write-back
    // Settings as applied to Bullet.
    float appliedMass = -1.f;
    bool appliedKinematic = false;
    bool appliedGravity = true;
    int appliedConstraints = -1;
    glm::vec3 appliedCom{0.f};
    // The object's world pose as last written or taken over, to tell a teleport.
    glm::vec3 poseP{0.f};
    glm::quat poseQ{1.f, 0.f, 0.f, 0.f};
    uint64_t poseVersion = 0;  // the transform's worldVersion when poseP/poseQ were taken
    btVector3 stepLinear{0, 0, 0}, stepAngular{0, 0, 0};  // velocities at the start of the step
    bool nonFiniteLogged = false;
    ~State();
};

// Where a triangle mesh has triangles, by columns along its local x and z: a box (mesh frame)
// that meets no column's height range meets no triangle's bounds, so a query there can skip the
// mesh's own tree walk.
struct MeshColumns {
    float cell = 4.f;  // column width, metres
    float x0 = 0.f, z0 = 0.f;
    int nx = 0, nz = 0;
    std::vector<float> lo, hi;  // height range of the triangles' bounds per column; lo > hi: none
    // The triangles (numbers, indices / 3) whose bounds reach into each column, column after
    // column: those of column c are triangles[first[c]] .. triangles[first[c + 1] - 1].
    std::vector<int> first, triangles;
    void build(const std::vector<btVector3>& vertices, const std::vector<int>& indices);
    // False when no triangle's bounds meet the box.
    bool mayMeet(const btVector3& boxLo, const btVector3& boxHi) const;
    // Calls fn(triangle number) once for every triangle whose bounds meet the box (and maybe for
    // a few more of the columns it spans). Main thread.
    template <class Fn>
    void forEachTriangleNear(const btVector3& boxLo, const btVector3& boxHi, Fn fn) const;

private:
    mutable std::vector<uint32_t> seen_;  // per triangle: the walk that last visited it
    mutable uint32_t walk_ = 0;
};

template <class Fn>
void MeshColumns::forEachTriangleNear(const btVector3& boxLo, const btVector3& boxHi, Fn fn) const {
    if (nx == 0) return;
    if (++walk_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0u);
        walk_ = 1;
    }
    const int i0 = static_cast<int>(std::floor((boxLo.x() - x0) / cell)), i1 = static_cast<int>(std::floor((boxHi.x() - x0) / cell));
    const int k0 = static_cast<int>(std::floor((boxLo.z() - z0) / cell)), k1 = static_cast<int>(std::floor((boxHi.z() - z0) / cell));
    for (int k = std::max(k0, 0); k <= std::min(k1, nz - 1); ++k)
        for (int i = std::max(i0, 0); i <= std::min(i1, nx - 1); ++i) {
            const size_t c = static_cast<size_t>(k) * nx + i;
            if (lo[c] > boxHi.y() || hi[c] < boxLo.y()) continue;
            for (int n = first[c]; n < first[c + 1]; ++n) {
                const int t = triangles[static_cast<size_t>(n)];
                if (seen_[static_cast<size_t>(t)] == walk_) continue;
                seen_[static_cast<size_t>(t)] = walk_;
                fn(t);
            }
        }
}

struct Collider::State {
    PhysicsWorld::Impl* world = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    std::vector<btVector3> meshVertices;
    std::vector<int> meshIndices;
    MeshColumns meshColumns;
    std::unique_ptr<btCollisionObject> object;  // own object when static or trigger
    Proxy proxy;
    Rigidbody* body = nullptr;  // placement: the body this collider belongs to (compound or trigger)
    bool placed = false;
    bool trigger = false;       // as placed
    btTransform offset;         // shape pose in the collider object's frame (centre and scale)
    uint32_t serial = 0;        // changes whenever the collider leaves or re-enters the world
    glm::vec3 poseP{0.f};
    glm::quat poseQ{1.f, 0.f, 0.f, 0.f};
    uint64_t poseVersion = 0;  // the transform's worldVersion when poseP/poseQ were taken
    bool meshOnBodyLogged = false;
    ~State();
};

struct WheelCollider::State {
    PhysicsWorld::Impl* world = nullptr;
    WheelCollider* owner = nullptr;
    Rigidbody* body = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;  // marks the wheel's rows in the chassis' solver group
    bool constraintAdded = false;
    // The tyre's shape, for the sweep and for a rolled-over tyre's contact test.
    std::unique_ptr<btCylinderShapeX> sweepShape;
    float shapeRadius = 0.f, shapeWidth = 0.f;
    std::unique_ptr<btCollisionObject> solidProbe;  // the tyre where it stands, for the contact test

    WheelSpin spin;

    // Ground.
    bool grounded = false;
    float extension = 0.f;  // metres, 0 fully compressed
    WheelHit hit;
    Ref<Collider> ground;
    btRigidBody* groundBody = nullptr;  // a dynamic ground, which gets the reaction
    std::vector<const btCollisionObject*> candidates;  // what this step's probe may meet
    glm::vec3 top{0.f};     // wheel centre at full compression, world
    glm::vec3 up{0.f, 1.f, 0.f};
    glm::quat steerRot{1.f, 0.f, 0.f, 0.f};

    // Rows prepared for the solver: the tread's, or the solid's when `solid`.
    bool active = false;  // rows are solved this step
    bool solid = false;
    TyreRows tread;
    SolidRows solidRows;
    // Static hold anchor: where the wheel top stood when the hold began.
    bool anchored = false;
    glm::vec3 anchor{0.f};

    float lastBrake = 0.f, lastSteer = 0.f;  // inputs of the last step, to wake a sleeping chassis
    float sprungMass = 0.f;
    float checkedSpring = -1.f;  // spring value last checked against the stiffness limit
    bool nonFiniteLogged = false;
    bool nonFiniteInputLogged = false;
    ~State();
};

struct Joint::State {
    PhysicsWorld::Impl* world = nullptr;
    Joint* owner = nullptr;
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
    btRigidBody* bodyA = nullptr;  // the connected body (null: the world)
    btRigidBody* bodyB = nullptr;  // this object's body
    bool added = false;
    bool wantRefresh = false;
    bool waitLogged = false;
    // Hinge settings as last applied, to wake the bodies when game code changes them.
    bool appliedSpring = false, appliedLimits = false;
    JointSpring appliedSpringValues;
    JointLimits appliedLimitValues;
    ~State();
};

// Pair tests by proxy category (see ProxyKind); a body never tests against its own triggers.
class ProxyFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

// Bullet's dispatcher that leaves alone a trigger's pair with an object when neither has moved
// or changed shape since their last test: their contact points would come out as they stand.
// Only objects that Bullet itself never moves qualify (static ones, and kinematic ones, which
// only the engine places, through setWorldTransform); a parked car in a zone, or a deck plate
// in the volume over its deck, then costs nothing a step.
class EventDispatcher : public btCollisionDispatcher {
public:
    explicit EventDispatcher(btCollisionConfiguration* config, const uint64_t& placementSerial);

private:
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
    struct Seen {
        int revision0 = 0, revision1 = 0;
        bool operator==(const Seen&) const = default;
    };
    const uint64_t& placementSerial_;
    uint64_t seenSerial_ = 0;
    std::unordered_map<uint64_t, Seen> seen_;  // by the two broadphase proxies' unique ids
};

struct ColliderPairHash {
    size_t operator()(const std::pair<const Collider*, const Collider*>& k) const {
        return std::hash<const void*>()(k.first) * 31u ^ std::hash<const void*>()(k.second);
    }
};

class DynamicsWorld;

// Bullet's island bookkeeping over the objects that can move (see DynamicsWorld).
class IslandManager : public btSimulationIslandManager {
public:
    explicit IslandManager(DynamicsWorld& world) : world_(world) {}
    void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override;
    void storeIslandActivationState(btCollisionWorld* colWorld) override;

private:
    DynamicsWorld& world_;
};

// Bullet's dynamics world without its per-step walks over every collision object. A map's static
// colliders, the bulk of the objects, sleep for good: Bullet's passes over them (bounds, kinematic
// state, island tags) change nothing, so each step visits only the others. Holds while an
// object's collision flags, and a static object's sleeping state, are set before it joins the
// world and stay as they are while it is in.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* config);
    void addCollisionObject(btCollisionObject* object, int group, int mask) override;
    void removeCollisionObject(btCollisionObject* object) override;
    void removeRigidBody(btRigidBody* body) override;
    void updateAabbs() override;
    // Indices into the collision object array, in its order, of the objects the per-step passes
    // must visit: all but the static ones that sleep.
    const std::vector<int>& movingObjects();

protected:
    void saveKinematicState(btScalar timeStep) override;

private:
    IslandManager islands_{*this};
    std::vector<int> moving_;
    bool movingDirty_ = true;
};

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    btDefaultCollisionConfiguration config;
    uint64_t placementSerial = 1;  // bumped whenever a collider is placed or unplaced
    EventDispatcher dispatcher{&config, placementSerial};
    btDbvtBroadphase broadphase;
    WheelSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    ProxyFilter filter;

    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> colliders;
    std::vector<WheelCollider*> wheels;
    std::vector<Joint*> joints;
    bool structureDirty = false;
    bool orderDirty = false;

    // What the per-step pose check last saw of each collider, in the order of `colliders`, and
    // of each transform that carries colliders. A transform whose version has not changed
    // since, while nothing has been placed or unplaced (placementSerial), needs no work: the
    // check then reads one word per transform instead of the state of every collider on it.
    struct ColliderWatch {
        Collider* collider;
        Collider::State* state;  // lives while the collider is a member
        const Transform* transform;
        uint64_t version = 0;  // transform's worldVersion when seen
        uint64_t serial = 0;   // placementSerial when seen; 0 before the first look
    };
    struct TransformWatch {
        const Transform* transform;
        uint64_t version = 0;           // worldVersion when seen
        std::vector<uint32_t> entries;  // its colliders' places in `watch`, ascending
    };
    std::vector<ColliderWatch> watch;
    std::vector<TransformWatch> watchedTransforms;
    std::vector<uint32_t> movedEntries;  // scratch of syncPoses
    bool watchDirty = true;         // colliders joined or left since watch was made
    uint64_t posesSerial = 0;       // placementSerial at the last look at every collider
    // A collider's trigger flag was assigned a new value: the next step looks for switched ones.
    bool triggerSwitched = true;
    void rebuildWatch();

    // --- Membership (called from the components' onEnable/onDisable) ---
    void addBody(Rigidbody& b);
    void removeBody(Rigidbody& b);
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    // A component destroyed while still in the world (its scene torn down without the lifecycle):
    // it leaves quietly, with no events, so the world never holds a dangling pointer.
    void forgetCollider(Collider& c);
    void addWheel(WheelCollider& w);
    void removeWheel(WheelCollider& w);
    void addJoint(Joint& j);
    void removeJoint(Joint& j);

    // --- Step parts (world.cpp) ---
    void sync();                  // membership, settings and teleports, before a step or a query
    void syncStructure();
    void placeCollider(Collider& c);
    void unplaceCollider(Collider& c);
    void rebuildBody(Rigidbody& b);
    void addBodyToWorld(Rigidbody& b);
    void removeBodyFromWorld(Rigidbody& b);
    void applyBodySettings(Rigidbody& b);
    void syncPoses();
    void writeBack();
    void bodyLeaves(Rigidbody& b);  // wheels and joints let go of it

    // --- Wheels (wheel_collider.cpp) ---
    // Before the world's step: every wheel's rows, made by the steps below in their order.
    void prepareWheels(float dt);
    // Wheels without a chassis join the nearest body above them, whose load shares are then made anew.
    void joinWheels();
    // Non-finite values replaced; the radius and spin inertia used; the spring held to its stiffness limit.
    void validateWheel(WheelCollider& w, float dt);
    // The wheel's pose this step (top, up, steerRot) and its tyre's sweep from there.
    TyreSweep placeWheel(WheelCollider& w);
    // Each wheel's candidates, from one broadphase query per chassis over the wheels' probeBounds.
    void gatherProbeCandidates();
    // The candidates of the wheels of one chassis; bounds: each wheel's sweep bounds, min then max.
    void gatherChassisCandidates(const std::vector<WheelCollider*>& group, const std::vector<btVector3>& bounds);
    // How a tyre touches the ground this step: not at all (or asleep, or on a chassis that does
    // not move), on its tread, or as a solid rolled onto its side.
    enum class WheelContact : uint8_t { None, Tread, Solid };
    // Where the tyre stands; a wheel left without rows is spun and let go. `touch` is set for Solid.
    WheelContact probeWheel(WheelCollider& w, const TyreSweep& sweep, SolidTouch& touch, float dt);
    // The contact row and two friction rows of a rolled-over tyre at `touch`.
    void buildSolidRows(WheelCollider& w, const SolidTouch& touch, float dt);
    // The suspension, bump-stop, forward and sideways rows of a tyre on its tread at its ground hit.
    void buildTyreRows(WheelCollider& w, float dt);
    // Scratch of the wheel probes, kept to reuse their memory.
    std::vector<TyreSweep> sweeps;  // each wheel's, in the order of `wheels`
    std::vector<const btBroadphaseProxy*> probeProxies;
    std::vector<WheelCollider*> probeGroup;
    std::vector<btVector3> probeBounds, groupBounds;
    std::vector<bool> gathered;
    void finishWheels(float dt);
    void updateSprungMasses(Rigidbody& b);

    // --- Joints (joint.cpp) ---
    void syncJoints();
    void makeJoint(Joint& j);
    void dropJoint(Joint& j);
    void updateJointSettings(Joint& j);

    // --- Events (world.cpp) ---
    struct Pair {
        Ref<Collider> a, b;
        uint32_t serialA = 0, serialB = 0;
        bool trigger = false;
    };
    enum class EventKind : uint8_t { TriggerEnter, TriggerStay, TriggerExit, ContactEnter, ContactExit };
    struct Event {
        EventKind kind;
        Ref<Collider> a, b;
        uint32_t serialA = 0, serialB = 0;
        Collision forA, forB;  // contacts only: what a and b receive
    };
    std::vector<Pair> pairs;  // overlapping trigger pairs and touching contact pairs, in discovery order
    std::unordered_map<std::pair<const Collider*, const Collider*>, size_t, ColliderPairHash> pairIndex;
    std::vector<Event> events;
    std::vector<Event> spareEvents;  // the last delivered batch, emptied, kept for its memory
    void collectEvents();
    struct Found {
        Collider* a;
        Collider* b;
        bool trigger;
        bool touch;
        const btPersistentManifold* manifold;  // where a new contact's details are read
    };
    std::vector<Found> found;  // scratch of collectEvents, kept to reuse its memory
    std::unordered_map<std::pair<const Collider*, const Collider*>, size_t, ColliderPairHash> foundIndex;
    std::vector<Pair> keptPairs;
    std::vector<char> stillThere;
    void dropPairsOf(Collider& c, bool sendExits = true);  // sends the exits of its pairs now
    void deliver(Event& e);
    void reindexPairs();
};

} // namespace hw
