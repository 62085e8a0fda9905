/*
 * Assembles a theme's level scene in stages. The builder first creates the controller, light,
 * camera, truck templates and UI, then queues two parts: one builds the map and fills a shared
 * MapInfo, the next reads it to fill the levels and choose the start points, so their order
 * matters. Layout entries become objects through a table keyed by prefab name. The GameManager is
 * the meeting point: templates, panels, levels and start points are all handed to it.
 */
#include "content/scenes/level_scene.h"

#include "content/level_ui/controls_panel.h"
#include "content/level_ui/panels.h"
#include "content/levels/level_layout.h"
#include "content/levels/level_route.h"
#include "content/maps/city_map.h"
#include "content/maps/desert_map.h"
#include "content/maps/snow_map.h"
#include "content/trucks/truck_prefab.h"
#include "content/zones/zones.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/ui/ui_builder.h"
#include "game/cameras/camera_follow.h"
#include "game/core/game_manager.h"
#include "game/core/static_variables.h"
#include "game/rules/parking.h"
#include "game/ui/level/level_buttons.h"

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

using namespace hw;

namespace {

// How a layout entry becomes scene objects under its level object.
using PrefabFn = std::function<void(const PlacedObject&, GameObject* level, LevelRoute& route)>;

// Tests the layout's own "size" key rather than o.size, so a missing size can be told apart from
// one that was given and the prefab's default used instead.
bool hasSize(const PlacedObject& o) { return o.settings.contains("size"); }
// Drops the height: a given size of (7, 3, 20) yields a footprint of 7 by 20.
glm::vec2 footprint(const PlacedObject& o, glm::vec2 fallback) { return hasSize(o) ? glm::vec2(o.size.x, o.size.z) : fallback; }

// Built on the first call and shared from then on. A new prefab needs only an entry here, because
// prefabNames() takes its list from these keys.
const std::map<std::string, PrefabFn>& prefabs() {
    static const std::map<std::string, PrefabFn> table = {
        {"delivery_zone", [](const PlacedObject& o, GameObject* level, LevelRoute&) {
             makeDeliveryZone(level, o.position, o.yaw, footprint(o, {6.f, 24.f}));
         }},
        {"handover_zone", [](const PlacedObject& o, GameObject* level, LevelRoute& r) {
             makeHandOverZone(level, o.position, o.yaw, footprint(o, {5.f, 10.f}));
             // Handover, load drop and lift zones also record their position on the level's route;
             // the other prefabs leave the route alone.
             r.creepPoints.push_back(o.position);
         }},
        {"load_drop_zone", [](const PlacedObject& o, GameObject* level, LevelRoute& r) {
             makeLoadDropZone(level, o.position, o.yaw, o.settings.value("loads", 4), footprint(o, {5.f, 10.f}));
             r.creepPoints.push_back(o.position);
         }},
        {"lift_zone", [](const PlacedObject& o, GameObject* level, LevelRoute& r) {
             makeLiftZone(level, o.position, o.yaw, o.settings.value("rise", 6.f), footprint(o, {7.f, 22.f}));
             r.creepPoints.push_back(o.position);
         }},
        {"obstacle", [](const PlacedObject& o, GameObject* level, LevelRoute&) {
             makeObstacle(level, o.position, o.yaw, hasSize(o) ? o.size : glm::vec3(3.5f, 1.3f, 0.5f));
         }},
        {"danger_zone", [](const PlacedObject& o, GameObject* level, LevelRoute&) {
             makeDangerZone(level, o.position, o.yaw, footprint(o, {8.f, 12.f}));
         }},
        {"save_point", [](const PlacedObject& o, GameObject* level, LevelRoute&) {
             // Only the width (x) of a given size is used here; depth and height are ignored.
             makeSavePoint(level, o.position, o.yaw, hasSize(o) ? o.size.x : 10.f);
         }},
        {"fall_catcher", [](const PlacedObject& o, GameObject* level, LevelRoute&) {
             // The one entry with neither a fallback size nor a yaw: o.size is passed on exactly
             // as the loader left it.
             makeFallCatcher(level, o.position, o.size);
         }},
    };
    return table;
}

std::set<std::string> prefabNames() {
    std::set<std::string> names;
    for (const auto& [name, fn] : prefabs()) names.insert(name);
    return names;
}

// Sends the player back to the menu when the chosen level's layout could not be read.
class LayoutRefused : public Behaviour {
public:
    void onStart() override {
        // The destination is stored before the "Loading" scene is requested, so it is already in
        // place when that scene starts.
        StaticVariables::sv_LoadScene = "MenuScene";
        Engine::get().loadScene("Loading");
    }
};

struct ThemeLook {
    std::shared_ptr<SkyMaterial> sky;
    glm::vec3 ambient;
    glm::vec3 sun;
    glm::vec3 fog;
};

// Starts from the City look and overrides only what differs, so Snow keeps the default sun colour
// and Desert the material's own cloud coverage. A name that is neither Snow nor Desert gets the
// City look, the same fallback as in buildMap and levelCountOf.
ThemeLook lookOf(const std::string& theme) {
    auto sky = std::make_shared<SkyMaterial>();
    sky->name = theme + "Sky";
    ThemeLook look{sky, {0.55f, 0.6f, 0.68f}, {1.f, 0.96f, 0.9f}, {0.75f, 0.82f, 0.9f}};
    if (theme == "Snow") {
        sky->topColor = {0.42f, 0.58f, 0.82f};
        sky->horizonColor = {0.86f, 0.9f, 0.96f};
        sky->cloudCoverage = 0.45f;
        look.ambient = {0.66f, 0.7f, 0.78f};
        look.fog = {0.85f, 0.88f, 0.93f};
    } else if (theme == "Desert") {
        sky->topColor = {0.3f, 0.55f, 0.88f};
        sky->horizonColor = {0.96f, 0.86f, 0.7f};
        look.ambient = {0.62f, 0.56f, 0.5f};
        look.sun = {1.f, 0.93f, 0.8f};
        look.fog = {0.88f, 0.76f, 0.58f};
    } else {
        sky->cloudCoverage = 0.25f;
    }
    return look;
}

GameObject* buildMap(const std::string& theme, MapInfo& info) {
    if (theme == "Snow") return buildSnowMap(info);
    if (theme == "Desert") return buildDesertMap(info);
    return buildCityMap(info);
}

// Each track starts at volume 0, so it stays silent until other code raises the volume.
GameObject* music(const char* name, const char* clip, bool loop) {
    GameObject* o = createObject(name);
    auto* source = o->addComponent<AudioSource>();
    source->clip = findClip(clip);
    source->loop = loop;
    source->volume = 0.f;
    return o;
}

// One level object: inactive, filled from its layout when there is one. Returns false when the
// layout exists but was refused.
bool buildLevel(const std::string& theme, int number, const MapInfo& map, GameObject* level, glm::vec3& start,
                float& startYaw) {
    const std::string path = levelLayoutPath(theme, number);
    // A level without a layout file is valid but empty: it gets no LevelRoute, and start and
    // startYaw keep the caller's values.
    if (!std::filesystem::exists(path)) return true;
    std::string error;
    const auto layout = loadLevelLayout(path, prefabNames(), map, error);
    if (!layout) {
        logLine("Level layout refused: " + error);
        return false;
    }
    // Added only once the layout has been accepted, so having this component marks a level as
    // filled; levelScene relies on that when it collects start points.
    auto* route = level->addComponent<LevelRoute>();
    route->route = layout->route;
    // at() throws on an unknown name, which is why the loader is given prefabNames(), the keys of
    // this same table.
    for (const PlacedObject& o : layout->objects) prefabs().at(o.prefab)(o, level, *route);
    start = layout->startPosition;
    startYaw = layout->startYaw;
    return true;
}

} // namespace

int levelCountOf(const std::string& theme) {
    if (theme == "Snow") return 1;
    if (theme == "Desert") return 6;
    return 20;
}

SceneBuilder levelScene(std::string theme) {
    // The theme is captured by value because the returned builder runs after this call has ended.
    return [theme](SceneBuild& build) {
        // The level controller first: at its creation it makes the truck the camera follows.
        GameObject* managerObject = createObject("GameManager");
        auto* manager = managerObject->addComponent<GameManager>();
        managerObject->addComponent<ContainerManager>();
        makeSavePointHandler();
        makeHitSounds();

        const ThemeLook look = lookOf(theme);
        RenderSettings& settings = build.scene().service<RenderSettings>();
        settings.skybox = look.sky;
        settings.ambientColor = look.ambient;
        settings.fogColor = look.fog;

        GameObject* sun = createObject("Directional Light");
        sun->transform().setEulerAngles({50.f, -35.f, 0.f});
        auto* light = sun->addComponent<Light>();
        light->color = look.sun;
        light->intensity = 1.05f;

        GameObject* cameraObject = createObject("Main Camera");
        cameraObject->tag = "MainCamera";
        auto* camera = cameraObject->addComponent<Camera>();
        camera->fieldOfView = 55.f;
        camera->farClip = 700.f;
        auto* follow = cameraObject->addComponent<CameraFollow>();

        for (int k = 0; k < 5; ++k) {
            GameObject* truck = makeTruck(k);
            // The rules are added before the truck is marked, so the template already carries
            // them. Templates are stored in makeTruck order: index k holds truck k.
            addRigRules(truck);
            Engine::get().markAsTemplate(truck);
            manager->truckTemplates.emplace_back(truck);
        }

        // Created before the panels because both panel makers take this pointer, and the controls
        // also need the camera's follow component.
        auto* buttons = createObject("ButtonEventHandler")->addComponent<ButtonEventHandler>();
        GameObject* canvas = &ui::makeCanvas("LevelCanvas")->gameObject();
        const ControlsPanel controls = makeControlsPanel(canvas, {follow, buttons});
        const LevelPanels panels = makeLevelPanels(canvas, buttons);
        manager->mg_controls = controls.root;
        manager->Joystic_Control = controls.joystick;
        manager->Steer_Control = controls.steering;
        manager->Help_Controls = controls.help;
        manager->levelWinUI = panels.levelWinUI;
        manager->levelFailUI = panels.levelFailUI;
        manager->levelFailPrePopUpUI = panels.levelFailPrePopUpUI;
        manager->mg_pauseUI = panels.mg_pauseUI;

        music("Play_Sound", "music_drive", true);
        music("Ambi_Sound", "music_ambience", true);
        music("LC_Sound", "music_level_complete", false);
        music("LF_Sound", "music_level_failed", false);

        // The map and the levels are the heavy part: built in pieces, so that the loading
        // screen shows real progress.
        auto info = std::make_shared<MapInfo>();
        // Each part holds its own copy of the shared pointer, so the MapInfo outlives the builder
        // call that created it.
        build.part([theme, info] { buildMap(theme, *info); });
        build.part([theme, info, manager] {
            GameObject* levels = createObject("Levels");
            bool refused = false;
            // Position in xyz and yaw in w. An empty optional means the level has no layout of its
            // own, which a zero vector could not express, since the origin is a possible start.
            std::array<std::optional<glm::vec4>, 5> starts;
            for (int n = 1; n <= levelCountOf(theme); ++n) {
                GameObject* level = createObject("Level" + std::to_string(n), levels);
                glm::vec3 start{0.f};
                float yaw = 0.f;
                const bool ok = buildLevel(theme, n, *info, level, start, yaw);
                // Desert deliveries race the clock: longer for the later, longer routes.
                if (theme == "Desert") addDesertCountdown(level, 180.f + 30.f * static_cast<float>(n));
                // Only the selected level's refusal matters: a bad layout for Level3 does not stop
                // play of Level1. The refused level is still listed, empty, so the numbering
                // holds.
                if (!ok && StaticVariables::sv_levelSelected == "Level" + std::to_string(n)) refused = true;
                // Checks for the route rather than ok, because ok is also true when there is no
                // layout file.
                if (n <= 5 && level->getComponent<LevelRoute>()) starts[static_cast<size_t>(n - 1)] = glm::vec4(start, yaw);
                // Switched off only after it has been filled. Level n ends up at index n - 1 of
                // the manager's list.
                level->setActive(false);
                manager->Levels.emplace_back(level);
            }
            // Start points: the first five levels' own (the later levels share the fifth), else the
            // map's start points in turn.
            const auto mapStarts = info->pointNames(MapPointKind::Start);
            // Always produces five points. With no layouts and two map starts, they use map starts
            // 0, 1, 0, 1, 0. The index is the point's own, so levels with layouts still use up a
            // turn. With neither source, the point stays at the origin with yaw 0.
            for (size_t i = 0; i < 5; ++i) {
                glm::vec4 s(0.f);
                if (starts[i]) {
                    s = *starts[i];
                } else if (!mapStarts.empty()) {
                    const MapPoint* p = info->point(mapStarts[i % mapStarts.size()]);
                    s = glm::vec4(p->position, p->yaw);
                }
                GameObject* point = createObject("StartPoint" + std::to_string(i + 1), levels);
                // Raised by 0.05, so a start at height 0 is placed at 0.05.
                point->transform().setPosition(glm::vec3(s) + glm::vec3(0.f, 0.05f, 0.f));
                point->transform().setEulerAngles({0.f, s.w, 0.f});
                manager->mt_startPosi.emplace_back(point);
            }
            // Created once, after the loop, so the way back to the menu is set up only when all
            // levels and start points exist.
            if (refused) createObject("LayoutRefused")->addComponent<LayoutRefused>();
        });
    };
}
