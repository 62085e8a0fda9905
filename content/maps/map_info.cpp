/*
 * Answers questions about a finished map: where along a lane a place lies, which lane a vehicle is
 * on, and how to drive from one place to another. LanePath's functions share one measure, metres
 * along the lane in the ground plane, so a value from project can be passed to pointAt or
 * directionAt. The route functions tie these together: laneAt finds the starting lane, a
 * shortest-time search links it to the spot's approach lane, and push turns the chain into closely
 * spaced points.
 */
#include "content/maps/map_info.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace {

glm::vec2 flat(glm::vec3 p) { return {p.x, p.z}; }

// Appends `p` to the route, filling the gap from the last point with points at most `spacing`
// apart; points closer than a few centimetres to the last are dropped.
void push(std::vector<RoutePoint>& out, glm::vec3 p, float speed, float spacing) {
    if (!out.empty()) {
        const glm::vec3 from = out.back().position;
        const float d = glm::length(p - from);
        // Joined lanes can share an end point; this drops the repeat.
        if (d < 0.05f) return;
        // A 20 m gap at spacing 8 takes 3 steps, so two points go in, at 6.7 m and 13.3 m, with
        // the new point's speed.
        const int steps = static_cast<int>(std::ceil(d / spacing));
        for (int i = 1; i < steps; ++i)
            out.push_back({from + (p - from) * (static_cast<float>(i) / steps), speed});
    }
    out.push_back({p, speed});
}

// The lane's points from s0 to s1 metres along (s0 <= s1), both ends included.
void pushLane(std::vector<RoutePoint>& out, const LanePath& lane, float s0, float s1, float spacing) {
    push(out, lane.pointAt(s0), lane.speedHint, spacing);
    float along = 0.f;
    for (size_t i = 1; i < lane.points.size(); ++i) {
        along += glm::length(flat(lane.points[i] - lane.points[i - 1]));
        // Strict on both sides, as pointAt already supplies the two ends.
        if (along > s0 && along < s1) push(out, lane.points[i], lane.speedHint, spacing);
    }
    push(out, lane.pointAt(s1), lane.speedHint, spacing);
}

} // namespace

float yawOf(glm::vec3 d) { return glm::degrees(std::atan2(d.x, d.z)); }

glm::vec3 directionOf(float yaw) {
    const float r = glm::radians(yaw);
    return {std::sin(r), 0.f, std::cos(r)};
}

float LanePath::length() const {
    float len = 0.f;
    for (size_t i = 1; i < points.size(); ++i) len += glm::length(flat(points[i] - points[i - 1]));
    return len;
}

glm::vec3 LanePath::pointAt(float s) const {
    if (points.empty()) return glm::vec3(0.f);
    for (size_t i = 1; i < points.size(); ++i) {
        const float seg = glm::length(flat(points[i] - points[i - 1]));
        // Zero-length segments are skipped to avoid dividing by zero. With segments of 10 m and 20
        // m, s = 15 leaves 5 for the second and lands a quarter of the way along it.
        if (s <= seg && seg > 0.f) return points[i - 1] + (points[i] - points[i - 1]) * (std::max(s, 0.f) / seg);
        s -= seg;
    }
    return points.back();
}

glm::vec3 LanePath::directionAt(float s) const {
    for (size_t i = 1; i < points.size(); ++i) {
        glm::vec3 d = points[i] - points[i - 1];
        d.y = 0.f;
        const float seg = glm::length(d);
        // The last segment takes whatever s is left over, so past the end the heading is the final
        // one. A lane with fewer than two points falls through to +z.
        if ((s <= seg || i + 1 == points.size()) && seg > 0.f) return d / seg;
        s -= seg;
    }
    return {0.f, 0.f, 1.f};
}

float LanePath::project(glm::vec3 p) const {
    float best = std::numeric_limits<float>::max(), bestS = 0.f, along = 0.f;
    for (size_t i = 1; i < points.size(); ++i) {
        const glm::vec2 a = flat(points[i - 1]), b = flat(points[i]), q = flat(p);
        const float seg = glm::length(b - a);
        const float t = seg > 0.f ? std::clamp(glm::dot(q - a, b - a) / (seg * seg), 0.f, 1.f) : 0.f;
        const float d = glm::length(q - (a + (b - a) * t));
        if (d < best) best = d, bestS = along + t * seg;
        along += seg;
    }
    return bestS;
}

const MapPoint* MapInfo::point(std::string_view name) const {
    for (const MapPoint& p : points)
        if (p.name == name) return &p;
    return nullptr;
}

const DeliverySpot* MapInfo::spot(std::string_view name) const {
    for (const DeliverySpot& s : spots)
        if (s.name == name) return &s;
    return nullptr;
}

std::vector<std::string> MapInfo::pointNames(MapPointKind kind) const {
    std::vector<std::string> out;
    for (const MapPoint& p : points)
        if (p.kind == kind) out.push_back(p.name);
    return out;
}

int MapInfo::laneAt(glm::vec3 p, float yaw, float maxDistance) const {
    const glm::vec3 heading = directionOf(yaw);
    int best = -1;
    float bestDistance = maxDistance;
    for (size_t i = 0; i < lanes.size(); ++i) {
        const LanePath& lane = lanes[i];
        const float s = lane.project(p);
        const float d = glm::length(flat(lane.pointAt(s) - p));
        // The heading test rejects the oncoming lane even when it is the nearer one.
        if (d <= bestDistance && glm::dot(lane.directionAt(s), heading) > std::cos(glm::radians(45.f))) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

std::vector<RoutePoint> MapInfo::route(std::string_view startName, std::string_view spotName, float spacing) const {
    const MapPoint* start = point(startName);
    const DeliverySpot* target = spot(spotName);
    if (!start || !target) return {};
    return route(start->position, start->yaw, *target, spacing);
}

std::vector<RoutePoint> MapInfo::route(glm::vec3 from, float yaw, const DeliverySpot& to, float spacing) const {
    // A floor of 0.5 m keeps push from dividing by zero or flooding the route with points.
    spacing = std::max(spacing, 0.5f);
    const int first = laneAt(from, yaw);
    const int last = to.approachLane;
    if (first < 0 || last < 0 || last >= static_cast<int>(lanes.size()) || to.approach.empty()) return {};
    const float s0 = lanes[first].project(from);
    const float s1 = lanes[last].project(to.approach.front());

    // Dijkstra over lanes: cost[i] is the time (s) to reach the start of lane i.
    const size_t n = lanes.size();
    std::vector<float> cost(n, std::numeric_limits<float>::max());
    std::vector<int> previous(n, -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    auto time = [&](int lane, float metres) { return metres / std::max(lanes[lane].speedHint, 0.1f); };
    // Only the rest of the first lane is charged, and cost[first] stays at the maximum rather than
    // 0, so the search can come back to this lane for a spot behind the start.
    const float leaveFirst = time(first, lanes[first].length() - s0);
    for (int nx : lanes[first].next)
        if (leaveFirst < cost[nx]) cost[nx] = leaveFirst, previous[nx] = first, open.push({leaveFirst, nx});
    while (!open.empty()) {
        const auto [c, lane] = open.top();
        open.pop();
        // A lane may be queued again at a lower cost; the outdated entry is skipped here.
        if (c > cost[lane]) continue;
        const float leave = c + time(lane, lanes[lane].length());
        for (int nx : lanes[lane].next)
            if (leave < cost[nx]) cost[nx] = leave, previous[nx] = lane, open.push({leave, nx});
    }

    std::vector<int> chain;
    const bool sameLane = first == last && s1 >= s0;
    if (!sameLane) {
        // Walk back from the spot's lane to the start lane (which may be the spot's lane too,
        // when the spot lies behind the start on it).
        int lane = last;
        // The body must run before the test, since lane may already equal first. On a ring where 0
        // leads to 2, 1, 3 and back to 0, a spot behind the start on lane 0 collects 0, 3, 1, 2,
        // reversed below to 2, 1, 3, 0.
        do {
            chain.push_back(lane);
            lane = previous[lane];
        } while (lane >= 0 && lane != first);
        // -1 means the search found no way to the spot's lane.
        if (lane < 0) return {};
        std::reverse(chain.begin(), chain.end());
    }

    std::vector<RoutePoint> out;
    if (sameLane) {
        pushLane(out, lanes[first], s0, s1, spacing);
    } else {
        pushLane(out, lanes[first], s0, lanes[first].length(), spacing);
        // The chain's last lane is left out here because it is driven only as far as s1.
        for (size_t i = 0; i + 1 < chain.size(); ++i) pushLane(out, lanes[chain[i]], 0.f, lanes[chain[i]].length(), spacing);
        pushLane(out, lanes[last], 0.f, s1, spacing);
    }
    const float approachSpeed = 3.f;
    for (const glm::vec3& p : to.approach) push(out, p, approachSpeed, spacing);
    // There is a last point to change, because pushLane has added at least one by now.
    out.back().speed = 0.f;
    return out;
}
