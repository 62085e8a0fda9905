#pragma once
// What a theme map offers the levels, the autopilot and the AI traffic: named points (start
// points, delivery spots, signals), the areas that rules watch (footpaths, parks, yards), the
// walkways pedestrians follow, and a road graph of lane centre lines with their junction
// connections, from which a route between two places is made.
//
// Traffic keeps to the right. All positions are world metres (x east, y up, z north); yaw is
// the heading in degrees, 0 facing +z (north), 90 facing +x (east).
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

enum class MapPointKind {
    Start,     // a place to put the truck: on a lane centre, facing along it, straight road behind
    Delivery,  // a flat clear spot for truck and trailer (see DeliverySpot)
    Signal,    // the stop line of one approach to a junction with traffic-light poles
    Marker,    // any other named place (landmarks, crossings)
};

struct MapPoint {
    std::string name;
    MapPointKind kind = MapPointKind::Marker;
    glm::vec3 position{0.f};
    float yaw = 0.f;  // degrees, see above
};

// A spot where a delivery can end: a clear flat rectangle of `size` (across, along) metres
// centred on `centre`, its long side along `yaw` (the way a truck faces when parked there).
// `approach` leads from a point on lane `approachLane` into the spot; it ends where the
// tractor stands when truck and trailer are centred on the spot. A route to the spot follows it.
struct DeliverySpot {
    std::string name;
    glm::vec3 centre{0.f};
    float yaw = 0.f;
    glm::vec2 size{6.f, 24.f};
    int approachLane = -1;
    std::vector<glm::vec3> approach;
};

// One lane's centre line, driven from its first point to its last. `next` lists the lanes a
// vehicle may take at its end (the turns of a junction, or the road going on).
struct LanePath {
    std::string name;
    std::vector<glm::vec3> points;
    float speedHint = 12.f;  // m/s, a comfortable speed for a loaded truck
    bool connector = false;  // a turn or straight-on path inside a junction
    std::vector<int> next;

    float length() const;
    // The point `s` metres along the lane (clamped to its ends).
    glm::vec3 pointAt(float s) const;
    // Unit heading in the ground plane at `s` metres along.
    glm::vec3 directionAt(float s) const;
    // Distance along the lane of the lane point nearest to `p` (measured in the ground plane).
    float project(glm::vec3 p) const;
};

enum class MapAreaKind {
    Footpath,  // raised pavement beside a road
    Park,      // grass with trees, not for driving
    Yard,      // a drivable yard at road level (depot, construction site, oil field)
};

// An upright box region: centre (y at its floor), size (x across, z along) before turning by yaw.
struct MapArea {
    std::string name;
    MapAreaKind kind = MapAreaKind::Footpath;
    glm::vec3 centre{0.f};
    glm::vec2 size{1.f};
    float yaw = 0.f;
};

// A point of a route, with the speed a truck should hold there (m/s; 0 at the end).
struct RoutePoint {
    glm::vec3 position{0.f};
    float speed = 0.f;
};

struct MapInfo {
    std::string theme;               // "City", "Snow" or "Desert"
    glm::vec2 boundsMin{0.f};        // the drivable world in x and z, metres
    glm::vec2 boundsMax{0.f};
    std::vector<MapPoint> points;
    std::vector<DeliverySpot> spots;
    std::vector<LanePath> lanes;
    std::vector<MapArea> areas;
    // Closed loops (first point not repeated) along pavements and paths, for pedestrians.
    std::vector<std::vector<glm::vec3>> walkways;

    // The named point, or null.
    const MapPoint* point(std::string_view name) const;
    // The named delivery spot, or null.
    const DeliverySpot* spot(std::string_view name) const;
    // Names of the points of one kind, in the order they were added.
    std::vector<std::string> pointNames(MapPointKind kind) const;
    // Index of the lane that runs through `p` (within `maxDistance` metres) in the direction
    // `yaw` (within 45 degrees), the nearest such lane; -1 when none does.
    int laneAt(glm::vec3 p, float yaw, float maxDistance = 3.f) const;

    // A route from the named start point to the named delivery spot: along the start's lane,
    // through the junctions by the quickest lanes (length over speed hint), then the spot's
    // approach. Consecutive points are at most `spacing` metres apart. Empty when either name
    // is unknown, the start is on no lane or no lane path leads there.
    std::vector<RoutePoint> route(std::string_view startName, std::string_view spotName,
                                  float spacing = 8.f) const;
    // The same from any position and heading on a lane.
    std::vector<RoutePoint> route(glm::vec3 from, float yaw, const DeliverySpot& to, float spacing = 8.f) const;
};

// Heading in degrees of a ground-plane direction (0 along +z, 90 along +x).
float yawOf(glm::vec3 direction);
// Unit ground-plane direction of a heading in degrees.
glm::vec3 directionOf(float yaw);
