// The zones' prefabs for level layouts: the bays and zones of the delivery and failure rules,
// road blocks and save points.
#include "content/levels/prefabs.h"
#include "content/zones/zones.h"

#include <string>

namespace {

// Drops the height: the result's x is the width and its y the length along the object's own z
// axis, which is how the makers read a glm::vec2 size. Zones built from a footprint have a fixed
// trigger height, so the height in a layout's size has no effect on them.
glm::vec2 footprint(glm::vec3 size) { return {size.x, size.z}; }

// A setting of an entry that, when given, must be a number within [lo, hi].
std::string numberWithin(const PlacedObject& o, const char* key, int lo, int hi) {
    // An empty string means the setting is accepted, other text is the complaint. For "loads" with
    // 1 and 6 it reads "loads: expected a number from 1 to 6".
    return settingWithin(o.settings, key, lo, hi)
               ? ""
               : std::string(key) + ": expected a number from " + std::to_string(lo) + " to " + std::to_string(hi);
}

} // namespace

void registerZonePrefabs() {
    registerPrefab("delivery_zone",
                   {.build = [](const PlacedObject& o, glm::vec3 size, hw::GameObject* level,
                                LevelRoute&) { makeDeliveryZone(level, o.position, o.yaw, footprint(size)); },
                    .defaultSize = {6.f, 3.f, 24.f}});
    registerPrefab("handover_zone",
                   {.build = [](const PlacedObject& o, glm::vec3 size, hw::GameObject* level, LevelRoute& r) {
                        makeHandOverZone(level, o.position, o.yaw, footprint(size));
                        // The bay's centre also joins the route's creepPoints. The load drop and
                        // the lift do the same, while the delivery zone leaves the route alone.
                        r.creepPoints.push_back(o.position);
                    },
                    .defaultSize = {5.f, 3.f, 10.f},
                    .onRoute = true});
    registerPrefab("load_drop_zone",
                   {.build = [](const PlacedObject& o, glm::vec3 size, hw::GameObject* level, LevelRoute& r) {
                        // Four crates when the layout gives no "loads". The range checked below
                        // matches the clamp in makeLoadDropZone, so an accepted whole number is
                        // not altered there; change the two together.
                        makeLoadDropZone(level, o.position, o.yaw, o.settings.value("loads", 4), footprint(size));
                        r.creepPoints.push_back(o.position);
                    },
                    .defaultSize = {5.f, 3.f, 10.f},
                    .onRoute = true,
                    .checkSettings = [](const PlacedObject& o) { return numberWithin(o, "loads", 1, 6); }});
    registerPrefab("lift_zone",
                   {.build = [](const PlacedObject& o, glm::vec3 size, hw::GameObject* level, LevelRoute& r) {
                        // Without "rise" the lift climbs 6 m. The upper bound of 20 is kept by the
                        // check below alone, as makeLiftZone sets no upper limit.
                        makeLiftZone(level, o.position, o.yaw, o.settings.value("rise", 6.f), footprint(size));
                        r.creepPoints.push_back(o.position);
                    },
                    .defaultSize = {7.f, 3.f, 22.f},
                    .onRoute = true,
                    .checkSettings = [](const PlacedObject& o) { return numberWithin(o, "rise", 1, 20); }});
    // Takes the full size, not a footprint, because the height shapes both the collider and the
    // boards.
    registerPrefab("obstacle",
                   {.build = [](const PlacedObject& o, glm::vec3 size, hw::GameObject* level,
                                LevelRoute&) { makeObstacle(level, o.position, o.yaw, size); },
                    .defaultSize = {3.5f, 1.3f, 0.5f}});
    registerPrefab("danger_zone",
                   {.build = [](const PlacedObject& o, glm::vec3 size, hw::GameObject* level,
                                LevelRoute&) { makeDangerZone(level, o.position, o.yaw, footprint(size)); },
                    .defaultSize = {8.f, 3.f, 12.f}});
    // Only the width is used; makeSavePoint fixes the height and depth of the trigger itself.
    registerPrefab("save_point",
                   {.build = [](const PlacedObject& o, glm::vec3 size, hw::GameObject* level,
                                LevelRoute&) { makeSavePoint(level, o.position, o.yaw, size.x); },
                    .defaultSize = {10.f, 4.f, 2.f},
                    .onRoute = true});
    // An invisible floor under a drop or off an edge: it lies where the map's solids may be.
    registerPrefab("fall_catcher",
                   {.build = [](const PlacedObject& o, glm::vec3 size, hw::GameObject* level,
                                LevelRoute&) { makeFallCatcher(level, o.position, size); },
                    .clearOfSolids = false});
}
