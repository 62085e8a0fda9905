#pragma once
// Prefabs for the delivery and failure rules of a level: the zones the truck parks or stops in,
// obstacles, danger zones, save points and the rule handlers a rig carries.
//
// Each function builds with createObject in the scene being built (or the active scene), under
// `parent` (a level object, normally, so that the piece exists only while its level is active).
// Positions are world metres on the ground (x east, y up, z north) for a parent at the world
// origin, as level objects are; `yaw` is the heading in degrees (0 faces +z, 90 faces +x) that
// the truck drives in when it enters. Sizes are (across, along) metres. Zones are trigger boxes
// 4 m high standing on the ground. Nothing here needs a window.
//
// Wiring the level scene still does: ContainerManager on the object "GameManager" (for the
// hand-over), one makeSavePointHandler, one makeHitSounds and one makeCrashFeedback per level scene, addRigRules on
// the truck that the level controller creates.
#include "engine/core/game_object.h"

#include <glm/glm.hpp>
#include <vector>

// The delivery bay "DeliveryZone" (ParkArea): a green bay with a glowing yellow outline,
// arrows pointing the way in, lit corner posts and a floating marker over it. Big enough for
// truck and trailer (about 14.5 m together) with the default size.
hw::GameObject* makeDeliveryZone(hw::GameObject* parent, glm::vec3 centre, float yaw, glm::vec2 size = {6.f, 24.f});

// The trailer hand-over bay "HandOverZone" (ParkingTrigger), blue, for the tractor: both truck
// markers ("CarFront", "CarBack") must be inside. Its screen bar "HandOverCanvas/Panel/ParkingBar"
// follows BarWidget::ValuePassed and goes with the zone when the hand-over is done.
hw::GameObject* makeHandOverZone(hw::GameObject* parent, glm::vec3 centre, float yaw, glm::vec2 size = {5.f, 10.f});

// The load-drop bay "LoadDropZone" (TrigLoadFall) for the tractor, with a gantry behind it over
// where the trailer stands and `loadCount` (1..6) crates hanging from it. The crates are the
// zone's Loads: frozen until the truck has stood in the bay for half a second. The bay's length
// is kept within 7..10 m (a log line says when it is changed): longer, the tractor could stop
// where the crates miss its trailer.
hw::GameObject* makeLoadDropZone(hw::GameObject* parent, glm::vec3 centre, float yaw, int loadCount = 4,
                                 glm::vec2 size = {5.f, 10.f});

// A lift "Lift": a platform of `size` whose top lies flush with the ground at `centre`, rising by
// `rise` metres in 2.4 s once the tractor has stood for 1 s in the bay "LiftZone" (TrigCrossLift)
// at the platform's front end. The platform is a frozen body moved by a PathMover in physics
// steps, so the trailer rides on it; the frozen truck is carried as the mover's rider. Returns
// the lift's root (platform "LiftPlatform", zone "LiftZone" and the shaft are its children).
hw::GameObject* makeLiftZone(hw::GameObject* parent, glm::vec3 centre, float yaw, float rise,
                             glm::vec2 size = {7.f, 22.f});

// A road block "Obstacle" (tag "Obstacle", solid) of `size` (width, height, depth): red and white
// boards on legs with amber lamps. Rammed by the truck it is knocked away and the level is lost.
hw::GameObject* makeObstacle(hw::GameObject* parent, glm::vec3 position, float yaw,
                             glm::vec3 size = {3.5f, 1.3f, 0.5f});

// A danger zone "DangerZone" (Danger_Cold): a red see-through patch with a black and yellow
// border and warning boards. A rear marker of the rig entering it shows the level controller's
// pre-fail pop-up (GameManager::levelFailPrePopUpUI).
hw::GameObject* makeDangerZone(hw::GameObject* parent, glm::vec3 centre, float yaw, glm::vec2 size = {8.f, 12.f});

// A save point "SavePoint" (SavePoint trigger, 2 m deep, `width` across the road) facing `yaw`,
// with a green chequered gate "SavePointGate" beside it in the hierarchy (the save point moves to
// the height of what passes it; the gate stays). Returns the save point. Its local pose is what
// the resume copies onto the truck, so its parent must sit at the world origin.
hw::GameObject* makeSavePoint(hw::GameObject* parent, glm::vec3 position, float yaw, float width = 10.f);

// The level scene's "SavePointHandler".
hw::GameObject* makeSavePointHandler(hw::GameObject* parent = nullptr);

// The three hit sounds the truck's contact handler plays: "DrumHit_Sound", "Container_Hit_Sound"
// and "CarHit_Sound" (clips "hit_drum", "hit_container", "hit_metal").
void makeHitSounds(hw::GameObject* parent = nullptr);

// The level's CrashFeedback on an object "CrashFeedback": the sound "Impact_Sound" (clip
// "hit_barrier") and the template "ImpactEffect" it copies at each hard knock: red and white
// splinters of the boards thrown up and falling back ("Debris_Red", "Debris_White") and a puff
// of road dust ("Dust"). The level camera's CameraShake it finds itself.
void makeCrashFeedback();

// An invisible solid box "DownCollider" of `size` (full edges) centred at `centre`, under a drop
// or off an edge: a rig body carrying LF_OnFallRoad that lands on it loses the level.
hw::GameObject* makeFallCatcher(hw::GameObject* parent, glm::vec3 centre, glm::vec3 size);

// A desert level's countdown: DesertTimeLevel on `levelObject` starting at `seconds`, shown in a
// badge at the top of the screen ("DesertTimeCanvas/Badge/Time") while the level is active;
// `wareHoused` objects are hidden before the level's first frame.
void addDesertCountdown(hw::GameObject* levelObject, float seconds, const std::vector<hw::GameObject*>& wareHoused = {});

// Gives a rig made by makeTruck its rule handlers: TruckCollide and LF_OnFallRoad on the tractor,
// TrailerHit and LF_OnFallRoad on each trailer (the tractor's children with a body), and the
// ground-contact volume "GroundProbe" (ObstacleHit) on the cab roof. Call before the rig is
// created (in the scene build), or on a template before it is copied.
void addRigRules(hw::GameObject* truck);

// Registers the prefabs above for level layouts: "delivery_zone", "handover_zone",
// "load_drop_zone", "lift_zone", "obstacle", "danger_zone", "save_point" and "fall_catcher".
void registerZonePrefabs();
