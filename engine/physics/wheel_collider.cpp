#include "engine/physics/bullet_world.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace hw {

namespace {

constexpr int kWheelConstraintType = 0x57484c31;  // tells our wheels apart in a solver group
constexpr float kHoldSpeed = 0.2f;                // m/s: a braked wheel below it holds
constexpr float kHoldDrift = 0.05f;               // metres: a hold that slid this far re-anchors
constexpr float kHoldErp = 0.2f;                  // share of the drift taken back per step
constexpr float kStopErp = 0.5f;                  // share of a bottomed-out overlap pushed out per step
constexpr float kWarmStart = 0.9f;
constexpr float kSteepContact = 0.7f;             // cosine: steeper hits are edges, not road
constexpr int kPeriodSteps = 5;                   // springs faster than five steps are rejected

// A marker in the chassis' constraint list. It has no rows of its own: WheelSolver finds it in
// the solver group and solves the wheel's rows with the group's contacts and joints.
class WheelConstraint : public btTypedConstraint {
public:
    WheelConstraint(btRigidBody& chassis, WheelCollider::State& wheel)
        : btTypedConstraint(CONTACT_CONSTRAINT_TYPE, chassis), wheel_(wheel) {
        setUserConstraintType(kWheelConstraintType);
        // Bullet has nothing to solve here (the wheel's rows are WheelSolver's, for the wheels
        // marked active); disabled, it costs nothing in Bullet's own passes.
        setEnabled(false);
    }
    void getInfo1(btConstraintInfo1* info) override {
        info->m_numConstraintRows = 0;
        info->nub = 0;
    }
    void getInfo2(btConstraintInfo2*) override {}
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }
    WheelCollider::State& wheel() { return wheel_; }

private:
    WheelCollider::State& wheel_;
};

float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

void push(btSolverBody& b, const btVector3& dir, const btVector3& ang, float impulse) {
    b.internalApplyImpulse(dir * b.m_invMass, ang, impulse);
}

// Warm start: last step's impulses, so the rows start near their answer and a parked chassis
// does not sink or creep while the iterations converge.
void warmStart(WheelCollider::State& w, btSolverBody& b) {
    if (w.solid) return;
    w.lambdaN *= w.springOn ? 1.f : 0.f;
    w.lambdaStop = 0.f;
    w.lambdaF *= kWarmStart;
    w.lambdaS *= kWarmStart;
    w.lambdaBrake *= kWarmStart;
    if (w.lambdaN != 0.f) push(b, w.dirN, w.angN, w.lambdaN);
    if (w.lambdaF != 0.f) push(b, w.dirF, w.angF, w.lambdaF);
    if (w.lambdaS != 0.f) push(b, w.dirS, w.angS, w.lambdaS);
    if (!w.hold) w.omega += (w.lambdaBrake - w.lambdaF * w.radiusUsed) / w.inertia;
}

// The chassis' velocity as the solver has it now, with the rows' impulses applied to it as they
// go; commit() hands their sum to the solver body.
struct ChassisVelocity {
    btSolverBody& b;
    btVector3 lin, ang;
    const btVector3 lin0, ang0;
    explicit ChassisVelocity(btSolverBody& body)
        : b(body), lin(body.m_linearVelocity + body.m_externalForceImpulse + body.m_deltaLinearVelocity),
          ang(body.m_angularVelocity + body.m_externalTorqueImpulse + body.m_deltaAngularVelocity), lin0(lin),
          ang0(ang) {}
    // Velocity along a row: dir . v + (r x dir) . w.
    float along(const btVector3& dir, const btVector3& cross) const { return dir.dot(lin) + cross.dot(ang); }
    void apply(const btVector3& dir, const btVector3& angular, float impulse) {
        lin += dir * b.m_invMass * b.m_linearFactor * impulse;
        ang += angular * (impulse * b.m_angularFactor);
    }
    // The same with the row's velocity changes per unit impulse worked out beforehand.
    void applyDelta(const btVector3& dv, const btVector3& dw, float impulse) {
        lin += dv * impulse;
        ang += dw * impulse;
    }
    void commit() {
        if (!b.m_originalBody) return;
        b.m_deltaLinearVelocity += lin - lin0;
        b.m_deltaAngularVelocity += ang - ang0;
    }
};

float solveSolidRows(WheelCollider::State& w, ChassisVelocity& v) {
    float residual = 0.f;
    {
        const float jv = v.along(w.dirC, w.crossC) - w.groundC;
        const float next = std::max(0.f, w.lambdaC - (jv - w.biasC) / w.kC);
        const float applied = next - w.lambdaC;
        w.lambdaC = next;
        if (applied != 0.f) v.apply(w.dirC, w.angC, applied);
        residual += applied * applied;
    }
    const float bound = w.muC * w.lambdaC;
    auto friction = [&](const btVector3& dir, const btVector3& cross, const btVector3& ang, float k, float ground,
                        float& lambda) {
        const float jv = v.along(dir, cross) - ground;
        const float next = clampf(lambda - jv / k, -bound, bound);
        const float applied = next - lambda;
        lambda = next;
        if (applied != 0.f) v.apply(dir, ang, applied);
        residual += applied * applied;
    };
    friction(w.dirT1, w.crossT1, w.angT1, w.kT1, w.groundT1, w.lambdaT1);
    friction(w.dirT2, w.crossT2, w.angT2, w.kT2, w.groundT2, w.lambdaT2);
    return residual;
}

float solveTyreRows(WheelCollider::State& w, ChassisVelocity& v) {
    float residual = 0.f;
    // Suspension: a soft row (implicit spring and damper) that can only push.
    if (w.springOn) {
        const float jv = v.along(w.dirN, w.crossN) - w.groundN;
        const float delta = -(jv + w.springBias + w.springGamma * w.lambdaN) / w.springDenominator;
        const float next = std::max(0.f, w.lambdaN + delta);
        const float applied = next - w.lambdaN;
        w.lambdaN = next;
        if (applied != 0.f) v.applyDelta(w.dvN, w.dwN, applied);
        residual += applied * applied;
    }
    // Bump stop: a hard row when the tyre is pressed past full compression.
    if (w.stopOn) {
        const float jv = v.along(w.dirStop, w.crossStop) - w.groundStop;
        const float delta = -(jv - w.stopBias) / w.kStop;
        const float next = std::max(0.f, w.lambdaStop + delta);
        const float applied = next - w.lambdaStop;
        w.lambdaStop = next;
        if (applied != 0.f) v.applyDelta(w.dvStop, w.dwStop, applied);
        residual += applied * applied;
    }
    const float load = w.lambdaN + w.lambdaStop;

    // Forward row, coupled to the wheel's spin.
    const float boundF = w.muF * load;
    if (w.hold) {
        const float jv = v.along(w.dirF, w.crossF) - w.groundF + w.holdBiasF;
        const float cap = std::min(boundF, w.brakeImpulse / w.radiusUsed);
        const float next = clampf(w.lambdaF - jv / w.kF, -cap, cap);
        const float applied = next - w.lambdaF;
        w.lambdaF = next;
        if (applied != 0.f) v.applyDelta(w.dvF, w.dwF, applied);
        residual += applied * applied;
    } else {
        // The chassis is taken as fixed effective mass kF during the passes; its impulse is
        // applied once after them.
        float vf = v.along(w.dirF, w.crossF) - w.groundF;
        const float r = w.radiusUsed;
        const float invI = w.invInertia;
        const float invKWheel = w.invWheelMass;
        const float start = w.lambdaF;
        const float resist = w.brakeImpulse + w.rollingImpulsePerLoad * load;
        const float settled = 1e-6f * (boundF + resist) + 1e-7f;
        for (int pass = 0; pass < w.passes; ++pass) {
            const float slip = vf - w.omega * r;
            const float next = clampf(w.lambdaF - slip * invKWheel, -boundF, boundF);
            const float applied = next - w.lambdaF;
            w.lambdaF = next;
            vf += w.kF * applied;
            w.omega -= applied * r * invI;
            // Brake and rolling resistance: a bounded row that holds the spin at zero.
            const float nextBrake = clampf(w.lambdaBrake - w.omega * w.inertia, -resist, resist);
            const float braked = nextBrake - w.lambdaBrake;
            w.omega += braked * invI;
            w.lambdaBrake = nextBrake;
            if (std::abs(applied) + std::abs(braked) < settled) break;
        }
        const float applied = w.lambdaF - start;
        if (applied != 0.f) v.applyDelta(w.dvF, w.dwF, applied);
        residual += applied * applied;
    }

    // Sideways row, within what the forward row leaves of the friction ellipse.
    {
        float boundS = w.muS * load;
        if (boundF > 0.f) {
            const float used = w.lambdaF / boundF;
            boundS *= std::sqrt(std::max(0.f, 1.f - used * used));
        }
        const float jv = v.along(w.dirS, w.crossS) - w.groundS + (w.hold ? w.holdBiasS : 0.f);
        const float next = clampf(w.lambdaS - jv / w.kS, -boundS, boundS);
        const float applied = next - w.lambdaS;
        w.lambdaS = next;
        if (applied != 0.f) v.applyDelta(w.dvS, w.dwS, applied);
        residual += applied * applied;
    }
    return residual;
}

float solveRows(WheelCollider::State& w, btSolverBody& body) {
    ChassisVelocity v(body);
    const float residual = w.solid ? solveSolidRows(w, v) : solveTyreRows(w, v);
    v.commit();
    return residual;
}

template <class Fn>
void forEachWheel(btTypedConstraint** constraints, int n, btAlignedObjectArray<btSolverBody>& pool, Fn fn) {
    for (int i = 0; i < n; ++i) {
        btTypedConstraint* c = constraints[i];
        if (c->getUserConstraintType() != kWheelConstraintType) continue;
        WheelCollider::State& w = static_cast<WheelConstraint*>(c)->wheel();
        if (!w.active) continue;
        const int id = c->getRigidBodyA().getCompanionId();
        if (id < 0 || id >= pool.size()) continue;
        fn(w, pool[id]);
    }
}

// Loose things lighter than this do not carry a tyre: it rolls through them, and the chassis
// pushes them aside (a knocked-over barrel or a dropped crate is not a ramp).
constexpr float kDebrisMass = 20.f;

// A body jointed to the chassis without collision (a trailer over the tractor's rear tyres) is
// no ground for its tyres either: Bullet keeps that pair in the chassis' ignore list.
bool probeMayHit(const btCollisionObject* o, const Rigidbody* self) {
    const auto* p = static_cast<const Proxy*>(o->getUserPointer());
    if (!p || (self && p->body == self)) return false;
    if (self && self->state() && self->state()->rb && !self->state()->rb->checkCollideWith(o)) return false;
    if (p->kind == ProxyKind::Body && p->body && !p->body->isKinematic && p->body->mass < kDebrisMass) return false;
    return p->kind == ProxyKind::Body || p->kind == ProxyKind::StaticSolid;
}

// Solid objects whose bounds meet the sweep's, the wheel's own body left out, in the
// broadphase's order.
struct ProbeCandidates : btBroadphaseAabbCallback {
    std::vector<const btBroadphaseProxy*>& out;
    const Rigidbody* self;
    ProbeCandidates(std::vector<const btBroadphaseProxy*>& o, const Rigidbody* body) : out(o), self(body) {}
    bool process(const btBroadphaseProxy* proxy) override {
        if (probeMayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject), self)) out.push_back(proxy);
        return true;
    }
};

// The tyre as a cylinder moving from `from` to `to` (centres) with its axle along `axle`.
struct TyreSweep {
    const btConvexShape* shape;
    btTransform from, to;
    btVector3 axle;
    btVector3 down;  // unit, along the motion
    float radius, halfWidth;
    btVector3 boundsLo, boundsHi;  // the whole sweep's bounds, margin included
};

// Bounds this far apart cannot touch within the sweep's own hit tolerance, so skipping the
// exact sweep there changes no answer.
constexpr float kSweepBoundsSlack = 0.05f;

// The steepest ground a tyre stands on, as the cosine of its slope from level: a kerb edge met
// below the tyre's middle is climbed, a face steeper than about 73 degrees is a wall.
constexpr float kSteepestGround = 0.3f;

// Where the tyre first touches the plane n . x = offset (n facing the sweep's start), when it
// starts clear of it. A sweep that does not close on the plane never touches it: fraction is
// then past 1.
struct PlaneTouch {
    float fraction;      // of the sweep; may lie past 1 (not reached within the sweep)
    float reach;         // from the tyre's centre to the plane along -n at the touch
    btVector3 centre;    // the tyre's centre at the touch
    btVector3 rim;       // the tyre's lowest point towards the plane then, on the plane
};

bool touchPlane(const TyreSweep& t, const btVector3& n, float offset, PlaneTouch& touch) {
    const btVector3 motion = t.to.getOrigin() - t.from.getOrigin();
    // How far the tyre reaches towards the plane from its centre.
    const float na = n.dot(t.axle);
    const btVector3 across = n - t.axle * na;
    const float acrossLen = across.length();
    if (acrossLen < 1e-4f) return false;
    touch.reach = t.radius * acrossLen + t.halfWidth * std::abs(na);
    const float start = n.dot(t.from.getOrigin()) - offset - touch.reach;
    if (start < 0.f) return false;
    const float closing = -n.dot(motion);
    touch.fraction = closing > 1e-6f ? start / closing : 2.f;
    touch.centre = t.from.getOrigin() + motion * std::min(touch.fraction, 1.f);
    touch.rim = touch.centre - across * (t.radius / acrossLen) - t.axle * (na > 0.f ? t.halfWidth : -t.halfWidth);
    return true;
}

// One edge of a face: points p with g . p + h >= 0 lie on the face's side of it.
struct FaceBound {
    btVector3 g;
    float h;
};

// How far above a face a part of the tread still bears load (the tyre gives that much), and how
// far above it a part counts as touching it.
constexpr float kTreadGive = 0.02f;
constexpr float kTreadTouch = 0.001f;

// The part of the tread's bottom line across the tyre, s in [lo, hi] from its middle along the
// axle, that stands at most `above` over the face's plane and within its bounds.
struct TreadPart {
    float lo, hi;
    bool empty() const { return lo > hi; }
};

TreadPart treadPart(const TyreSweep& t, const btVector3& middle, float na, float above, const FaceBound* bounds,
                    int count) {
    // The line stands halfWidth |na| + na s over the plane.
    TreadPart part{-t.halfWidth, t.halfWidth};
    if (std::abs(na) > 1e-6f) {
        const float reach = (above - t.halfWidth * std::abs(na)) / std::abs(na);
        if (na > 0.f) part.hi = std::min(part.hi, reach);
        else part.lo = std::max(part.lo, -reach);
    }
    for (int i = 0; i < count; ++i) {
        const float slope = bounds[i].g.dot(t.axle);
        const float at = bounds[i].g.dot(middle) + bounds[i].h;
        if (std::abs(slope) < 1e-9f) {
            if (at < 0.f) part.lo = 1.f, part.hi = 0.f;
        } else if (slope > 0.f) {
            part.lo = std::max(part.lo, -at / slope);
        } else {
            part.hi = std::min(part.hi, -at / slope);
        }
    }
    return part;
}

struct SweepHit {
    float fraction = 1.f;
    btVector3 normal{0, 1, 0}, point{0, 0, 0};
    const btCollisionObject* object = nullptr;
    int child = -1;
    // For a touch on a face: the part of the tread that bears on it (and on the faces in the same
    // plane met at the same moment), from `treadMiddle` along the axle; empty otherwise.
    TreadPart tread{1.f, 0.f};
    btVector3 treadMiddle{0, 0, 0}, treadRim{0, 0, 0};
};

// Touches this close together (fractions of the sweep) on one plane are one touch: a flat floor
// cut into triangles, or boxes laid side by side.
constexpr float kSameTouch = 1e-5f;

// Offers a touch on a face to the closest hit so far: a closer one replaces it; one at the same
// moment on the same plane widens the part of the tread that bears. The load acts in the middle
// of that part: a tyre flat on a floor bears under its centre, not at a rim edge that would flip
// sides with the slightest roll; one leaning bears on its lower rim; one hanging over an edge
// bears on what is left on the face. False when the tyre touches the face's plane but not the
// face (none of its tread's lowest part lies within the face's bounds).
bool offerFace(const TyreSweep& t, const PlaneTouch& touch, const btVector3& n, const FaceBound* bounds, int count,
               SweepHit& best) {
    const float na = n.dot(t.axle);
    const btVector3 middle = touch.rim + t.axle * (na > 0.f ? t.halfWidth : -t.halfWidth);
    if (treadPart(t, middle, na, kTreadTouch, bounds, count).empty()) return false;
    const TreadPart bearing = treadPart(t, middle, na, kTreadGive, bounds, count);
    if (!best.tread.empty() && std::abs(touch.fraction - best.fraction) <= kSameTouch && n.dot(best.normal) > 0.9999f) {
        best.tread.lo = std::min(best.tread.lo, bearing.lo);
        best.tread.hi = std::max(best.tread.hi, bearing.hi);
    } else if (touch.fraction < best.fraction) {
        best = {touch.fraction, n, {0, 0, 0}, nullptr, -1, bearing, middle, touch.rim};
    } else {
        return true;
    }
    const btVector3 p = best.treadMiddle + t.axle * (0.5f * (best.tread.lo + best.tread.hi));
    best.point = p - best.normal * best.normal.dot(p - best.treadRim);
    return true;
}

// Exact answer for the face of a box that looks most against the sweep: the box lies behind the
// face's plane, so a tyre touching that plane inside the face touches the box there first. False
// when the touch would fall outside the face (an edge or corner decides) or the sweep starts
// through the plane.
bool sweepBoxFace(const TyreSweep& t, const btBoxShape& box, const btTransform& at, SweepHit& best, bool& decided) {
    decided = false;
    const btVector3 motion = t.to.getOrigin() - t.from.getOrigin();
    const btMatrix3x3& basis = at.getBasis();
    int axis = 0;
    float bestDot = 0.f, sign = 1.f;
    for (int i = 0; i < 3; ++i) {
        const float d = basis.getColumn(i).dot(motion);
        if (std::abs(d) > std::abs(bestDot)) bestDot = d, axis = i, sign = d < 0.f ? 1.f : -1.f;
    }
    const btVector3 n = basis.getColumn(axis) * sign;  // outward normal of the face met
    const btVector3 half = box.getHalfExtentsWithMargin();
    PlaneTouch touch;
    if (!touchPlane(t, n, n.dot(at.getOrigin()) + half[axis], touch)) return false;
    decided = true;
    if (touch.fraction > best.fraction + kSameTouch || touch.fraction > 1.f) return true;
    FaceBound bounds[4];
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        if (i == axis) continue;
        const btVector3 c = basis.getColumn(i);
        const float o = c.dot(at.getOrigin());
        bounds[count++] = {-c, half[i] + o};
        bounds[count++] = {c, half[i] - o};
    }
    if (!offerFace(t, touch, n, bounds, count, best)) {
        decided = false;
        return false;
    }
    return true;
}

// The same for one triangle of a mesh (world corners, `margin` its thickness on either side):
// the tyre touching the triangle's plane inside the triangle touches it there first. Decided
// with no hit when the tyre does not reach the plane before `best`; undecided when the touch
// falls outside the triangle (an edge or a neighbour decides) or the sweep starts through it,
// with `earliest` the first fraction at which it could still be met.
bool sweepTriangleFace(const TyreSweep& t, const btVector3 w[3], float margin, SweepHit& best, bool& decided,
                       float& earliest) {
    decided = false;
    earliest = 0.f;
    const btVector3 wound = (w[1] - w[0]).cross(w[2] - w[0]);  // the side its corners run anticlockwise
    const float area2 = wound.length();
    if (area2 < 1e-8f) return false;
    const btVector3 n = wound.dot(t.from.getOrigin() - w[0]) < 0.f ? -wound / area2 : wound / area2;
    PlaneTouch touch;
    if (!touchPlane(t, n, n.dot(w[0]) + margin, touch)) return false;
    decided = true;
    if (touch.fraction > best.fraction + kSameTouch || touch.fraction > 1.f) return false;
    // The edges' bounds stand across the plane, so the margin above it changes none of them.
    FaceBound bounds[3];
    for (int i = 0; i < 3; ++i) {
        const btVector3 g = wound.cross(w[(i + 1) % 3] - w[i]);
        bounds[i] = {g, -g.dot(w[i])};
    }
    if (!offerFace(t, touch, n, bounds, 3, best)) {
        decided = false;
        earliest = touch.fraction;
        return false;
    }
    return true;
}

// The space the tyre passes through from the start of its sweep to `fraction` of the way, as a
// box a little larger than the tyre: whatever lies wholly outside it cannot be met before that
// fraction, by the exact sweep either. Axes: the axle, then across the motion, then along it.
struct SweepVolume {
    btVector3 centre{0, 0, 0};
    btVector3 axis[3];
    btVector3 half{0, 0, 0};
    bool valid = false;  // false for a sweep too short to have a direction: nothing is ruled out
};

SweepVolume sweepVolume(const TyreSweep& t, float fraction) {
    SweepVolume v;
    const btVector3 d = (t.to.getOrigin() - t.from.getOrigin()) * fraction;
    const btVector3& a = t.axle;
    btVector3 along = d - a * a.dot(d);
    if (along.length2() < 1e-12f) return v;
    along.normalize();
    v.axis[0] = a;
    v.axis[1] = a.cross(along);
    v.axis[2] = along;
    v.centre = t.from.getOrigin() + d * 0.5f;
    v.half = btVector3(t.halfWidth + 0.5f * std::abs(a.dot(d)), t.radius, t.radius + 0.5f * std::abs(along.dot(d))) +
             btVector3(kSweepBoundsSlack, kSweepBoundsSlack, kSweepBoundsSlack);
    v.valid = true;
    return v;
}

// False when a separating axis among the faces of the volume and of the box (centre, unit axes
// in the columns of `basis`, half extents) shows that the two do not meet.
bool boxMeetsVolume(const SweepVolume& v, const btVector3& centre, const btMatrix3x3& basis, const btVector3& half) {
    if (!v.valid) return true;
    const btVector3 gap = centre - v.centre;
    auto separated = [&](const btVector3& axis) {
        float reach = 0.f;
        for (int i = 0; i < 3; ++i)
            reach += v.half[i] * std::abs(v.axis[i].dot(axis)) + half[i] * std::abs(basis.getColumn(i).dot(axis));
        return std::abs(gap.dot(axis)) > reach;
    };
    for (int i = 0; i < 3; ++i)
        if (separated(v.axis[i]) || separated(basis.getColumn(i))) return false;
    return true;
}

// The triangle and box test of the separating axis theorem (box faces, triangle plane, the nine
// edge crosses) for a triangle given in the volume's own frame.
bool triangleMeetsBox(const btVector3 p[3], const btVector3& half) {
    for (int i = 0; i < 3; ++i) {
        const float lo = std::min(p[0][i], std::min(p[1][i], p[2][i]));
        const float hi = std::max(p[0][i], std::max(p[1][i], p[2][i]));
        if (lo > half[i] || hi < -half[i]) return false;
    }
    const btVector3 edges[3] = {p[1] - p[0], p[2] - p[1], p[0] - p[2]};
    auto separated = [&](const btVector3& axis) {
        const float a = axis.dot(p[0]), b = axis.dot(p[1]), c = axis.dot(p[2]);
        const float reach = half[0] * std::abs(axis[0]) + half[1] * std::abs(axis[1]) + half[2] * std::abs(axis[2]);
        return std::min(a, std::min(b, c)) > reach || std::max(a, std::max(b, c)) < -reach;
    };
    if (separated(edges[0].cross(edges[1]))) return false;
    for (const btVector3& e : edges)
        for (int i = 0; i < 3; ++i) {
            btVector3 unit(0, 0, 0);
            unit[i] = 1;
            if (separated(unit.cross(e))) return false;
        }
    return true;
}

float pointSegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.f ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
    return glm::length(p - (a + ab * t));
}

float cross2(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

float segmentDistance(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
    const float d1 = cross2(b - a, c - a), d2 = cross2(b - a, d - a);
    const float d3 = cross2(d - c, a - c), d4 = cross2(d - c, b - c);
    if (((d1 > 0.f && d2 < 0.f) || (d1 < 0.f && d2 > 0.f)) && ((d3 > 0.f && d4 < 0.f) || (d3 < 0.f && d4 > 0.f))) return 0.f;
    return std::min({pointSegmentDistance(a, c, d), pointSegmentDistance(b, c, d), pointSegmentDistance(c, a, b),
                     pointSegmentDistance(d, a, b)});
}

// The tyre sweeps a disc along its path; in the volume's frame (the axle along x, the path of
// its centre along z from -halfPath to halfPath) the swept space is the slab |x| <= halfWidth
// around the path's points within `reach`. A triangle that stays outside it is not met.
bool triangleMeetsSweptDisc(const btVector3 p[3], float halfWidth, float halfPath, float reach) {
    // The part of the triangle within the slab, then its shadow on the plane across the axle.
    btVector3 in[5] = {p[0], p[1], p[2]}, out[5];
    int n = 3;
    for (const float side : {1.f, -1.f}) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const btVector3& a = in[i];
            const btVector3& b = in[(i + 1) % n];
            const float da = side * a.x() - halfWidth, db = side * b.x() - halfWidth;
            if (da <= 0.f) out[m++] = a;
            if ((da < 0.f && db > 0.f) || (da > 0.f && db < 0.f)) out[m++] = a + (b - a) * (da / (da - db));
        }
        n = m;
        std::copy(out, out + n, in);
        if (n == 0) return false;
    }
    const glm::vec2 s0(0.f, -halfPath), s1(0.f, halfPath);
    glm::vec2 q[5];
    for (int i = 0; i < n; ++i) q[i] = glm::vec2(in[i].y(), in[i].z());
    // The path's start inside the shadow; else the nearest the path comes to its outline.
    bool inside = n >= 3;
    float turn = 0.f;
    for (int i = 0; i < n && inside; ++i) {
        const float c = cross2(q[(i + 1) % n] - q[i], s0 - q[i]);
        if (c != 0.f) {
            if (turn != 0.f && (c > 0.f) != (turn > 0.f)) inside = false;
            turn = c;
        }
    }
    if (inside && turn != 0.f) return true;
    float nearest = std::numeric_limits<float>::max();
    for (int i = 0; i < n; ++i) nearest = std::min(nearest, segmentDistance(s0, s1, q[i], q[(i + 1) % n]));
    return nearest <= reach;
}

// The sweep of the tyre against the triangles of a mesh near its path (from the mesh's column
// index, or its tree), each one first tested against the volume the tyre can still reach. A triangle met on its
// face is answered at once; the rest (edges, corners, sweeps starting through a plane) are left
// to Bullet's exact sweep after the walk, and only those the closest face hit does not already
// rule out. The closest answer is kept.
struct MeshSweep : btTriangleConvexcastCallback {
    struct Pending {
        btVector3 corners[3];  // in the mesh's frame
        int partId, index;
        float earliest;
    };
    const TyreSweep& sweep;
    std::vector<Pending>& pending;
    SweepHit& best;
    const btCollisionObject* object;
    int child;
    SweepVolume local;  // the reachable volume in the mesh's frame

    MeshSweep(const TyreSweep& t, std::vector<Pending>& open, const btTransform& meshToWorld, float margin,
              SweepHit& closest, const btCollisionObject* o, int part)
        : btTriangleConvexcastCallback(t.shape, t.from, t.to, meshToWorld, margin), sweep(t), pending(open),
          best(closest), object(o), child(part) {
        pending.clear();
        m_hitFraction = best.fraction;
        m_allowedPenetration = 0.f;
        const SweepVolume world = sweepVolume(t, best.fraction);
        local = world;
        if (!world.valid) return;
        local.half += btVector3(margin, margin, margin);
        const btTransform toMesh = meshToWorld.inverse();
        local.centre = toMesh * world.centre;
        for (int i = 0; i < 3; ++i) local.axis[i] = toMesh.getBasis() * world.axis[i];
    }
    void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
        if (local.valid) {
            btVector3 p[3];
            for (int k = 0; k < 3; ++k) {
                const btVector3 d = triangle[k] - local.centre;
                p[k] = btVector3(d.dot(local.axis[0]), d.dot(local.axis[1]), d.dot(local.axis[2]));
            }
            if (!triangleMeetsBox(p, local.half)) return;
            if (!triangleMeetsSweptDisc(p, local.half[0], local.half[2] - local.half[1], local.half[1])) return;
        }
        const btVector3 w[3] = {m_triangleToWorld * triangle[0], m_triangleToWorld * triangle[1],
                                m_triangleToWorld * triangle[2]};
        // A wall is no ground (see probe()); its edges belong to the faces next to it as well,
        // and those answer for them.
        const btVector3 wound = (w[1] - w[0]).cross(w[2] - w[0]);
        if (std::abs(wound.dot(sweep.down)) < kSteepestGround * wound.length()) return;
        bool decided = false;
        float earliest = 0.f;
        const float before = best.fraction;
        if (sweepTriangleFace(sweep, w, m_triangleCollisionMargin, best, decided, earliest) && !best.object &&
            best.fraction < before) {
            best.object = object;
            best.child = child;
        }
        m_hitFraction = best.fraction;
        if (!decided) pending.push_back({{triangle[0], triangle[1], triangle[2]}, partId, triangleIndex, earliest});
    }
    // Bullet's answer for the triangles the faces left open.
    void sweepPending() {
        for (Pending& p : pending)
            if (p.earliest < best.fraction) btTriangleConvexcastCallback::processTriangle(p.corners, p.partId, p.index);
    }
    btScalar reportHit(const btVector3& hitNormal, const btVector3& hitPoint, btScalar fraction, int, int) override {
        if (fraction >= best.fraction || hitNormal.length2() <= 1e-8f) return m_hitFraction;
        best = {fraction, hitNormal.normalized(), hitPoint, object, child};
        return fraction;
    }
};

void sweepMesh(const TyreSweep& t, const btCollisionObject* o, const btBvhTriangleMeshShape& mesh, const btTransform& at,
               int child, SweepHit& best) {
    const btTransform toMesh = at.inverse();
    const btVector3 fromLocal = toMesh * t.from.getOrigin(), toLocal = toMesh * t.to.getOrigin();
    btVector3 lo, hi;
    t.shape->getAabb(btTransform(toMesh.getBasis() * t.to.getBasis()), lo, hi);
    // Where no triangle's bounds come near the whole sweep, no triangle can be met: the walk of
    // the mesh's tree is skipped. The margin covers the tested volume's slack.
    thread_local std::vector<MeshSweep::Pending> pending;
    const Collider* c = colliderOf(o, child);
    const Collider::State* state = c ? c->state() : nullptr;
    if (!state || state->meshColumns.nx == 0) {
        MeshSweep cb(t, pending, at, mesh.getMargin(), best, o, child);
        const_cast<btBvhTriangleMeshShape&>(mesh).performConvexcast(&cb, fromLocal, toLocal, lo, hi);
        cb.sweepPending();
        return;
    }
    // The mesh's columns give the triangles near the whole sweep: its tree is not walked.
    const float r = 2.f * kSweepBoundsSlack + mesh.getMargin();
    const btVector3 reach(r, r, r);
    btVector3 sweptLo = fromLocal, sweptHi = fromLocal;
    sweptLo.setMin(toLocal);
    sweptHi.setMax(toLocal);
    sweptLo += lo - reach;
    sweptHi += hi + reach;
    const MeshColumns& columns = state->meshColumns;
    if (!columns.mayMeet(sweptLo, sweptHi)) return;
    MeshSweep cb(t, pending, at, mesh.getMargin(), best, o, child);
    const std::vector<btVector3>& vertices = state->meshVertices;
    const std::vector<int>& indices = state->meshIndices;
    columns.forEachTriangleNear(sweptLo, sweptHi, [&](int n) {
        const size_t i = static_cast<size_t>(n) * 3;
        btVector3 corners[3] = {vertices[static_cast<size_t>(indices[i])], vertices[static_cast<size_t>(indices[i + 1])],
                                vertices[static_cast<size_t>(indices[i + 2])]};
        btVector3 a = corners[0], b = corners[0];
        for (int k = 1; k < 3; ++k) {
            a.setMin(corners[k]);
            b.setMax(corners[k]);
        }
        if (TestAabbAgainstAabb2(a, b, sweptLo, sweptHi)) cb.processTriangle(corners, 0, n);
    });
    cb.sweepPending();
}

// Bullet's general sweep of the tyre against one shape (edges, corners, other shapes, meshes).
void sweepShape(const TyreSweep& t, const btCollisionObject* o, const btCollisionShape* shape, const btTransform& at,
                int child, SweepHit& best) {
    if (shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        sweepMesh(t, o, *static_cast<const btBvhTriangleMeshShape*>(shape), at, child, best);
        return;
    }
    btCollisionWorld::ClosestConvexResultCallback cb(t.from.getOrigin(), t.to.getOrigin());
    cb.m_closestHitFraction = best.fraction;
    btCollisionWorld::objectQuerySingle(t.shape, t.from, t.to, const_cast<btCollisionObject*>(o), shape, at, cb, 0.f);
    if (cb.hasHit() && cb.m_closestHitFraction < best.fraction && cb.m_hitNormalWorld.length2() > 1e-8f)
        best = {static_cast<float>(cb.m_closestHitFraction), cb.m_hitNormalWorld.normalized(), cb.m_hitPointWorld, o, child};
}

void sweepPart(const TyreSweep& t, const btCollisionObject* o, const btCollisionShape* shape, const btTransform& at,
               int child, SweepHit& best) {
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const float before = best.fraction;
        bool decided = false;
        sweepBoxFace(t, *static_cast<const btBoxShape*>(shape), at, best, decided);
        if (decided) {
            if (!best.object && best.fraction < before) best.object = o, best.child = child;
            return;
        }
    }
    // A compound's parts each get the exact sweep only where their own bounds meet the sweep's.
    btVector3 lo, hi;
    shape->getAabb(at, lo, hi);
    const btVector3 slack(kSweepBoundsSlack, kSweepBoundsSlack, kSweepBoundsSlack);
    if (!TestAabbAgainstAabb2(lo - slack, hi + slack, t.boundsLo, t.boundsHi)) return;
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        if (!boxMeetsVolume(sweepVolume(t, best.fraction), at.getOrigin(), at.getBasis(), half)) return;
    } else if (shape->isConvex()) {
        if (!boxMeetsVolume(sweepVolume(t, best.fraction), (lo + hi) * 0.5f, btMatrix3x3::getIdentity(), (hi - lo) * 0.5f))
            return;
    }
    sweepShape(t, o, shape, at, child, best);
}

void sweepObject(const TyreSweep& t, const btCollisionObject* o, SweepHit& best) {
    const btCollisionShape* shape = o->getCollisionShape();
    const btTransform& at = o->getWorldTransform();
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            sweepPart(t, o, compound->getChildShape(i), at * compound->getChildTransform(i), i, best);
    } else {
        sweepPart(t, o, shape, at, -1, best);
    }
}

struct ProbeRay : btCollisionWorld::ClosestRayResultCallback {
    const Rigidbody* self;
    Collider* hitCollider = nullptr;
    ProbeRay(const btVector3& from, const btVector3& to, const Rigidbody* body) : ClosestRayResultCallback(from, to), self(body) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return probeMayHit(static_cast<btCollisionObject*>(proxy->m_clientObject), self);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        hitCollider = colliderOf(r.m_collisionObject, child);
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

} // namespace

btScalar WheelSolver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                                   btPersistentManifold** manifolds, int numManifolds,
                                                   btTypedConstraint** constraints, int numConstraints,
                                                   const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
    const btScalar r = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    forEachWheel(constraints, numConstraints, m_tmpSolverBodyPool, warmStart);
    return r;
}

btScalar WheelSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                           btPersistentManifold** manifolds, int numManifolds,
                                           btTypedConstraint** constraints, int numConstraints,
                                           const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
    btScalar residual = btSequentialImpulseConstraintSolver::solveSingleIteration(
        iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    if (iteration < info.m_numIterations)
        forEachWheel(constraints, numConstraints, m_tmpSolverBodyPool,
                     [&](WheelCollider::State& w, btSolverBody& b) { residual += solveRows(w, b); });
    return residual;
}

// ---------------------------------------------------------------------------------------------
// The component

WheelCollider::State::~State() {
    if (world) world->removeWheel(*owner);
}

WheelCollider::~WheelCollider() = default;

float WheelFrictionCurve::evaluate(float slip) const {
    const float s = std::abs(slip);
    auto smooth = [](float x0, float y0, float x1, float y1, float x) {
        if (x1 <= x0) return y1;
        const float t = clampf((x - x0) / (x1 - x0), 0.f, 1.f);
        return y0 + (y1 - y0) * t * t * (3.f - 2.f * t);
    };
    if (s <= extremumSlip) return smooth(0.f, 0.f, extremumSlip, extremumValue, s);
    if (s <= asymptoteSlip) return smooth(extremumSlip, extremumValue, asymptoteSlip, asymptoteValue, s);
    return asymptoteValue;
}

namespace {

// The coefficient a tyre row may use: the curve's best value up to this slip, so a gripping
// tyre has its peak and a sliding one falls to the asymptote.
float gripAt(const WheelFrictionCurve& c, float slip) {
    const float s = std::abs(slip);
    const float value = s <= c.extremumSlip ? c.extremumValue : c.evaluate(s);
    return std::max(0.f, value * c.stiffness);
}

} // namespace

void WheelCollider::onEnable() {
    if (!state_) state_.reset(new State());
    state_->owner = this;
    Physics::worldOf(*gameObject().scene()).impl().addWheel(*this);
}

void WheelCollider::onDisable() {
    if (state_ && state_->world) state_->world->removeWheel(*this);
    state_.reset();
}

float WheelCollider::rpm() const { return state_ ? state_->omega * 60.f / (2.f * glm::pi<float>()) : 0.f; }

bool WheelCollider::isGrounded() const { return state_ && state_->grounded; }

bool WheelCollider::getGroundHit(WheelHit& hit) const {
    if (!state_ || !state_->grounded) return false;
    hit = state_->hit;
    hit.collider = state_->ground.get();
    return true;
}

void WheelCollider::getWorldPose(glm::vec3& position, glm::quat& rotation) const {
    const Transform& t = transform();
    const glm::vec3 top = t.transformPoint(center);
    const glm::quat steer = t.rotation() * glm::angleAxis(glm::radians(steerAngle), glm::vec3(0, 1, 0));
    const float extension = state_ ? state_->extension : suspensionDistance;
    position = top - (t.rotation() * glm::vec3(0, 1, 0)) * extension;
    rotation = steer * glm::angleAxis(state_ ? state_->spinAngle : 0.f, glm::vec3(1, 0, 0));
}

float WheelCollider::sprungMass() const { return state_ ? state_->sprungMass : 0.f; }

float WheelCollider::suspensionExtension() const { return state_ ? state_->extension : suspensionDistance; }

Rigidbody* WheelCollider::attachedRigidbody() const { return state_ ? state_->body : nullptr; }

void WheelCollider::configureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove) {
    substepThreshold_ = speedThreshold;
    substepsBelow_ = std::clamp(stepsBelow, 1, 32);
    substepsAbove_ = std::clamp(stepsAbove, 1, 32);
}

void WheelCollider::setSpringFrequency(float frequencyHz, float dampingRatio) {
    springFrequency_ = std::max(0.f, frequencyHz);
    springDampingRatio_ = std::max(0.f, dampingRatio);
    if (state_ && state_->sprungMass > 0.f) {
        const float m = state_->sprungMass;
        const float w = 2.f * glm::pi<float>() * springFrequency_;
        suspensionSpring.spring = m * w * w;
        suspensionSpring.damper = 2.f * springDampingRatio_ * std::sqrt(suspensionSpring.spring * m);
        springFrequency_ = 0.f;
    }
}

// ---------------------------------------------------------------------------------------------
// The world's side

void PhysicsWorld::Impl::addWheel(WheelCollider& w) {
    wheels.push_back(&w);
    w.state_->world = this;
}

void PhysicsWorld::Impl::removeWheel(WheelCollider& w) {
    WheelCollider::State* s = w.state_.get();
    if (s->constraintAdded) world.removeConstraint(s->constraint.get());
    s->constraintAdded = false;
    if (s->body && s->body->state_) {
        auto& list = s->body->state_->wheels;
        list.erase(std::remove(list.begin(), list.end(), &w), list.end());
        updateSprungMasses(*s->body);
    }
    wheels.erase(std::remove(wheels.begin(), wheels.end(), &w), wheels.end());
    s->world = nullptr;
}

void PhysicsWorld::Impl::updateSprungMasses(Rigidbody& b) {
    Rigidbody::State* bs = b.state_.get();
    const size_t n = bs->wheels.size();
    if (n == 0) return;
    // Static load share of each wheel: the weights closest to equal whose centre, in the body's
    // ground plane, is the centre of mass; negative shares are dropped.
    const glm::quat inv = glm::inverse(b.transform().rotation());
    const glm::vec3 com = b.worldCenterOfMass();
    std::vector<glm::vec2> pos(n);
    glm::dvec2 mean(0.0);
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3 local = inv * (bs->wheels[i]->transform().transformPoint(bs->wheels[i]->center) - com);
        pos[i] = glm::vec2(local.x, local.z);
        mean += glm::dvec2(pos[i]);
    }
    mean /= static_cast<double>(n);
    // w_i = 1/n + y . (p_i - mean) keeps the shares summing to one; y puts their centre on the
    // centre of mass. A small ridge keeps wheels on one line solvable.
    double cxx = 1e-6, cxz = 0, czz = 1e-6;
    for (const glm::vec2& p : pos) {
        const glm::dvec2 q = glm::dvec2(p) - mean;
        cxx += q.x * q.x;
        cxz += q.x * q.y;
        czz += q.y * q.y;
    }
    const double det = cxx * czz - cxz * cxz;
    const double yx = -(czz * mean.x - cxz * mean.y) / det;
    const double yz = -(cxx * mean.y - cxz * mean.x) / det;
    std::vector<double> share(n);
    double total = 0;
    for (size_t i = 0; i < n; ++i) {
        share[i] = std::max(0.0, 1.0 / static_cast<double>(n) + yx * (pos[i].x - mean.x) + yz * (pos[i].y - mean.y));
        total += share[i];
    }
    const float mass = std::max(b.mass, 0.001f);
    for (size_t i = 0; i < n; ++i) {
        WheelCollider::State* ws = bs->wheels[i]->state_.get();
        ws->sprungMass = total > 0 ? static_cast<float>(mass * share[i] / total) : mass / static_cast<float>(n);
        ws->checkedSpring = -1.f;
    }
}

namespace {

Rigidbody* chassisOf(WheelCollider& w, PhysicsWorld::Impl* world) {
    for (Transform* t = &w.transform(); t; t = t->parent())
        if (Rigidbody* rb = t->gameObject().getComponent<Rigidbody>();
            rb && rb->state() && rb->state()->world == world && rb->state()->inWorld)
            return rb;
    return nullptr;
}

bool finiteWheel(const WheelCollider::State& s) {
    return std::isfinite(s.omega) && std::isfinite(s.spinAngle) && std::isfinite(s.lambdaN) && std::isfinite(s.lambdaF) &&
           std::isfinite(s.lambdaS) && std::isfinite(s.lambdaBrake) && std::isfinite(s.lambdaStop) &&
           std::isfinite(s.lambdaC) && std::isfinite(s.lambdaT1) && std::isfinite(s.lambdaT2) && std::isfinite(s.extension);
}

// The tyre's sweep this step, from the wheel's pose in s (top, up, steerRot): from `r` above the
// fully compressed centre down to the full travel.
TyreSweep tyreSweep(WheelCollider& w, WheelCollider::State& s, float r, float travel) {
    const float halfWidth = std::max(0.01f, w.width * 0.5f);
    if (!s.sweepShape || s.shapeRadius != r || s.shapeWidth != w.width) {
        s.sweepShape = std::make_unique<btCylinderShapeX>(btVector3(halfWidth, r, r));
        s.shapeRadius = r;
        s.shapeWidth = w.width;
    }
    const btQuaternion q = toBt(s.steerRot);
    const btVector3 from = toBt(s.top + s.up * r), to = toBt(s.top - s.up * travel);
    TyreSweep sweep{s.sweepShape.get(), btTransform(q, from), btTransform(q, to), toBt(s.steerRot * glm::vec3(1, 0, 0)),
                    toBt(-s.up), r, halfWidth, {}, {}};
    btVector3 lo2, hi2;
    s.sweepShape->getAabb(sweep.from, sweep.boundsLo, sweep.boundsHi);
    s.sweepShape->getAabb(sweep.to, lo2, hi2);
    sweep.boundsLo.setMin(lo2);
    sweep.boundsHi.setMax(hi2);
    return sweep;
}

// Sets s.grounded, s.extension, s.hit and the ground. `candidates`: the solid objects the
// broadphase holds within the sweep's bounds, in its order.
void probe(PhysicsWorld::Impl& impl, WheelCollider::State& s, const TyreSweep& sweep,
           std::vector<const btCollisionObject*>& candidates, float r, float travel) {
    const glm::vec3 top = s.top, up = s.up;
    s.grounded = false;
    s.groundBody = nullptr;
    s.ground.reset();
    const btVector3 from = sweep.from.getOrigin(), to = sweep.to.getOrigin();
    // Meshes last: the solid shapes before them usually settle the hit, and a mesh's triangles
    // are then tested only against what the tyre can still reach.
    SweepHit best;
    for (const bool meshes : {false, true})
        for (const btCollisionObject* o : candidates)
            if (o->getCollisionShape()->isConcave() == meshes) sweepObject(sweep, o, best);

    glm::vec3 point, normal;
    Collider* hitCollider = nullptr;
    const btCollisionObject* hitObject = nullptr;
    // A tyre brushing a wall or a post with its side has not found ground: no tread can climb a
    // face that steep, and the suspension would throw the chassis over it. What lies under the
    // tyre's middle decides then; the chassis meets the wall itself.
    const bool wall = best.object && std::abs(best.normal.dot(toBt(up))) < kSteepestGround;
    if (best.object && best.fraction > 1e-4f && !wall) {
        const glm::vec3 centre = toGlm(from.lerp(to, best.fraction));
        s.extension = glm::dot(top - centre, up);
        point = toGlm(best.point);
        normal = toGlm(best.normal);
        hitObject = best.object;
        hitCollider = colliderOf(hitObject, best.child);
    } else {
        // Started inside something, met only a wall, or found nothing: a ray down the middle decides.
        const btVector3 rayTo = toBt(top - up * (travel + r));
        ProbeRay ray(from, rayTo, s.body);
        impl.world.rayTest(from, rayTo, ray);
        if (!ray.hasHit()) {
            s.extension = travel;
            return;
        }
        point = toGlm(ray.m_hitPointWorld);
        normal = toGlm(ray.m_hitNormalWorld);
        s.extension = glm::dot(top - point, up) - r;
        hitCollider = ray.hitCollider;
        hitObject = ray.m_collisionObject;
    }
    const float len = glm::length(normal);
    normal = len > 1e-6f ? normal / len : up;
    if (glm::dot(normal, up) < 0.f) normal = -normal;
    s.grounded = true;
    s.hit.point = point;
    s.hit.normal = normal;
    s.ground = hitCollider;
    if (const btRigidBody* rb = btRigidBody::upcast(hitObject))
        if (!rb->isStaticObject()) s.groundBody = const_cast<btRigidBody*>(rb);
}

void spinFree(WheelCollider& w, WheelCollider::State& s, float dt) {
    s.omega += w.motorTorque * dt / s.inertia;
    const float stop = std::max(0.f, w.brakeTorque) * dt / s.inertia;
    s.omega = std::abs(s.omega) <= stop ? 0.f : s.omega - std::copysign(stop, s.omega);
    s.omega /= 1.f + std::max(0.f, w.wheelDampingRate) * dt / s.inertia;
}

// Past this share of gravity along the axle (rolled 30 degrees from upright) the tyre no longer
// stands on its tread: the suspension, which pushes only along its own axis, cannot keep it out of
// the ground, so the tyre touches as a solid at the extension it had.
constexpr float kRolledOver = 0.5f;
constexpr float kSolidSlop = 0.01f;  // metres of overlap left alone, so a resting tyre does not chatter

bool rolledOver(const WheelCollider::State& s, const btVector3& gravity) {
    const float g = gravity.length();
    if (g < 1e-6f) return false;
    return std::abs(toBt(s.steerRot * glm::vec3(1, 0, 0)).dot(gravity) / g) > kRolledOver;
}

// The deepest point where the tyre meets a candidate, normal from the ground towards the tyre.
struct DeepestContact : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* tyre;
    bool found = false;
    float distance = 0.f;  // metres, negative when overlapping
    btVector3 normal{0, 1, 0}, point{0, 0, 0};
    const btCollisionObject* object = nullptr;
    int child = -1;
    explicit DeepestContact(const btCollisionObject* t) : tyre(t) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        const float d = cp.getDistance();
        if (found && d >= distance) return 0;
        const btCollisionObjectWrapper* other = a->getCollisionObject() == tyre ? b : a;
        found = true;
        distance = d;
        // Which side Bullet's normal is on depends on the order it chose for the pair: it is
        // turned to face the tyre's centre, and the contact taken midway between the two surfaces.
        normal = cp.m_normalWorldOnB;
        point = (cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f;
        if (normal.dot(tyre->getWorldTransform().getOrigin() - point) < 0.f) normal = -normal;
        object = other->getCollisionObject();
        child = other->m_index;
        return 0;
    }
};

// Prepares the solid rows of a rolled-over tyre against what it meets where it stands; false when
// it meets nothing.
bool prepareSolidContact(PhysicsWorld::Impl& impl, WheelCollider::State& s, btRigidBody& rb, float dt) {
    if (!s.solidProbe) s.solidProbe = std::make_unique<btCollisionObject>();
    s.solidProbe->setCollisionShape(s.sweepShape.get());
    s.solidProbe->setWorldTransform(btTransform(toBt(s.steerRot), toBt(s.top - s.up * s.extension)));
    DeepestContact cb(s.solidProbe.get());
    for (const btCollisionObject* o : s.candidates)
        impl.world.contactPairTest(s.solidProbe.get(), const_cast<btCollisionObject*>(o), cb);
    if (!cb.found || !(cb.normal.length2() > 1e-8f) || !finite(cb.point)) return false;

    const btVector3 n = cb.normal.normalized();
    s.pointC = cb.point;
    s.r = cb.point - rb.getCenterOfMassPosition();
    const btMatrix3x3& invI = rb.getInvInertiaTensorWorld();
    auto row = [&](const btVector3& d, btVector3& cross, btVector3& ang) {
        cross = s.r.cross(d);
        ang = (invI * cross) * rb.getAngularFactor();
        return std::max(rb.getInvMass() * d.dot(d * rb.getLinearFactor()) + cross.dot(ang), 1e-9f);
    };
    s.dirC = n;
    btPlaneSpace1(n, s.dirT1, s.dirT2);
    s.kC = row(s.dirC, s.crossC, s.angC);
    s.kT1 = row(s.dirT1, s.crossT1, s.angT1);
    s.kT2 = row(s.dirT2, s.crossT2, s.angT2);
    s.groundBody = nullptr;
    btVector3 groundVel(0, 0, 0);
    if (const btRigidBody* g = btRigidBody::upcast(cb.object); g && !g->isStaticObject()) {
        s.groundBody = const_cast<btRigidBody*>(g);
        groundVel = g->getVelocityInLocalPoint(cb.point - g->getCenterOfMassPosition());
    }
    s.groundC = groundVel.dot(s.dirC);
    s.groundT1 = groundVel.dot(s.dirT1);
    s.groundT2 = groundVel.dot(s.dirT2);
    // Apart: it may close the gap within the step and no more; overlapping: pushed out gently.
    s.biasC = cb.distance > 0.f ? -cb.distance / dt : kStopErp * std::max(0.f, -cb.distance - kSolidSlop) / dt;
    const Collider* c = colliderOf(cb.object, cb.child);
    s.muC = std::max(0.f, c ? c->material.dynamicFriction : PhysicsMaterial{}.dynamicFriction);
    s.lambdaC = s.lambdaT1 = s.lambdaT2 = 0.f;
    return true;
}

} // namespace

void PhysicsWorld::Impl::gatherProbeCandidates(const std::vector<WheelCollider*>& group, const std::vector<btVector3>& bounds) {
    // One broadphase query for all the wheels of a chassis; each wheel then keeps the objects
    // whose broadphase volumes meet its own sweep, which is what a query of its own would have
    // found, in the same order (a pruned walk of the same tree meets its leaves in tree order).
    btVector3 lo = bounds[0], hi = bounds[1];
    for (size_t i = 1; i < group.size(); ++i) {
        lo.setMin(bounds[2 * i]);
        hi.setMax(bounds[2 * i + 1]);
    }
    probeProxies.clear();
    ProbeCandidates gather(probeProxies, group.front()->state_->body);
    broadphase.aabbTest(lo, hi, gather);
    for (size_t i = 0; i < group.size(); ++i) {
        auto& mine = group[i]->state_->candidates;
        mine.clear();
        const btDbvtVolume volume = btDbvtVolume::FromMM(bounds[2 * i], bounds[2 * i + 1]);
        for (const btBroadphaseProxy* p : probeProxies)
            if (Intersect(static_cast<const btDbvtProxy*>(p)->leaf->volume, volume))
                mine.push_back(static_cast<const btCollisionObject*>(p->m_clientObject));
    }
}

void PhysicsWorld::Impl::prepareWheels(float dt) {
    // Wheels join their chassis first, so every load share is known before any spring is checked.
    std::vector<Rigidbody*> joined;
    for (WheelCollider* wp : wheels) {
        WheelCollider::State& s = *wp->state_.get();
        if (s.body && (!s.body->state() || !s.body->state()->inWorld)) s.body = nullptr;
        if (s.body) continue;
        if (s.constraintAdded) world.removeConstraint(s.constraint.get());
        s.constraintAdded = false;
        s.constraint.reset();
        if (Rigidbody* chassis = chassisOf(*wp, this)) {
            s.body = chassis;
            chassis->state_->wheels.push_back(wp);
            s.constraint = std::make_unique<WheelConstraint>(*chassis->state_->rb, s);
            world.addConstraint(s.constraint.get(), false);
            s.constraintAdded = true;
            if (std::find(joined.begin(), joined.end(), chassis) == joined.end()) joined.push_back(chassis);
        }
    }
    for (Rigidbody* chassis : joined) updateSprungMasses(*chassis);

    // Settings and poses of every wheel first, so that the wheels of one chassis share one
    // broadphase query; then each wheel's probe and rows.
    std::vector<TyreSweep> sweeps;
    sweeps.reserve(wheels.size());
    probeBounds.clear();
    for (WheelCollider* wp : wheels) {
        WheelCollider& w = *wp;
        WheelCollider::State& s = *w.state_.get();
        s.active = false;

        // A non-finite input or setting would poison the chassis through the solver.
        bool repaired = false;
        auto repair = [&](float& v, float fallback) {
            if (std::isfinite(v)) return;
            v = fallback;
            repaired = true;
        };
        // Settings fall back to the values of a new wheel.
        repair(w.motorTorque, 0.f);
        repair(w.brakeTorque, 0.f);
        repair(w.steerAngle, 0.f);
        repair(w.radius, 0.5f);
        repair(w.mass, 20.f);
        repair(w.width, 0.3f);
        repair(w.wheelDampingRate, 0.25f);
        repair(w.suspensionDistance, 0.3f);
        repair(w.suspensionSpring.spring, 35000.f);
        repair(w.suspensionSpring.damper, 4500.f);
        repair(w.suspensionSpring.targetPosition, 0.5f);
        repair(w.rollingResistance, 0.015f);
        for (WheelFrictionCurve* c : {&w.forwardFriction, &w.sidewaysFriction}) {
            repair(c->extremumSlip, 0.f);
            repair(c->extremumValue, 0.f);
            repair(c->asymptoteSlip, 0.f);
            repair(c->asymptoteValue, 0.f);
            repair(c->stiffness, 0.f);
        }
        if (repaired && !s.nonFiniteInputLogged) {
            logLine("Physics: wheel " + w.gameObject().name + " was given a non-finite input or setting; it was replaced");
            s.nonFiniteInputLogged = true;
        }

        const float r = std::max(w.radius, 0.01f);
        const float travel = std::max(w.suspensionDistance, 0.f);
        s.radiusUsed = r;
        s.inertia = std::max(0.5f * std::max(w.mass, 0.01f) * r * r, 1e-4f);

        if (s.sprungMass > 0.f) {
            if (w.springFrequency_ > 0.f) w.setSpringFrequency(w.springFrequency_, w.springDampingRatio_);
            if (w.suspensionSpring.spring != s.checkedSpring) {
                const float period = kPeriodSteps * dt;
                const float limit = s.sprungMass * std::pow(2.f * glm::pi<float>() / period, 2.f);
                if (w.suspensionSpring.spring > limit) {
                    logLine("Physics: wheel " + w.gameObject().name + " spring " + std::to_string(w.suspensionSpring.spring) +
                            " N/m on " + std::to_string(s.sprungMass) + " kg swings faster than five physics steps; lowered to " +
                            std::to_string(limit));
                    w.suspensionSpring.spring = limit;
                }
                s.checkedSpring = w.suspensionSpring.spring;
            }
        }

        const Transform& t = w.transform();
        const glm::quat q = t.rotation();
        s.top = t.transformPoint(w.center);
        s.up = q * glm::vec3(0, 1, 0);
        s.steerRot = q * glm::angleAxis(glm::radians(w.steerAngle), glm::vec3(0, 1, 0));
        sweeps.push_back(tyreSweep(w, s, r, travel));
        probeBounds.push_back(sweeps.back().boundsLo);
        probeBounds.push_back(sweeps.back().boundsHi);
    }

    std::vector<bool> gathered(wheels.size(), false);
    for (size_t i = 0; i < wheels.size(); ++i) {
        if (gathered[i]) continue;
        probeGroup.clear();
        groupBounds.clear();
        for (size_t k = i; k < wheels.size(); ++k) {
            if (gathered[k] || wheels[k]->state_->body != wheels[i]->state_->body) continue;
            gathered[k] = true;
            probeGroup.push_back(wheels[k]);
            groupBounds.push_back(probeBounds[2 * k]);
            groupBounds.push_back(probeBounds[2 * k + 1]);
        }
        gatherProbeCandidates(probeGroup, groupBounds);
    }

    for (size_t i = 0; i < wheels.size(); ++i) {
        WheelCollider& w = *wheels[i];
        WheelCollider::State& s = *w.state_.get();
        const float r = s.radiusUsed;
        const float travel = std::max(w.suspensionDistance, 0.f);
        btRigidBody* rb = s.body ? s.body->state_->rb.get() : nullptr;
        const bool dynamic = rb && !s.body->state_->appliedKinematic;
        s.solid = false;
        if (rb && dynamic && (w.motorTorque != 0.f || w.brakeTorque != s.lastBrake || w.steerAngle != s.lastSteer))
            rb->activate(true);  // a steered tyre on its side may now press into the ground
        s.lastBrake = w.brakeTorque;
        s.lastSteer = w.steerAngle;

        if (rolledOver(s, world.getGravity())) {
            s.grounded = false;
            s.groundBody = nullptr;
            s.ground.reset();
            s.lambdaN = s.lambdaF = s.lambdaS = s.lambdaBrake = s.lambdaStop = 0.f;
            s.anchored = false;
            s.hold = false;
            s.extension = clampf(s.extension, 0.f, travel);
            spinFree(w, s, dt);
            if (!dynamic || !rb->isActive() || !prepareSolidContact(*this, s, *rb, dt)) continue;
            s.solid = true;
            s.active = true;
            continue;
        }

        probe(*this, s, sweeps[i], s.candidates, r, travel);
        if (s.grounded && dynamic && !rb->isActive()) continue;  // asleep: everything stays as it is
        if (!s.grounded || !dynamic) {
            if (s.grounded) s.omega = 0.f;
            else spinFree(w, s, dt);
            s.lambdaN = s.lambdaF = s.lambdaS = s.lambdaBrake = s.lambdaStop = 0.f;
            s.anchored = false;
            s.hold = false;
            continue;
        }

        // Rows at the contact point, relative to the chassis' centre of mass.
        const btVector3 com = rb->getCenterOfMassPosition();
        const btVector3 p = toBt(s.hit.point);
        s.r = p - com;
        const btMatrix3x3& invI = rb->getInvInertiaTensorWorld();
        const btVector3 angFactor = rb->getAngularFactor();
        const btVector3 linFactor = rb->getLinearFactor();
        const float invMass = rb->getInvMass();
        auto row = [&](const btVector3& d, btVector3& cross, btVector3& ang) {
            cross = s.r.cross(d);
            ang = (invI * cross) * angFactor;
            return invMass * d.dot(d * linFactor) + cross.dot(ang);
        };
        // On a kerb's edge the hit normal leans back towards the wheel; the tyre is lifted along
        // its suspension there and rolls in the chassis' plane, rather than hitting a wall.
        const btVector3 upBt = toBt(s.up);
        const btVector3 hitNormal = toBt(s.hit.normal);
        const btVector3 n = hitNormal.dot(upBt) >= kSteepContact ? hitNormal : upBt;
        btVector3 f = toBt(s.steerRot * glm::vec3(0, 0, 1));
        f = f - n * n.dot(f);
        if (f.length2() < 1e-8f) f = toBt(s.steerRot * glm::vec3(0, 1, 0)).cross(n);
        f.normalize();
        const btVector3 side = n.cross(f);
        s.dirN = toBt(s.up);
        s.dirF = f;
        s.dirS = side;
        s.dirStop = upBt;
        s.kN = std::max(row(s.dirN, s.crossN, s.angN), 1e-9f);
        s.kF = std::max(row(s.dirF, s.crossF, s.angF), 1e-9f);
        s.kS = std::max(row(s.dirS, s.crossS, s.angS), 1e-9f);
        s.kStop = std::max(row(s.dirStop, s.crossStop, s.angStop), 1e-9f);
        // As the solver body applies an impulse: linear through its inverse mass and linear
        // factor, angular through its angular factor.
        const btVector3 linearPerImpulse = linFactor * linFactor * invMass;
        s.dvN = s.dirN * linearPerImpulse;
        s.dvF = s.dirF * linearPerImpulse;
        s.dvS = s.dirS * linearPerImpulse;
        s.dvStop = s.dirStop * linearPerImpulse;
        s.dwN = s.angN * angFactor;
        s.dwF = s.angF * angFactor;
        s.dwS = s.angS * angFactor;
        s.dwStop = s.angStop * angFactor;
        s.groundVel = s.groundBody ? s.groundBody->getVelocityInLocalPoint(p - s.groundBody->getCenterOfMassPosition())
                                   : btVector3(0, 0, 0);
        s.groundN = s.groundVel.dot(s.dirN);
        s.groundF = s.groundVel.dot(s.dirF);
        s.groundS = s.groundVel.dot(s.dirS);
        s.groundStop = s.groundVel.dot(s.dirStop);

        // Spring and damper as a soft constraint: stable for any stiffness at this step.
        const float k = std::max(0.f, w.suspensionSpring.spring);
        const float c = std::max(0.f, w.suspensionSpring.damper);
        const float rest = clampf(w.suspensionSpring.targetPosition, 0.f, 1.f) * travel;
        const float error = s.extension - rest;
        s.springOn = c + dt * k > 0.f;
        if (s.springOn) {
            s.springGamma = 1.f / (dt * (c + dt * k));
            s.springBias = k * error / (c + dt * k);
        }
        s.stopOn = s.extension < 0.f;
        s.stopBias = s.stopOn ? kStopErp * -s.extension / dt : 0.f;

        const btVector3 v = rb->getVelocityInLocalPoint(s.r) - s.groundVel;
        const float vf = v.dot(f), vs = v.dot(side);
        const float floor = std::max(std::abs(vf), 1.f);
        s.hit.forwardSlip = (s.omega * r - vf) / floor;
        s.hit.sidewaysSlip = vs / floor;
        s.hit.forwardDir = toGlm(f);
        s.hit.sidewaysDir = toGlm(side);
        const Collider* g = s.ground.get();
        const PhysicsMaterial ground = g ? g->material : PhysicsMaterial{};

        const bool braked = w.brakeTorque > 0.f && w.brakeTorque > std::abs(w.motorTorque);
        s.hold = braked && std::sqrt(vf * vf + vs * vs) < kHoldSpeed;
        if (s.hold) {
            s.muF = std::max(0.f, ground.staticFriction) * gripAt(w.forwardFriction, 0.f);
            s.muS = std::max(0.f, ground.staticFriction) * gripAt(w.sidewaysFriction, 0.f);
            if (!s.anchored) {
                s.anchor = s.top;
                s.anchored = true;
            }
            glm::vec3 drift = s.top - s.anchor;
            if (glm::length(drift) > kHoldDrift) {
                s.anchor = s.top;
                drift = glm::vec3(0.f);
            }
            s.holdBiasF = kHoldErp / dt * glm::dot(drift, toGlm(f));
            s.holdBiasS = kHoldErp / dt * glm::dot(drift, toGlm(side));
            s.omega = 0.f;
            s.lambdaBrake = 0.f;
        } else {
            s.anchored = false;
            s.muF = std::max(0.f, ground.dynamicFriction) * gripAt(w.forwardFriction, s.hit.forwardSlip);
            s.muS = std::max(0.f, ground.dynamicFriction) * gripAt(w.sidewaysFriction, s.hit.sidewaysSlip);
            s.omega += w.motorTorque * dt / s.inertia;
            s.omega /= 1.f + std::max(0.f, w.wheelDampingRate) * dt / s.inertia;
        }
        s.brakeImpulse = std::max(0.f, w.brakeTorque) * dt;
        s.rollingImpulsePerLoad = std::max(0.f, w.rollingResistance) * r;
        const float speed = rb->getLinearVelocity().length();
        s.passes = speed < w.substepThreshold_ ? w.substepsBelow_ : w.substepsAbove_;
        // What every solver pass divides by, worked out once.
        s.springDenominator = s.kN + s.springGamma;
        s.invInertia = 1.f / s.inertia;
        s.invWheelMass = 1.f / (s.kF + r * r * s.invInertia);
        s.active = true;
    }
}

void PhysicsWorld::Impl::finishWheels(float dt) {
    for (WheelCollider* wp : wheels) {
        WheelCollider& w = *wp;
        WheelCollider::State& s = *w.state_.get();
        if (s.active) {
            s.hit.force = (s.lambdaN + s.lambdaStop) / dt;
            if (s.groundBody && s.groundBody->getInvMass() > 0.f) {
                // The ground body gets the tyre's reaction at the next step.
                const btVector3 impulse =
                    s.solid ? s.dirC * s.lambdaC + s.dirT1 * s.lambdaT1 + s.dirT2 * s.lambdaT2
                            : s.dirN * s.lambdaN + s.dirStop * s.lambdaStop + s.dirF * s.lambdaF + s.dirS * s.lambdaS;
                const btVector3 p = s.solid ? s.pointC : toBt(s.hit.point);
                s.groundBody->applyImpulse(-impulse, p - s.groundBody->getCenterOfMassPosition());
                s.groundBody->activate(true);
            }
        } else if (!s.grounded) {
            s.hit.force = 0.f;
        }
        s.spinAngle = std::fmod(s.spinAngle + s.omega * dt, 2.f * glm::pi<float>());
        if (!finiteWheel(s)) {
            if (!s.nonFiniteLogged)
                logLine("Physics: wheel " + w.gameObject().name + " reached a non-finite state; spin and loads reset");
            s.nonFiniteLogged = true;
            s.omega = s.spinAngle = 0.f;
            s.lambdaN = s.lambdaF = s.lambdaS = s.lambdaBrake = s.lambdaStop = 0.f;
            s.lambdaC = s.lambdaT1 = s.lambdaT2 = 0.f;
            s.extension = std::max(w.suspensionDistance, 0.f);
        }
    }
}

} // namespace hw
