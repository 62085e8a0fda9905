#include "content/levels/level_checker.h"

#include "content/content.h"
#include "content/levels/prefabs.h"
#include "content/themes.h"
#include "content/trucks/truck_data.h"
#include "content/trucks/truck_prefab.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/wheel_collider.h"
#include "game/vehicle/car_controller.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace {

// A route point farther than this from every lane centre line, yard and delivery spot is off the
// roads (a lane is about 3.5 m wide; the kerb of a two-lane road is 7 m from the far lane).
constexpr float kRoadReach = 6.f;
// How far the route may begin from the start point.
constexpr float kStartReach = 12.f;
// How far a zone the truck drives through may stand from the route.
constexpr float kOnRouteReach = 3.f;
// Room a delivery zone leaves on every side of truck and trailer.
constexpr float kBayMargin = 0.5f;
// Room a rig keeps on each side on a bridge, metres.
constexpr float kPassageMargin = 0.4f;
// Overlaps shallower than this are touching, not inside.
constexpr float kTouch = 0.1f;
// How far before and after a point of the route the bend check looks, metres.
constexpr float kBendReach = 4.f;
// The largest side an entry may have, metres, and the longest time limit, seconds.
constexpr float kLargestSide = 200.f;
constexpr float kLongestTimeLimit = 3600.f;
// A par no rig could beat: the route driven at this speed (m/s), then the park check and the
// wait for the win (seconds). The autopilot's time with a margin sets the real pars.
constexpr float kFastestRouteSpeed = 25.f;
constexpr float kParkingSeconds = 8.f;
// The most objects a layout may place: far more than a level needs, few enough to build at once.
constexpr size_t kMostObjects = 400;
// The verdict on a file that cannot be read at all, as the layout reader words it too.
constexpr const char* kUnreadable = "(file): cannot be read";
// Bends reported per route: the first few are enough to find the place.
constexpr int kBendsReported = 3;

std::string metres(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v));
    return text;
}

std::string at(glm::vec3 p) { return "(" + metres(p.x) + ", " + metres(p.z) + ")"; }

glm::vec2 ground(glm::vec3 p) { return {p.x, p.z}; }

float segmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.f ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
    return glm::length(p - (a + ab * t));
}

template <class Points, class Get>
float polylineDistance(glm::vec2 p, const Points& points, Get get) {
    float best = std::numeric_limits<float>::max();
    if (points.size() == 1) return glm::length(p - get(points[0]));
    for (size_t i = 1; i < points.size(); ++i) best = std::min(best, segmentDistance(p, get(points[i - 1]), get(points[i])));
    return best;
}

float routeDistance(glm::vec3 p, const std::vector<RoutePoint>& route) {
    return polylineDistance(ground(p), route, [](const RoutePoint& r) { return ground(r.position); });
}

// A rectangle on the ground: centre, unit axes (across, along) and half sides.
struct Footprint {
    glm::vec2 centre;
    glm::vec2 axis[2];
    glm::vec2 half;
};

Footprint footprintOf(glm::vec3 centre, float yaw, glm::vec2 size) {
    const glm::vec3 ahead = directionOf(yaw);
    return {ground(centre), {glm::vec2(ahead.z, -ahead.x), glm::vec2(ahead.x, ahead.z)}, size * 0.5f};
}

bool inside(const Footprint& f, glm::vec2 p, float tolerance) {
    const glm::vec2 d = p - f.centre;
    return std::abs(glm::dot(d, f.axis[0])) <= f.half.x + tolerance &&
           std::abs(glm::dot(d, f.axis[1])) <= f.half.y + tolerance;
}

// How deep two rectangles overlap on the axis where they overlap least (below 0: apart).
float overlapDepth(const Footprint& a, const Footprint& b) {
    float least = std::numeric_limits<float>::max();
    for (const Footprint* f : {&a, &b})
        for (const glm::vec2& axis : f->axis) {
            auto reach = [&axis](const Footprint& r) {
                return r.half.x * std::abs(glm::dot(r.axis[0], axis)) + r.half.y * std::abs(glm::dot(r.axis[1], axis));
            };
            const float gap = std::abs(glm::dot(b.centre - a.centre, axis));
            least = std::min(least, reach(a) + reach(b) - gap);
        }
    return least;
}

// A solid's ground rectangle and height range.
struct SolidShape {
    Footprint print;
    float y0, y1;
};

SolidShape shapeOf(const MapSolid& s) {
    const glm::mat3 r = glm::mat3_cast(s.rotation);
    SolidShape shape{};
    shape.print.centre = ground(s.centre);
    glm::vec2 across(r[0].x, r[0].z), along(r[2].x, r[2].z);
    const float la = glm::length(across), lb = glm::length(along);
    shape.print.axis[0] = la > 1e-4f ? across / la : glm::vec2(1.f, 0.f);
    shape.print.axis[1] = lb > 1e-4f ? along / lb : glm::vec2(0.f, 1.f);
    // A tilted box reaches further on the ground: its y axis adds to both sides.
    const glm::vec2 up(r[1].x, r[1].z);
    shape.print.half = {s.halfSize.x * la + s.halfSize.y * std::abs(glm::dot(up, shape.print.axis[0])),
                        s.halfSize.z * lb + s.halfSize.y * std::abs(glm::dot(up, shape.print.axis[1]))};
    const float reachY = s.halfSize.x * std::abs(r[0].y) + s.halfSize.y * std::abs(r[1].y) + s.halfSize.z * std::abs(r[2].y);
    shape.y0 = s.centre.y - reachY;
    shape.y1 = s.centre.y + reachY;
    return shape;
}

void checkRoute(const LevelLayout& l, const MapInfo& map, const RigLimits& rigs, std::vector<std::string>& errors) {
    const auto& route = l.route;
    const float fromStart = glm::length(ground(route.front().position) - ground(l.startPosition));
    if (fromStart > kStartReach)
        errors.push_back("route: begins " + metres(fromStart) + " m from the start point " + at(l.startPosition));
    const RoadTest roads(map);
    for (size_t i = 0; i < route.size(); ++i)
        if (!roads.onRoad(route[i].position)) {
            errors.push_back("route[" + std::to_string(i) + "]: off the roads at " + at(route[i].position));
            break;
        }
    // The route as a line on the ground, by distance along it.
    std::vector<glm::vec2> points;
    std::vector<float> along;
    for (const RoutePoint& r : route) {
        const glm::vec2 p = ground(r.position);
        if (!points.empty() && glm::length(p - points.back()) < 1e-3f) continue;
        along.push_back(points.empty() ? 0.f : along.back() + glm::length(p - points.back()));
        points.push_back(p);
    }
    auto pointAt = [&](float d) {
        const size_t k = static_cast<size_t>(std::upper_bound(along.begin(), along.end(), d) - along.begin());
        if (k == 0) return points.front();
        if (k >= points.size()) return points.back();
        const float t = (d - along[k - 1]) / (along[k] - along[k - 1]);
        return points[k - 1] + (points[k] - points[k - 1]) * t;
    };
    // The circle through the points kBendReach before and after each metre of the route: on a
    // curve the curve's own radius however the route is sampled; at a corner, how tightly a
    // truck keeping within a lane's width of the line would have to turn.
    int reported = 0;
    float lastReported = -1e9f;
    for (float d = kBendReach; d + kBendReach <= along.back() && reported < kBendsReported; d += 1.f) {
        const glm::vec2 a = pointAt(d - kBendReach), b = pointAt(d), c = pointAt(d + kBendReach);
        const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        const bool back = glm::dot(b - a, c - b) <= 0.f;
        if (std::abs(cross) < 1e-4f && !back) continue;  // straight on
        const float radius =
            back ? 0.f : glm::length(b - a) * glm::length(c - b) * glm::length(c - a) / (2.f * std::abs(cross));
        if (radius < rigs.turningRadius && d - lastReported > 2.f * kBendReach) {
            errors.push_back("route: bends at " + at(glm::vec3(b.x, 0.f, b.y)) + " with a radius of " + metres(radius) +
                             " m, tighter than the rig's turning circle (" + metres(rigs.turningRadius) + " m)");
            ++reported;
            lastReported = d;
        }
    }
}

void checkObjects(const LevelLayout& l, const MapInfo& map, const std::vector<SolidShape>& solids,
                  const std::vector<MapSolid>& named, const RigLimits& rigs, std::vector<std::string>& errors) {
    for (size_t i = 0; i < l.objects.size(); ++i) {
        const PlacedObject& o = l.objects[i];
        const std::string entry = "objects[" + std::to_string(i) + "] (" + o.prefab + ")";
        const Prefab* prefab = findPrefab(o.prefab);
        if (!prefab) continue;  // the reader refuses unknown names
        const glm::vec3 size = entrySize(o, *prefab);
        if (size.x > kLargestSide || size.y > kLargestSide || size.z > kLargestSide)
            errors.push_back(entry + ": a side longer than " + metres(kLargestSide) + " m");
        // A prefab's checks read its settings as the types they should be: one of another type is
        // a fault of the entry, never an exception out of the checker. The checks in the level
        // take the settings as sound, so they wait for that.
        try {
            const std::string fault = prefab->checkSettings ? prefab->checkSettings(o) : std::string();
            if (!fault.empty())
                errors.push_back(entry + ": " + fault);
            else if (prefab->checkInLevel)
                for (const std::string& f : prefab->checkInLevel(o, l, map)) errors.push_back(entry + ": " + f);
        } catch (const nlohmann::json::exception& e) {
            errors.push_back(entry + ": a setting of the wrong type (" + e.what() + ")");
        }
        if (o.position.x < map.boundsMin.x || o.position.x > map.boundsMax.x || o.position.z < map.boundsMin.y ||
            o.position.z > map.boundsMax.y) {
            errors.push_back(entry + ": off the " + map.theme + " map at " + at(o.position));
            continue;
        }
        if (prefab->onRoute) {
            const float off = routeDistance(o.position, l.route);
            if (off > kOnRouteReach)
                errors.push_back(entry + ": " + metres(off) + " m off the route at " + at(o.position) +
                                 "; the truck has to drive through it");
        }
        if (prefab->passageWidth) {
            const float width = prefab->passageWidth(o);
            if (width < rigs.width + 2.f * kPassageMargin)
                errors.push_back(entry + ": " + metres(width) + " m across is too narrow for truck and trailer (" +
                                 metres(rigs.width) + " m wide, with " + metres(kPassageMargin) + " m on each side)");
        }
        const Footprint print = footprintOf(o.position, o.yaw, {size.x, size.z});
        if (o.prefab == "delivery_zone") {
            if (size.z < rigs.length + 2.f * kBayMargin || size.x < rigs.width + 2.f * kBayMargin)
                errors.push_back(entry + ": " + metres(size.x) + " x " + metres(size.z) + " m cannot hold truck and trailer (" +
                                 metres(rigs.width) + " x " + metres(rigs.length) + " m, with " + metres(kBayMargin) +
                                 " m on every side)");
            if (!inside(print, ground(l.route.back().position), kBayMargin))
                errors.push_back("route: ends at " + at(l.route.back().position) + ", outside the delivery zone at " +
                                 at(o.position));
        }
        if (!prefab->clearOfSolids) continue;
        for (size_t k = 0; k < solids.size(); ++k) {
            const SolidShape& s = solids[k];
            if (o.position.y + size.y < s.y0 + kTouch || o.position.y > s.y1 - kTouch) continue;
            if (overlapDepth(print, s.print) > kTouch) {
                errors.push_back(entry + ": inside \"" + named[k].name + "\" at " + at(o.position));
                break;
            }
        }
    }
}

std::string lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

} // namespace

RoadTest::RoadTest(const MapInfo& map) : map_(map) {
    for (const LanePath& lane : map.lanes) {
        glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
        for (const glm::vec3& p : lane.points) {
            lo = glm::min(lo, ground(p));
            hi = glm::max(hi, ground(p));
        }
        laneBoxes_.emplace_back(lo - kRoadReach, hi + kRoadReach);
    }
}

bool RoadTest::onRoad(glm::vec3 p) const {
    const glm::vec2 q = ground(p);
    for (size_t i = 0; i < map_.lanes.size(); ++i) {
        const auto& [lo, hi] = laneBoxes_[i];
        if (q.x < lo.x || q.y < lo.y || q.x > hi.x || q.y > hi.y) continue;
        if (polylineDistance(q, map_.lanes[i].points, ground) <= kRoadReach) return true;
    }
    for (const MapArea& area : map_.areas)
        if (area.kind == MapAreaKind::Yard && inside(footprintOf(area.centre, area.yaw, area.size), q, 0.f)) return true;
    for (const DeliverySpot& spot : map_.spots) {
        if (inside(footprintOf(spot.centre, spot.yaw, spot.size), q, kRoadReach)) return true;
        if (!spot.approach.empty() && polylineDistance(q, spot.approach, ground) <= kRoadReach) return true;
    }
    return false;
}

std::vector<MapSolid> mapSolids(hw::GameObject& mapRoot) {
    std::vector<MapSolid> solids;
    hw::Transform* world = mapRoot.transform().find("World");
    if (!world) return solids;
    for (hw::BoxCollider* box : world->gameObject().getComponentsInChildren<hw::BoxCollider>(true)) {
        if (box->isTrigger) continue;
        const hw::Transform& t = box->transform();
        solids.push_back({box->gameObject().name, t.transformPoint(box->center), box->size * t.lossyScale() * 0.5f,
                          t.rotation()});
    }
    return solids;
}

RigLimits measureRigs(const std::vector<hw::GameObject*>& rigs) {
    RigLimits limits;
    for (hw::GameObject* rig : rigs) {
        glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
        const hw::Transform& frame = rig->transform();
        for (hw::BoxCollider* box : rig->getComponentsInChildren<hw::BoxCollider>(true)) {
            if (box->isTrigger) continue;
            const hw::Transform& t = box->transform();
            const glm::vec3 half = box->size * 0.5f;
            for (int corner = 0; corner < 8; ++corner) {
                const glm::vec3 offset(corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y,
                                       corner & 4 ? half.z : -half.z);
                const glm::vec3 p = frame.inverseTransformPoint(t.transformPoint(box->center + offset));
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
        }
        limits.length = std::max(limits.length, hi.z - lo.z);
        limits.width = std::max(limits.width, hi.x - lo.x);
        const auto* car = rig->getComponent<CarController>();
        if (!car) continue;
        float steered = 0.f, fixed = 0.f;
        int steeredCount = 0, fixedCount = 0;
        for (const AxleInfo& axle : car->axleInfos)
            for (const WheelInfo* w : {&axle.leftWheel, &axle.rightWheel})
                if (hw::WheelCollider* c = w->collider.get()) {
                    const float z = frame.inverseTransformPoint(c->transform().position()).z;
                    (axle.steering ? steered : fixed) += z;
                    ++(axle.steering ? steeredCount : fixedCount);
                }
        if (steeredCount == 0 || fixedCount == 0) continue;
        const float wheelbase = steered / static_cast<float>(steeredCount) - fixed / static_cast<float>(fixedCount);
        // The radius the middle of the rear axles drives at full lock.
        const float steer = glm::radians(car->maxSteeringAngle);
        limits.turningRadius = std::max(limits.turningRadius, wheelbase / std::tan(steer));
    }
    return limits;
}

// The par wants to be there, beatable by a rig at a fast pace, and within the level's clock.
void checkPar(const LevelLayout& layout, std::vector<std::string>& errors) {
    if (layout.parSeconds <= 0.f) {
        errors.push_back("par_seconds: missing; give the autopilot's time with a margin");
        return;
    }
    float length = 0.f;
    for (size_t i = 1; i < layout.route.size(); ++i)
        length += glm::distance(layout.route[i].position, layout.route[i - 1].position);
    const float fastest = length / kFastestRouteSpeed + kParkingSeconds;
    if (layout.parSeconds < fastest)
        errors.push_back("par_seconds: " + metres(layout.parSeconds) + " s is shorter than the " + metres(length) +
                         " m route allows (at least " + metres(fastest) + " s)");
    const float longest = layout.timeLimit > 0.f ? layout.timeLimit + kParkingSeconds : kLongestTimeLimit;
    if (layout.parSeconds > longest)
        errors.push_back("par_seconds: longer than " + metres(longest) + " s" +
                         (layout.timeLimit > 0.f ? " (the time limit and the parking)" : ""));
}

std::vector<std::string> checkLayout(const LevelLayout& layout, const MapInfo& map,
                                     const std::vector<MapSolid>& solids, const RigLimits& rigs) {
    std::vector<std::string> errors;
    if (layout.timeLimit > kLongestTimeLimit) errors.push_back("time_limit: longer than " + metres(kLongestTimeLimit) + " s");
    checkPar(layout, errors);
    if (layout.objects.size() > kMostObjects) {
        errors.push_back("objects: " + std::to_string(layout.objects.size()) + " of them, more than the " +
                         std::to_string(kMostObjects) + " a level may hold");
        return errors;
    }
    if (layout.route.size() >= 2) checkRoute(layout, map, rigs, errors);
    std::vector<SolidShape> shapes;
    shapes.reserve(solids.size());
    for (const MapSolid& s : solids) shapes.push_back(shapeOf(s));
    checkObjects(layout, map, shapes, solids, rigs, errors);
    return errors;
}

const LevelChecker::BuiltMap& LevelChecker::mapOf(const std::string& theme) {
    auto it = maps_.find(theme);
    if (it != maps_.end()) return it->second;
    BuiltMap& built = maps_[theme];
    if (const Theme* t = findTheme(theme)) {
        hw::GameObject* root = t->buildMap(built.info);
        built.solids = mapSolids(*root);
    }
    return built;
}

LevelCheck LevelChecker::check(const std::string& path) {
    registerContent();
    LevelCheck result;
    result.file = path;
    if (!std::filesystem::is_regular_file(path)) {
        result.readable = false;
        result.errors.push_back(kUnreadable);
        return result;
    }
    const BuiltMap& map = mapOf(layoutTheme(path));
    std::string error;
    const auto layout = loadLevelLayout(path, registeredLayoutNames(), map.info, error);
    if (!layout) {
        // The reader names the file first; the verdict carries it already.
        const std::string prefix = path + ": ";
        result.errors.push_back(error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error);
        // The reader's own verdict on the file, not a fault that merely quotes those words.
        result.readable = result.errors.back() != kUnreadable;
        return result;
    }
    // A shipped layout sits in its theme's folder and is named after its level.
    const std::filesystem::path file(path);
    const std::string folder = file.parent_path().filename().string();
    if (findTheme(folder) == nullptr)
        for (const Theme& t : themes())
            if (lower(t.name) == folder && t.name != layout->theme)
                result.errors.push_back("theme: \"" + layout->theme + "\" in the " + t.name + " folder");
    const std::string stem = file.stem().string();
    if (stem.rfind("level", 0) == 0 && stem != "level" + std::to_string(layout->level))
        result.errors.push_back("level: " + std::to_string(layout->level) + " in a file named " + file.filename().string());
    if (!rigsMeasured_) {
        std::vector<hw::GameObject*> trucks;
        for (int k = 0; k < kTruckCount; ++k) {
            hw::GameObject* truck = makeTruck(k);
            hw::Engine::get().markAsTemplate(truck);
            trucks.push_back(truck);
        }
        rigs_ = measureRigs(trucks);
        rigsMeasured_ = true;
    }
    for (std::string& fault : checkLayout(*layout, map.info, map.solids, rigs_)) result.errors.push_back(std::move(fault));
    return result;
}

std::vector<std::string> shippedLayoutFiles() {
    std::vector<std::string> files;
    for (const Theme& t : themes()) {
        const std::filesystem::path folder = std::filesystem::path(contentDir()) / "levels" / lower(t.name);
        std::vector<std::string> here;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec))
            if (e.is_regular_file() && e.path().extension() == ".json") here.push_back(e.path().string());
        // level2 before level10
        std::sort(here.begin(), here.end(), [](const std::string& a, const std::string& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        files.insert(files.end(), here.begin(), here.end());
    }
    return files;
}
