// One physics step of a tractor and trailer on ten wheels, with twenty other dynamic bodies on a
// static map of a few hundred boxes: our wheels on the engine's world, against the same scene
// driven by Bullet's own ray-cast vehicle on a bare Bullet world.
#include "engine/core/engine.h"
#include "engine/physics/physics.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// --- The scene, shared by both ---

constexpr float kDt = 0.02f;
// With the step of 0.37 rad, 300 boxes go round about 17 times, so they spread over the ring
// instead of stacking on a few spokes.
constexpr int kMapBoxes = 300;
constexpr int kLooseBodies = 20;
// Kilograms. The tractor's weight over six wheels is 8000 * 9.81 / 6, about 13080 N each, before
// the trailer leans on the coupling.
constexpr float kTractorMass = 8000.f, kTrailerMass = 6000.f;
constexpr float kWheelRadius = 0.5f, kTravel = 0.35f;
constexpr float kSpring = 250000.f, kDamper = 20000.f;

// position is the box centre and size its full edge lengths; Bullet wants half extents, so box()
// below halves them.
struct BoxSpec {
    glm::vec3 position, size;
};

// Buildings around a ring road: the rig circles inside them.
std::vector<BoxSpec> mapBoxes() {
    std::vector<BoxSpec> boxes;
    for (int i = 0; i < kMapBoxes; ++i) {
        const float angle = static_cast<float>(i) * 0.37f;
        // Ten rings from 60 to 114 m. For i = 13 the radius is 78 and the height 9, so the centre
        // sits at y = 4.5 and the base on the ground at y = 0.
        const float radius = 60.f + static_cast<float>(i % 10) * 6.f;
        const float h = 3.f + static_cast<float>(i % 7);
        boxes.push_back({{radius * std::cos(angle), h * 0.5f, radius * std::sin(angle)}, {4.f, h, 4.f}});
    }
    return boxes;
}

// Five columns by four rows of 1 m crates, resting on the ground with 1.5 m gaps. The row comes
// from integer division: i = 7 gives column 2, row 1, thus x = 0, z = 32.5.
glm::vec3 loosePosition(int i) { return {static_cast<float>(i % 5) * 2.5f - 5.f, 0.5f, 30.f + static_cast<float>(i / 5) * 2.5f}; }

// Wheel mounts (local to each body): tractor front steer axle and two driven rear axles; trailer
// two axles.
const glm::vec3 kTractorWheels[] = {{-1.1f, -0.6f, 2.2f}, {1.1f, -0.6f, 2.2f},  {-1.1f, -0.6f, -1.0f},
                                    {1.1f, -0.6f, -1.0f}, {-1.1f, -0.6f, -2.3f}, {1.1f, -0.6f, -2.3f}};
const glm::vec3 kTrailerWheels[] = {{-1.1f, -0.6f, -2.5f}, {1.1f, -0.6f, -2.5f}, {-1.1f, -0.6f, -3.8f},
                                    {1.1f, -0.6f, -3.8f}};
const glm::vec3 kTractorSize{2.4f, 1.2f, 6.f}, kTrailerSize{2.4f, 1.4f, 9.f};
// At this height the mounts are at 1.45 - 0.6 = 0.85, which is exactly wheel radius plus full
// travel. The trailer's coupling point lands at z = -7.5 + 4.5 = -3, the tractor's rear face, so
// changing a size or a start position means changing the other values with it.
const glm::vec3 kTractorStart{0.f, 1.45f, 0.f}, kTrailerStart{0.f, 1.45f, -7.5f};
const glm::vec3 kCouplingOnTrailer{0.f, 0.f, 4.5f};  // trailer front = tractor rear
// Both rigs circle inside the ring of buildings at a held speed.
constexpr float kDriveTorque = 6000.f, kSteer = 12.f, kCruise = 8.f;

// --- Ours ---

struct OursScene {
    hw::PhysicsWorld* world = nullptr;
    hw::Rigidbody* tractor = nullptr;
    std::vector<hw::WheelCollider*> driven, steered;
    std::vector<hw::Rigidbody*> loose;
};

// Places an object with a box collider and a rigid body. The centre of mass goes 0.4 below the
// object's origin for crates as well as for the two chassis.
hw::Rigidbody* ourBody(const std::string& name, glm::vec3 at, glm::vec3 size, float mass, hw::GameObject* parent = nullptr) {
    hw::GameObject* o = hw::createObject(name, parent);
    o->transform().setPosition(at);
    o->addComponent<hw::BoxCollider>()->size = size;
    auto* rb = o->addComponent<hw::Rigidbody>();
    rb->mass = mass;
    rb->centerOfMass = glm::vec3(0.f, -0.4f, 0.f);
    return rb;
}

// Hangs each wheel on its own child object of the body, so mounts are local positions. The result
// keeps the order of the mounts, and buildOurs picks steered and driven wheels by index.
std::vector<hw::WheelCollider*> ourWheels(hw::Rigidbody* body, const glm::vec3* mounts, int n) {
    std::vector<hw::WheelCollider*> wheels;
    for (int i = 0; i < n; ++i) {
        hw::GameObject* w = hw::createObject(body->gameObject().name + "Wheel" + std::to_string(i), &body->gameObject());
        w->transform().setLocalPosition(mounts[i]);
        auto* wheel = w->addComponent<hw::WheelCollider>();
        wheel->radius = kWheelRadius;
        wheel->mass = 80.f;
        wheel->suspensionDistance = kTravel;
        wheel->suspensionSpring = {kSpring, kDamper, 0.5f};
        // What the vehicle controller asks of every wheel.
        wheel->configureVehicleSubsteps(5.f, 20, 20);
        wheels.push_back(wheel);
    }
    return wheels;
}

OursScene buildOurs() {
    hw::Engine::get().reset();
    OursScene scene;
    hw::GameObject* ground = hw::createObject("Ground");
    auto* slab = ground->addComponent<hw::BoxCollider>();
    slab->size = glm::vec3(600.f, 2.f, 600.f);
    // Two metres thick and centred at -1, so the top face is at y = 0, the level that crates,
    // buildings and wheels are placed against.
    slab->center = glm::vec3(0.f, -1.f, 0.f);
    int i = 0;
    for (const BoxSpec& b : mapBoxes()) {
        hw::GameObject* o = hw::createObject("Building" + std::to_string(i++));
        o->transform().setPosition(b.position);
        o->addComponent<hw::BoxCollider>()->size = b.size;
    }
    for (int k = 0; k < kLooseBodies; ++k) scene.loose.push_back(ourBody("Crate" + std::to_string(k), loosePosition(k), glm::vec3(1.f), 50.f));

    hw::Rigidbody* tractor = ourBody("Tractor", kTractorStart, kTractorSize, kTractorMass);
    hw::Rigidbody* trailer = ourBody("Trailer", kTrailerStart, kTrailerSize, kTrailerMass);
    auto tw = ourWheels(tractor, kTractorWheels, 6);
    ourWheels(trailer, kTrailerWheels, 4);
    scene.tractor = tractor;
    // The first two mounts are the front axle and the other four the rear axles; reordering
    // kTractorWheels would steer or drive the wrong wheels.
    scene.steered = {tw[0], tw[1]};
    scene.driven = {tw[2], tw[3], tw[4], tw[5]};
    auto* coupling = trailer->gameObject().addComponent<hw::CouplingJoint>();
    coupling->connectedBody = tractor;
    coupling->anchor = kCouplingOnTrailer;

    hw::Engine::get().frame(kDt);  // creates everything and takes the first step
    scene.world = &hw::Physics::worldOf(*tractor->gameObject().scene());
    return scene;
}

// Holds speed by switching: full torque on the driven wheels below 8 m/s, none at or above it. The
// world is stepped directly instead of through Engine::frame, so the timing covers the physics
// step and its events rather than a whole frame.
void stepOurs(OursScene& s) {
    const bool slow = glm::length(s.tractor->velocity()) < kCruise;
    for (hw::WheelCollider* w : s.driven) w->motorTorque = slow ? kDriveTorque : 0.f;
    // In degrees. With 3.85 m from the front axle to the middle of the rear pair, 12 degrees gives
    // a circle of roughly 18 m radius, well inside the buildings at 60 m.
    for (hw::WheelCollider* w : s.steered) w->steerAngle = kSteer;
    // Traffic does not sleep in a level; neither do these.
    for (hw::Rigidbody* rb : s.loose) rb->wakeUp();
    s.world->step(kDt);
    s.world->dispatchEvents();
}

// The scene carries on from one iteration to the next, so the measured steps are those of a rig
// already moving. The 150 warm-up steps are 3 s of simulated time and stay outside the timed loop,
// as do building and reset.
void BM_VehicleStep_Haulway(benchmark::State& state) {
    OursScene scene = buildOurs();
    for (int i = 0; i < 150; ++i) stepOurs(scene);  // settle and get rolling
    for (auto _ : state) stepOurs(scene);
    // Both rigs must really be driving for the comparison to mean anything.
    state.counters["tractor_speed_mps"] = glm::length(scene.tractor->velocity());
    hw::Engine::get().reset();
}
BENCHMARK(BM_VehicleStep_Haulway)->Unit(benchmark::kMicrosecond);

// --- Bullet's ray-cast vehicle ---

struct BulletScene {
    // Member order matters: the world keeps pointers to the four objects above it, and members are
    // destroyed in reverse, so it goes before them. Bodies likewise go before the shapes they use.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::unique_ptr<btGeneric6DofSpring2Constraint> coupling;
    btVehicleRaycaster* raycaster = nullptr;
    std::unique_ptr<btDefaultVehicleRaycaster> raycasterOwned;
    std::unique_ptr<btRaycastVehicle> tractorVehicle, trailerVehicle;
    btRigidBody* tractor = nullptr;
    btRaycastVehicle::btVehicleTuning tuning;

    ~BulletScene() {
        // The vehicles, coupling and bodies are destroyed before the world, which would be left
        // with dangling pointers, so they are taken out of it first.
        world.removeAction(tractorVehicle.get());
        world.removeAction(trailerVehicle.get());
        world.removeConstraint(coupling.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }

    // Mass 0 makes a static body, which needs no inertia. The scene owns the body through a
    // unique_ptr, so the returned pointer stays good when the vector grows.
    btRigidBody* add(btCollisionShape* shape, const btVector3& at, float mass) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        // There is no motion state, so Bullet takes the starting pose from here.
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }
    btCollisionShape* box(glm::vec3 size) {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f));
        return shapes.back().get();
    }
    // A box chassis in a compound with its centre of mass lowered, as ours.
    btRigidBody* chassis(glm::vec3 size, glm::vec3 at, float mass) {
        // Bullet puts a body's origin at its centre of mass. The box is therefore raised 0.4
        // inside the compound and the body placed 0.4 lower: 1.05 + 0.4 keeps the box centre at
        // 1.45. Mounts and the coupling point need the same 0.4 added.
        auto compound = std::make_unique<btCompoundShape>();
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.4f, 0)), box(size));
        btCompoundShape* c = compound.get();
        shapes.push_back(std::move(compound));
        btRigidBody* rb = add(c, btVector3(at.x, at.y - 0.4f, at.z), mass);
        rb->setActivationState(DISABLE_DEACTIVATION);
        return rb;
    }
    // Needs raycaster to be set already. The axis indices given to setCoordinateSystem mean x
    // right, y up, z forward.
    std::unique_ptr<btRaycastVehicle> vehicle(btRigidBody* body, const glm::vec3* mounts, int n, bool frontSteers) {
        auto v = std::make_unique<btRaycastVehicle>(tuning, body, raycaster);
        v->setCoordinateSystem(0, 1, 2);
        for (int i = 0; i < n; ++i) {
            const btVector3 at(mounts[i].x, mounts[i].y + 0.4f, mounts[i].z);
            // The rest length of 0.175 plus the radius makes a ray of 0.675 from a mount 0.85 up,
            // so the rig drops onto its wheels during the warm-up. The reference is good only
            // until the next addWheel, which may move the wheel array.
            btWheelInfo& w = v->addWheel(at, btVector3(0, -1, 0), btVector3(-1, 0, 0), kTravel * 0.5f, kWheelRadius, tuning,
                                         frontSteers && i < 2);
            // For the tractor 250000 / 8000 = 31.25, for the trailer about 41.7. Bullet multiplies
            // damping by the mass too, so the 2.3 below acts as 18400 N s/m on the tractor and
            // 13800 on the trailer.
            w.m_suspensionStiffness = kSpring * body->getInvMass();  // Bullet scales it by the chassis mass
            w.m_wheelsDampingRelaxation = 2.3f;
            w.m_wheelsDampingCompression = 4.4f;
            w.m_frictionSlip = 1.2f;
            // Bullet's default cap of 6000 N a wheel is less than half the tractor's static load,
            // and the chassis would sink to the ground.
            w.m_maxSuspensionForce = 1e6f;
        }
        world.addAction(v.get());
        return v;
    }

    BulletScene() {
        // The world settings ours uses: static boxes keep their bounds, ten solver iterations.
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        world.getSolverInfo().m_numIterations = 10;
        // Half extents: the same 600 x 2 x 600 slab with its top at y = 0.
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(300, 1, 300)));
        add(shapes.back().get(), btVector3(0, -1, 0), 0);
        for (const BoxSpec& b : mapBoxes()) add(box(b.size), btVector3(b.position.x, b.position.y, b.position.z), 0);
        // One shape serves all the crates; Bullet shapes hold no position.
        btCollisionShape* crate = box(glm::vec3(1.f));
        for (int k = 0; k < kLooseBodies; ++k) {
            const glm::vec3 p = loosePosition(k);
            add(crate, btVector3(p.x, p.y, p.z), 50.f)->setActivationState(DISABLE_DEACTIVATION);
        }
        tractor = chassis(kTractorSize, kTractorStart, kTractorMass);
        btRigidBody* trailer = chassis(kTrailerSize, kTrailerStart, kTrailerMass);
        raycasterOwned = std::make_unique<btDefaultVehicleRaycaster>(&world);
        raycaster = raycasterOwned.get();
        tractorVehicle = vehicle(tractor, kTractorWheels, 6, true);
        trailerVehicle = vehicle(trailer, kTrailerWheels, 4, false);
        // The same coupling as ours: a point with yaw, pitch and roll limits and extra iterations.
        const btVector3 onTrailer(kCouplingOnTrailer.x, kCouplingOnTrailer.y + 0.4f, kCouplingOnTrailer.z);
        const btTransform inTrailer(btQuaternion::getIdentity(), onTrailer);
        // Takes the trailer's anchor to world space, (0, 1.45, -3), and from there into the
        // tractor's frame, (0, 0.4, -3). Both frames then coincide at the start and the joint has
        // no error to pull out.
        const btTransform inTractor = tractor->getWorldTransform().inverse() * trailer->getWorldTransform() * inTrailer;
        coupling = std::make_unique<btGeneric6DofSpring2Constraint>(*tractor, *trailer, inTractor, inTrailer, RO_YXZ);
        // Equal lower and upper limits lock an axis, so the two anchor points cannot separate.
        coupling->setLinearLowerLimit(btVector3(0, 0, 0));
        coupling->setLinearUpperLimit(btVector3(0, 0, 0));
        // Radians about x, y and z: roughly 30 degrees of pitch, 80 of yaw and 10 of roll either
        // way.
        coupling->setAngularLowerLimit(btVector3(-0.52f, -1.4f, -0.17f));
        coupling->setAngularUpperLimit(btVector3(0.52f, 1.4f, 0.17f));
        coupling->setOverrideNumSolverIterations(30);
        // The true turns off collision between the two linked bodies, whose boxes touch at z = -3
        // and would otherwise push against the joint.
        world.addConstraint(coupling.get(), true);
    }

    void step() {
        const bool slow = tractor->getLinearVelocity().length() < kCruise;
        // Bullet takes a force at the rim, not a torque: 6000 / 0.5 = 12000 N on each of the four
        // rear wheels. Steering is in radians.
        for (int i = 2; i < 6; ++i) tractorVehicle->applyEngineForce(slow ? kDriveTorque / kWheelRadius : 0.f, i);
        tractorVehicle->setSteeringValue(kSteer * 3.14159265f / 180.f, 0);
        tractorVehicle->setSteeringValue(kSteer * 3.14159265f / 180.f, 1);
        // With zero substeps Bullet advances by exactly kDt once per call, without its time
        // accumulator, so each iteration measures one step.
        world.stepSimulation(kDt, 0, kDt);
    }
};

// Same warm-up and speed counter as the run above, so the two speeds can be compared alongside the
// times.
void BM_VehicleStep_BulletRaycastVehicle(benchmark::State& state) {
    BulletScene scene;
    for (int i = 0; i < 150; ++i) scene.step();
    for (auto _ : state) scene.step();
    state.counters["tractor_speed_mps"] = scene.tractor->getLinearVelocity().length();
}
BENCHMARK(BM_VehicleStep_BulletRaycastVehicle)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
