#include "app/runner.h"

#include "app/autopilot.h"
#include "content/levels/level_route.h"
#include "content/scenes/build_list.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "game/core/game_manager.h"
#include "game/core/static_variables.h"
#include "game/core/store_manager_zeth.h"

#if defined(HW_HAS_PLATFORM) && __has_include("engine/platform/platform_app.h")
#include "engine/platform/audio_device.h"
#include "engine/platform/platform_app.h"
#define HW_WINDOWED 1
#endif

#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

constexpr float kHeadlessFrame = 1.f / 60.f;
constexpr double kDefaultHeadlessSeconds = 60.0;
// A headless level run goes on until its outcome, up to this long.
constexpr double kDefaultLevelSeconds = 600.0;
// Seconds a run into a level goes on after the outcome, so that the reward is paid and shown.
constexpr double kAfterOutcome = 8.0;

// Sets the shared state the way the level page and the garage would, then starts the level
// behind the loading screen.
bool startInLevel(const RunOptions& o) {
    const auto colon = o.play.find(':');
    const std::string theme = o.play.substr(0, colon);
    const std::string level = o.play.substr(colon + 1);
    if (theme != "City" && theme != "Snow" && theme != "Desert") {
        hw::logLine("--play: unknown theme '" + theme + "' (City, Snow or Desert)");
        return false;
    }
    StaticVariables::sv_themeSelected = theme;
    StaticVariables::sv_levelSelected = level;
    StaticVariables::sv_truckSelected = o.truck;
    StaticVariables::sv_containerType = 2;
    StaticVariables::sv_LoadScene = theme;
    return hw::Engine::get().loadSceneNow(hw::Engine::get().buildIndexOf("Loading"));
}

// Per-frame duties of the runner: the autopilot for each level scene that starts, and the
// record of whether a level has run and how it ended.
struct RunWatch {
    bool autopilot = false;
    bool levelRan = false;
    double outcomeAt = -1;
    hw::Ref<GameManager> level;  // the level the autopilot was given to

    void tick() {
        GameManager* gm = GameManager::staticscript_GM;
        if (!gm) return;
        levelRan = true;
        if (outcomeAt < 0 && (StaticVariables::sv_levelComplete || StaticVariables::sv_levelFailed))
            outcomeAt = hw::Time::realtimeSinceStartup();
        if (!autopilot || level.get() == gm) return;
        LevelRoute* route = hw::Engine::get().findObjectOfType<LevelRoute>();
        if (!route) return;
        level = gm;
        auto* pilot = hw::createObject("Autopilot")->addComponent<Autopilot>();
        pilot->route = route->route;
        pilot->creepPoints = route->creepPoints;
    }
};

RunWatch g_watch;

} // namespace

std::string resultLine(double simSeconds, double wallSeconds) {
    nlohmann::json j;
    hw::Scene* scene = hw::Engine::get().activeScene();
    j["scene"] = scene ? scene->name() : "";
    j["sim_seconds"] = std::round(simSeconds * 1000.0) / 1000.0;
    j["wall_seconds"] = std::round(wallSeconds * 1000.0) / 1000.0;
    j["cash"] = StoreManager_zeth::GetCash();
    j["total_score"] = hw::prefs::store().getInt("KORVAHAUL", GameManager::TOTALSCORE);
    if (g_watch.levelRan) {
        j["level"] = StaticVariables::sv_levelSelected;
        j["outcome"] = StaticVariables::sv_levelComplete ? "won" : StaticVariables::sv_levelFailed ? "lost" : "running";
    }
    return j.dump();
}

int runGame(const RunOptions& options) {
    const auto wallStart = std::chrono::steady_clock::now();
    RunOptions o = options;
    bool window = false;
#ifdef HW_WINDOWED
    window = !o.headless && hw::displayAvailable();
#endif
    if (!window && !o.headless) {
        // Started plainly where nothing can be shown: show what the game does, headless.
        if (o.play.empty() && o.script.empty() && o.scene.empty()) {
            hw::logLine("No display found: running City Level1 headless with the autopilot");
            o.play = "City:Level1";
            o.autopilot = true;
        } else {
            hw::logLine("No display found: running headless");
        }
    }
    const std::string dataDir = o.dataDir.empty() ? hw::prefs::defaultDataDir() : o.dataDir;
    hw::prefs::install(hw::PrefStore::openFile(hw::prefs::storePathIn(dataDir)));
    hw::Random::seed(o.seed);
    registerBuildList();

    hw::Engine& engine = hw::Engine::get();
    g_watch = RunWatch{};
    g_watch.autopilot = o.autopilot;
    // A headless run straight into a level without a script ends a little after the level's
    // outcome; in a window the player goes on from the panels.
    bool endWithOutcome = false;
    auto keepGoing = [&](double limit) {
        g_watch.tick();
        if (endWithOutcome && g_watch.outcomeAt >= 0 && hw::Time::realtimeSinceStartup() > g_watch.outcomeAt + kAfterOutcome)
            return false;
        return (limit < 0 || hw::Time::realtimeSinceStartup() + 1e-9 < limit) && !engine.quitRequested();
    };
    bool started = false;
    if (!o.play.empty()) {
        started = startInLevel(o);
    } else if (!o.scene.empty()) {
        const int index = engine.buildIndexOf(o.scene);
        if (index < 0) hw::logLine("--scene: no scene named '" + o.scene + "' in the build list");
        started = index >= 0 && engine.loadSceneNow(index);
    } else {
        started = engine.loadSceneNow(0);
    }
    if (!started) {
        std::printf("%s\n", resultLine(0, 0).c_str());
        return 2;
    }

    int exitCode = 0;
#ifdef HW_WINDOWED
    if (window) {
        hw::PlatformOptions p;
        p.fullscreen = o.fullscreen;
        p.screenshotPath = o.screenshot;
        p.screenshotAt = o.at;
        p.fpsReport = o.fpsReport;
        p.dataDir = dataDir;
        hw::startAudioDevice();
        const double limit = o.seconds;
        exitCode = hw::runWindowed(p, [&] { return keepGoing(limit); });
        hw::stopAudioDevice();
    }
#endif
    if (!window) {
        endWithOutcome = !o.play.empty() && o.script.empty();
        const double limit = o.seconds >= 0 ? o.seconds : o.play.empty() ? kDefaultHeadlessSeconds : kDefaultLevelSeconds;
        while (keepGoing(limit)) engine.frame(kHeadlessFrame);
    }

    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("%s\n", resultLine(hw::Time::realtimeSinceStartup(), wall).c_str());
    std::fflush(stdout);
    // Shut down while every system is still there: scenes go first, then the store.
    engine.reset();
    hw::prefs::install(nullptr);
    return exitCode;
}
