#include "content/scenes/level_scene.h"

#include "content/content.h"
#include "content/level_ui/controls_panel.h"
#include "content/level_ui/panels.h"
#include "content/level_ui/tutorial_panel.h"
#include "content/levels/level_build.h"
#include "content/levels/level_checker.h"
#include "content/levels/level_layout.h"
#include "content/levels/level_offer.h"
#include "content/levels/level_route.h"
#include "content/levels/prefabs.h"
#include "content/maps/map_kit.h"
#include "content/setpieces/skies.h"
#include "content/themes.h"
#include "content/traffic/traffic.h"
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
#include "game/cameras/camera_clearance.h"
#include "game/cameras/camera_follow.h"
#include "game/cameras/camera_shake.h"
#include "game/cameras/orbit_cameras.h"
#include "game/core/game_manager.h"
#include "game/core/static_variables.h"
#include "game/rules/failures.h"
#include "game/rules/parking.h"
#include "game/setpieces/props.h"
#include "game/ui/level/level_buttons.h"
#include "game/ui/level/level_replay.h"
#include "game/ui/level/tutorial.h"
#include "game/vehicle/reversing_aid.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>

using namespace hw;

namespace {

// Sends the player back to the level page, which says why, when the chosen level has no layout
// or its layout was refused: such a level is never started.
class LayoutRefused : public Behaviour {
public:
    LevelUnavailable why;
    void onStart() override {
        noteLevelNotStarted(why);
        StaticVariables::sv_goToLvl = true;
        StaticVariables::sv_LoadScene = "MenuScene";
        Engine::get().loadScene("Loading");
    }
};

// Each track starts at volume 0, so it stays silent until other code raises the volume.
GameObject* music(const char* name, const char* clip, bool loop) {
    GameObject* o = createObject(name);
    auto* source = o->addComponent<AudioSource>();
    source->clip = findClip(clip);
    source->loop = loop;
    source->volume = 0.f;
    return o;
}

// What the level checker holds the layouts of a scene to: its map and its trucks.
struct LevelGround {
    MapInfo info;
    std::optional<RoadTest> roads;  // made once `info` is filled, for the reversing aid
    GameObject* root = nullptr;
    std::vector<MapSolid> solids;
    RigLimits rigs;
};

// One level object: inactive, filled from its layout when there is one and `build` is set; a
// level not built stays an empty object (nothing of it is ever shown or run in this scene).
// Returns false, with the reason in `why`, when the layout of a level to build exists but was
// refused: when it cannot be read or the level checker finds a fault.
bool buildLevel(const Theme& theme, int number, bool build, const LevelGround& ground, GameObject* level,
                glm::vec3& start, float& startYaw, float& par, std::string& why) {
    const std::string path = levelLayoutPath(theme.name, number);
    if (!build || !std::filesystem::exists(path)) return true;
    std::string error;
    const auto layout = loadLevelLayout(path, registeredLayoutNames(), ground.info, error);
    if (!layout) {
        logLine("Level layout refused: " + error);
        why = error;
        return false;
    }
    if (const auto faults = checkLayout(*layout, ground.info, ground.solids, ground.rigs); !faults.empty()) {
        for (const std::string& fault : faults) logLine("Level layout refused: " + path + ": " + fault);
        why = path + ": " + faults.front();
        return false;
    }
    buildLevelObjects(*layout, level, &ground.info);
    start = layout->startPosition;
    startYaw = layout->startYaw;
    par = layout->parSeconds;
    return true;
}

// How far below the map's lowest solid a falling rig counts as lost.
constexpr float kBelowMap = 30.f;

float lowestGround(const std::vector<MapSolid>& solids) {
    float lowest = 0.f;
    for (const MapSolid& s : solids) lowest = std::min(lowest, s.centre.y - s.halfSize.y);
    return lowest;
}

} // namespace

SceneBuilder levelScene(const Theme& theme) {
    return [&theme](SceneBuild& build) {
        registerContent();
        // The level controller first: at its creation it makes the truck the camera follows.
        GameObject* managerObject = createObject("GameManager");
        // Before anything of the level is made: its creation is where a run's record starts.
        auto* replay = managerObject->addComponent<LevelReplay>();
        auto* manager = managerObject->addComponent<GameManager>();
        managerObject->addComponent<ContainerManager>();
        makeSavePointHandler();
        makeHitSounds();
        makeCrashFeedback();

        const ThemeLook& look = theme.look;
        auto sky = std::make_shared<SkyMaterial>(look.sky);
        sky->name = theme.name + "Sky";
        RenderSettings& settings = build.scene().service<RenderSettings>();
        settings.skybox = sky;
        settings.ambientColor = look.ambient;
        settings.fogColor = look.fog;

        GameObject* sun = createObject("Directional Light");
        sun->transform().setEulerAngles(mapkit::kSunAngles);
        auto* light = sun->addComponent<Light>();
        light->color = look.sun;
        light->intensity = 1.05f;

        GameObject* cameraObject = createObject("Main Camera");
        cameraObject->tag = "MainCamera";
        auto* camera = cameraObject->addComponent<Camera>();
        camera->fieldOfView = 55.f;
        camera->farClip = 700.f;
        // The game's draw distances: street props go at 100 m, the world at 200 m.
        cameraObject->addComponent<CameraLayerMasking>();
        auto* follow = cameraObject->addComponent<CameraFollow>();
        // After parking a finger turns the view about the truck; on the win a crane circles it.
        auto* parked = cameraObject->addComponent<ParkedViewCameras>();
        parked->follow = follow;
        parked->crane = cameraObject->addComponent<CraneCameraControl>();
        parked->crane->setEnabled(false);
        parked->pivot = createObject("OrbitPivot")->addComponent<CameraTouchMovementControl>();
        parked->pivot->mb_setsDrawDistances = false;
        parked->pivot->setEnabled(false);
        // The sky the level page chose for this run (skibokschange::world).
        cameraObject->addComponent<skibokschange>()->themes = themeSkies(look.sky, theme.name);
        // After the movers: a knock shakes the view.
        cameraObject->addComponent<CameraShake>();
        // Last on the camera: whatever moved it, it stays clear of walls and of the rig.
        cameraObject->addComponent<CameraClearance>();

        // The map and the levels are the heavy part: built in pieces below.
        auto ground = std::make_shared<LevelGround>();
        for (int k = 0; k < 5; ++k) {
            GameObject* truck = makeTruck(k);
            addRigRules(truck);
            truck->addComponent<ReversingAid>()->onRoad = [ground](glm::vec3 p) {
                return !ground->roads || ground->info.lanes.empty() || ground->roads->onRoad(p);
            };
            Engine::get().markAsTemplate(truck);
            manager->truckTemplates.emplace_back(truck);
        }

        auto* buttons = createObject("ButtonEventHandler")->addComponent<ButtonEventHandler>();
        GameObject* canvas = &ui::makeScreenCanvas("LevelCanvas")->gameObject();
        const ControlsPanel controls = makeControlsPanel(canvas, {follow, buttons});
        std::optional<TutorialPieces> tutorial;
        if (DrivingTutorial::isDue(theme.name, StaticVariables::sv_levelSelected))
            tutorial = makeTutorial(canvas, controls);
        const LevelPanels panels = makeLevelPanels(canvas, buttons);
        makeTrafficWarnings(canvas);
        manager->mg_controls = controls.root;
        manager->Joystic_Control = controls.joystick;
        manager->Steer_Control = controls.steering;
        // The tutorial teaches the wheel itself: its lesson replaces the help overlay.
        if (tutorial) controls.help->setActive(false);
        manager->Help_Controls = tutorial ? nullptr : controls.help;
        manager->levelWinUI = panels.levelWinUI;
        manager->levelFailUI = panels.levelFailUI;
        manager->levelFailPrePopUpUI = panels.levelFailPrePopUpUI;
        manager->mg_pauseUI = panels.mg_pauseUI;
        replay->exitButton = panels.replayExit;

        music("Play_Sound", "music_drive", true);
        music("Ambi_Sound", "music_ambience", true);
        music("LC_Sound", "music_level_complete", false);
        music("LF_Sound", "music_level_failed", false);

        // Built in pieces, so that the loading screen shows real progress.
        build.part([&theme, ground] {
            ground->root = theme.buildMap(ground->info);
            ground->roads.emplace(ground->info);
        });
        build.part([&theme, ground, manager, tutorial] {
            ground->solids = mapSolids(*ground->root);
            std::vector<GameObject*> trucks;
            for (const auto& t : manager->truckTemplates)
                if (GameObject* truck = t.get()) trucks.push_back(truck);
            ground->rigs = measureRigs(trucks);
            const MapInfo* info = &ground->info;
            GameObject* levels = createObject("Levels");
            // The chosen level is never started without a sound layout of its own.
            const std::optional<int> chosen = levelNumberIn(StaticVariables::sv_levelSelected);
            std::optional<LevelUnavailable> refused = whyLevelCannotStart(theme, chosen.value_or(0));
            std::array<std::optional<glm::vec4>, 5> starts;
            for (int n = 1; n <= theme.levels; ++n) {
                GameObject* level = createObject("Level" + std::to_string(n), levels);
                glm::vec3 start{0.f};
                float yaw = 0.f, par = 0.f;
                std::string why;
                // Only the level being played (and the first, which holds the tutorial's zones) is
                // built and checked: the others' objects would wait unseen until the next load.
                // With no level chosen every level is built.
                const bool wanted = !chosen || chosen == n || (tutorial && n == 1);
                const bool ok = buildLevel(theme, n, wanted, *ground, level, start, yaw, par, why);
                manager->mf_levelPars.push_back(par);
                if (!ok && chosen == n)
                    refused = levelUnavailable(theme, n, "{0} Level {1} could not be loaded", why);
                if (const auto* route = level->getComponent<LevelRoute>(); tutorial && n == 1 && route)
                    addTutorialZones(*tutorial, level, *route);
                // Levels after the fifth all start at the fifth start point: it takes the chosen one's.
                if (level->getComponent<LevelRoute>() && (n <= 5 || chosen == n))
                    starts[static_cast<size_t>(std::min(n, 5) - 1)] = glm::vec4(start, yaw);
                level->setActive(false);
                manager->Levels.emplace_back(level);
            }
            // Start points: the first five levels' own (the later levels share the fifth, set to the
            // chosen level's), else the map's start points in turn.
            const auto mapStarts = info->pointNames(MapPointKind::Start);
            for (size_t i = 0; i < 5; ++i) {
                glm::vec4 s(0.f);
                if (starts[i]) {
                    s = *starts[i];
                } else if (!mapStarts.empty()) {
                    const MapPoint* p = info->point(mapStarts[i % mapStarts.size()]);
                    s = glm::vec4(p->position, p->yaw);
                }
                GameObject* point = createObject("StartPoint" + std::to_string(i + 1), levels);
                point->transform().setPosition(glm::vec3(s) + glm::vec3(0.f, 0.05f, 0.f));
                point->transform().setEulerAngles({0.f, s.w, 0.f});
                manager->mt_startPosi.emplace_back(point);
            }
            if (refused) createObject("LayoutRefused")->addComponent<LayoutRefused>()->why = *refused;
            manager->gameObject().addComponent<BelowMapCheck>()->mf_lowestY = lowestGround(ground->solids) - kBelowMap;
        });
    };
}
