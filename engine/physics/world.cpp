/*
 * Runs rigid-body physics on Bullet and keeps it in agreement with the game's components and
 * transforms in both directions. A step first syncs component changes into Bullet, then applies
 * drag, prepares the wheels, advances Bullet by one dt, writes moving bodies' poses back to their
 * transforms and turns contact manifolds into queued events. Events go out after every world has
 * stepped, because handlers may change the scene. Dirty flags and serial numbers let sync skip
 * what has not changed, and a Proxy in each object's user pointer leads from a Bullet result back
 * to a collider. That lookup needs a body's children list to keep the same order as its compound
 * shape.
 */
#include "engine/physics/bullet_world.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>

namespace hw {

namespace {

// Never destroyed: the engine's scenes (and their worlds) may outlive function statics at exit.
std::vector<PhysicsWorld*>& liveWorlds() {
    static auto* worlds = new std::vector<PhysicsWorld*>();
    return *worlds;
}

// Drives every live world once per physics step. It steps a copy of the list first and delivers
// events in a second loop, so a handler in one world finds all the others already stepped.
class PhysicsSystem : public EngineSystem {
public:
    void physicsStep(float dt) override {
        // Worlds die only with their scenes, which never happens inside a physics step.
        const std::vector<PhysicsWorld*> worlds = liveWorlds();
        for (PhysicsWorld* w : worlds) w->step(dt);
        for (PhysicsWorld* w : worlds) w->dispatchEvents();
    }
};

// One instance is shared by every world and is never freed, for the same exit-order reason as the
// world list.
PhysicsSystem& physicsSystem() {
    static auto* system = new PhysicsSystem();
    return *system;
}

// Installed as Bullet's combine callback in place of its own rule: frictions of 0.2 and 0.8 give
// 0.5.
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

constexpr float kContactEnterDistance = 0.01f;  // metres; points stay until Bullet drops them (2 cm)
// Metres a kinematic body may move between two syncs and still count as moving. Beyond it
// syncPoses treats the move as a jump that gives the body no velocity; exactly 2 m still counts as
// movement.
constexpr float kKinematicTeleportDistance = 2.f;

// One bit per kind of object, so that maskOf can name a set of partners in one byte: dynamic body,
// kinematic body, static solid, static trigger, trigger on a body.
enum Category : uint8_t { Dyn = 1, Kin = 2, Sol = 4, STrig = 8, BTrig = 16 };

uint8_t categoryOf(const Proxy& p) {
    switch (p.kind) {
    // Reads the kinematic flag as last applied to Bullet, not the component's current value, so
    // the category agrees with the Bullet body until rebuildBody applies the change. A body
    // without state counts as dynamic.
    case ProxyKind::Body: return p.body && p.body->state() && p.body->state()->appliedKinematic ? Kin : Dyn;
    case ProxyKind::StaticSolid: return Sol;
    case ProxyKind::StaticTrigger: return STrig;
    case ProxyKind::BodyTrigger: return BTrig;
    }
    return Sol;
}

// The partners a category is tested against. The table is symmetric, which is why
// needBroadphaseCollision can test it in one direction; keep both sides in agreement when changing
// a row. Pairs left out are kinematic with kinematic or solid, solid with solid, and static
// triggers with solids or each other.
uint8_t maskOf(uint8_t category) {
    switch (category) {
    case Dyn: return Dyn | Kin | Sol | STrig | BTrig;
    case Kin: return Dyn | STrig | BTrig;
    case Sol: return Dyn | BTrig;
    case STrig: return Dyn | Kin | BTrig;
    default: return Dyn | Kin | Sol | STrig | BTrig;
    }
}

const Proxy* proxyOf(const btCollisionObject* o) { return o ? static_cast<const Proxy*>(o->getUserPointer()) : nullptr; }

bool isTriggerProxy(const Proxy& p) { return p.kind == ProxyKind::StaticTrigger || p.kind == ProxyKind::BodyTrigger; }

// Takes the absolute value so that a mirrored object still gives positive sizes and volumes.
glm::vec3 scaleOf(const Transform& t) { return glm::abs(t.lossyScale()); }

// Puts the pair in address order, so (a, b) and (b, a) find the same entry in pairIndex and
// foundIndex whichever way round Bullet reports them.
std::pair<const Collider*, const Collider*> orderedKey(const Collider* a, const Collider* b) {
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

// Velocity of a point of the object as the step began (what the contact met).
btVector3 pointVelocityOf(const btCollisionObject* o, const btVector3& p) {
    const Proxy* proxy = proxyOf(o);
    const btRigidBody* rb = btRigidBody::upcast(o);
    // Anything that is not a body with state counts as standing still, including a trigger carried
    // by a body.
    if (!proxy || proxy->kind != ProxyKind::Body || !rb || !proxy->body->state()) return btVector3(0, 0, 0);
    const Rigidbody::State& s = *proxy->body->state();
    // Linear velocity plus spin times lever arm. With no linear velocity, a spin of 2 rad/s about
    // z and a point 1 m along x from the centre of mass, the result is 2 m/s along y. It uses the
    // velocities recorded in step(), since after the solver the bodies may already have bounced
    // apart.
    return s.stepLinear + s.stepAngular.cross(p - rb->getCenterOfMassPosition());
}

} // namespace

namespace detail {
// Owns a component's Bullet-side state through a plain pointer. The deleting members are defined
// here, where the State types are complete; a new State type needs its own explicit instantiation
// below.
template <class T>
PhysicsState<T>::~PhysicsState() {
    delete p_;
}
template <class T>
void PhysicsState<T>::reset(T* p) {
    // Resetting to the pointer already held does nothing; deleting it would leave the holder with
    // a dangling pointer.
    if (p == p_) return;
    T* old = p_;
    // The new pointer is stored before the old state is destroyed, so code reached from that
    // destructor does not find the dying state through this holder.
    p_ = p;
    delete old;
}
template class PhysicsState<Rigidbody::State>;
template class PhysicsState<Collider::State>;
template class PhysicsState<WheelCollider::State>;
template class PhysicsState<Joint::State>;
} // namespace detail

bool finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
// Checks the origin and all three rotation rows, because a NaN in any one of them would spread
// into the transform that writeBack sets.
bool finite(const btTransform& t) {
    return finite(t.getOrigin()) && finite(t.getBasis().getRow(0)) && finite(t.getBasis().getRow(1)) &&
           finite(t.getBasis().getRow(2));
}

// Finds the collider behind a Bullet object and a child index. Objects with their own collider
// ignore the index, and so does a body that wears its lone child's shape directly. For a compound
// the index picks from the children list. Returns null for objects without a proxy, bodies without
// state and indices out of range, so callers must check.
Collider* colliderOf(const btCollisionObject* object, int childIndex) {
    const Proxy* p = proxyOf(object);
    if (!p) return nullptr;
    if (p->kind != ProxyKind::Body) return p->collider;
    const Rigidbody::State* s = p->body ? p->body->state() : nullptr;
    if (!s) return nullptr;
    if (s->direct) return s->children.empty() ? nullptr : s->children.front();
    if (childIndex < 0 || childIndex >= static_cast<int>(s->children.size())) return nullptr;
    return s->children[static_cast<size_t>(childIndex)];
}

// Decides whether two overlapping broadphase boxes become a pair at all. Objects without a proxy
// fall back to Bullet's group and mask bits, tested one way.
bool ProxyFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    const Proxy* pa = proxyOf(static_cast<btCollisionObject*>(a->m_clientObject));
    const Proxy* pb = proxyOf(static_cast<btCollisionObject*>(b->m_clientObject));
    if (!pa || !pb) return (a->m_collisionFilterGroup & b->m_collisionFilterMask) != 0;
    // Colliders of one body do not meet each other, for instance a body and the trigger it
    // carries.
    if (pa->body && pa->body == pb->body) return false;
    // A body without children wears only the placeholder sphere, which is there to give Bullet a
    // shape and must not touch anything.
    if (pa->kind == ProxyKind::Body && pa->body->state() && pa->body->state()->children.empty()) return false;
    if (pb->kind == ProxyKind::Body && pb->body->state() && pb->body->state()->children.empty()) return false;
    const uint8_t ca = categoryOf(*pa), cb = categoryOf(*pb);
    return (maskOf(ca) & cb) != 0;
}

// Keeps a reference to the world's placement counter, not a copy, so the counter must outlive the
// dispatcher. nearCallback compares it with the value it last saw.
EventDispatcher::EventDispatcher(btCollisionConfiguration* config, const uint64_t& placementSerial)
    : btCollisionDispatcher(config), placementSerial_(placementSerial) {
    setNearCallback(&EventDispatcher::nearCallback);
}

// Skips the narrow phase for a trigger pair of static or kinematic objects when neither has
// changed since its last test. The pair's manifold then keeps its points, so collectEvents still
// finds the overlap. A pair without an algorithm yet, or with a dynamic body in it, goes to
// Bullet's own callback.
void EventDispatcher::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto& self = static_cast<EventDispatcher&>(dispatcher);
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const Proxy* pa = proxyOf(a);
    const Proxy* pb = proxyOf(b);
    if (pair.m_algorithm && pa && pb && (isTriggerProxy(*pa) || isTriggerProxy(*pb)) && a->isStaticOrKinematicObject() &&
        b->isStaticOrKinematicObject()) {
        // Placing or unplacing may change shapes under the same objects: every pair is tested again.
        if (self.seenSerial_ != self.placementSerial_) {
            self.seen_.clear();
            self.seenSerial_ = self.placementSerial_;
        }
        // Packs both proxy ids into one key: ids 3 and 7 give 0x0000000300000007. The casts
        // through uint32_t stop a negative id from spreading its sign over the upper half.
        const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(pair.m_pProxy0->m_uniqueId)) << 32) |
                             static_cast<uint32_t>(pair.m_pProxy1->m_uniqueId);
        // Bullet raises an object's revision when its world transform or shape is set, so two
        // equal revisions mean that neither side moved since the stored test.
        const Seen now{a->getUpdateRevisionInternal(), b->getUpdateRevisionInternal()};
        auto [it, added] = self.seen_.try_emplace(key, now);
        if (!added && it->second == now) return;
        it->second = now;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// ---------------------------------------------------------------------------------------------
// Bullet's world

DynamicsWorld::DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                             btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
    // Bullet made its own island manager; ours replaces it and is destroyed as a member.
    m_islandManager->~btSimulationIslandManager();
    // Bullet builds its island manager in memory from its own aligned allocator, so it takes an
    // explicit destructor call and the matching free, not delete. Clearing the ownership flag
    // keeps the base destructor from freeing the member that takes its place.
    btAlignedFree(m_islandManager);
    m_islandManager = &islands_;
    m_ownsIslandManager = false;
}

// The cached list holds indices into Bullet's object array, so every add or remove must mark it
// stale. Rigid bodies being added pass through here as well, since Bullet's addRigidBody calls
// this virtual method.
void DynamicsWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
    movingDirty_ = true;
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
}

void DynamicsWorld::removeCollisionObject(btCollisionObject* object) {
    movingDirty_ = true;
    btDiscreteDynamicsWorld::removeCollisionObject(object);
}

// Needs its own override because Bullet's removeRigidBody takes the object out without going
// through the virtual removeCollisionObject.
void DynamicsWorld::removeRigidBody(btRigidBody* body) {
    movingDirty_ = true;
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

// Indices of all objects except sleeping static ones, so that the passes below need not walk a
// large static scene each step. The list is rebuilt only after an add or remove; an object whose
// static flag or activation state changes while it is in the world is not noticed, which is why
// rebuildBody takes the body out first.
const std::vector<int>& DynamicsWorld::movingObjects() {
    if (!movingDirty_) return moving_;
    movingDirty_ = false;
    moving_.clear();
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        // Left-out objects get their island values here once, because the per-step passes will not
        // visit them again.
        if (o->isStaticObject() && o->getActivationState() == ISLAND_SLEEPING) {
            // What Bullet's island passes leave on a static object after every step.
            o->setIslandTag(-1);
            o->setCompanionId(-2);
            o->setHitFraction(1);
            continue;
        }
        moving_.push_back(i);
    }
    return moving_;
}

// Bullet's box update limited to the moving list. The boxes of static objects are therefore
// refreshed by explicit updateSingleAabb calls where they are placed or moved.
void DynamicsWorld::updateAabbs() {
    for (int i : movingObjects())
        if (m_forceUpdateAllAabbs || m_collisionObjects[i]->isActive()) updateSingleAabb(m_collisionObjects[i]);
}

// Derives each kinematic body's velocity from its movement since the last step, which is how it
// pushes and carries what it touches.
void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    // Kinematic bodies carry Bullet's static flag too (they have no mass), so they are not among
    // the non-static bodies; the sleeping static objects left out here are never kinematic.
    for (int i : movingObjects()) {
        btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
        if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
    }
}

// Numbers the dynamic objects 0, 1, 2 and so on in moving-list order and sizes the union-find to
// that count, then joins the objects that touch. storeIslandActivationState counts the same way
// over the same list, so both loops must keep the same condition and order.
void IslandManager::updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) {
    const btCollisionObjectArray& objects = colWorld->getCollisionObjectArray();
    int index = 0;
    for (int i : world_.movingObjects()) {
        btCollisionObject* o = objects[i];
        if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
        o->setCompanionId(-1);
        o->setHitFraction(1);
    }
    initUnionFind(index);
    findUnions(dispatcher, colWorld);
}

void IslandManager::storeIslandActivationState(btCollisionWorld* colWorld) {
    const btCollisionObjectArray& objects = colWorld->getCollisionObjectArray();
    int index = 0;
    for (int i : world_.movingObjects()) {
        btCollisionObject* o = objects[i];
        if (!o->isStaticOrKinematicObject()) {
            // Replaces the object's running number with the root of its island, so all members of
            // one island end up with the same tag. The index advances for dynamic objects alone,
            // as it did when the numbers were given out.
            o->setIslandTag(getUnionFind().find(index));
            // The element remembers where its object sits in the array (Bullet's island build reads it).
            getUnionFind().getElement(index).m_sz = i;
            o->setCompanionId(-1);
            ++index;
        } else {
            o->setIslandTag(-1);
            o->setCompanionId(-2);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// World

PhysicsWorld::Impl::Impl() {
    // Sets up Bullet's world: the pair filter, solver limits and combine rules. The two combine
    // callbacks are globals of Bullet and so apply to every world in the process.
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Only active objects get their boxes refreshed by Bullet's step, so code that moves a
    // sleeping or static object must call updateSingleAabb itself, as syncPoses does.
    world.setForceUpdateAllAabbs(false);
    // A moving body's broadphase box reaches half its size ahead in the way it moves, so a truck
    // re-enters the tree (and looks for new neighbours) every few steps instead of every step.
    broadphase.setVelocityPrediction(0.5f);
    world.getSolverInfo().m_numIterations = 10;
    // An island whose rows all but stopped changing (the squared impulse changes of one pass sum
    // below this, in N^2 s^2: under 0.03 N s in all, a millionth of a m/s on a loaded truck) has
    // converged; the passes left would not move it.
    world.getSolverInfo().m_leastSquaresResidualThreshold = 1e-3f;
    gCalculateCombinedFrictionCallback = averageFriction;
    gCalculateCombinedRestitutionCallback = averageRestitution;
}

// Takes everything out of Bullet in dependency order: joints and wheel constraints first, as they
// refer to rigid bodies, then collider objects, then the bodies. Clearing each state's world
// pointer tells a surviving component that it no longer belongs to a world.
PhysicsWorld::Impl::~Impl() {
    // Components outliving their scene's world (never in normal teardown) must not reach it.
    for (Joint* j : joints)
        if (j->state_) dropJoint(*j), j->state_->world = nullptr;
    for (WheelCollider* w : wheels)
        if (auto* s = w->state_.get()) {
            if (s->constraintAdded) world.removeConstraint(s->constraint.get());
            s->constraintAdded = false;
            s->world = nullptr;
        }
    for (Collider* c : colliders)
        if (auto* s = c->state_.get()) {
            // A solid collider on a body has no object of its own; its shape leaves together with
            // the body.
            if (s->object && s->placed) world.removeCollisionObject(s->object.get());
            s->placed = false;
            s->world = nullptr;
        }
    for (Rigidbody* b : bodies)
        if (auto* s = b->state_.get()) {
            if (s->inWorld) world.removeRigidBody(s->rb.get());
            s->inWorld = false;
            s->world = nullptr;
        }
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    liveWorlds().push_back(this);
    Engine::get().addSystem(&physicsSystem());
}

// Takes the world off the live list, so the next physics step no longer reaches it.
PhysicsWorld::~PhysicsWorld() {
    auto& worlds = liveWorlds();
    worlds.erase(std::remove(worlds.begin(), worlds.end(), this), worlds.end());
}

glm::vec3 PhysicsWorld::gravity() const { return toGlm(impl_->world.getGravity()); }

// Sets the world's value and then each body's own copy, because bodies with useGravity off must
// stay at zero. Waking them matters: a sleeping body would otherwise hang where it is until
// something touched it.
void PhysicsWorld::setGravity(glm::vec3 g) {
    impl_->world.setGravity(toBt(g));
    for (Rigidbody* b : impl_->bodies) {
        Rigidbody::State* s = b->state();
        if (!s || !s->inWorld) continue;
        s->rb->setGravity(b->useGravity ? toBt(g) : btVector3(0, 0, 0));
        s->rb->activate();
    }
}

int PhysicsWorld::solverIterations() const { return impl_->world.getSolverInfo().m_numIterations; }
void PhysicsWorld::setSolverIterations(int n) { impl_->world.getSolverInfo().m_numIterations = std::max(1, n); }

// Advances one step. The order is fixed: sync brings in what game code changed, the wheels' rows
// must be ready before Bullet solves and are read back after it, and writeBack puts the poses in
// the transforms before collectEvents queues what handlers will react to.
void PhysicsWorld::step(float dt) {
    Impl& w = *impl_;
    w.sync();
    for (Rigidbody* b : w.bodies) {
        Rigidbody::State* s = b->state();
        // Recorded before drag and before the solver, so a contact event can report the speed at
        // which the objects met.
        s->stepLinear = s->rb->getLinearVelocity();
        s->stepAngular = s->rb->getAngularVelocity();
        // Drag is for bodies the solver moves; kinematic and sleeping ones are left alone.
        if (!s->inWorld || s->appliedKinematic || !s->rb->isActive()) continue;
        // Drag as v / (1 + drag * dt): a drag of 15 nearly stops a body within a second.
        if (b->drag > 0.f) s->rb->setLinearVelocity(s->rb->getLinearVelocity() / (1.f + b->drag * dt));
        // Dividing, unlike multiplying by 1 - drag * dt, cannot reverse the motion: with a drag of
        // 100 and a dt of 0.02 the velocity is divided by 3, where the other form would turn it
        // round at full speed.
        if (b->angularDrag > 0.f)
            s->rb->setAngularVelocity(s->rb->getAngularVelocity() / (1.f + b->angularDrag * dt));
    }
    w.prepareWheels(dt);
    // With zero substeps Bullet takes exactly one step of dt and keeps no time over for the next
    // call, so the velocities and rows prepared above belong to this very step.
    w.world.stepSimulation(dt, 0, dt);
    w.finishWheels(dt);
    w.writeBack();
    w.collectEvents();
}

// Delivers the queued batch in order, outside the simulation step.
void PhysicsWorld::dispatchEvents() {
    // Handlers may queue new events while the batch goes out; the next step's events fill the
    // memory of the last batch instead of growing a fresh list.
    std::vector<Impl::Event> batch;
    // Three swaps pass two buffers around: the batch takes the queue, the queue takes the empty
    // spare, and after delivery the cleared batch becomes the spare. Events raised by a handler
    // land in the new queue and do not disturb the loop.
    batch.swap(impl_->events);
    impl_->events.swap(impl_->spareEvents);
    for (Impl::Event& e : batch) impl_->deliver(e);
    batch.clear();
    impl_->spareEvents.swap(batch);
}

// ---------------------------------------------------------------------------------------------
// Membership

void PhysicsWorld::Impl::addBody(Rigidbody& b) {
    bodies.push_back(&b);
    b.state_->world = this;
    b.state_->shapeDirty = true;
    structureDirty = true;
    orderDirty = true;
}

// Detaches joints and wheels before the rigid body leaves Bullet, because their constraints refer
// to it. Then it resets the body's placed colliders, so that the next sync looks for their owner
// afresh.
void PhysicsWorld::Impl::removeBody(Rigidbody& b) {
    Rigidbody::State* s = b.state_.get();
    bodyLeaves(b);
    removeBodyFromWorld(b);
    // Its colliders become static (or join a body further up) at the next sync.
    for (Collider* c : colliders) {
        Collider::State* cs = c->state_.get();
        if (cs->placed && cs->body == &b) {
            // Only triggers on the body have an object of their own; it was set up as part of a
            // body and must be made again in its new role.
            if (cs->object) world.removeCollisionObject(cs->object.get());
            cs->object.reset();
            cs->placed = false;
            cs->body = nullptr;
            ++placementSerial;
        }
    }
    s->children.clear();
    bodies.erase(std::remove(bodies.begin(), bodies.end(), &b), bodies.end());
    s->world = nullptr;
    structureDirty = true;
}

// Only registers the collider. It gets its shape into the world at the next sync, when its owning
// body is known.
void PhysicsWorld::Impl::addCollider(Collider& c) {
    colliders.push_back(&c);
    c.state_->world = this;
    structureDirty = true;
    watchDirty = true;
}

// Sends the exit events while the collider is still registered and placed, then forgets it. The
// handlers run inside this call.
void PhysicsWorld::Impl::removeCollider(Collider& c) {
    dropPairsOf(c);
    forgetCollider(c);
}

// Drops pairs silently, which also covers those an exit handler may have brought about since
// removeCollider's first pass, and takes the collider out of Bullet and the member list. The watch
// list holds raw pointers to it, so it is marked for rebuilding.
void PhysicsWorld::Impl::forgetCollider(Collider& c) {
    dropPairsOf(c, false);
    unplaceCollider(c);
    colliders.erase(std::remove(colliders.begin(), colliders.end(), &c), colliders.end());
    c.state_->world = nullptr;
    watchDirty = true;
}

// Cuts every joint and wheel loose from the body. Their Bullet constraints hold references to its
// rigid body, so they must go before it does.
void PhysicsWorld::Impl::bodyLeaves(Rigidbody& b) {
    for (Joint* j : joints)
        if (j->state_ && (j->state_->bodyA == b.state_->rb.get() || j->state_->bodyB == b.state_->rb.get()))
            dropJoint(*j);
    for (WheelCollider* w : wheels) {
        WheelCollider::State* ws = w->state_.get();
        if (ws->body != &b) continue;
        if (ws->constraintAdded) world.removeConstraint(ws->constraint.get());
        ws->constraintAdded = false;
        ws->constraint.reset();
        ws->body = nullptr;
    }
    b.state_->wheels.clear();
}

// ---------------------------------------------------------------------------------------------
// Structure

namespace {

// The nearest body of this world on the collider's object or above it. `seen` remembers the
// answer for every transform walked, so colliders sharing ancestors walk them once.
Rigidbody* owningBody(Collider& c, PhysicsWorld::Impl* world, std::unordered_map<const Transform*, Rigidbody*>& seen,
                      std::vector<const Transform*>& walked) {
    walked.clear();
    Rigidbody* found = nullptr;
    for (Transform* t = &c.transform(); t; t = t->parent()) {
        // An ancestor already walked gives the answer for all the transforms below it, including
        // the answer that there is no body. With three colliders under one arm of a truck, only
        // the first climbs to the truck.
        if (auto it = seen.find(t); it != seen.end()) {
            found = it->second;
            break;
        }
        walked.push_back(t);
        // A body that belongs to another world, or to none, does not own the collider; the walk
        // goes on upwards.
        if (Rigidbody* rb = t->gameObject().getComponent<Rigidbody>(); rb && rb->state() && rb->state()->world == world) {
            found = rb;
            break;
        }
    }
    // The map holds good for one syncStructure call only, since parents and bodies may change
    // between calls.
    for (const Transform* t : walked) seen[t] = found;
    return found;
}

// Volume used to share out a body's mass. Spheres and capsules grow with the largest scale axis,
// so they stay round. A capsule of radius 0.5 and height 2 has a middle part 1 long and a volume
// of about 0.785 + 0.524 = 1.309. Other collider types give 0 and so take no share.
float volumeOf(const Collider& c, glm::vec3 scale) {
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        const glm::vec3 s = glm::abs(box->size) * scale;
        return s.x * s.y * s.z;
    }
    const float k = std::max(scale.x, std::max(scale.y, scale.z));
    if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        const float r = std::abs(sphere->radius) * k;
        return 4.f / 3.f * 3.14159265f * r * r * r;
    }
    if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        const float r = std::abs(capsule->radius) * k;
        // The height includes both round ends, so a height below twice the radius leaves no middle
        // part and the capsule counts as a sphere.
        const float body = std::max(0.f, capsule->height * k - 2.f * r);
        return 3.14159265f * r * r * body + 4.f / 3.f * 3.14159265f * r * r * r;
    }
    return 0.f;
}

} // namespace

// Lists every collider once and groups the entries by transform, so syncPoses can check one
// version per object even when it carries several colliders.
void PhysicsWorld::Impl::rebuildWatch() {
    watch.clear();
    watch.reserve(colliders.size());
    watchedTransforms.clear();
    std::unordered_map<const Transform*, size_t> byTransform;
    for (Collider* c : colliders) {
        const Transform* t = &c->transform();
        auto [it, added] = byTransform.try_emplace(t, watchedTransforms.size());
        if (added) watchedTransforms.push_back({t, 0, {}});
        watchedTransforms[it->second].entries.push_back(static_cast<uint32_t>(watch.size()));
        watch.push_back({c, c->state_.get(), t});
    }
    // Makes posesSerial differ from a placement counter that has moved on, so the next syncPoses
    // visits every collider instead of trusting versions the new list has not recorded.
    posesSerial = 0;
    watchDirty = false;
}

// Brings Bullet up to date with the components. Trigger switches and membership come first, then
// body settings, then poses, and joints last, when the bodies they connect have their final shape
// and place. It may run game code, as a switched trigger sends its exit events from here.
void PhysicsWorld::Impl::sync() {
    if (watchDirty) rebuildWatch();
    // Only an assignment to a trigger flag makes a collider differ from how it was placed.
    const bool lookForSwitches = triggerSwitched;
    triggerSwitched = false;
    for (size_t i = 0; lookForSwitches && i < watch.size(); ++i) {
        const ColliderWatch& w = watch[i];
        Collider* c = w.collider;
        Collider::State* s = w.state;
        if (s->placed && s->trigger != c->isTrigger) {
            // The pairs were made under the old kind, solid or trigger, so they end with exits of
            // that kind before the collider is placed again as the other.
            dropPairsOf(*c);
            unplaceCollider(*c);
            // An exit handler added or removed colliders: look again from the start (the check
            // is idempotent) over the current members.
            if (watchDirty) {
                rebuildWatch();
                // The loop's increment wraps this round to 0, so the search restarts at the first
                // entry.
                i = static_cast<size_t>(-1);
            }
        }
    }
    for (Rigidbody* b : bodies) {
        Rigidbody::State* s = b->state_.get();
        // Changing the kinematic flag or the centre of mass alters the frame, shape offsets and
        // mass setup, so the body is rebuilt. Mass, gravity and freeze flags have a cheaper path
        // in applyBodySettings.
        if (s->appliedKinematic != b->isKinematic || s->appliedCom != b->centerOfMass) s->shapeDirty = true;
        if (s->shapeDirty) structureDirty = true;
    }
    if (structureDirty) syncStructure();
    for (Rigidbody* b : bodies) applyBodySettings(*b);
    syncPoses();
    syncJoints();
}

// Assigns each collider to its owning body, places what is not placed, and then rebuilds the
// changed bodies. The flag is cleared first, so changes raised along the way, such as by
// unplaceCollider, are picked up at the next sync.
void PhysicsWorld::Impl::syncStructure() {
    structureDirty = false;
    if (orderDirty) {
        for (Rigidbody* b : bodies) {
            // Depth is the number of rigid bodies above this one in the hierarchy.
            int depth = 0;
            for (Transform* t = b->transform().parent(); t; t = t->parent())
                if (t->gameObject().getComponent<Rigidbody>()) ++depth;
            b->state_->depth = depth;
        }
        // Bodies further up come first, so writeBack sets a parent's transform before its child's.
        // The other way round, moving the parent would drag along a child that had just been put
        // in its place. The stable sort keeps the order of equals.
        std::stable_sort(bodies.begin(), bodies.end(),
                         [](Rigidbody* x, Rigidbody* y) { return x->state_->depth < y->state_->depth; });
        orderDirty = false;
    }
    std::unordered_map<const Transform*, Rigidbody*> bodyOf;
    std::vector<const Transform*> walked;
    for (Collider* c : colliders) {
        Collider::State* s = c->state_.get();
        Rigidbody* body = owningBody(*c, this, bodyOf, walked);
        // A collider that changed owner or kind is taken out and falls through to be placed again
        // in the same pass.
        if (s->placed && (s->body != body || s->trigger != c->isTrigger)) unplaceCollider(*c);
        if (!s->placed) {
            s->body = body;
            placeCollider(*c);
        }
    }
    // Comes after all placements, since rebuildBody gathers its parts from the placed colliders
    // and one rebuild then covers every change to the body.
    for (Rigidbody* b : bodies)
        if (b->state_->shapeDirty) rebuildBody(*b);
}

// Puts a collider into the simulation in one of two ways. A solid on a body only marks that body
// for rebuilding, which adds the shape to its compound. A static solid or any trigger gets a
// collision object of its own.
void PhysicsWorld::Impl::placeCollider(Collider& c) {
    Collider::State* s = c.state_.get();
    Rigidbody* body = s->body;
    s->trigger = c.isTrigger;
    ++placementSerial;
    // The collider stays unplaced, so later structure syncs come through here again; the flag
    // keeps the message to one per collider.
    if (body && !c.isTrigger && dynamic_cast<MeshCollider*>(&c)) {
        if (!s->meshOnBodyLogged)
            logLine("Physics: mesh collider on " + c.gameObject().name + " is part of a body; mesh colliders are static only, ignored");
        s->meshOnBodyLogged = true;
        return;
    }
    // Without a shape the collider stays unplaced and is tried again at the next structure sync.
    if (!s->shape) return;
    s->placed = true;
    if (body && !c.isTrigger) {
        body->state_->shapeDirty = true;
        return;
    }
    s->object = std::make_unique<btCollisionObject>();
    btCollisionObject* o = s->object.get();
    o->setCollisionShape(s->shape.get());
    s->proxy.collider = &c;
    s->proxy.body = body;
    s->proxy.kind = body ? ProxyKind::BodyTrigger : (c.isTrigger ? ProxyKind::StaticTrigger : ProxyKind::StaticSolid);
    o->setUserPointer(&s->proxy);
    o->setFriction(c.material.dynamicFriction);
    o->setRestitution(c.material.bounciness);
    // A trigger on a body follows it from transform to transform, so it is kinematic for Bullet,
    // while one without a body is static.
    int flags = body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    const Transform& t = c.transform();
    s->poseP = t.position();
    s->poseQ = t.rotation();
    // The offset places the shape within the collider's object, so it is applied on the object's
    // side of the pose.
    o->setWorldTransform(toBt(s->poseP, s->poseQ) * s->offset);
    if (body) {
        // The activation state decides who is in the moving list: a body's trigger never sleeps
        // and gets a fresh box each step, while a static object set to sleeping is left out.
        o->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        o->forceActivationState(ISLAND_SLEEPING);
    }
    world.addCollisionObject(o, body ? btBroadphaseProxy::DefaultFilter : btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter);
    world.updateSingleAabb(o);
}

// Reverses placeCollider for either kind and leaves the collider without an owner, so the next
// sync places it from scratch. Calling it on an unplaced collider does nothing.
void PhysicsWorld::Impl::unplaceCollider(Collider& c) {
    Collider::State* s = c.state_.get();
    if (!s->placed) return;
    s->placed = false;
    ++placementSerial;
    if (s->object) {
        world.removeCollisionObject(s->object.get());
        s->object.reset();
    } else if (s->body && s->body->state_) {
        // Take the shape out of the compound now, mirroring Bullet's swap-with-last removal, so
        // contact indices read before the next rebuild still name the right colliders.
        Rigidbody::State* bs = s->body->state_.get();
        if (bs->direct) {
            // The body wears this very shape: it leaves the world until it is rebuilt.
            removeBodyFromWorld(*s->body);
            bs->children.clear();
            bs->direct = false;
            // The rigid body must not keep pointing at a shape that may be destroyed once the
            // collider is gone, so it wears the placeholder until the rebuild.
            bs->rb->setCollisionShape(bs->placeholder.get());
        }
        auto& kids = bs->children;
        for (size_t i = 0; i < kids.size(); ++i) {
            if (kids[i] != &c) continue;
            // With children A, B, C, D, removing B moves D into its slot and both lists read A, D,
            // C. An erase that shifted the rest would give A, C, D and make contact index 1 name
            // the wrong collider.
            bs->compound->removeChildShapeByIndex(static_cast<int>(i));
            std::swap(kids[i], kids.back());
            kids.pop_back();
            break;
        }
        bs->shapeDirty = true;
    }
    s->body = nullptr;
    structureDirty = true;
}

void PhysicsWorld::Impl::addBodyToWorld(Rigidbody& b) {
    Rigidbody::State* s = b.state_.get();
    if (s->inWorld) return;
    world.addRigidBody(s->rb.get(), s->appliedKinematic ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::DefaultFilter,
                       btBroadphaseProxy::AllFilter);
    s->inWorld = true;
    // Comes after the add because Bullet's addRigidBody may give a body the world's gravity; this
    // sets the value that the body's own settings call for.
    s->rb->setGravity(b.useGravity && !s->appliedKinematic ? world.getGravity() : btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::removeBodyFromWorld(Rigidbody& b) {
    Rigidbody::State* s = b.state_.get();
    if (!s->inWorld) return;
    world.removeRigidBody(s->rb.get());
    s->inWorld = false;
}

// Builds the body's shape, mass and flags anew from its placed colliders, out of the world, and
// then puts it back in. The velocity of a dynamic body is kept.
void PhysicsWorld::Impl::rebuildBody(Rigidbody& b) {
    Rigidbody::State* s = b.state_.get();
    removeBodyFromWorld(b);
    s->shapeDirty = false;

    const Transform& t = b.transform();
    const glm::vec3 p = t.position();
    const glm::quat q = t.rotation();
    s->appliedCom = b.centerOfMass;
    // Bullet takes a rigid body's origin as its centre of mass, so the frame is shifted there. A
    // body at height 1 with a centre of mass 0.5 below it gets a frame at height 0.5, and
    // writeBack subtracts the same offset.
    const btTransform frame = toBt(p + q * b.centerOfMass, q);
    const btTransform toBody = frame.inverse();

    auto compound = std::make_unique<btCompoundShape>(true, 4);
    s->children.clear();
    float totalVolume = 0.f;
    struct Part {
        Collider* c;
        btTransform local;
        float volume;
    };
    std::vector<Part> parts;
    for (Collider* c : colliders) {
        Collider::State* cs = c->state_.get();
        // Takes only solids that belong to this body; triggers and anything with its own collision
        // object stay out of the compound.
        if (!cs->placed || cs->body != &b || cs->trigger || cs->object) continue;
        const Transform& ct = c->transform();
        const btTransform local = toBody * toBt(ct.position(), ct.rotation()) * cs->offset;
        compound->addChildShape(local, cs->shape.get());
        // Pushed together with addChildShape, so that index i names the same collider in both
        // lists; colliderOf relies on it.
        s->children.push_back(c);
        const float v = volumeOf(*c, scaleOf(ct));
        parts.push_back({c, local, v});
        totalVolume += v;
    }

    const bool kinematic = b.isKinematic;
    s->appliedKinematic = kinematic;
    // Keeps the mass above zero, because a mass of 0 would make the body static for Bullet.
    const float mass = std::max(b.mass, 0.001f);
    s->appliedMass = b.mass;

    // Inertia: each child's own inertia for its share of the mass (by volume), moved to the
    // centre of mass; the diagonal is what Bullet keeps.
    btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
    if (totalVolume > 0.f) {
        // Turns each part's inertia into the body's axes and adds the parallel-axis term m * (d2 *
        // I - d * dT). A 3 kg part 2 m up the y axis adds 3 * 4 = 12 about x and about z, and
        // nothing about y, which runs through it.
        for (const Part& part : parts) {
            const float m = mass * part.volume / totalVolume;
            btVector3 local(0, 0, 0);
            part.c->state_->shape->calculateLocalInertia(m, local);
            const btMatrix3x3& r = part.local.getBasis();
            btMatrix3x3 diag(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
            btMatrix3x3 rotated = r * diag * r.transpose();
            const btVector3 d = part.local.getOrigin();
            const float d2 = d.length2();
            btMatrix3x3 shift(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(), d2 - d.y() * d.y(),
                              -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(), d2 - d.z() * d.z());
            for (int i = 0; i < 3; ++i) rotated[i] += shift[i] * m;
            for (int i = 0; i < 3; ++i) inertia[i] += rotated[i];
        }
    }
    btVector3 diagInertia(inertia[0][0], inertia[1][1], inertia[2][2]);
    // With no measurable volume, or a NaN, the body gets the inertia of a solid sphere of radius
    // 0.5: a mass of 10 gives 1 on each axis. The negated test is what catches the NaN, and a zero
    // entry would stop the body from turning about that axis.
    if (!(diagInertia.x() > 0 && diagInertia.y() > 0 && diagInertia.z() > 0)) {
        const float i = 0.4f * mass * 0.25f;
        diagInertia = btVector3(i, i, i);
    }

    if (!s->placeholder) s->placeholder = std::make_unique<btSphereShape>(0.05f);
    // A lone child at the body's own frame needs no compound around it.
    s->direct = parts.size() == 1 && parts[0].local.getOrigin().length2() < 1e-12f &&
                std::abs(parts[0].local.getRotation().getW()) > 0.9999999f;
    btCollisionShape* shape = s->children.empty() ? static_cast<btCollisionShape*>(s->placeholder.get())
                              : s->direct         ? s->children.front()->state_->shape.get()
                                                  : static_cast<btCollisionShape*>(compound.get());
    // The body must take its new shape before the next line, where the move assignment destroys
    // the old compound it was still pointing at.
    s->rb->setCollisionShape(shape);
    s->compound = std::move(compound);
    s->rb->setWorldTransform(frame);
    // Setting both transforms alike keeps a rebuild from looking like movement, which would give a
    // kinematic body a velocity in saveKinematicState.
    s->rb->setInterpolationWorldTransform(frame);
    // Bullet keeps one friction and one bounciness per object, so the first child's material
    // stands for the whole body.
    if (!s->children.empty()) {
        const PhysicsMaterial& m = s->children.front()->material;
        s->rb->setFriction(m.dynamicFriction);
        s->rb->setRestitution(m.bounciness);
    }
    int flags = s->rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) {
        s->rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        s->rb->setMassProps(0, btVector3(0, 0, 0));
        s->rb->setLinearVelocity(btVector3(0, 0, 0));
        s->rb->setAngularVelocity(btVector3(0, 0, 0));
        // Must be set before the body is added. Bullet's addRigidBody puts bodies with the static
        // flag to sleep, which zero mass sets on this one too, but it leaves this state alone. The
        // body thus stays in the moving list.
        s->rb->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        s->rb->setCollisionFlags(flags);
        s->rb->setMassProps(mass, diagInertia);
        s->rb->forceActivationState(ACTIVE_TAG);
        s->rb->setDeactivationTime(0);
    }
    // setMassProps changes the local inertia only; this carries it over to world axes for the new
    // rotation.
    s->rb->updateInertiaTensor();
    // Makes applyBodySettings set the movement and rotation factors afresh.
    s->appliedConstraints = -1;
    addBodyToWorld(b);
    s->poseP = p;
    s->poseQ = q;
    updateSprungMasses(b);
}

// Applies the settings that need no new shape. It runs for every body at each sync and compares
// most of them with the values last applied.
void PhysicsWorld::Impl::applyBodySettings(Rigidbody& b) {
    Rigidbody::State* s = b.state_.get();
    btRigidBody* rb = s->rb.get();
    if (!s->appliedKinematic && s->appliedMass != b.mass) {
        const float mass = std::max(b.mass, 0.001f);
        const float oldMass = std::max(s->appliedMass, 0.001f);
        const btVector3 inv = rb->getInvInertiaDiagLocal();
        // Inertia grows in proportion to mass for an unchanged shape, so the old value, read back
        // from its inverse, is scaled. From 1000 to 2000 kg, an inverse of 0.002 gives 2 / 0.002 =
        // 1000 where it was 500. An axis with a zero inverse stays locked.
        const btVector3 inertia(inv.x() > 0 ? mass / oldMass / inv.x() : 0, inv.y() > 0 ? mass / oldMass / inv.y() : 0,
                                inv.z() > 0 ? mass / oldMass / inv.z() : 0);
        rb->setMassProps(mass, inertia);
        rb->updateInertiaTensor();
        s->appliedMass = b.mass;
        updateSprungMasses(b);
    }
    if (s->appliedGravity != b.useGravity) {
        s->appliedGravity = b.useGravity;
        // The flag keeps Bullet from handing the world's gravity to this body when it is added or
        // when the world's gravity changes.
        rb->setFlags(b.useGravity ? rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY : rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb->activate();
    }
    rb->setGravity(b.useGravity && !s->appliedKinematic ? world.getGravity() : btVector3(0, 0, 0));
    if (s->appliedConstraints != b.constraints) {
        s->appliedConstraints = b.constraints;
        const int c = b.constraints;
        using namespace RigidbodyConstraints;
        rb->setLinearFactor(btVector3(c & FreezePositionX ? 0 : 1, c & FreezePositionY ? 0 : 1, c & FreezePositionZ ? 0 : 1));
        rb->setAngularFactor(btVector3(c & FreezeRotationX ? 0 : 1, c & FreezeRotationY ? 0 : 1, c & FreezeRotationZ ? 0 : 1));
    }
}

// ---------------------------------------------------------------------------------------------
// Poses

void PhysicsWorld::Impl::syncPoses() {
    for (Rigidbody* b : bodies) {
        Rigidbody::State* s = b->state_.get();
        if (!s->inWorld) continue;
        const Transform& t = b->transform();
        if (t.worldVersion() == s->poseVersion) continue;
        s->poseVersion = t.worldVersion();
        const glm::vec3 p = t.position();
        const glm::quat q = t.rotation();
        if (p == s->poseP && q == s->poseQ) continue;
        // Game code moved the object: the body follows.
        const btTransform frame = toBt(p + q * b->centerOfMass, q);
        btRigidBody* rb = s->rb.get();
        if (s->appliedKinematic) {
            // Moved within reach of a step, a frozen body carries what it touches along.
            const bool jump = glm::length(p - s->poseP) > kKinematicTeleportDistance;
            rb->setWorldTransform(frame);
            // Left at the old pose, the interpolation transform makes saveKinematicState see
            // movement: 0.1 m in a step of 0.02 s gives 5 m/s. On a jump both are set, so a body
            // moved 3 m does not hit its new neighbours at a huge speed.
            if (jump) rb->setInterpolationWorldTransform(frame);
        } else {
            rb->setWorldTransform(frame);
            rb->setInterpolationWorldTransform(frame);
            // Forced awake, since a sleeping body put in mid-air would otherwise stay there.
            rb->activate(true);
        }
        world.updateSingleAabb(rb);
        s->poseP = p;
        s->poseQ = q;
    }
    if (watchDirty) rebuildWatch();
    // Every collider after a placement change, else those on transforms that changed, in order.
    movedEntries.clear();
    // A changed placement counter means that some collider may have a new object whose pose has
    // not been compared, so transform versions alone are not enough.
    const bool everyCollider = posesSerial != placementSerial;
    posesSerial = placementSerial;
    for (TransformWatch& tw : watchedTransforms) {
        if (!everyCollider && tw.transform->worldVersion() == tw.version) continue;
        tw.version = tw.transform->worldVersion();
        if (!everyCollider) movedEntries.insert(movedEntries.end(), tw.entries.begin(), tw.entries.end());
    }
    if (everyCollider) {
        movedEntries.resize(watch.size());
        for (size_t i = 0; i < watch.size(); ++i) movedEntries[i] = static_cast<uint32_t>(i);
    } else {
        // Entries were gathered transform by transform; sorting them restores the colliders' own
        // order.
        std::sort(movedEntries.begin(), movedEntries.end());
    }
    for (uint32_t i : movedEntries) {
        ColliderWatch& w = watch[i];
        const Transform& t = *w.transform;
        if (w.serial == placementSerial && t.worldVersion() == w.version) continue;
        Collider::State* s = w.state;
        w.version = t.worldVersion();
        w.serial = placementSerial;
        // A solid on a body has no object to move here, as its shape travels with the body's
        // compound.
        if (!s->placed || !s->object) continue;
        if (t.worldVersion() == s->poseVersion) continue;
        s->poseVersion = t.worldVersion();
        const glm::vec3 p = t.position();
        const glm::quat q = t.rotation();
        if (p == s->poseP && q == s->poseQ) continue;
        s->object->setWorldTransform(toBt(p, q) * s->offset);
        world.updateSingleAabb(s->object.get());
        s->poseP = p;
        s->poseQ = q;
    }
}

// Copies the result of the step into the transforms of awake dynamic bodies. Kinematic bodies are
// skipped because their transforms lead and Bullet follows.
void PhysicsWorld::Impl::writeBack() {
    for (Rigidbody* b : bodies) {
        Rigidbody::State* s = b->state_.get();
        if (!s->inWorld || s->appliedKinematic) continue;
        btRigidBody* rb = s->rb.get();
        if (!rb->isActive()) continue;
        btTransform frame = rb->getWorldTransform();
        // A NaN or infinity would spread through contacts to other bodies and into the scene, so
        // the body goes back to its last good pose and loses its velocity and forces. The message
        // is logged once per body.
        if (!finite(frame) || !finite(rb->getLinearVelocity()) || !finite(rb->getAngularVelocity())) {
            if (!s->nonFiniteLogged)
                logLine("Physics: body " + b->gameObject().name + " reached a non-finite state; put back at its last pose at rest");
            s->nonFiniteLogged = true;
            frame = toBt(s->poseP + s->poseQ * b->centerOfMass, s->poseQ);
            rb->setWorldTransform(frame);
            rb->setInterpolationWorldTransform(frame);
            rb->setLinearVelocity(btVector3(0, 0, 0));
            rb->setAngularVelocity(btVector3(0, 0, 0));
            rb->clearForces();
            continue;
        }
        const glm::quat q = glm::normalize(toGlm(frame.getRotation()));
        // Undoes the shift to the centre of mass made when the frame was built.
        const glm::vec3 p = toGlm(frame.getOrigin()) - q * b->centerOfMass;
        Transform& t = b->transform();
        t.setPosition(p);
        t.setRotation(q);
        // Reads the pose back from the transform instead of storing p and q, as a parent's
        // transform may round them. The exact comparison in syncPoses then does not mistake this
        // write for a move by game code.
        s->poseP = t.position();
        s->poseQ = t.rotation();
        s->poseVersion = t.worldVersion();
    }
}

// ---------------------------------------------------------------------------------------------
// Events

void PhysicsWorld::Impl::reindexPairs() {
    pairIndex.clear();
    for (size_t i = 0; i < pairs.size(); ++i) pairIndex[orderedKey(pairs[i].a.get(), pairs[i].b.get())] = i;
}

namespace {

// What a and b receive about a contact that has just begun, read from its manifold.
void describeContact(const btPersistentManifold& m, Collider* a, Collider* b, Collision& forA, Collision& forB) {
    const btCollisionObject* o0 = m.getBody0();
    const btCollisionObject* o1 = m.getBody1();
    bool velocityDone = false;
    for (int j = 0; j < m.getNumContacts(); ++j) {
        const btManifoldPoint& pt = m.getContactPoint(j);
        Collider* c0 = colliderOf(o0, pt.m_index0);
        Collider* c1 = colliderOf(o1, pt.m_index1);
        // The manifold's two sides may be the other way round from a and b; points that belong to
        // other children of the same bodies are skipped.
        const bool flipped = c0 == b && c1 == a;
        if (!flipped && !(c0 == a && c1 == b)) continue;
        const btVector3 mid = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
        const glm::vec3 nB = toGlm(pt.m_normalWorldOnB);  // from o1 towards o0
        const glm::vec3 nA = flipped ? -nB : nB;          // from b towards a
        const float d = pt.getDistance();
        forA.contacts.push_back({toGlm(mid), nA, d});
        forB.contacts.push_back({toGlm(mid), -nA, d});
        // Each side gets the impulse that acts on it, summed over its points: a along the normal
        // pointing towards it, b the opposite.
        forA.impulse += nA * pt.getAppliedImpulse();
        forB.impulse -= nA * pt.getAppliedImpulse();
        if (!velocityDone) {
            const glm::vec3 rel = toGlm(pointVelocityOf(o1, mid) - pointVelocityOf(o0, mid));  // o1 relative to o0
            // Each side reads the other's velocity relative to its own, so the sign follows the
            // flip. The first matching point decides it.
            forA.relativeVelocity = flipped ? -rel : rel;
            forB.relativeVelocity = -forA.relativeVelocity;
            velocityDone = true;
        }
    }
}

} // namespace

// Compares the collider pairs in Bullet's manifolds with those of the last step and queues the
// differences. A new pair must really touch to enter, a known one stays as long as any contact
// point remains, and one without points exits. The gap between the two limits keeps a resting
// contact from flickering between enter and exit.
void PhysicsWorld::Impl::collectEvents() {
    found.clear();
    foundIndex.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        const Proxy* p0 = proxyOf(o0);
        const Proxy* p1 = proxyOf(o1);
        // At least one side must belong to a body; overlaps between static objects raise no
        // events.
        if (!p0 || !p1 || (!p0->body && !p1->body)) continue;
        const bool trigger = isTriggerProxy(*p0) || isTriggerProxy(*p1);
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            Collider* a = colliderOf(o0, pt.m_index0);
            Collider* b = colliderOf(o1, pt.m_index1);
            if (!a || !b || a == b) continue;
            // Many points, even from several manifolds, fold into one entry per collider pair,
            // which remembers the first manifold for describeContact.
            auto [it, added] = foundIndex.try_emplace(orderedKey(a, b), found.size());
            if (added) found.push_back({a, b, trigger, false, m});
            const float d = pt.getDistance();
            // Triggers need real overlap, solids come within the enter distance: a gap of 0.008 m
            // starts a contact, while 0.015 m starts none but keeps an existing one.
            if (trigger ? d < 0.f : d <= kContactEnterDistance) found[it->second].touch = true;
        }
    }

    keptPairs.clear();
    stillThere.assign(pairs.size(), 0);
    for (Found& f : found) {
        auto it = pairIndex.find(orderedKey(f.a, f.b));
        if (it != pairIndex.end()) {
            stillThere[it->second] = 1;
            // The stored pair is reused with its own a, b and serials, so the sides keep the roles
            // they had when the contact began, even if the manifold now lists them the other way
            // round.
            const Pair& p = pairs[it->second];
            keptPairs.push_back(p);
            if (f.trigger) events.push_back({EventKind::TriggerStay, p.a, p.b, p.serialA, p.serialB, {}, {}});
            continue;
        }
        // Close but not touching: the pair is not remembered, so it can still enter on a later
        // step.
        if (!f.touch) continue;
        const uint32_t sa = f.a->state_->serial, sb = f.b->state_->serial;
        keptPairs.push_back({f.a, f.b, sa, sb, f.trigger});
        if (f.trigger) {
            events.push_back({EventKind::TriggerEnter, f.a, f.b, sa, sb, {}, {}});
        } else {
            events.push_back({EventKind::ContactEnter, f.a, f.b, sa, sb, {}, {}});
            describeContact(*f.manifold, f.a, f.b, events.back().forA, events.back().forB);
        }
    }
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (stillThere[i]) continue;
        const Pair& p = pairs[i];
        events.push_back({p.trigger ? EventKind::TriggerExit : EventKind::ContactExit, p.a, p.b, p.serialA, p.serialB, {}, {}});
    }
    pairs.swap(keptPairs);
    reindexPairs();
}

// Ends all pairs of a collider. When sendExits is set, the exit handlers run before it returns.
void PhysicsWorld::Impl::dropPairsOf(Collider& c, bool sendExits) {
    std::vector<Event> exits;
    std::vector<Pair> kept;
    for (Pair& p : pairs) {
        if (p.a.get() == &c || p.b.get() == &c)
            exits.push_back({p.trigger ? EventKind::TriggerExit : EventKind::ContactExit, p.a, p.b, p.serialA, p.serialB, {}, {}});
        else
            kept.push_back(p);
    }
    // Raising the serial voids the enter and stay events already queued for this collider, which
    // carry the old number. It happens even when there are no pairs to drop.
    if (c.state_) ++c.state_->serial;
    if (exits.empty()) return;
    // The list and its index are complete again before any handler runs, because a handler may
    // remove colliders and come back into this method.
    pairs = std::move(kept);
    reindexPairs();
    if (sendExits)
        for (Event& e : exits) deliver(e);
}

namespace {

// Checks that an event still makes sense at the moment of delivery. Both colliders must be alive;
// an exit needs no more than that, so a receiver can finish what its enter began. Other kinds also
// need both serials unchanged since the event was queued.
bool eventStillValid(const PhysicsWorld::Impl::Event& e) {
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    if (!a || !b) return false;
    using K = PhysicsWorld::Impl::EventKind;
    if (e.kind == K::TriggerExit || e.kind == K::ContactExit) return true;
    return a->state() && b->state() && a->state()->serial == e.serialA && b->state()->serial == e.serialB;
}

// Tells one side about the other: the components on the collider's own object, then those on its
// body's object if that is a different one.
void sendTo(PhysicsWorld::Impl::Event& e, Collider& self, Collider& other, Collision& collision) {
    GameObject* receivers[2] = {&self.gameObject(), nullptr};
    if (Rigidbody* body = self.attachedRigidbody(); body && &body->gameObject() != receivers[0])
        receivers[1] = &body->gameObject();
    collision.gameObject = &other.gameObject();
    collision.collider = &other;
    collision.rigidbody = other.attachedRigidbody();
    for (GameObject* target : receivers) {
        if (!target) continue;
        Ref<GameObject> ref(target);
        using K = PhysicsWorld::Impl::EventKind;
        // Handlers may add or remove components or destroy the object, so the loop goes by index,
        // reads the size again each time and stops when the reference has gone null.
        for (size_t i = 0; ref && i < target->components().size(); ++i) {
            Component* comp = target->components()[i].get();
            if (!comp->isActiveAndEnabled()) continue;
            if (e.kind == K::TriggerStay && !comp->overrides(Component::kTriggerStayHook)) continue;
            // Checked before each call, since the previous handler may have destroyed or removed
            // either collider.
            if (!eventStillValid(e)) return;
            switch (e.kind) {
            case K::TriggerEnter: comp->onTriggerEnter(other); break;
            case K::TriggerStay: comp->onTriggerStay(other); break;
            case K::TriggerExit: comp->onTriggerExit(other); break;
            case K::ContactEnter: comp->onContact(collision); break;
            case K::ContactExit: comp->onContactExit(collision); break;
            }
        }
    }
}

} // namespace

// Sends the event to side a and then to side b. The handlers of a may end either collider, hence
// the second check.
void PhysicsWorld::Impl::deliver(Event& e) {
    if (!eventStillValid(e)) return;
    Ref<Collider> a = e.a, b = e.b;
    sendTo(e, *a, *b, e.forA);
    if (!a || !b || !eventStillValid(e)) return;
    sendTo(e, *b, *a, e.forB);
}

// ---------------------------------------------------------------------------------------------
// Ray casts

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }

namespace {

// Tests the object's layer against the mask: a mask of 5 lets layers 0 and 2 through. Layers
// outside 0 to 31 have no bit and pass for any mask; the range check also keeps the shift valid.
bool onLayer(const Collider& c, int layerMask) {
    const int layer = c.gameObject().layer;
    return layer < 0 || layer > 31 || ((static_cast<unsigned>(layerMask) >> layer) & 1u);
}

// Keeps the nearest collider a ray meets that passes the filters. Triggers are sorted out per
// object before any shape test, layers per collider once the child that was hit is known.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    int layerMask;
    bool hitTriggers;
    Collider* hitCollider = nullptr;
    RayCallback(const btVector3& from, const btVector3& to, int mask, bool triggers)
        : ClosestRayResultCallback(from, to), layerMask(mask), hitTriggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Proxy* p = proxyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!p) return false;
        if (!hitTriggers && isTriggerProxy(*p)) return false;
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // For a compound Bullet reports the child's index here. For a mesh it is a triangle, which
        // does no harm because colliderOf ignores the index for objects that are not bodies.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = colliderOf(r.m_collisionObject, child);
        // Returning the current fraction leaves the ray as long as it was, so a refused collider
        // does not hide one behind it.
        if (!c || !onLayer(*c, layerMask)) return m_closestHitFraction;
        hitCollider = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

// False when `accept` turns away every collider the object stands for, so that its shapes need
// no test at all (a camera's sweep out of the truck it looks at skips the truck's compound).
bool mayAccept(const Proxy& p, const PhysicsWorld::ColliderFilter& accept) {
    // An empty filter accepts everything.
    if (!accept) return true;
    if (p.kind != ProxyKind::Body) return p.collider && accept(*p.collider);
    const Rigidbody::State* s = p.body ? p.body->state() : nullptr;
    return s && std::any_of(s->children.begin(), s->children.end(), [&accept](const Collider* c) { return c && accept(*c); });
}

// The same for a swept shape, with a caller's filter in place of layers. The filter is held by
// reference and must outlive the sweep. It is asked twice: for the whole object, then for the
// child that was hit, since one body may mix accepted and refused colliders.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    const PhysicsWorld::ColliderFilter& accept;
    Collider* hitCollider = nullptr;
    SweepCallback(const btVector3& from, const btVector3& to, const PhysicsWorld::ColliderFilter& filter)
        : ClosestConvexResultCallback(from, to), accept(filter) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Proxy* p = proxyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return p && !isTriggerProxy(*p) && mayAccept(*p, accept);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = colliderOf(r.m_hitCollisionObject, child);
        if (!c || (accept && !accept(*c))) return m_closestHitFraction;
        hitCollider = c;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
};

// Looks for any accepted solid that overlaps the probe. Once one is found, further objects are
// refused, so the result is the first one met and not the nearest or deepest.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::ColliderFilter& accept;
    Collider* hitCollider = nullptr;
    explicit OverlapCallback(const PhysicsWorld::ColliderFilter& filter) : accept(filter) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Proxy* p = proxyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return !hitCollider && p && !isTriggerProxy(*p) && mayAccept(*p, accept);
    }
    btScalar addSingleResult(btManifoldPoint& pt, const btCollisionObjectWrapper* a, int, int indexA,
                             const btCollisionObjectWrapper* b, int, int indexB) override {
        // One side is the query's own sphere, which carries no proxy.
        const bool aIsQuery = proxyOf(a->getCollisionObject()) == nullptr;
        const btCollisionObjectWrapper* other = aIsQuery ? b : a;
        Collider* c = colliderOf(other->getCollisionObject(), aIsQuery ? indexB : indexA);
        // Bullet also reports points that are close but apart; a negative distance means real
        // overlap.
        if (pt.getDistance() < 0.f && c && (!accept || accept(*c))) hitCollider = c;
        return 0.f;
    }
};

// The closest hit a ray or sweep callback found, as the caller reads it; false when none.
template <class Callback>
bool closestHit(const Callback& cb, float maxDistance, RaycastHit& hit) {
    if (!cb.hasHit() || !cb.hitCollider) return false;
    hit.point = toGlm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(toGlm(cb.m_hitNormalWorld));
    // The fraction runs from 0 to 1 along the cast: 0.25 of a 40 m cast is a hit at 10 m.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.collider = cb.hitCollider;
    hit.rigidbody = cb.hitCollider->attachedRigidbody();
    return true;
}

} // namespace

// Sweeps a sphere along a direction of any length other than zero. For a sweep the hit distance is
// how far the sphere's centre travelled, not the distance to the contact point.
bool PhysicsWorld::sphereCast(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance, RaycastHit& hit,
                              const ColliderFilter& accept) {
    const float len = glm::length(direction);
    // The negated comparisons also turn away NaN, which a plain test for zero or less would let
    // through.
    if (!(len > 0.f) || !(maxDistance > 0.f) || !(radius > 0.f) || !std::isfinite(maxDistance * len)) return false;
    const glm::vec3 dir = direction / len;
    btSphereShape sphere(radius);
    btTransform from, to;
    from.setIdentity();
    to.setIdentity();
    from.setOrigin(toBt(origin));
    to.setOrigin(toBt(origin + dir * maxDistance));
    SweepCallback cb(from.getOrigin(), to.getOrigin(), accept);
    impl_->world.convexSweepTest(&sphere, from, to, cb);
    return closestHit(cb, maxDistance, hit);
}

Collider* PhysicsWorld::overlapSphere(glm::vec3 centre, float radius, const ColliderFilter& accept) {
    // One sum checks all three coordinates, as a NaN or infinity in any of them leaves the sum
    // non-finite.
    if (!(radius > 0.f) || !std::isfinite(centre.x + centre.y + centre.z)) return nullptr;
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    btTransform at;
    at.setIdentity();
    at.setOrigin(toBt(centre));
    probe.setWorldTransform(at);
    OverlapCallback cb(accept);
    impl_->world.contactTest(&probe, cb);
    return cb.hitCollider;
}

// Casts a ray and reports the nearest accepted hit. The direction need not be normalised, but a
// zero or non-finite one returns false.
bool PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit, int layerMask,
                           bool hitTriggers) {
    const float len = glm::length(direction);
    if (!(len > 0.f) || !(maxDistance > 0.f) || !std::isfinite(maxDistance * len)) return false;
    // Makes the ray see objects moved or added since the last step. This sync can deliver exit
    // events for a switched trigger, so handlers may run inside a ray cast.
    impl_->sync();
    const glm::vec3 dir = direction / len;
    const btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
    RayCallback cb(from, to, layerMask, hitTriggers);
    impl_->world.rayTest(from, to, cb);
    return closestHit(cb, maxDistance, hit);
}

namespace Physics {

PhysicsWorld& worldOf(Scene& scene) { return scene.service<PhysicsWorld>(); }

// These free functions work on the active scene's world; without an active scene, queries find
// nothing.
bool raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit, int layerMask, bool hitTriggers) {
    Scene* scene = Engine::get().activeScene();
    return scene && worldOf(*scene).raycast(origin, direction, maxDistance, hit, layerMask, hitTriggers);
}

bool sphereCast(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance, RaycastHit& hit,
                const PhysicsWorld::ColliderFilter& accept) {
    Scene* scene = Engine::get().activeScene();
    return scene && worldOf(*scene).sphereCast(origin, radius, direction, maxDistance, hit, accept);
}

Collider* overlapSphere(glm::vec3 centre, float radius, const PhysicsWorld::ColliderFilter& accept) {
    Scene* scene = Engine::get().activeScene();
    return scene ? worldOf(*scene).overlapSphere(centre, radius, accept) : nullptr;
}

// Without an active scene it answers with the value a new world starts from.
glm::vec3 gravity() {
    Scene* scene = Engine::get().activeScene();
    return scene ? worldOf(*scene).gravity() : glm::vec3(0.f, -9.81f, 0.f);
}

// Does nothing without an active scene; the value is not kept for a scene that becomes active
// later.
void setGravity(glm::vec3 g) {
    if (Scene* scene = Engine::get().activeScene()) worldOf(*scene).setGravity(g);
}

} // namespace Physics

} // namespace hw
