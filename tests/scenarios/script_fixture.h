#pragma once
// Runs the haulway executable headless with a script written by the test, on a fresh data
// folder, and reads the JSON line it ends with.
#include "engine/prefs/pref_store.h"
#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace hw::test {

// What a run of the haulway executable printed and how it ended.
struct ProcessRun {
    int exitCode = -1;  // -1 when it did not exit by itself
    std::string output;
    // The last line printed (the run's result line), and that line as JSON (discarded when it
    // is not JSON).
    std::string lastLine() const {
        std::string out = output;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        const auto nl = out.rfind('\n');
        return nl == std::string::npos ? out : out.substr(nl + 1);
    }
    nlohmann::json result() const { return nlohmann::json::parse(lastLine(), nullptr, false); }
};

// The locale runs get unless a test gives its own: C, whatever the shell has, so that the game
// shows its source strings and its first speed unit is the same everywhere.
inline constexpr const char* kPlainLocale = "LC_ALL=C.UTF-8";

// Runs `haulway args` with the environment assignments `locale` (e.g. "LC_ALL= LANG=zh_CN.UTF-8");
// with `withLog` its log (stderr) goes into the output too, else it is dropped.
inline ProcessRun runHaulway(const std::string& args, bool withLog = false, const std::string& locale = kPlainLocale) {
    ProcessRun r;
    const std::string cmd = locale + " " + std::string(HAULWAY_EXE) + " " + args + (withLog ? " 2>&1" : " 2>/dev/null");
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf{};
    while (fgets(buf.data(), buf.size(), pipe)) r.output += buf.data();
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// From the main menu, once its buttons have grown in, through the level page into the garage
// with City Level 1 chosen; and from the garage into the level.
inline const std::string kMenuToGarage = "click btn_playGame\nwait 3\nclick btn_lvl1\nwait-scene Garage_Select 30\nwait 3\n";
inline const std::string kGarageToCity = "click Btn_Play\nwait-scene City 30\nwait 3\n";

// City Level 1 (run with --play City:Level1 on a store that has seen the tutorial): the autopilot
// takes the rig round the first corner, then a driver swerves into the other lane and rams the
// road block there at about 9 m/s; the script waits for the loss.
inline const std::string kIntoTheRoadBlock =
    "autopilot on\nwait 14\nautopilot off\nhold-key Left 0.35\nhold-key Up 5\nwait-outcome 5\nexpect-outcome lost\n";

struct ScriptRun {
    int exitCode = -1;
    std::string lastLine;
    nlohmann::json result;

    std::string error() const { return result.value("error", std::string()); }
    std::string script() const { return result.value("script", std::string()); }
};

class ScriptTest : public ::testing::Test {
protected:
    std::string dir;
    std::string locale = kPlainLocale;  // of the runs this test makes

    void SetUp() override {
        char tmpl[] = "/tmp/haulway-script-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Gives the run's data folder a store that has seen City Level 1's tutorial through, for
    // runs that time what happens in that level.
    void skipTutorial() const { hw::PrefStore::openFile(hw::prefs::storePathIn(dir))->setInt("TutorialCompleted", 1); }

    // Writes `script` and runs `haulway --headless --script FILE --data-dir DIR args`.
    ScriptRun run(const std::string& script, const std::string& args = "") const {
        const std::string file = dir + "/test.script";
        std::ofstream(file) << script;
        return runArgs("--script " + file + " " + args);
    }

    ScriptRun runArgs(const std::string& args) const {
        const ProcessRun p = runHaulway("--headless --data-dir " + dir + " " + args, false, locale);
        return {p.exitCode, p.lastLine(), p.result()};
    }

    // A scene dump written by a script's dump line; discarded when it cannot be read.
    static nlohmann::json readDump(const std::string& path) {
        std::ifstream in(path);
        return nlohmann::json::parse(in, nullptr, false);
    }
    // The first object of a dump whose path is `suffix` or ends with "/suffix"; null when none.
    static const nlohmann::json* dumpedObject(const nlohmann::json& dump, const std::string& suffix) {
        if (!dump.is_object() || !dump.contains("scenes")) return nullptr;
        for (const nlohmann::json& scene : dump["scenes"])
            for (const nlohmann::json& o : scene["objects"]) {
                const std::string path = o["path"];
                if (path == suffix || path.ends_with("/" + suffix)) return &o;
            }
        return nullptr;
    }
    // World position of the truck (the active object tagged "Vehicle") in a dump.
    static std::optional<nlohmann::json> truckPosition(const nlohmann::json& dump) {
        if (!dump.is_object()) return std::nullopt;
        for (const nlohmann::json& scene : dump["scenes"])
            for (const nlohmann::json& o : scene["objects"])
                if (o["tag"] == "Vehicle" && o["active"] == true) return o["position"];
        return std::nullopt;
    }
    static double distance(const nlohmann::json& a, const nlohmann::json& b) {
        double sum = 0.0;
        for (int i = 0; i < 3; ++i) sum += std::pow(a[i].get<double>() - b[i].get<double>(), 2.0);
        return std::sqrt(sum);
    }
    // The object's component of that kind; null when it has none.
    static const nlohmann::json* dumpedComponent(const nlohmann::json* object, const std::string& kind) {
        if (object)
            for (const nlohmann::json& c : (*object)["components"])
                if (c["kind"] == kind) return &c;
        return nullptr;
    }
};

} // namespace hw::test
