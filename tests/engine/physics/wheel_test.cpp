/*
 * Drives a four-wheeled box car over slabs, slopes, kerbs, walls and loose bodies and checks how
 * its wheels carry, hold and roll it. makeCar builds the car, whose small methods set torques and
 * steering on the wheels; the tests then step the engine and read body and wheel state back.
 * Floors and obstacles come as box colliders, as meshes of the same shape from meshBox, or as
 * random bumps. The later tests compare whole runs exactly, so they need the engine reset and the
 * same seed or inputs before each run. Several tests reset in a loop, which drops the previous
 * car.
 */
#include "physics_fixture.h"

#include "engine/core/log.h"
#include "engine/core/random.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace hw;
using hw::test::PhysicsTest;

namespace {

// A 1500 kg box chassis on four wheels, placed on the ground slab's surface.
struct Car {
    Rigidbody* body = nullptr;
    std::vector<WheelCollider*> wheels;

    // Sets the torque on all four wheels. It stays in force until changed, as the wheels hold it.
    // The method can be const because it changes what the pointers lead to, not the car's own
    // fields.
    void brake(float torque) const {
        for (WheelCollider* w : wheels) w->brakeTorque = torque;
    }
    void drive(float torque) const {
        for (WheelCollider* w : wheels) w->motorTorque = torque;
    }
    void steer(float degrees) const {
        // Wheels 0 and 1 are the front pair, by the order of the mounts in makeCar, so those
        // mounts can't be reordered freely.
        wheels[0]->steerAngle = wheels[1]->steerAngle = degrees;
    }
    glm::vec3 position() const { return body->transform().position(); }
    // Signed: below zero when the car rolls backwards, whatever way it faces.
    float forwardSpeed() const { return glm::dot(body->velocity(), body->transform().forward()); }
};

constexpr float kRadius = 0.35f;

Car makeCar(const glm::quat& groundRotation, float yawDegrees, float lift = 0.f) {
    Car car;
    GameObject* o = createObject("Car");
    // The yaw is applied first and the slope after it, so the car stands flat on the slope
    // whichever way it faces.
    o->transform().setRotation(groundRotation * glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)));
    // The offset is turned with the ground, so the height and any extra lift are measured square
    // to the slope. 0.72 m is about the height at which the car rests on its springs, so without
    // lift it hardly drops.
    o->transform().setPosition(groundRotation * glm::vec3(0.f, 0.72f + lift, 0.f));
    auto* box = o->addComponent<BoxCollider>();
    box->size = glm::vec3(1.8f, 0.5f, 4.f);
    car.body = o->addComponent<Rigidbody>();
    car.body->mass = 1500.f;
    car.body->drag = 0.05f;
    // Lowered, but centred between the axles and sides, so the wheels carry equal shares of 375
    // kg, which later tests count on.
    car.body->centerOfMass = glm::vec3(0.f, -0.2f, 0.f);
    // Front left, front right, rear left, rear right. Tests pick wheels by these indices.
    const glm::vec3 mounts[] = {{-0.8f, -0.3f, 1.4f}, {0.8f, -0.3f, 1.4f}, {-0.8f, -0.3f, -1.4f}, {0.8f, -0.3f, -1.4f}};
    int i = 0;
    for (const glm::vec3& m : mounts) {
        // The wheels are children of the car's object and are named Wheel0 to Wheel3; the log
        // check for a stiff spring looks for that name.
        GameObject* w = createObject("Wheel" + std::to_string(i++), o);
        w->transform().setLocalPosition(m);
        auto* wheel = w->addComponent<WheelCollider>();
        wheel->radius = kRadius;
        wheel->suspensionDistance = 0.3f;
        wheel->suspensionSpring = {50000.f, 5000.f, 0.5f};
        car.wheels.push_back(wheel);
    }
    return car;
}

glm::quat slopeRotation(float percent) {
    // Negative about x raises +z, the same way as the fixture's ground, so car and slab tilt
    // together. A 20 % slope is atan(0.2), about 11.3 degrees.
    return glm::angleAxis(-std::atan(percent / 100.f), glm::vec3(1, 0, 0));
}

using WheelTest = PhysicsTest;

TEST_F(WheelTest, BrakedCarHoldsOnSlopesFacingAnyWay) {
    struct Case {
        float percent;
        float friction;
    };
    // The steepest slope asks for a friction of 0.2, and the lowest here is 0.5, so the tyres have
    // grip enough in all six cases.
    const Case cases[] = {{5, 0.9f}, {10, 0.9f}, {20, 0.9f}, {5, 0.5f}, {10, 0.5f}, {20, 0.5f}};
    for (const Case& c : cases) {
        for (const float facing : {0.f, 180.f, 90.f}) {
            Engine::get().reset();
            ground(c.friction, slopeDegrees(c.percent));
            Car car = makeCar(slopeRotation(c.percent), facing);
            car.brake(1500.f);
            seconds(2.f);
            // Taken after two seconds, so settling on the springs does not count as creep.
            const glm::vec3 start = car.position();
            // Kept awake, so the hold itself is what keeps it there.
            for (int i = 0; i < 3000; ++i) {
                car.body->wakeUp();
                step();
            }
            // 3000 steps are 60 s, so even a creep of 0.2 mm/s would go past this centimetre.
            EXPECT_LT(glm::length(car.position() - start), 0.01f)
                << c.percent << " % slope, friction " << c.friction << ", facing " << facing;
            for (WheelCollider* w : car.wheels) EXPECT_TRUE(w->isGrounded());
        }
    }
}

TEST_F(WheelTest, BrakedCarSlidesDownAnIcySlope) {
    // Friction 0.05 is well below the slope's 0.2, so locked wheels cannot hold the car.
    ground(0.05f, slopeDegrees(20.f));
    Car car = makeCar(slopeRotation(20.f), 0.f);
    car.brake(1500.f);
    seconds(2.f);
    const glm::vec3 start = car.position();
    // The car may already be sliding after the first two seconds, so this speed goes into the
    // bound below.
    const float v0 = glm::length(car.body->velocity());
    seconds(10.f);
    const float slid = glm::length(car.position() - start);
    EXPECT_GT(slid, 2.f);
    // Locked tyres sliding on ice still brake a little (the curve's asymptote of the ice's 0.05).
    const float angle = std::atan(0.2f);
    // Distance under constant acceleration over t = 10 s, t squared being 100: g times (0.196 -
    // 0.025 * 0.981) is about 1.68 m/s2, so 84 m plus 10 times v0. Air drag is left out, which
    // makes this an upper bound.
    const float most = v0 * 10.f + 0.5f * 9.81f * (std::sin(angle) - 0.05f * 0.5f * std::cos(angle)) * 100.f;
    EXPECT_LT(slid, most * 1.01f) << "v0 " << v0;
    // The ground rises towards +z, so downhill is towards -z.
    EXPECT_LT(car.position().z, start.z) << "it slides down the slope";
}

TEST_F(WheelTest, ReleasedBrakeLetsTheCarRollAway) {
    ground(0.9f, slopeDegrees(10.f));
    Car car = makeCar(slopeRotation(10.f), 0.f);
    car.brake(1500.f);
    seconds(3.f);
    // Just the torque changes; nothing here wakes the body, so a car that has been held still for
    // three seconds must start moving by itself.
    car.brake(0.f);
    const glm::vec3 start = car.position();
    seconds(0.5f);
    // Rolling freely down 10 % for half a second gives about 0.12 m; the lower bound leaves room
    // for rolling losses.
    EXPECT_GT(glm::length(car.position() - start), 0.05f);
}

TEST_F(WheelTest, DrivenCarRollsToRestWithoutJitterOnceReleased) {
    ground(0.9f);
    Car car = makeCar(glm::quat(1.f, 0.f, 0.f, 0.f), 0.f);
    car.drive(400.f);
    // Ends at 5 m/s or after 10 s, whichever comes first; the assertion below catches a car that
    // never got there.
    for (int i = 0; i < 500 && car.forwardSpeed() < 5.f; ++i) step();
    ASSERT_GE(car.forwardSpeed(), 5.f);
    EXPECT_GT(car.wheels[2]->rpm(), 0.f) << "driven forward, the wheels roll forward";
    // Turns per minute to metres per second at the tread: at 5 m/s a 0.35 m wheel should show
    // about 136 rpm.
    EXPECT_NEAR(car.wheels[2]->rpm() * 2.f * glm::pi<float>() / 60.f * kRadius, car.forwardSpeed(), 0.3f)
        << "gripping tyres roll at road speed";
    car.drive(0.f);
    // The absolute value makes rolling back count as speed, so a car rocking to and fro about zero
    // cannot pass for a stopped one.
    float previous = std::abs(car.forwardSpeed());
    int step_ = 0;
    for (; step_ < 3000 && previous > 0.005f; ++step_) {
        step();
        const float speed = std::abs(car.forwardSpeed());
        // Below 1 m/s the speed may not rise from one step to the next by more than 0.1 mm/s,
        // which catches tyre forces that overshoot and push the car on.
        if (previous < 1.f) {
            ASSERT_LE(speed, previous + 1e-4f) << "speed rose near the end at step " << step_;
        }
        previous = speed;
    }
    ASSERT_LT(previous, 0.005f) << "rolls to rest within a minute";
    // Measured from the moment the speed falls under 5 mm/s, so whatever crawl is left must die
    // out within a centimetre.
    const glm::vec3 stoppedAt = car.position();
    seconds(5.f);
    EXPECT_LT(glm::length(car.position() - stoppedAt), 0.01f) << "no creep or jitter at rest";
    EXPECT_LT(glm::length(car.body->velocity()), 1e-3f);
}

TEST_F(WheelTest, DroppedCarSettlesOnItsSpringsWithinThreeSeconds) {
    ground(0.9f);
    Car car = makeCar(glm::quat(1.f, 0.f, 0.f, 0.f), 0.f, 0.5f);
    seconds(3.f);
    // Height after three seconds, compared with that three seconds later: a car still bouncing or
    // sinking would differ by more than 5 mm.
    const float at3 = car.position().y;
    EXPECT_LT(std::abs(car.body->velocity().y), 0.02f);
    seconds(3.f);
    EXPECT_NEAR(car.position().y, at3, 0.005f);
    for (WheelCollider* w : car.wheels) {
        EXPECT_TRUE(w->isGrounded());
        EXPECT_GT(w->suspensionExtension(), 0.f) << "rests on the spring, not the bump stop";
        EXPECT_NEAR(w->sprungMass(), 375.f, 1.f) << "a centred body shares its mass equally";
        WheelHit hit;
        ASSERT_TRUE(w->getGroundHit(hit));
        // A quarter of the car's weight, about 3679 N, since the mass is centred.
        EXPECT_NEAR(hit.force, 1500.f * 9.81f / 4.f, 150.f);
    }
}

// A box (lo to hi) as a triangle mesh, cut into a grid of cells on its top so that many small
// triangles lie around a tyre.
MeshCollider* meshBox(const std::string& name, glm::vec3 lo, glm::vec3 hi, int cells) {
    GameObject* o = createObject(name);
    auto* mesh = o->addComponent<MeshCollider>();
    // Adds four corners of its own and two triangles that share the diagonal from a to c; no
    // vertices are shared between quads. Corners go round so that the normal, by the right-hand
    // rule, points out of the box, so keep that order for a new face.
    auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
        const auto base = static_cast<uint32_t>(mesh->vertices.size());
        mesh->vertices.insert(mesh->vertices.end(), {a, b, c, d});
        mesh->indices.insert(mesh->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    const glm::vec3 step = (hi - lo) / static_cast<float>(cells);
    // The top alone is cut up: 40 cells a side make 3200 triangles.
    for (int i = 0; i < cells; ++i)
        for (int k = 0; k < cells; ++k) {
            const float x0 = lo.x + step.x * i, x1 = x0 + step.x, z0 = lo.z + step.z * k, z1 = z0 + step.z;
            quad({x0, hi.y, z0}, {x0, hi.y, z1}, {x1, hi.y, z1}, {x1, hi.y, z0});
        }
    // The four sides are one quad each and there is no bottom, so the shape is open from below.
    quad({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z});
    quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z});
    quad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z});
    quad({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z});
    return mesh;
}

TEST_F(WheelTest, CarRestsAtTheSameHeightOnABoxAndOnAMeshOfTheSameShape) {
    float heights[3] = {};
    for (int kind = 0; kind < 3; ++kind) {
        Engine::get().reset();
        // Kind 0 is the box slab, 1 a mesh whose top is two triangles, 2 a mesh with cells of 1 m.
        // All three tops lie at y = 0, so the heights can be compared directly.
        Collider* floor = kind == 0 ? static_cast<Collider*>(ground())
                                    : meshBox("Floor", {-20.f, -2.f, -20.f}, {20.f, 0.f, 20.f}, kind == 1 ? 1 : 40);
        // Turned by 30 degrees so that the tyres do not line up with the triangles' edges.
        Car car = makeCar(glm::quat(1.f, 0.f, 0.f, 0.f), 30.f);
        seconds(2.f);
        for (WheelCollider* w : car.wheels) {
            WheelHit hit;
            ASSERT_TRUE(w->getGroundHit(hit)) << "floor " << kind;
            EXPECT_EQ(hit.collider, floor) << "floor " << kind;
        }
        heights[kind] = car.position().y;
    }
    EXPECT_NEAR(heights[1], heights[0], 0.002f) << "two big triangles";
    EXPECT_NEAR(heights[2], heights[0], 0.002f) << "a fine grid of triangles";
}

TEST_F(WheelTest, WheelsRideOverAKerbInsteadOfSinkingIntoIt) {
    for (const bool meshKerb : {false, true}) {
        Engine::get().reset();
        ground(0.9f);
        // Top at 0.2 m, from 6.5 to 9.5 m along z.
        if (meshKerb) {
            meshBox("Kerb", {-5.f, 0.f, 6.5f}, {5.f, 0.2f, 9.5f}, 8);
        } else {
            GameObject* kerb = createObject("Kerb");
            kerb->transform().setPosition(glm::vec3(0.f, 0.1f, 8.f));
            kerb->addComponent<BoxCollider>()->size = glm::vec3(10.f, 0.2f, 3.f);
        }
        Car car = makeCar(glm::quat(1.f, 0.f, 0.f, 0.f), 0.f);
        step();
        // The front wheels start at z = 1.4, so at 8 m/s they reach the kerb in well under a
        // second, and the 150 steps leave time for the rear ones to cross too.
        car.body->setVelocity(glm::vec3(0.f, 0.f, 8.f));
        float deepest = 0.f;
        for (int i = 0; i < 150; ++i) {
            car.drive(300.f);
            step();
            for (WheelCollider* w : car.wheels) {
                glm::vec3 p;
                glm::quat q;
                w->getWorldPose(p, q);
                // How deep the tyre's circle reaches into the kerb's cross-section, or into the road.
                const float dz = std::max({6.5f - p.z, 0.f, p.z - 9.5f});
                const float dy = std::max(p.y - 0.2f, 0.f);
                // dz and dy are how far the wheel's centre lies outside the kerb's span, zero when
                // within it, so the root is the distance to the kerb's nearest point. A centre at
                // z = 6.3, y = 0.35 gives 0.2 and 0.15, a distance of 0.25, so the tyre is 0.1 m
                // deep.
                const float intoKerb = kRadius - std::sqrt(dz * dz + dy * dy);
                const float intoRoad = kRadius - p.y;
                deepest = std::max({deepest, intoKerb, intoRoad});
            }
        }
        // Beyond the kerb's far edge at 9.5 by more than the car's half length, so the whole car
        // is across.
        EXPECT_GT(car.position().z, 12.f) << "the car got over the kerb; mesh " << meshKerb;
        EXPECT_LT(deepest, 0.5f * kRadius) << "no tyre sinks into the kerb or the road by half its radius; mesh " << meshKerb;
    }
}

TEST_F(WheelTest, TyresBrushingAWallWithTheirSidesDoNotThrowTheCarOverIt) {
    // The tyres stand 5 cm out of the chassis' sides. The car drives along a wall taller than the
    // tyres' middles and drifts into it, so its right tyres' sides meet it first and rub along it.
    for (const bool meshWall : {false, true}) {
        Engine::get().reset();
        ground(0.9f);
        if (meshWall) {
            // The tyres' outer sides are at x = 0.8 + 0.15 = 0.95, a centimetre from the wall's
            // face; the chassis ends at 0.9. The box in the other branch has the same extent.
            meshBox("Wall", {0.96f, 0.f, -5.f}, {1.96f, 0.6f, 60.f}, 4);
        } else {
            GameObject* wall = createObject("Wall");
            wall->transform().setPosition(glm::vec3(1.46f, 0.3f, 27.5f));
            wall->addComponent<BoxCollider>()->size = glm::vec3(1.f, 0.6f, 65.f);
        }
        Car car = makeCar(glm::quat(1.f, 0.f, 0.f, 0.f), 0.f);
        seconds(1.f);
        // Height and lean are judged against the settled car, not against where it was placed.
        const float rest = car.position().y;
        float highest = rest, leanest = 1.f;
        for (int i = 0; i < 250; ++i) {
            const glm::vec3 v = car.body->velocity();
            // Keeps at least 5 cm/s towards the wall and a steady 7 m/s along it, so contact
            // lasts. The vertical speed is passed through, or a lift by the wall would be wiped
            // out before it could show. In 5 s the car covers 35 m, short of the wall's end at 60.
            car.body->setVelocity(glm::vec3(std::max(v.x, 0.05f), v.y, 7.f));
            step();
            highest = std::max(highest, car.position().y);
            // The up vector's y is the cosine of the tilt; the bound of 0.95 is about 18 degrees.
            leanest = std::min(leanest, car.body->transform().up().y);
        }
        EXPECT_LT(highest, rest + 0.1f) << "mesh wall " << meshWall;
        EXPECT_GT(leanest, 0.95f) << "mesh wall " << meshWall;
    }
}

TEST_F(WheelTest, ATyreOverAnEdgeBearsOnThePartOfItsTreadLeftOnTheFace) {
    // The left front tyre (0.3 m wide, its middle at x = -0.8) stands on a raised slab whose
    // edge runs along z at x = `edge`; the other tyres stand on the slab too.
    struct Case {
        float edge;
        float lo, hi;  // where across it the tyre's load may act
    };
    // Wholly on the slab: under its middle. Over the edge: on the part left on the slab, whose
    // inner rim is at x = -0.65 (the car leans a little towards the edge, so that part may bear
    // unevenly).
    const Case cases[] = {{-2.f, -0.82f, -0.78f}, {-0.75f, -0.75f, -0.65f}, {-0.85f, -0.85f, -0.65f}};
    // The tread runs from x = -0.95 to -0.65. With the edge at -0.75 a strip of 0.1 m is left on
    // the slab and the tyre's middle hangs outside it; with -0.85 a strip of 0.2 m is left, middle
    // included.
    for (const Case& c : cases) {
        for (const bool meshSlab : {false, true}) {
            Engine::get().reset();
            ground(0.9f);
            if (meshSlab) {
                meshBox("Slab", {c.edge, 0.f, -4.f}, {4.f, 0.1f, 4.f}, 2);
            } else {
                GameObject* slab = createObject("Slab");
                slab->transform().setPosition(glm::vec3(0.5f * (c.edge + 4.f), 0.05f, 0.f));
                slab->addComponent<BoxCollider>()->size = glm::vec3(4.f - c.edge, 0.1f, 8.f);
            }
            // Lifted by the slab's 0.1 m, so the car starts at its resting height above the slab.
            Car car = makeCar(glm::quat(1.f, 0.f, 0.f, 0.f), 0.f, 0.1f);
            // Braked so that the car does not roll while it settles.
            car.brake(1500.f);
            seconds(1.f);
            WheelHit hit;
            ASSERT_TRUE(car.wheels[0]->getGroundHit(hit));
            // A contact at 0.1 m is on the slab; one found on the road beside it would be at 0.
            EXPECT_NEAR(hit.point.y, 0.1f, 0.01f) << "edge " << c.edge << ", mesh " << meshSlab;
            // Not left of the slab's edge, as there is nothing at this height there to bear on.
            EXPECT_GE(hit.point.x, c.lo) << "edge " << c.edge << ", mesh " << meshSlab;
            EXPECT_LE(hit.point.x, c.hi) << "edge " << c.edge << ", mesh " << meshSlab;
        }
    }
}

TEST_F(WheelTest, TyresRollThroughLightLooseThingsButClimbHeavyOnes) {
    struct Case {
        float crateMass;
        bool climbs;
    };
    // Two crates far lighter than the 1500 kg car, which the tyre should pass through without
    // climbing, and one heavier than it.
    for (const Case c : {Case{0.1f, false}, Case{5.f, false}, Case{5000.f, true}}) {
        Engine::get().reset();
        ground(0.9f);
        GameObject* crate = createObject("Crate");
        // A flat crate in the left wheels' path, low enough to pass under the chassis.
        crate->transform().setPosition(glm::vec3(-0.8f, 0.125f, 6.f));
        crate->addComponent<BoxCollider>()->size = glm::vec3(0.6f, 0.25f, 0.6f);
        crate->addComponent<Rigidbody>()->mass = c.crateMass;
        Car car = makeCar(glm::quat(1.f, 0.f, 0.f, 0.f), 0.f);
        step();
        // 4 m/s for 100 steps is 8 m, enough to bring the front wheel from z = 1.4 past the crate
        // at 6.
        car.body->setVelocity(glm::vec3(0.f, 0.f, 4.f));
        float highestLeftWheel = 0.f;
        for (int i = 0; i < 100; ++i) {
            car.drive(150.f);
            step();
            glm::vec3 p;
            glm::quat q;
            car.wheels[0]->getWorldPose(p, q);
            // The highest point is kept because the wheel may be down again by the last step.
            highestLeftWheel = std::max(highestLeftWheel, p.y);
        }
        // On the road the wheel's centre is about one radius up; on the 0.25 m crate it would be
        // 0.25 higher, so 0.15 tells the two apart with room for the springs' play.
        EXPECT_EQ(highestLeftWheel > kRadius + 0.15f, c.climbs) << "crate of " << c.crateMass << " kg, wheel up to "
                                                                 << highestLeftWheel;
    }
}

// A loose body under a tyre gives way as a body of its mass would: pushed aside or climbed,
// never shot out of the ground by the chassis' weight, whatever it weighs against the car.
TEST_F(WheelTest, ALooseBodyUnderATyreIsPushedOrClimbedNeverFiredOff) {
    for (const float mass : {30.f, 80.f, 300.f}) {
        SCOPED_TRACE(std::to_string(mass) + " kg");
        Engine::get().reset();
        ground(0.9f);
        GameObject* rock = createObject("Rock");
        rock->transform().setPosition(glm::vec3(-0.8f, 0.2f, 4.f));
        // Resting on the ground, its centre at one radius. It stands in the path of the left
        // wheels.
        rock->addComponent<SphereCollider>()->radius = 0.2f;
        Rigidbody* body = rock->addComponent<Rigidbody>();
        body->mass = mass;
        Car car = makeCar(glm::quat(1.f, 0.f, 0.f, 0.f), 0.f);
        step();
        // The starting values lie on the far side of what is measured, so the first step replaces
        // lowest, and leastUpright stays at 1 unless the car tilts.
        float fastest = 0.f, lowest = 1.f, leastUpright = 1.f;
        for (int i = 0; i < 200; ++i) {
            car.drive(400.f);
            step();
            fastest = std::max(fastest, glm::length(body->velocity()));
            lowest = std::min(lowest, rock->transform().position().y);
            leastUpright = std::min(leastUpright, car.body->transform().up().y);
        }
        // Prints the figures on passing runs too, so a value creeping towards its bound can be
        // seen.
        std::printf("%.0f kg: rock up to %.2f m/s, lowest %.2f, car upright %.3f, car speed %.2f z %.1f\n", mass, fastest, lowest, leastUpright, car.forwardSpeed(), car.position().z);
        EXPECT_LT(fastest, 12.f) << "the rock was fired off, faster than the car ever drove (10 m/s)";
        // The centre starts at 0.2, so at 0 the rock would be a full radius deep in the ground.
        EXPECT_GT(lowest, 0.f) << "the rock was driven into the ground";
        EXPECT_GT(leastUpright, 0.9f) << "the car was thrown over";
        EXPECT_GT(car.position().z, 6.f) << "the car got past";
    }
}

// A heavy plank under the rear tyres carries them, unless it is jointed to the chassis without
// collision (a trailer bed over a tractor's rear axle): then they stand on the ground through it.
TEST_F(WheelTest, TyresIgnoreABodyJointedToTheirChassisWithoutCollision) {
    for (const bool jointed : {false, true}) {
        SCOPED_TRACE(jointed ? "jointed" : "loose");
        Engine::get().reset();
        BoxCollider* slab = ground(0.9f);
        GameObject* plank = createObject("Plank");
        // Lies on the ground under the rear axle, its top at 0.15 m, and wide enough for both rear
        // tyres.
        plank->transform().setPosition(glm::vec3(0.f, 0.075f, -1.4f));
        plank->addComponent<BoxCollider>()->size = glm::vec3(2.4f, 0.15f, 0.8f);
        plank->addComponent<Rigidbody>()->mass = 800.f;
        // Started 0.2 m higher than usual, because at the normal height the rear tyres would begin
        // inside the plank.
        Car car = makeCar(glm::quat(1.f, 0.f, 0.f, 0.f), 0.f, 0.2f);
        if (jointed) {
            // Added before the first step, so the tyres never get to stand on the plank before it
            // is jointed. Whether jointed bodies collide is left at the joint's default.
            auto* hinge = plank->addComponent<HingeJoint>();
            hinge->connectedBody = car.body;
        }
        seconds(2.f);
        for (WheelCollider* w : {car.wheels[2], car.wheels[3]}) {
            WheelHit hit;
            ASSERT_TRUE(w->getGroundHit(hit));
            // The collider found tells the two cases apart: the slab through the jointed plank, or
            // the loose plank itself.
            EXPECT_EQ(hit.collider, jointed ? static_cast<Collider*>(slab) : plank->getComponent<BoxCollider>());
            glm::vec3 p;
            glm::quat q;
            w->getWorldPose(p, q);
            // 0.15 m is the plank's top, 0 the ground's.
            const float standsOn = jointed ? 0.f : 0.15f;
            EXPECT_NEAR(p.y - kRadius, standsOn, 0.05f) << "the tyre's lowest point rests on what it touches";
        }
    }
}

TEST_F(WheelTest, TooStiffSpringIsLoweredToFiveStepsPeriodWithALogLine) {
    LogCapture log;
    ground();
    Car car = makeCar(glm::quat(1.f, 0.f, 0.f, 0.f), 0.f);
    // Far stiffer than steps of 0.02 s can follow. Just one wheel is changed, so the others show
    // whether the limit stays with the wheel at fault.
    car.wheels[0]->suspensionSpring.spring = 1e8f;
    step();
    EXPECT_TRUE(log.contains("Wheel0"));
    // Stiffness for a period of five steps, 0.1 s, on 375 kg: m times (2 pi / T) squared, about
    // 1.48 million N/m. The lowered value is written back to the wheel's setting, which is where
    // it is read here.
    const float limit = 375.f * std::pow(2.f * glm::pi<float>() / 0.1f, 2.f);
    EXPECT_NEAR(car.wheels[0]->suspensionSpring.spring, limit, limit * 0.01f);
    EXPECT_EQ(car.wheels[1]->suspensionSpring.spring, 50000.f);
}

TEST_F(WheelTest, SpringFrequencySetsStiffnessAndDampingOnTheSprungMass) {
    ground();
    Car car = makeCar(glm::quat(1.f, 0.f, 0.f, 0.f), 0.f);
    // Given as 1.5 Hz and a damping ratio of 0.5. The results are read after a step, once the
    // wheel has its share of the car's mass.
    car.wheels[0]->setSpringFrequency(1.5f, 0.5f);
    step();
    // The stiffness comes to about 33,300 N/m, and the damper, 2 * ratio * sqrt(k * m), to about
    // 3534 N s/m.
    const float k = 375.f * std::pow(2.f * glm::pi<float>() * 1.5f, 2.f);
    EXPECT_NEAR(car.wheels[0]->suspensionSpring.spring, k, k * 0.01f);
    EXPECT_NEAR(car.wheels[0]->suspensionSpring.damper, 2.f * 0.5f * std::sqrt(k * 375.f), 5.f);
}

// Random throttle, brake and steering over bumps; returns nothing, fails on a bad value.
void randomDrive(Car& car, int steps, uint64_t seed) {
    // Seeded on entry, so a run depends on its arguments and the scene alone. The order of the
    // draws below matters as well: one more or one fewer changes the rest of the drive.
    Random::seed(seed);
    for (int i = 0; i < steps; ++i) {
        // New inputs every half second, held in between.
        if (i % 25 == 0) {
            car.drive(Random::range(-900.f, 900.f));
            // Brakes in about three draws of ten; otherwise they are released.
            car.brake(Random::value() < 0.3f ? Random::range(0.f, 4000.f) : 0.f);
            car.steer(Random::range(-35.f, 35.f));
            // Now and then the car is put 2 m higher without a change of speed, so that landings
            // and sudden moves are covered as well.
            if (Random::value() < 0.02f) car.body->transform().setPosition(car.position() + glm::vec3(0.f, 2.f, 0.f));
        }
        Engine::get().frame(0.02f);
    }
}

void bumps() {
    for (int i = 0; i < 40; ++i) {
        GameObject* b = createObject("Bump" + std::to_string(i));
        // Eight columns 6 m apart from x = -24 to 18 and five rows 8 m apart from z = -16 to 16; i
        // / 8 is whole-number division. The boxes are centred on the ground's surface, so 0.15 m
        // of their height stands out, each turned another 37 degrees.
        b->transform().setPosition(glm::vec3(static_cast<float>(i % 8) * 6.f - 24.f, 0.f, static_cast<float>(i / 8) * 8.f - 16.f));
        b->transform().setEulerAngles(glm::vec3(0.f, static_cast<float>(i) * 37.f, 0.f));
        b->addComponent<BoxCollider>()->size = glm::vec3(2.f, 0.3f, 0.6f);
    }
}

TEST_F(WheelTest, LongRandomDriveNeverGivesANonFiniteValueOrSinksAWheel) {
    ground(0.8f);
    bumps();
    Car car = makeCar(glm::quat(1.f, 0.f, 0.f, 0.f), 0.f);
    // Captures from here on, so the check at the end sees the log of the whole drive.
    LogCapture log;
    Random::seed(7);
    // 120 chunks of 250 steps are ten minutes of driving. Checking after each chunk, with its own
    // seed, shows which one to replay when it fails.
    for (int chunk = 0; chunk < 120; ++chunk) {
        randomDrive(car, 250, 100 + static_cast<uint64_t>(chunk));
        const glm::vec3 p = car.position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "chunk " << chunk;
        for (WheelCollider* w : car.wheels) {
            glm::vec3 pos;
            glm::quat rot;
            w->getWorldPose(pos, rot);
            ASSERT_TRUE(std::isfinite(w->rpm()) && std::isfinite(pos.y) && std::isfinite(rot.w)) << "chunk " << chunk;
            // Half the radius, 0.175 m: a tyre may be squeezed by a landing, but its centre must
            // not come near the ground.
            ASSERT_GT(pos.y, kRadius * 0.5f) << "a wheel centre sank into the ground, chunk " << chunk;
        }
    }
    EXPECT_FALSE(log.contains("non-finite"));
}

TEST_F(WheelTest, NonFiniteInputsAreReplacedWithALogLineAndPoisonNothing) {
    ground(0.8f);
    Car car = makeCar(glm::quat(1.f, 0.f, 0.f, 0.f), 0.f);
    seconds(1.f);
    LogCapture log;
    // One bad input on each of three wheels: a torque, an angle and a spring setting, as NaN or
    // infinity.
    car.wheels[0]->motorTorque = std::nanf("");
    car.wheels[1]->steerAngle = std::numeric_limits<float>::infinity();
    car.wheels[2]->suspensionSpring.damper = std::nanf("");
    step();
    for (int i = 0; i < 100; ++i) {
        // Written again before each step, so the bad value keeps coming back and the message gets
        // a hundred chances to repeat.
        car.wheels[0]->motorTorque = std::nanf("");
        step();
    }
    // Three because wheels 0, 1 and 2 were spoiled; wheel 3 was left alone.
    EXPECT_EQ(log.count("non-finite input"), 3) << "one line per wheel";
    const glm::vec3 p = car.position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // Still at its resting height, so the replaced values left the springs working.
    EXPECT_NEAR(p.y, 0.72f, 0.05f);
    EXPECT_TRUE(std::isfinite(car.wheels[0]->rpm()));
}

// Where a car on new wheels ends after a drive that slides its tyres every way; `spoiled`, when
// given, is the setting each wheel has made NaN before the first step.
struct Pose {
    glm::vec3 position;
    glm::quat rotation;
};
Pose driveOnNewWheels(float& (*spoiled)(WheelCollider&)) {
    Engine::get().reset();
    PhysicsTest::ground(0.8f);
    Car car = makeCar(glm::quat(1.f, 0.f, 0.f, 0.f), 0.f, 0.2f);
    for (WheelCollider* w : car.wheels) {
        // Assigns the settings part alone, so the wheel keeps its place and car while makeCar's
        // radius and spring give way to defaults. Without this a NaN replaced by a default would
        // differ from the run it is compared with.
        static_cast<WheelSettings&>(*w) = WheelSettings{};
        // The function returns a reference to one field, so the assignment spoils that field in
        // the wheel. A null pointer means the reference run with nothing spoiled.
        if (spoiled) spoiled(*w) = std::numeric_limits<float>::quiet_NaN();
    }
    // Away fast, a coasting swerve, a wheelspin into a turn, then a locked-wheel stop.
    struct Phase {
        float drive, brake, steer;
        int steps;
    };
    for (const Phase& p : {Phase{1200.f, 0.f, 0.f, 100}, Phase{0.f, 0.f, -30.f, 30}, Phase{2500.f, 0.f, 30.f, 40},
                           Phase{0.f, 5000.f, 10.f, 40}}) {
        // Inputs are set once a phase and hold for its steps; the four phases come to 210 steps,
        // or 4.2 s.
        car.drive(p.drive);
        car.brake(p.brake);
        car.steer(p.steer);
        PhysicsTest::step(p.steps);
    }
    return {car.position(), car.body->transform().rotation()};
}

TEST_F(WheelTest, NonFiniteSettingsFallBackToThoseOfANewWheel) {
    // The name goes into the failure message. The lambdas capture nothing, which is what lets them
    // become plain function pointers.
    struct Case {
        const char* name;
        float& (*setting)(WheelCollider&);
    };
    const Case cases[] = {
        {"radius", [](WheelCollider& w) -> float& { return w.radius; }},
        {"mass", [](WheelCollider& w) -> float& { return w.mass; }},
        {"width", [](WheelCollider& w) -> float& { return w.width; }},
        {"wheelDampingRate", [](WheelCollider& w) -> float& { return w.wheelDampingRate; }},
        {"suspensionDistance", [](WheelCollider& w) -> float& { return w.suspensionDistance; }},
        {"spring", [](WheelCollider& w) -> float& { return w.suspensionSpring.spring; }},
        {"damper", [](WheelCollider& w) -> float& { return w.suspensionSpring.damper; }},
        {"targetPosition", [](WheelCollider& w) -> float& { return w.suspensionSpring.targetPosition; }},
        {"rollingResistance", [](WheelCollider& w) -> float& { return w.rollingResistance; }},
        {"forward extremumSlip", [](WheelCollider& w) -> float& { return w.forwardFriction.extremumSlip; }},
        {"forward extremumValue", [](WheelCollider& w) -> float& { return w.forwardFriction.extremumValue; }},
        {"forward asymptoteSlip", [](WheelCollider& w) -> float& { return w.forwardFriction.asymptoteSlip; }},
        {"forward asymptoteValue", [](WheelCollider& w) -> float& { return w.forwardFriction.asymptoteValue; }},
        {"forward stiffness", [](WheelCollider& w) -> float& { return w.forwardFriction.stiffness; }},
        {"sideways extremumSlip", [](WheelCollider& w) -> float& { return w.sidewaysFriction.extremumSlip; }},
        {"sideways extremumValue", [](WheelCollider& w) -> float& { return w.sidewaysFriction.extremumValue; }},
        {"sideways asymptoteSlip", [](WheelCollider& w) -> float& { return w.sidewaysFriction.asymptoteSlip; }},
        {"sideways asymptoteValue", [](WheelCollider& w) -> float& { return w.sidewaysFriction.asymptoteValue; }},
        {"sideways stiffness", [](WheelCollider& w) -> float& { return w.sidewaysFriction.stiffness; }},
    };
    LogCapture log;
    // The run with untouched defaults, against which all the others are held.
    const Pose fresh = driveOnNewWheels(nullptr);
    // A car that never moved would end in the same place whatever its settings, and the
    // comparisons would mean nothing.
    ASSERT_GT(glm::length(fresh.position), 3.f) << "the car went somewhere";
    for (const Case& c : cases) {
        const Pose spoiled = driveOnNewWheels(c.setting);
        // Compared without tolerance: a fallback value slightly off the default, or a NaN used for
        // even one step, would show after such a drive. This needs equal inputs to give equal
        // runs.
        EXPECT_EQ(spoiled.position, fresh.position) << c.name;
        EXPECT_EQ(spoiled.rotation, fresh.rotation) << c.name;
    }
}

TEST_F(WheelTest, SameInputsGiveTheSameTransforms) {
    std::vector<glm::vec3> positions[2];
    std::vector<glm::quat> rotations[2];
    // The whole world is rebuilt for the second run, so anything left over from the first would
    // show up as a difference.
    for (int run = 0; run < 2; ++run) {
        Engine::get().reset();
        ground(0.8f);
        bumps();
        Car car = makeCar(glm::quat(1.f, 0.f, 0.f, 0.f), 0.f);
        randomDrive(car, 1000, 42);
        positions[run].push_back(car.position());
        rotations[run].push_back(car.body->transform().rotation());
        // After the chassis come the four wheels, so each run holds five poses in the same order.
        for (WheelCollider* w : car.wheels) {
            glm::vec3 p;
            glm::quat q;
            w->getWorldPose(p, q);
            positions[run].push_back(p);
            rotations[run].push_back(q);
        }
    }
    // Exact equality again, as a difference in the last digit grows over 1000 steps of sliding and
    // bumping.
    EXPECT_EQ(positions[0], positions[1]);
    EXPECT_EQ(rotations[0], rotations[1]);
    // Entry 0 is the chassis; this rules out two runs that agree just because nothing moved.
    EXPECT_GT(glm::length(positions[0][0]), 1.f) << "the car went somewhere";
}

}  // namespace
