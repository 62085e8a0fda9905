// The traffic prefabs for level layouts:
//   {"prefab": "traffic_light", "signal": "Signal_J51_W", "starts_red": false, "red_seconds": 6,
//    "control_distance": 36, "cars": [CAR, ...]}        cross traffic released by the light
//   {"prefab": "traffic_cars", "route_distance": 40, "cars": [CAR, ...], "together": false}
//                                                      released when the truck drives into the
//                                                      entry's place (on the route); a pair
//                                                      "together" sets off once, both at once
//   CAR: {"lane": "St2_3_W", "at": 20, "turns": ["left"], "segments": 3, "speed": 8,
//         "model": 0..4, "explodes": false}
//   {"prefab": "truck_handover", "route_distance": 150, "cars": [CAR]}
//                                                      a truck parked where CAR sets off pulls
//                                                      out when the truck drives into the place
//   {"prefab": "parked_car", "position": [x, y, z], "yaw": 90, "model": 1}
//   {"prefab": "pedestrians", "position": [x, y, z], "count": 6}
//                                                      walking the walkways nearest the place
//   {"prefab": "pursuer", "position": [x, y, z], "wander": [1, 12]}
//                                                      a stray bull wandering in a box about its
//                                                      place, charging a truck that comes near
//   {"prefab": "shuttle", "position": [x, y, z], "yaw": 90, "length": 14}
//                                                      a forklift shuttling in a yard
//   {"prefab": "footpath_check", "area": "Footpath_41E"}   (a map footpath, or a position, yaw and size)
//   {"prefab": "detour_check", "position": [x, y, z], "yaw": 0, "size": [8, 4, 6]}
//   {"prefab": "direction_hint", "route_distance": 100, "arrow": "RightTurn"}
//                                                      shows the arrow as the truck passes
//   {"prefab": "wrong_lane", "position": ..., "size": ..., "passed_at": [x, y, z]}
//                                                      passed_at: where the truck has passed
//                                                      legitimately and the volume goes off
#include "content/levels/prefabs.h"
#include "content/traffic/traffic.h"
#include "engine/audio/clip_library.h"
#include "engine/audio/clip_synth.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/paths/path_mover.h"
#include "engine/physics/collider.h"
#include "game/rules/ai_traffic.h"
#include "game/rules/traffic_rules.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

using nlohmann::json;

namespace {

// What a rig is held to when it meets a light's control volume: the slowest stop the checker
// asks a loaded truck to make (m/s²), the fastest it comes (m/s), and room left at the line.
constexpr float kLightStopDecel = 2.f;
constexpr float kRouteTopSpeed = 11.f;
constexpr float kLineMargin = 2.f;
constexpr float kLongestControlDistance = 90.f;
// Room a car keeps at its spawn from the truck's rig at the start and from other cars, metres.
constexpr float kSpawnRoom = 7.f;
constexpr float kRigLength = 17.f;
// How near a car's path may come to the delivery bay's edge, metres.
constexpr float kBayRoom = 1.f;
constexpr int kMostCars = 12;
constexpr int kMostPedestrians = 16;

const json& field(const json& j, const char* key) {
    static const json none;
    const auto it = j.find(key);
    return it == j.end() ? none : *it;
}

CarRoute carRouteOf(const json& c) {
    CarRoute r;
    r.startLane = c.value("lane", std::string());
    r.startDistance = c.value("at", 0.f);
    if (const json& turns = field(c, "turns"); turns.is_array())
        for (const json& t : turns)
            if (t.is_string()) r.turns.push_back(t.get<std::string>());
    r.segments = c.value("segments", static_cast<int>(r.turns.size()) + 2);
    r.speed = c.value("speed", 8.f);
    return r;
}

// The form of a "cars" list: what is wrong, or "".
std::string carsFormFault(const PlacedObject& o) {
    const json& cars = field(o.settings, "cars");
    if (cars.is_null()) return "";
    if (!cars.is_array() || cars.size() > static_cast<size_t>(kMostCars))
        return "cars: expected a list of at most " + std::to_string(kMostCars) + " cars";
    for (size_t i = 0; i < cars.size(); ++i) {
        const json& c = cars[i];
        const std::string at = "cars[" + std::to_string(i) + "]";
        if (!c.is_object() || !field(c, "lane").is_string()) return at + ": expected an object with a \"lane\"";
        if (!settingWithin(c, "speed", 2.0, 16.0)) return at + ".speed: expected 2 to 16 m/s";
        if (!settingWithin(c, "segments", 1.0, 8.0)) return at + ".segments: expected 1 to 8";
        if (!settingWithin(c, "model", 0.0, kCarModels - 1.0))
            return at + ".model: expected 0 to " + std::to_string(kCarModels - 1);
        if (const json& turns = field(c, "turns"); !turns.is_null()) {
            if (!turns.is_array()) return at + ".turns: expected a list";
            for (const json& t : turns)
                if (!t.is_string() || (t != "left" && t != "right" && t != "straight"))
                    return at + ".turns: expected \"left\", \"right\" or \"straight\"";
        }
    }
    return "";
}

// Builds the cars of an entry into `group`; a car whose path cannot be made is left out with a
// log line (the checker refuses such a layout before it ships).
void buildCars(const PlacedObject& o, const MapInfo& map, hw::GameObject* level, VehicleManager& group) {
    const json& cars = field(o.settings, "cars");
    if (!cars.is_array() || cars.empty()) return;
    hw::GameObject* explosion = nullptr;
    for (const json& c : cars) {
        std::string error;
        const CarRoute route = carRouteOf(c);
        const auto path = carPath(map, route, error);
        if (path.size() < 2) {
            hw::logLine("Traffic: a car left out: " + error);
            continue;
        }
        const bool explodes = c.value("explodes", false);
        if (explodes && !explosion) explosion = makeExplosionTemplate(level);
        hw::GameObject* car = makeTrafficCar(level, c.value("model", 0), path, route.speed, explodes, explosion);
        group.mscript_goVehicle.emplace_back(car->getComponent<hw::PathMover>());
    }
}

// A footprint on the ground: centre, unit axes (across, along) and half sides.
struct Print {
    glm::vec2 centre, across, along, half;
    bool contains(glm::vec3 p, float margin) const {
        const glm::vec2 d = glm::vec2(p.x, p.z) - centre;
        return std::abs(glm::dot(d, across)) <= half.x + margin && std::abs(glm::dot(d, along)) <= half.y + margin;
    }
};

Print printOf(glm::vec3 centre, float yaw, glm::vec2 size) {
    const glm::vec3 a = directionOf(yaw);
    return {{centre.x, centre.z}, {a.z, -a.x}, {a.x, a.z}, size * 0.5f};
}

// Where every car of the level sets off (and what it is, for the faults).
struct Spawn {
    glm::vec3 at;
    std::string what;
};

std::vector<Spawn> spawnsOf(const LevelLayout& l, const MapInfo& map) {
    std::vector<Spawn> spawns;
    for (size_t i = 0; i < l.objects.size(); ++i) {
        const PlacedObject& o = l.objects[i];
        if (o.prefab == "parked_car") spawns.push_back({o.position, "objects[" + std::to_string(i) + "]"});
        const json& cars = field(o.settings, "cars");
        // Cars not in their form are that entry's own fault.
        if (!cars.is_array() || !carsFormFault(o).empty()) continue;
        for (size_t k = 0; k < cars.size(); ++k) {
            std::string error;
            const auto path = carPath(map, carRouteOf(cars[k]), error);
            if (!path.empty())
                spawns.push_back({path.front(), "objects[" + std::to_string(i) + "].cars[" + std::to_string(k) + "]"});
        }
    }
    return spawns;
}

// The faults of an entry's cars in its level: paths that cannot be made, that cross the
// delivery bay, and spawns inside the rig at the start or another car.
std::vector<std::string> carFaults(const PlacedObject& o, const LevelLayout& l, const MapInfo& map) {
    std::vector<std::string> faults;
    const json& cars = field(o.settings, "cars");
    if (!cars.is_array()) return faults;
    const PlacedObject* bay = nullptr;
    for (const PlacedObject& p : l.objects)
        if (p.prefab == "delivery_zone") bay = &p;
    const std::vector<Spawn> spawns = spawnsOf(l, map);
    const glm::vec3 back = -directionOf(l.startYaw);
    for (size_t k = 0; k < cars.size(); ++k) {
        const std::string at = "cars[" + std::to_string(k) + "]";
        std::string error;
        const auto path = carPath(map, carRouteOf(cars[k]), error);
        if (path.size() < 2) {
            faults.push_back(at + ": " + error);
            continue;
        }
        if (bay) {
            const Print print = printOf(bay->position, bay->yaw, {bay->size.x, bay->size.z});
            for (const glm::vec3& p : path)
                if (print.contains(p, kBayRoom + 1.f)) {
                    faults.push_back(at + ": its path crosses the delivery bay near (" + std::to_string(static_cast<int>(p.x)) +
                                     ", " + std::to_string(static_cast<int>(p.z)) + ")");
                    break;
                }
        }
        // The rig at the start covers the start point and kRigLength metres behind it.
        const glm::vec3 s = path.front();
        for (float d = 0.f; d <= kRigLength; d += 1.f)
            if (glm::length(glm::vec2(s.x, s.z) - glm::vec2(l.startPosition.x + back.x * d, l.startPosition.z + back.z * d)) <
                0.5f * kSpawnRoom) {
                faults.push_back(at + ": sets off inside the truck at its start");
                break;
            }
        for (const Spawn& other : spawns) {
            if (other.at == s) continue;
            if (glm::length(other.at - s) < kSpawnRoom) {
                faults.push_back(at + ": sets off inside " + other.what);
                break;
            }
        }
    }
    return faults;
}

// The lanes coming in at a stop line: two for the avenue and the boulevard, one elsewhere.
float approachWidth(const MapInfo& map, const PlacedObject& o) {
    int lanes = 0;
    const glm::vec3 ahead = directionOf(o.yaw);
    for (const LanePath& lane : map.lanes) {
        if (lane.connector || lane.points.empty()) continue;
        const glm::vec3 end = lane.points.back();
        if (glm::length(glm::vec2(end.x - o.position.x, end.z - o.position.z)) < 4.5f &&
            glm::dot(lane.directionAt(lane.length()), ahead) > 0.7f)
            ++lanes;
    }
    return lanes >= 2 ? 7.4f : 4.6f;
}

// The route's speed at the point nearest `p`, and how far off the route `p` lies.
float routeSpeedNear(const std::vector<RoutePoint>& route, glm::vec3 p, float& off) {
    off = 1e9f;
    float speed = kRouteTopSpeed;
    const glm::vec2 q(p.x, p.z);
    for (size_t i = 1; i < route.size(); ++i) {
        const glm::vec2 a(route[i - 1].position.x, route[i - 1].position.z), b(route[i].position.x, route[i].position.z);
        const glm::vec2 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0.f ? std::clamp(glm::dot(q - a, ab) / len2, 0.f, 1.f) : 0.f;
        const float d = glm::length(a + ab * t - q);
        if (d < off) {
            off = d;
            const float hint = route[i].speed;
            speed = hint > 0.f ? std::min(hint, kRouteTopSpeed) : kRouteTopSpeed;
        }
    }
    return speed;
}

std::vector<std::string> lightFaults(const PlacedObject& o, const LevelLayout& l, const MapInfo& map) {
    std::vector<std::string> faults = carFaults(o, l, map);
    const float distance = o.settings.value("control_distance", 36.f);
    float lineOff = 0.f;
    routeSpeedNear(l.route, o.position, lineOff);
    if (lineOff > 3.f) return faults;  // a light the truck does not come to
    const glm::vec3 control = o.position - directionOf(o.yaw) * distance;
    float controlOff = 0.f;
    const float v = routeSpeedNear(l.route, control, controlOff);
    if (controlOff > 3.f)
        faults.push_back("control_distance: the control volume lies off the route (" + std::to_string(static_cast<int>(controlOff)) +
                         " m); the truck would never reach the light's control");
    const float needed = v * v / (2.f * kLightStopDecel) + kLineMargin;
    if (distance < needed)
        faults.push_back("control_distance: " + std::to_string(static_cast<int>(distance)) + " m before the stop line; a rig at " +
                         std::to_string(static_cast<int>(v)) + " m/s needs " + std::to_string(static_cast<int>(std::ceil(needed))) +
                         " m to stop");
    return faults;
}

std::string lightSettingsFault(const PlacedObject& o) {
    if (!o.settings.contains("signal")) return "signal: a traffic light stands at a map signal";
    const double red = o.settings.value("red_seconds", 6.0);
    if (red < 1.0 || red > 60.0) return "red_seconds: expected 1 to 60";
    const double control = o.settings.value("control_distance", 36.0);
    if (control < 5.0 || control > kLongestControlDistance)
        return "control_distance: expected 5 to " + std::to_string(static_cast<int>(kLongestControlDistance)) + " m";
    return carsFormFault(o);
}

// A deep thump with a crackling tail.
std::vector<float> explosionSound(hw::synth::Track& t) {
    using namespace hw::synth;
    Noise rng(0xb00au);
    ring(t, 0.0, 48.0, 0.9f, 0.35);
    ring(t, 0.0, 31.0, 0.7f, 0.5);
    noiseBurst(t, rng, 0.0, 1.f, 0.002, 0.45, LowPass(900.0, t.rate));
    noiseBurst(t, rng, 0.05, 0.5f, 0.01, 0.9, LowPass(300.0, t.rate));
    for (int k = 0; k < 24; ++k)
        noiseBurst(t, rng, rng.range(0.2f, 1.6f), rng.range(0.05f, 0.2f), 0.0005, 0.02, HighPass(1500.0, t.rate));
    return oneShotFinished(t, 0.95f);
}

void registerExplosionSound() {
    constexpr int rate = 44100;
    const int64_t samples = hw::synth::samplesOf(2.2, rate);
    hw::ClipLibrary::get().add(std::make_shared<hw::AudioClip>("explosion", rate, samples, [samples] {
        hw::synth::Track t(rate, samples, false);
        return explosionSound(t);
    }));
}

} // namespace

void registerTrafficPrefabs() {
    registerExplosionSound();
    registerPrefab(
        "traffic_light",
        {.build =
             [](const PlacedObject& o, glm::vec3, hw::GameObject* level, LevelRoute& r) {
                 if (!r.map) return;
                 const std::string signal = o.settings.value("signal", std::string());
                 const MapPoint* point = r.map->point(signal);
                 if (!point) return;
                 TrafficLightSetup setup;
                 setup.startsRed = o.settings.value("starts_red", false);
                 setup.redSeconds = o.settings.value("red_seconds", 6.f);
                 setup.controlDistance = o.settings.value("control_distance", 36.f);
                 setup.laneWidth = approachWidth(*r.map, o);
                 const std::string arm = signal.substr(std::string("Signal_").size());
                 TrafficLightManager* light = makeTrafficLight(level, *point, r.map->point("SignalPole_" + arm), setup);
                 buildCars(o, *r.map, level, *light->mscript_vehiclemgr);
             },
         .defaultSize = {5.f, 6.f, 2.f},
         .checkSettings = lightSettingsFault,
         .checkInLevel = lightFaults});
    registerPrefab("traffic_cars",
                   {.build =
                        [](const PlacedObject& o, glm::vec3 size, hw::GameObject* level, LevelRoute& r) {
                            if (!r.map) return;
                            hw::GameObject* release = hw::createObject("TrafficRelease", level);
                            release->transform().setPosition(o.position + glm::vec3(0.f, 2.f, 0.f));
                            release->transform().setEulerAngles({0.f, o.yaw, 0.f});
                            auto* box = release->addComponent<hw::BoxCollider>();
                            box->isTrigger = true;
                            box->size = {size.x, 4.f, size.z};
                            auto* group = release->addComponent<VehicleManager>();
                            buildCars(o, *r.map, level, *group);
                            // A pair that sets off together, once; any other group on every entry.
                            if (o.settings.value("together", false) && group->mscript_goVehicle.size() == 2) {
                                auto* pair = release->addComponent<CrashActivator>();
                                pair->mscript_car1 = group->mscript_goVehicle[0];
                                pair->mscript_car2 = group->mscript_goVehicle[1];
                            } else {
                                release->addComponent<ActivateCarTrig>()->mscript_actVehicle = group;
                            }
                        },
                    .defaultSize = {10.f, 4.f, 3.f},
                    .onRoute = true,
                    .checkSettings = [](const PlacedObject& o) -> std::string {
                        if (const json& together = field(o.settings, "together"); !together.is_null()) {
                            const json& cars = field(o.settings, "cars");
                            if (!together.is_boolean() || (together.get<bool>() && (!cars.is_array() || cars.size() != 2)))
                                return "together: true for a pair of exactly two cars";
                        }
                        return carsFormFault(o);
                    },
                    .checkInLevel = carFaults});
    registerPrefab("truck_handover",
                   {.build =
                        [](const PlacedObject& o, glm::vec3 size, hw::GameObject* level, LevelRoute& r) {
                            if (!r.map) return;
                            hw::GameObject* volume = hw::createObject("TruckHandOver", level);
                            volume->transform().setPosition(o.position + glm::vec3(0.f, 2.f, 0.f));
                            volume->transform().setEulerAngles({0.f, o.yaw, 0.f});
                            auto* box = volume->addComponent<hw::BoxCollider>();
                            box->isTrigger = true;
                            box->size = {size.x, 4.f, size.z};
                            auto* group = volume->addComponent<VehicleManager>();
                            buildCars(o, *r.map, level, *group);
                            if (group->mscript_goVehicle.size() != 1) return;
                            // The parked truck and the one that drives off stand on the same spot:
                            // the truck entering swaps the first for the second and sets it going.
                            hw::GameObject* driving = &group->mscript_goVehicle.front()->gameObject();
                            const json& car = field(o.settings, "cars")[0];
                            auto* handOver = volume->addComponent<ChangeToAItruck>();
                            handOver->truckMenu = driving;
                            handOver->mainTruck = makeParkedCar(level, car.value("model", 0), driving->transform().position(),
                                                                driving->transform().eulerAngles().y);
                            volume->addComponent<ActivateCarTrig>()->mscript_actVehicle = group;
                        },
                    .defaultSize = {10.f, 4.f, 3.f},
                    .onRoute = true,
                    .checkSettings = [](const PlacedObject& o) -> std::string {
                        const json& cars = field(o.settings, "cars");
                        if (!cars.is_array() || cars.size() != 1) return "cars: a hand-over has exactly one truck";
                        return carsFormFault(o);
                    },
                    .checkInLevel = carFaults});
    registerPrefab("parked_car",
                   {.build = [](const PlacedObject& o, glm::vec3, hw::GameObject* level,
                                LevelRoute&) { makeParkedCar(level, o.settings.value("model", 1), o.position, o.yaw); },
                    .defaultSize = {1.9f, 1.6f, 4.6f},
                    .checkSettings = [](const PlacedObject& o) -> std::string {
                        return settingWithin(o.settings, "model", 0.0, kCarModels - 1.0)
                                   ? ""
                                   : "model: expected 0 to " + std::to_string(kCarModels - 1);
                    }});
    registerPrefab(
        "pedestrians",
        {.build =
             [](const PlacedObject& o, glm::vec3, hw::GameObject* level, LevelRoute& r) {
                 if (!r.map) return;
                 // The walkways passing nearest the place, one pedestrian after another round them.
                 std::vector<std::pair<float, size_t>> near;
                 for (size_t w = 0; w < r.map->walkways.size(); ++w) {
                     float best = 1e9f;
                     for (const glm::vec3& p : r.map->walkways[w]) best = std::min(best, glm::length(p - o.position));
                     near.push_back({best, w});
                 }
                 std::sort(near.begin(), near.end());
                 const int count = o.settings.value("count", 6);
                 const size_t ways = std::min<size_t>(near.size(), 4);
                 for (int k = 0; k < count && ways > 0; ++k) {
                     const auto& walkway = r.map->walkways[near[static_cast<size_t>(k) % ways].second];
                     // Spread along the walkway: start from points around it in turn.
                     const glm::vec3 from = walkway[(static_cast<size_t>(k) * 7 + 3) % walkway.size()];
                     const glm::vec3 start = glm::mix(o.position, from, 0.35f + 0.13f * static_cast<float>(k % 5));
                     makePedestrian(level, walkway, start, 1.1f + 0.1f * static_cast<float>(k % 4), k % 2 == 1, k);
                 }
             },
         .defaultSize = {1.f, 2.f, 1.f},
         .clearOfSolids = false,
         .checkSettings = [](const PlacedObject& o) -> std::string {
             return settingWithin(o.settings, "count", 1.0, kMostPedestrians)
                        ? ""
                        : "count: expected 1 to " + std::to_string(kMostPedestrians);
         }});
    registerPrefab("pursuer",
                   {.build =
                        [](const PlacedObject& o, glm::vec3, hw::GameObject* level, LevelRoute&) {
                            const json& w = field(o.settings, "wander");
                            const glm::vec2 wander = w.is_array() && w.size() == 2 && w[0].is_number() && w[1].is_number()
                                                         ? glm::vec2(w[0].get<float>(), w[1].get<float>())
                                                         : glm::vec2(3.f, 6.f);
                            makePursuer(level, o.position, wander);
                        },
                    .defaultSize = {1.2f, 2.f, 2.6f},
                    .checkSettings = [](const PlacedObject& o) -> std::string {
                        const json& w = field(o.settings, "wander");
                        if (w.is_null()) return "";
                        if (!w.is_array() || w.size() != 2 || !w[0].is_number() || !w[1].is_number() || w[0].get<double>() < 0.5 ||
                            w[1].get<double>() < 0.5 || w[0].get<double>() > 30 || w[1].get<double>() > 30)
                            return "wander: expected [x, z] half sides of 0.5 to 30 m";
                        return "";
                    }});
    registerPrefab("shuttle",
                   {.build = [](const PlacedObject& o, glm::vec3, hw::GameObject* level,
                                LevelRoute&) { makeShuttle(level, o.position, o.yaw, o.settings.value("length", 14.f)); },
                    .defaultSize = {1.5f, 2.5f, 2.5f},
                    .checkSettings = [](const PlacedObject& o) -> std::string {
                        const double length = o.settings.value("length", 14.0);
                        return length < 8.0 || length > 40.0 ? "length: expected 8 to 40 m" : "";
                    }});
    registerPrefab("footpath_check",
                   {.build = [](const PlacedObject& o, glm::vec3 size, hw::GameObject* level,
                                LevelRoute&) { makeRuleVolume(level, "footpath", o.position, o.yaw, {size.x, size.z}); },
                    .defaultSize = {4.f, 4.f, 20.f}});
    registerPrefab("detour_check",
                   {.build = [](const PlacedObject& o, glm::vec3 size, hw::GameObject* level,
                                LevelRoute&) { makeRuleVolume(level, "detour", o.position, o.yaw, {size.x, size.z}); },
                    .defaultSize = {8.f, 4.f, 4.f},
                    .checkInLevel = [](const PlacedObject& o, const LevelLayout& l, const MapInfo&) {
                        std::vector<std::string> faults;
                        const glm::vec3 size = o.settings.contains("size") ? o.size : glm::vec3(8.f, 4.f, 4.f);
                        const Print print = printOf(o.position, o.yaw, {size.x, size.z});
                        for (const RoutePoint& p : l.route)
                            if (print.contains(p.position, 1.5f)) {
                                faults.push_back("the route runs through the detour");
                                break;
                            }
                        return faults;
                    }});
    registerPrefab("direction_hint",
                   {.build = [](const PlacedObject& o, glm::vec3 size, hw::GameObject* level,
                                LevelRoute&) { makeDirectionHint(level, o.settings.value("arrow", std::string()), o.position, o.yaw, size.x); },
                    .defaultSize = {10.f, 4.f, 3.f},
                    .onRoute = true,
                    .checkSettings = [](const PlacedObject& o) -> std::string {
                        const std::string arrow = o.settings.value("arrow", std::string());
                        if (arrow == "RightTurn" || arrow == "LeftTurn" || arrow == "Uturn" || arrow == "Ahead") return "";
                        return "arrow: expected \"RightTurn\", \"LeftTurn\", \"Uturn\" or \"Ahead\"";
                    }});
    registerPrefab("wrong_lane",
                   {.build =
                        [](const PlacedObject& o, glm::vec3 size, hw::GameObject* level, LevelRoute&) {
                            hw::GameObject* lane = makeRuleVolume(level, "wrong_lane", o.position, o.yaw, {size.x, size.z});
                            glm::vec3 passed{0.f};
                            const json& at = field(o.settings, "passed_at");
                            if (!at.is_array() || at.size() != 3) return;
                            for (size_t i = 0; i < 3; ++i) passed[static_cast<int>(i)] = at[i].get<float>();
                            makeRuleVolume(level, "wrong_lane_end", passed, o.yaw, {size.x, 3.f}, lane);
                        },
                    .defaultSize = {3.5f, 4.f, 20.f},
                    .checkSettings = [](const PlacedObject& o) -> std::string {
                        const json& at = field(o.settings, "passed_at");
                        if (at.is_null()) return "";
                        if (!at.is_array() || at.size() != 3 || !at[0].is_number() || !at[1].is_number() || !at[2].is_number())
                            return "passed_at: expected 3 numbers [x, y, z]";
                        return "";
                    }});
}
