#include "engine/physics/tyre_sweep.h"

#include "engine/physics/bullet_world.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace hw {

namespace {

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

} // namespace

void gatherGround(btBroadphaseInterface& broadphase, const btVector3& lo, const btVector3& hi, const Rigidbody* self,
                  std::vector<const btBroadphaseProxy*>& out) {
    ProbeCandidates gather(out, self);
    broadphase.aabbTest(lo, hi, gather);
}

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

void probe(const btCollisionWorld& world, WheelCollider::State& s, const TyreSweep& sweep,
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
        world.rayTest(from, rayTo, ray);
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

bool touchSolid(btCollisionWorld& world, WheelCollider::State& s, SolidTouch& touch) {
    if (!s.solidProbe) s.solidProbe = std::make_unique<btCollisionObject>();
    s.solidProbe->setCollisionShape(s.sweepShape.get());
    s.solidProbe->setWorldTransform(btTransform(toBt(s.steerRot), toBt(s.top - s.up * s.extension)));
    DeepestContact cb(s.solidProbe.get());
    for (const btCollisionObject* o : s.candidates)
        world.contactPairTest(s.solidProbe.get(), const_cast<btCollisionObject*>(o), cb);
    if (!cb.found || !(cb.normal.length2() > 1e-8f) || !finite(cb.point)) return false;
    touch.distance = cb.distance;
    touch.normal = cb.normal.normalized();
    touch.point = cb.point;
    touch.object = cb.object;
    touch.child = cb.child;
    return true;
}

} // namespace hw
