#include "app/runner.h"

#include "app/autopilot.h"
#include "app/replay.h"
#include "app/script.h"
#include "content/content.h"
#include "content/levels/level_offer.h"
#include "content/levels/level_route.h"
#include "content/scenes/build_list.h"
#include "content/themes.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/translation.h"
#include "engine/input/input.h"
#include "engine/inspect/scene_dump.h"
#include "engine/physics/collider.h"
#include "engine/physics/world.h"
#include "engine/prefs/prefs.h"
#include "engine/render/screen.h"
#include "engine/ui/text_fit.h"
#include "engine/render/screenshot_request.h"
#include "game/core/game_keys.h"
#include "game/core/graphics_choice.h"
#include "game/core/game_manager.h"
#include "game/core/language_choice.h"
#include "game/core/static_variables.h"
#include "game/core/store_manager_zeth.h"

#ifdef HW_HAS_PLATFORM
#include "app/platform_loader.h"
#define HW_WINDOWED 1
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

namespace {

constexpr float kHeadlessFrame = 1.f / 60.f;
constexpr double kDefaultHeadlessSeconds = 60.0;
// A headless level run goes on until its outcome, up to this long.
constexpr double kDefaultLevelSeconds = 600.0;
// Seconds a run into a level goes on after the outcome, so that the reward is paid and shown.
constexpr double kAfterOutcome = 8.0;

// Sets the shared state the way the level page and the garage would, then starts the level
// behind the loading screen. A level the game does not offer is not started: false, with why.
bool startInLevel(const RunOptions& o, std::string& why) {
    const auto colon = o.play.find(':');
    const std::string theme = o.play.substr(0, colon);
    const std::string level = o.play.substr(colon + 1);
    const Theme* t = findTheme(theme);
    if (!t) {
        why = "--play: unknown theme '" + theme + "' (" + themeNamesText() + ")";
        hw::logLine(why);
        return false;
    }
    if (const auto cannot = whyLevelCannotStart(*t, levelNumberIn(level).value_or(0))) {
        why = "--play: " + (levelNumberIn(level) ? cannot->full() : "'" + level + "' is not a level name (Level1, Level2, ...)");
        hw::logLine(why);
        return false;
    }
    StaticVariables::sv_themeSelected = theme;
    StaticVariables::sv_levelSelected = level;
    StaticVariables::sv_truckSelected = o.truck;
    StaticVariables::sv_containerType = 2;
    StaticVariables::sv_LoadScene = theme;
    return hw::Engine::get().loadSceneNow(hw::Engine::get().buildIndexOf("Loading"));
}

// Frames after a level controller appears in which the autopilot looks for the level's route.
constexpr int64_t kRouteSearchFrames = 5;
// The room the camera check gives the camera's eye point, metres (its near plane is closer).
constexpr float kCameraCheckRadius = 0.1f;

// Per-frame duties of the runner: the autopilot for each level scene that starts, and the
// record of whether a level has run and how it ended.
struct RunWatch {
    bool autopilot = false;
    bool levelRan = false;
    double outcomeAt = -1;
    hw::Ref<GameManager> level;     // the level controller seen last
    int64_t levelSince = 0;         // frame count when it was first seen
    int64_t searchSince = 0;        // frame count from which the autopilot looks for a route
    hw::Ref<GameManager> piloted;   // the level the autopilot was given to
    hw::Ref<hw::GameObject> pilot;  // the autopilot's object

    void tick() {
        GameManager* gm = GameManager::staticscript_GM;
        if (!gm) return;
        levelRan = true;
        if (level.get() != gm) {
            level = gm;
            levelSince = searchSince = hw::Time::frameCount();
        }
        if (outcomeAt < 0 && (outcome() == "won" || outcome() == "lost")) outcomeAt = hw::Time::realtimeSinceStartup();
        if (!autopilot || piloted.get() == gm) return;
        // The route shows up with the level object, activated before the level's first frame; a
        // level without one is not searched every frame of its run.
        if (hw::Time::frameCount() > searchSince + kRouteSearchFrames) return;
        LevelRoute* route = hw::Engine::get().findObjectOfType<LevelRoute>();
        if (!route) return;
        piloted = gm;
        pilot = hw::createObject("Autopilot");
        auto* driver = pilot->addComponent<Autopilot>();
        driver->route = route->route;
        driver->creepPoints = route->creepPoints;
    }

    void setAutopilot(bool on) {
        autopilot = on;
        if (on) {
            searchSince = hw::Time::frameCount();
            tick();
            return;
        }
        // Deactivating lifts the autopilot's fingers at once; the object goes at the frame's end.
        if (hw::GameObject* p = pilot.get()) {
            p->setActive(false);
            hw::destroy(p);
        }
        pilot.reset();
        piloted.reset();
    }

    // "won", "lost" or "running" for the last level that ran, "none" before any. A level that
    // has not had its first frame still shows the previous level's flags, so it is running.
    std::string outcome() const {
        if (!levelRan) return "none";
        if (level.get() && hw::Time::frameCount() <= levelSince) return "running";
        return StaticVariables::sv_levelComplete ? "won" : StaticVariables::sv_levelFailed ? "lost" : "running";
    }
};

RunWatch g_watch;

// A new file name in the data folder's "dumps" folder, stamped with the local time.
// A new file `<dataDir>/<folder>/<prefix>-<date>-<time>[-n].<ext>`, named by the local time.
std::string stampedFileIn(const std::string& dataDir, const char* folder, const char* prefix, const char* ext) {
    const std::filesystem::path dir = std::filesystem::path(dataDir.empty() ? "." : dataDir) / folder;
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    const std::string base = std::string(prefix) + "-" + stamp;
    std::filesystem::path file = dir / (base + ext);
    for (int n = 2; std::filesystem::exists(file); ++n) file = dir / (base + "-" + std::to_string(n) + ext);
    return file.string();
}

#ifdef HW_WINDOWED
// Where the window stood when the game last closed, kept in the store.
constexpr const char* kWindowKeys[] = {"WindowX", "WindowY", "WindowWidth", "WindowHeight"};

std::optional<hw::WindowPlacement> storedWindowPlacement() {
    const hw::PrefStore& s = hw::prefs::store();
    if (!s.hasKey("WindowWidth")) return std::nullopt;
    const hw::WindowPlacement p{s.getInt("WindowX"), s.getInt("WindowY"), s.getInt("WindowWidth"), s.getInt("WindowHeight")};
    if (p.width < 320 || p.height < 240 || p.width > 16384 || p.height > 16384) {
        hw::logLine("The stored window size " + std::to_string(p.width) + "x" + std::to_string(p.height) +
                    " is not one a window can have: the window opens at its default size");
        return std::nullopt;
    }
    return p;
}

void storeWindowPlacement(const hw::WindowPlacement& p) {
    hw::PrefStore& s = hw::prefs::store();
    hw::PrefStore::Transaction together(s);
    const int values[] = {p.x, p.y, p.width, p.height};
    for (size_t i = 0; i < std::size(kWindowKeys); ++i) s.setInt(kWindowKeys[i], values[i]);
}
#endif

// The largest script file read: far beyond any hand-written one.
constexpr std::uintmax_t kLargestScript = 1 << 20;

// Reads and parses a script file; nothing, with the reason in `error`, when it cannot. A script
// is a regular file of at most kLargestScript bytes.
std::optional<std::vector<ScriptLine>> loadScript(const std::string& path, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "cannot read the script " + path + " (not a file)";
        return std::nullopt;
    }
    if (std::filesystem::file_size(path, ec) > kLargestScript) {
        error = "the script " + path + " is larger than " + std::to_string(kLargestScript) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the script " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseScript(text.str(), error);
}

} // namespace

std::string resultLine(double simSeconds, double wallSeconds, const std::map<std::string, std::string>& extra) {
    nlohmann::json j;
    hw::Scene* scene = hw::Engine::get().activeScene();
    j["scene"] = scene ? scene->name() : "";
    j["sim_seconds"] = std::round(simSeconds * 1000.0) / 1000.0;
    j["wall_seconds"] = std::round(wallSeconds * 1000.0) / 1000.0;
    j["cash"] = StoreManager_zeth::GetCash();
    j["total_score"] = hw::prefs::store().getInt("KORVAHAUL", GameManager::TOTALSCORE);
    if (g_watch.levelRan) {
        j["level"] = StaticVariables::sv_levelSelected;
        j["outcome"] = g_watch.outcome();
    }
    for (const auto& [key, value] : extra) j[key] = value;
    // Texts from outside (a level name, a script's words) may hold bytes that are not UTF-8.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int runGame(const RunOptions& options) {
    const auto wallStart = std::chrono::steady_clock::now();
    RunOptions o = options;
    // A replay starts as its record did; headless or in the window, its frames keep their own
    // times and input.
    std::optional<RunRecord> replay;
    if (!o.replay.empty()) {
        std::string error;
        if (!o.script.empty() || o.autopilot || !o.play.empty() || !o.scene.empty() || !o.record.empty())
            error = "--replay plays a recorded run as it was; --play, --scene, --script, --autopilot and --record "
                    "do not go with it";
        else if (!(replay = loadRunRecord(o.replay, error)))
            error = "--replay: " + error;
        if (!error.empty()) {
            hw::logLine(error);
            std::printf("%s\n", resultLine(0, 0, {{"error", error}}).c_str());
            return 2;
        }
        o.play = replay->play;
        o.scene = replay->scene;
        o.truck = replay->truck;
        o.seed = replay->seed;
        o.width = replay->width;
        o.height = replay->height;
    }
    bool window = false;
#ifdef HW_WINDOWED
    const hw::PlatformModule* platform = o.headless ? nullptr : loadPlatformModule();
    window = platform && platform->displayAvailable();
#endif
    // Headless, the UI is laid out on a screen of the --window size, as a window of it would.
    if (!window) hw::Screen::setSize(o.width, o.height);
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
    if (replay) {
        // The store the recorded run started from, in memory: a replay saves nothing.
        auto store = hw::PrefStore::openMemory();
        for (const auto& e : replay->store) store->write(e);
        hw::prefs::install(std::move(store));
    } else {
        hw::prefs::install(hw::PrefStore::openFile(hw::prefs::storePathIn(dataDir)));
    }
    hw::translation::setCatalogueFolder(contentDir() + "/locale");
    applyLanguageChoice();
    GameKeys::Load();
    GraphicsChoice::Load();
    hw::Random::seed(o.seed);
    registerBuildList();

    std::optional<RunRecord> record;
    if (!o.record.empty()) {
        record.emplace();
        record->version = buildVersion();
        record->play = o.play;
        record->scene = o.scene;
        record->truck = o.truck;
        record->seed = o.seed;
        record->width = o.width;
        record->height = o.height;
        record->store = hw::prefs::store().entries();
    }
    SecondHasher hasher;
    // --camera-check: the frames in which the main camera stood inside something solid.
    int cameraInside = 0;
    std::string cameraFirstInside;
    auto checkCamera = [&] {
        if (!o.cameraCheck) return;
        hw::GameObject* camera = hw::findWithTag("MainCamera");
        if (!camera) return;
        const glm::vec3 at = camera->transform().position();
        if (hw::Collider* c = hw::Physics::overlapSphere(at, kCameraCheckRadius)) {
            if (cameraInside++ == 0) {
                char where[160];
                std::snprintf(where, sizeof where, "at %.1f s, (%.1f, %.1f, %.1f), inside %s", hw::Time::time(),
                              static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.z),
                              hw::inspect::pathOf(c->gameObject()).c_str());
                cameraFirstInside = where;
            }
        }
    };

    hw::Engine& engine = hw::Engine::get();
    g_watch = RunWatch{};
    g_watch.autopilot = o.autopilot;

    // Headless, the desktop module's font measures the texts of a scene dump, and only for a run
    // that writes one, so that other runs never map SDL.
    auto measureTextsForDumps = [&] {
#ifdef HW_WINDOWED
        if (!window && !hw::canMeasureText())
            if (const hw::PlatformModule* module = loadPlatformModule(); module && !module->installTextMeasure())
                hw::logLine("Scene dump: no font to measure texts with; text sizes left out");
#endif
    };

    // The whole script is read before anything runs, so a bad line stops the run at once.
    std::optional<ScriptPlayer> script;
    if (!o.script.empty()) {
        std::string error;
        auto lines = loadScript(o.script, error);
        if (!lines) {
            hw::logLine("--script: " + error);
            std::printf("%s\n", resultLine(0, 0, {{"error", error}}).c_str());
            return 2;
        }
        if (std::any_of(lines->begin(), lines->end(), [](const ScriptLine& l) { return l.command == ScriptCommand::Dump; }))
            measureTextsForDumps();
        script.emplace(std::move(*lines), ScriptHost{[](bool on) { g_watch.setAutopilot(on); },
                                                     [] { return g_watch.outcome(); }});
    }

    std::string dumpError;
    auto dumpTo = [&](const std::string& path) {
        measureTextsForDumps();
        std::string why;
        if (hw::inspect::writeSceneDump(path, why)) {
            hw::logLine("Scene dump written: " + path);
            return true;
        }
        hw::logLine("Scene dump not written: " + why);
        return false;
    };
    bool dumpPending = !o.dumpScene.empty();
    // Between two frames: the scene dump, fullscreen and screenshot keys (from the window, or a
    // script's key line) and the --dump-scene.
    auto dumpsDue = [&] {
        if (GameKeys::pressed(GameAction::SceneDump)) dumpTo(stampedFileIn(dataDir, "dumps", "scene", ".json"));
        if (GameKeys::pressed(GameAction::Fullscreen)) hw::Screen::requestFullscreenToggle();
        if (GameKeys::pressed(GameAction::Screenshot)) {
            const std::string path = stampedFileIn(dataDir, "screenshots", "haulway", ".png");
            hw::requestScreenshot({path, [path](bool written, const std::string& why) {
                                       hw::logLine(written ? "Screenshot written: " + path : "Screenshot not written: " + why);
                                   }});
        }
        if (dumpPending && o.at >= 0 && hw::Time::time() + 1e-9 >= o.at) {
            dumpPending = false;
            if (!dumpTo(o.dumpScene)) dumpError = "--dump-scene: not written to " + o.dumpScene;
        }
    };

    // A headless run straight into a level without a script ends a little after the level's
    // outcome; in a window the player goes on from the panels. A script run ends with its script.
    bool endWithOutcome = false;
    bool scriptRunning = script.has_value();
    // A level of --play whose layout its scene refused was never started: the run ends there.
    bool playRefused = false;
    // A replay's frames play in order, each with its recorded time and events in place of the
    // live ones (a window's own input does nothing to it); the run ends after the last.
    size_t replayed = 0;
    struct PlaybackOff {
        int filter = 0;
        ~PlaybackOff() {
            hw::Engine::get().removeFrameTimeFilter(filter);
            hw::Input::setEventSource({});
        }
    } playbackOff;
    if (replay) {
        playbackOff.filter = engine.addFrameTimeFilter([&](float live) {
            return replayed < replay->frames.size() ? replay->frames[replayed].dt : live;
        });
        hw::Input::setEventSource([&](std::vector<hw::InputEvent>& events) {
            events.clear();
            if (replayed < replay->frames.size()) events = replay->frames[replayed++].events;
        });
    }
    auto keepGoing = [&](double limit) {
        hasher.afterFrame();
        if (replay && replayed >= replay->frames.size()) return false;
        checkCamera();
        g_watch.tick();
        if (!o.play.empty() && !levelNotStartedNotice().message.empty()) {
            playRefused = true;
            return false;
        }
        dumpsDue();
        if (scriptRunning && !(scriptRunning = script->step())) return false;
        if (endWithOutcome && g_watch.outcomeAt >= 0 && hw::Time::realtimeSinceStartup() > g_watch.outcomeAt + kAfterOutcome)
            return false;
        return (limit < 0 || hw::Time::realtimeSinceStartup() + 1e-9 < limit) && !engine.quitRequested();
    };
    // From the first frame on, every frame's time and input go into the record.
    struct TapOff {
        int id = 0;
        ~TapOff() { hw::Input::removeEventTap(id); }
    } tapOff;
    if (record)
        tapOff.id = hw::Input::addEventTap([&record](const std::vector<hw::InputEvent>& events) {
            record->frames.push_back({hw::Time::unscaledDeltaTime(), events});
        });
    bool started = false;
    std::string notStarted;
    if (!o.play.empty()) {
        started = startInLevel(o, notStarted);
    } else if (!o.scene.empty()) {
        const int index = engine.buildIndexOf(o.scene);
        if (index < 0) hw::logLine("--scene: no scene named '" + o.scene + "' in the build list");
        started = index >= 0 && engine.loadSceneNow(index);
    } else {
        started = engine.loadSceneNow(0);
    }
    if (!started) {
        std::printf("%s\n", (notStarted.empty() ? resultLine(0, 0) : resultLine(0, 0, {{"error", notStarted}})).c_str());
        return 2;
    }

    int exitCode = 0;
#ifdef HW_WINDOWED
    if (window) {
        hw::PlatformOptions p;
        p.fullscreen = o.fullscreen;
        p.width = o.width;
        p.height = o.height;
        if (!o.windowGiven) p.placement = storedWindowPlacement();
        p.remember = storeWindowPlacement;
        p.screenshotPath = o.screenshot;
        p.screenshotAt = o.at;
        p.fpsReport = o.fpsReport;
        p.fixedStep = o.fixedStep;
        platform->startAudioDevice();
        const double limit = o.seconds;
        exitCode = platform->runWindowed(p, [&] { return keepGoing(limit); });
        platform->stopAudioDevice();
    }
#endif
    if (!window) {
        endWithOutcome = !o.play.empty() && !script && !replay;
        const double limit = o.seconds >= 0 ? o.seconds
                             : script || replay ? -1.0
                             : o.play.empty() ? kDefaultHeadlessSeconds
                                              : kDefaultLevelSeconds;
        while (keepGoing(limit)) engine.frame(kHeadlessFrame);
    }

    if (dumpPending) {
        if (o.at >= 0 && hw::Time::time() + 1e-9 < o.at) {
            char at[32];
            std::snprintf(at, sizeof at, "%g", o.at);
            hw::logLine(std::string("--dump-scene: the run ended before game time ") + at + " s; dumped at its end");
        }
        if (!dumpTo(o.dumpScene)) dumpError = "--dump-scene: not written to " + o.dumpScene;
    }
    std::map<std::string, std::string> extra;
    if (playRefused) {
        extra["error"] = "--play: " + levelNotStartedNotice().full();
        exitCode = 2;
    }
    if (!dumpError.empty()) {
        extra["error"] = dumpError;
        exitCode = 1;
    }
    if (script) {
        if (script->failed()) {
            extra["error"] = script->error();
            exitCode = 1;
            hw::logLine("--script: " + script->error());
        } else if (script->finished()) {
            extra["script"] = "ok";
        } else {
            // Ended from outside (--seconds, the screenshot, the window closed) before its end.
            extra["script"] = "stopped at line " + std::to_string(script->currentLine());
        }
    }

    if (record || replay) extra["state_hash"] = stateChainText(hasher.hashes());
    if (o.cameraCheck) {
        extra["camera_inside_frames"] = std::to_string(cameraInside);
        if (cameraInside > 0) extra["camera_first_inside"] = cameraFirstInside;
    }
    if (replay) {
        const std::string differs = replayDifference(*replay, hasher.hashes());
        extra["replay"] = differs.empty() ? "matches" : "differs: " + differs;
        if (!differs.empty()) {
            hw::logLine("--replay: " + differs);
            exitCode = 1;
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const std::string line = resultLine(hw::Time::realtimeSinceStartup(), wall, extra);
    if (record) {
        hw::Input::removeEventTap(tapOff.id);
        record->secondHashes = hasher.hashes();
        record->result = line;
        std::string error;
        if (saveRunRecord(*record, o.record, error)) {
            hw::logLine("Run recorded: " + o.record + " (" + std::to_string(record->frames.size()) + " frames)");
        } else {
            hw::logLine("--record: " + error);
            exitCode = 1;
        }
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    // Shut down while every system is still there: scenes go first, then the store.
    engine.reset();
    hw::prefs::install(nullptr);
    return exitCode;
}
