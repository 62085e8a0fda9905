#pragma once
// The level checker: what a broken layout would otherwise show only when someone drives it.
// Beyond what reading a layout checks (its JSON form, every field, names on the map, numbers
// finite), it checks the layout against its built map and the trucks: the route starts at the
// start point, keeps to the roads, bends no tighter than the rig can turn and ends in the
// delivery zone; the zone holds truck and trailer; every object lies on the map, clear of the
// map's buildings and walls, and the ones the truck drives through lie on the
// route; every prefab's own settings are in range.
#include "content/levels/level_layout.h"
#include "content/maps/map_info.h"
#include "engine/core/game_object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <string>
#include <vector>

// One solid box of a map, in world space.
struct MapSolid {
    std::string name;  // the object the box is on
    glm::vec3 centre{0.f};
    glm::vec3 halfSize{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
};

// The solid boxes of a map's buildings and walls: every solid box collider under the "World" of a
// map built with mapkit::MapBuilder. Props (lamps, trees, benches) are left out: a zone across
// the road may well reach over the lamp at its kerb.
std::vector<MapSolid> mapSolids(hw::GameObject& mapRoot);

// Where a truck may drive on a map: within reach of a lane's centre line, in a yard, in or near a
// delivery spot and along its approach. Made once for a map (it keeps each lane's bounds, so a
// point far from a lane skips it); the map must outlive it.
class RoadTest {
public:
    explicit RoadTest(const MapInfo& map);
    bool onRoad(glm::vec3 p) const;

private:
    const MapInfo& map_;
    std::vector<std::pair<glm::vec2, glm::vec2>> laneBoxes_;  // each lane's ground bounds, widened by the reach
};

// What the trucks can do, for the most demanding of T1 to T5: the radius of the tightest circle
// the middle of the tractor's rear axles drives (wheelbase over the tangent of full lock), and
// the length and width of truck with trailer.
struct RigLimits {
    float turningRadius = 0.f;
    float length = 0.f;
    float width = 0.f;
};

// Measures rigs as the truck prefab builds them (a tractor with its trailers; the level scene's
// truck templates, say): the limits of the most demanding.
RigLimits measureRigs(const std::vector<hw::GameObject*>& rigs);

// The faults of a layout (read and parsed already) on its map; empty when it is sound. Each
// names its entry: "<entry>: <what is wrong>".
std::vector<std::string> checkLayout(const LevelLayout& layout, const MapInfo& map,
                                     const std::vector<MapSolid>& solids, const RigLimits& rigs);

// One layout file's verdict. `readable` is false when the file could not be read at all.
struct LevelCheck {
    std::string file;
    bool readable = true;
    std::vector<std::string> errors;
    bool ok() const { return readable && errors.empty(); }
};

// Checks layout files one after another, building each theme's map once (in the active scene,
// so call it with the engine set up and no scene running) and the trucks once.
class LevelChecker {
public:
    LevelCheck check(const std::string& path);

private:
    struct BuiltMap {
        MapInfo info;
        std::vector<MapSolid> solids;
    };
    const BuiltMap& mapOf(const std::string& theme);

    std::map<std::string, BuiltMap> maps_;
    bool rigsMeasured_ = false;
    RigLimits rigs_;
};

// Every layout the game ships: each theme's folder under content/levels, in theme and file order.
std::vector<std::string> shippedLayoutFiles();
