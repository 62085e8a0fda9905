#pragma once
// The way through a level, kept on its level object for the autopilot: the route from the start
// point to where the tractor stops in the delivery zone, and the places on the way where the
// truck has to creep (zones that hand over, drop or lift cargo).
#include "content/maps/map_info.h"
#include "engine/core/component.h"

#include <vector>

class LevelRoute : public hw::Component {
public:
    std::vector<RoutePoint> route;
    std::vector<glm::vec3> creepPoints;
    // The theme's map while the level is being built (lanes, signals, footpaths for the prefabs
    // that need them); null outside the build.
    const MapInfo* map = nullptr;
};
