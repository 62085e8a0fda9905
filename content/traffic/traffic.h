#pragma once
// Traffic for the City levels: traffic lights hung on the map's signal poles, path-driven cars
// and a box truck on the lanes, parked cars, pedestrians walking the pavements, the explosion
// a crashed car leaves, the rule volumes (footpath, detour, wrong lane) and the warning images
// the rules show.
//
// Builders make their objects with createObject in the scene being built, under `parent` (a
// level object at the world origin). Positions are world metres (x east, y up, z north), yaw in
// degrees (0 faces +z, 90 faces +x). Nothing here needs a window.
#include "content/maps/map_info.h"
#include "engine/core/game_object.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

class TrafficLightManager;
class VehicleManager;

// Where a path-driven car sets off and how it goes: `startLane` (a lane of the map) at
// `startDistance` metres along it, then at each junction the turn of `turns` in order
// ("left", "right", "straight"), then straight on (or right where straight is not offered)
// until `segments` road segments have been driven. It drives at `speed` m/s.
struct CarRoute {
    std::string startLane;
    float startDistance = 0.f;
    std::vector<std::string> turns;
    int segments = 3;
    float speed = 8.f;
};

// The points (every few metres) a car on `route` follows over `map`, its start first; empty
// with `error` set when the lane is unknown, the distance is not on it or a turn is not offered.
std::vector<glm::vec3> carPath(const MapInfo& map, const CarRoute& route, std::string& error);

// Car models: 0 hatchback, 1 saloon, 2 taxi, 3 van, 4 box truck. Others wrap round.
constexpr int kCarModels = 5;

// A path-driven car "TrafficCar" (tag "AICars"; the box truck is "TrafficTruck", with
// AiTruckCollide as a computer-driven truck has) of `model`
// following `path`: a kinematic body with a solid box, its PathMover disabled until its group
// is released, CarAIMovementController and AIcarCollision. With `explodes` its first contact
// leaves a copy of `explosion` (a template from makeExplosionTemplate) at its front.
hw::GameObject* makeTrafficCar(hw::GameObject* parent, int model, const std::vector<glm::vec3>& path, float speed,
                               bool explodes, hw::GameObject* explosion);

// A parked car "ParkedCar" (tag "AICars", a static solid box): the truck knocks it away.
hw::GameObject* makeParkedCar(hw::GameObject* parent, int model, glm::vec3 position, float yaw);

// The explosion template "Explosion" (inactive, a template): a fireball that swells and fades,
// a column of smoke and the "explosion" clip; each copy removes itself after 8 s.
hw::GameObject* makeExplosionTemplate(hw::GameObject* parent);

// A traffic light on the map's pole for `signal` (a Signal point of the map): TrafficLightManager
// on the object "TrafficLight" with red, amber and green lamps on both heads of the pole, the
// stop-line volume "StopLine" (RuleBreakCheck; across the lanes coming in, switched on while
// red) and the control volume "TrafficControl" (TrafficControlTrig) `controlDistance` metres
// before the line. Its VehicleManager holds the cars it releases.
struct TrafficLightSetup {
    bool startsRed = false;
    float redSeconds = 6.f;
    float controlDistance = 30.f;
    float laneWidth = 5.f;  // across the lanes coming in, metres
};
TrafficLightManager* makeTrafficLight(hw::GameObject* parent, const MapPoint& signal, const MapPoint* pole,
                                      const TrafficLightSetup& setup);

// A pedestrian "Pedestrian" walking the loop `walkway` from its point nearest `near`, at `speed`
// m/s, counter-clockwise unless `reverse`: a jointed figure whose legs and arms swing with its
// stride (PedestrianWalk), MenDeath with its hidden dead body, a kinematic capsule.
hw::GameObject* makePedestrian(hw::GameObject* parent, const std::vector<glm::vec3>& walkway, glm::vec3 near,
                               float speed, bool reverse, int look);

// The pursuer "Pursuer": a stray bull that wanders in a box about `home` (`wander` half sides,
// metres) and charges the truck while any of the rig is inside its 18 m volume; a health bar
// over it wears down with each of the truck's blows (Enemy). A kinematic body with a solid box.
hw::GameObject* makePursuer(hw::GameObject* parent, glm::vec3 home, glm::vec2 wander);

// A forklift shuttling in a yard: StraightVehicle between the marks "ShuttleStart" (at
// `start`) and "ShuttleEnd" (`length` metres on along `yaw`), easing in near each and turning
// about at the volumes tagged "Wp2" and "Wp1" 3 m short of the ends.
hw::GameObject* makeShuttle(hw::GameObject* parent, glm::vec3 start, float yaw, float length);

// A rule volume (4 m high, standing on the ground) of `size` (across, along) with the behaviour
// of `kind`: "footpath" FootPathChecker, "detour" DetourCheck, "wrong_lane" WrongLaneTrig,
// "wrong_lane_end" RemoveTrig (switching off `wrongLane`). Detours are marked with barrier
// boards and cones, so the player sees where not to go.
hw::GameObject* makeRuleVolume(hw::GameObject* parent, const std::string& kind, glm::vec3 centre, float yaw,
                               glm::vec2 size, hw::GameObject* wrongLane = nullptr);

// A direction hint volume named `arrow` ("RightTurn", "LeftTurn", "Uturn", "Ahead"; DirectionUI)
// across the road at `centre`, `width` wide: the truck entering it shows that arrow on the
// level's hint image for 3 s.
hw::GameObject* makeDirectionHint(hw::GameObject* parent, const std::string& arrow, glm::vec3 centre, float yaw,
                                  float width);

// The hint image "DirectionArrow" (tag "DirectionHint", hidden until a hint shows it) and the
// warning images of the traffic rules on `canvas`, hidden: "LawBreakWarning" (tag
// "LawBreak"), "FootpathWarning" ("FPwarning"), "DetourWarningImage" ("DetourWarning") and
// "WrongLaneWarningImage" ("WrongLaneWarning"); each fades as a whole (a CanvasGroup).
void makeTrafficWarnings(hw::GameObject* canvas);

// Registers the traffic prefabs for level layouts ("traffic_light", "traffic_cars",
// "parked_car", "pedestrians", "pursuer", "shuttle", "footpath_check", "detour_check",
// "wrong_lane", "direction_hint") and the "explosion" clip.
void registerTrafficPrefabs();
