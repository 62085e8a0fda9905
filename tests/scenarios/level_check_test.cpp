// The level checker through the executable: the shipped layouts pass; a layout spoilt in one way
// fails with one JSON line naming the fault and exit code 1; a file that cannot be read gives 2.
#include "script_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// Each test hands a layout to the real checker, and runChecker turns what it prints into an exit
// code and one JSON value per line, which is all the tests look at. The spoilt cases share one
// path: shippedLayout loads a fresh copy of City Level 1, a lambda changes it in memory, write
// puts it in the fixture's temporary folder, and the checker's errors are searched for the
// expected words. The shipped files are only read, so the cases do not affect one another.
struct CheckRun {
    // Starts at -1, which none of the tests expects.
    int exitCode = -1;
    std::vector<json> lines;
};

CheckRun runChecker(const std::string& args) {
    const hw::test::ProcessRun p = hw::test::runHaulway(args);
    CheckRun r;
    r.exitCode = p.exitCode;
    std::istringstream in(p.output);
    // With exceptions off, a line that is not JSON becomes a discarded value and stays in the
    // list. Stray output therefore still counts in the size checks.
    for (std::string line; std::getline(in, line);) r.lines.push_back(json::parse(line, nullptr, false));
    return r;
}

// Parsing throws on a missing or malformed file, which fails the test at once.
json shippedLayout(const std::string& name) {
    std::ifstream in(std::string(HW_LEVELS_DIR) + "/" + name);
    return json::parse(in);
}

class LevelCheckTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/haulway-levels-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write(const std::string& name, const std::string& text) const {
        const std::string path = dir + "/" + name;
        // The unnamed stream is destroyed at the end of the statement, so the text is flushed and
        // the file closed before the checker opens it.
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(LevelCheckTest, EveryShippedLayoutIsSound) {
    const CheckRun r = runChecker("--check-levels");
    EXPECT_EQ(r.exitCode, 0);
    // Without a minimum count, a checker that printed nothing would pass the loop below.
    ASSERT_GE(r.lines.size(), 4u);
    for (const json& line : r.lines) {
        ASSERT_TRUE(line.is_object());
        // The default is false, so a line with no "ok" fails. The spoilt cases use true as the
        // default for the same reason.
        EXPECT_TRUE(line.value("ok", false)) << line.dump();
    }
}

struct Spoilt {
    // Becomes the test's name, so it must be unique and made of letters, digits and underscores
    // only.
    const char* what;
    std::function<void(json&)> spoil;
    const char* fault;  // a part of the one error it has to report
};

class SpoiltLayoutTest : public LevelCheckTest, public ::testing::WithParamInterface<Spoilt> {};

TEST_P(SpoiltLayoutTest, FailsNamingTheFault) {
    json layout = shippedLayout("city/level1.json");
    GetParam().spoil(layout);
    // The name has to stay level1.json, because the checker compares the layout's level number
    // with its file name. Another name would add a second fault to every case.
    const std::string file = write("level1.json", layout.dump(2));
    const CheckRun r = runChecker("--check-level " + file);
    EXPECT_EQ(r.exitCode, 1);
    // One file in gives one line out. It is an ASSERT because the next line indexes the list.
    ASSERT_EQ(r.lines.size(), 1u);
    const json& line = r.lines[0];
    EXPECT_EQ(line.value("file", ""), file);
    EXPECT_FALSE(line.value("ok", true));
    ASSERT_TRUE(line.contains("errors")) << line.dump();
    // The errors are searched as dumped JSON, where a quote inside a message is escaped. A message
    // with "Fountain" in quotes reads \"Fountain\" here, so the expected texts carry the
    // backslashes too.
    const std::string errors = line["errors"].dump();
    EXPECT_NE(errors.find(GetParam().fault), std::string::npos) << errors;
}

// The lambdas pick objects by position in the shipped City Level 1: 0 is the delivery zone, 1 the
// save point, and 2 is given a size. Reordering that file changes what these cases spoil.
INSTANTIATE_TEST_SUITE_P(
    Faults, SpoiltLayoutTest,
    ::testing::Values(
        Spoilt{"UnknownSpot", [](json& j) { j["objects"][0]["spot"] = "Depot_Bay9"; },
               "objects[0].spot: no delivery spot \\\"Depot_Bay9\\\" on the City map"},
        Spoilt{"MissingDeliveryZone", [](json& j) { j["objects"].erase(0); }, "expected exactly one delivery_zone, found 0"},
        // Out along the road and straight back: a turn on the spot.
        Spoilt{"RouteThatTurnsOnTheSpot",
               [](json& j) { j["route"] = json::parse("[[120, 0, -300], [120, 0, -40], [121, 0, -300]]"); },
               "tighter than the rig's turning circle"},
        Spoilt{"RouteOffTheRoads",
               [](json& j) { j["route"] = json::parse("[[120, 0, -200], [60, 0, -160], [0, 0, 0]]"); }, "off the roads"},
        // The fountain stands in the middle of the city's central square.
        Spoilt{"ObjectInsideABuilding",
               [](json& j) {
                   j["objects"].push_back(json::parse(R"({"prefab": "obstacle", "position": [0, 0, 0]})"));
               },
               "(obstacle): inside \\\"Fountain\\\""},
        Spoilt{"BayTooShortForTheRig",
               [](json& j) { j["objects"][0]["size"] = {6, 3, 9}; }, "cannot hold truck and trailer"},
        Spoilt{"SavePointAwayFromTheRoute",
               [](json& j) { j["objects"][1]["offset"] = {30, 0, 0}; }, "(save_point): 30.0 m off the route"},
        Spoilt{"NoPar", [](json& j) { j.erase("par_seconds"); }, "par_seconds: missing"},
        // City Level 1's route is several hundred metres: no rig delivers it in 10 s.
        Spoilt{"ParNoRigCouldBeat", [](json& j) { j["par_seconds"] = 10; }, "par_seconds: 10.0 s is shorter than the"},
        Spoilt{"ParBeyondTheClock",
               [](json& j) {
                   // The limit in the expected message is the time limit plus 8 s for parking: 100
                   // + 8 = 108, and 120 is beyond it. Setting both values keeps the sum
                   // independent of the shipped layout's own clock.
                   j["time_limit"] = 100;
                   j["par_seconds"] = 120;
               },
               "par_seconds: longer than 108.0 s (the time limit and the parking)"},
        Spoilt{"LevelAndFileDisagree", [](json& j) { j["level"] = 2; }, "level: 2 in a file named level1.json"},
        Spoilt{"LoadsThatAreNotANumber",
               [](json& j) {
                   j["objects"].push_back(json::parse(R"({"prefab": "load_drop_zone", "route_distance": 100, "loads": "x"})"));
               },
               "(load_drop_zone): loads: expected a number from 1 to 6"},
        Spoilt{"ASideTooLongToBuild", [](json& j) { j["objects"][2]["size"] = {1e6, 1, 1}; }, "a side longer than"},
        Spoilt{"FarTooManyObjects",
               [](json& j) {
                   // The copies alone pass the limit of 400, however many objects the shipped
                   // layout has.
                   for (int i = 0; i < 5000; ++i) j["objects"].push_back(j["objects"][1]);
               },
               "more than the 400 a level may hold"},
        // The light's control 12 m before its line: a rig at 11 m/s needs about 33 m to stop.
        Spoilt{"LightControlTooNearItsLine",
               [](json& j) {
                   // The loop takes references, so the change reaches the layout itself. The case
                   // needs at least one traffic light in the shipped level, or nothing would be
                   // spoilt and the checker would return 0.
                   for (json& o : j["objects"])
                       if (o["prefab"] == "traffic_light") o["control_distance"] = 12;
               },
               "(traffic_light): control_distance: 12 m before the stop line; a rig at 11 m/s needs 33 m to stop"},
        // A car setting off on the truck's lane just behind its start point.
        Spoilt{"CarSettingOffInsideTheTruck",
               [](json& j) {
                   // The lane has to be one the map knows, or the fault would be the missing lane,
                   // as in the last case.
                   j["objects"].push_back(json::parse(
                       R"({"prefab": "traffic_cars", "route_distance": 20, "cars": [{"lane": "Ave3_0_N", "at": 20}]})"));
               },
               "(traffic_cars): cars[0]: sets off inside the truck at its start"},
        // The first stretch of Level 1 runs north: a bridge whose planks lie along x cannot carry it.
        Spoilt{"BridgeAcrossTheRoute",
               [](json& j) { j["objects"].push_back(json::parse(R"({"prefab": "road_rope_bridge", "route_distance": 20})")); },
               "(road_rope_bridge): the route crosses the bridge 86 degrees off the x axis"},
        Spoilt{"BridgeNarrowerThanTheRig",
               [](json& j) {
                   // Apart from its width this is the bridge of the case above, so the test relies
                   // only on the width message being among the errors.
                   j["objects"].push_back(json::parse(R"({"prefab": "road_rope_bridge", "route_distance": 20, "width": 2.2})"));
               },
               "(road_rope_bridge): 2.2 m across is too narrow for truck and trailer"},
        // Settings of another type are faults of their entry, not exceptions out of the checker.
        Spoilt{"CarLaneThatIsANumber",
               [](json& j) {
                   // The entry is an object and does have a lane, but a lane that is not a string
                   // earns the same message as none.
                   j["objects"].push_back(json::parse(R"({"prefab": "traffic_cars", "route_distance": 20, "cars": [{"lane": 1}]})"));
               },
               "(traffic_cars): cars[0]: expected an object with a \\\"lane\\\""},
        Spoilt{"CarSpeedInWords",
               [](json& j) {
                   j["objects"].push_back(json::parse(
                       R"({"prefab": "traffic_cars", "route_distance": 20, "cars": [{"lane": "Ave3_0_N", "speed": "fast"}]})"));
               },
               "(traffic_cars): cars[0].speed: expected 2 to 16 m/s"},
        Spoilt{"LightControlInWords",
               [](json& j) {
                   // Unlike the car speed above, the expected message names the light but not the
                   // setting.
                   for (json& o : j["objects"])
                       if (o["prefab"] == "traffic_light") o["control_distance"] = "far";
               },
               "(traffic_light): a setting of the wrong type"},
        // Read as an int, 1e62 would be undefined (the sanitized run halts on it).
        Spoilt{"CarModelBeyondAnInt",
               [](json& j) {
                   // The expected text stops before the upper bound, so it holds when the number
                   // of car models changes.
                   j["objects"].push_back(json::parse(
                       R"({"prefab": "traffic_cars", "route_distance": 20, "cars": [{"lane": "Ave3_0_N", "model": 1e62}]})"));
               },
               "(traffic_cars): cars[0].model: expected 0 to"},
        Spoilt{"CarOnALaneTheMapLacks",
               [](json& j) {
                   j["objects"].push_back(
                       json::parse(R"({"prefab": "traffic_cars", "route_distance": 20, "cars": [{"lane": "Ave9_9_N"}]})"));
               },
               "(traffic_cars): cars[0]: no lane \\\"Ave9_9_N\\\" on the City map"}),
    [](const ::testing::TestParamInfo<Spoilt>& tp) { return std::string(tp.param.what); });

TEST_F(LevelCheckTest, AnUnreadableFileGivesTwoAndIsStillReported) {
    const std::string good = write("level1.json", shippedLayout("city/level1.json").dump());
    // The sound file comes first, which shows that the unreadable one decides the exit code and
    // that both are reported in the order given.
    const CheckRun r = runChecker("--check-level " + good + " --check-level " + dir + "/missing.json");
    EXPECT_EQ(r.exitCode, 2);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_TRUE(r.lines[0].value("ok", false)) << r.lines[0].dump();
    EXPECT_FALSE(r.lines[1].value("ok", true));
    EXPECT_NE(r.lines[1]["errors"].dump().find("cannot be read"), std::string::npos);

    // A readable layout that only quotes those words is faulty, not unreadable.
    json quoting = shippedLayout("city/level1.json");
    // The exit code must come from the failed read itself, not from finding its words among the
    // errors. Here the words are only a start point's name, so the result is 1.
    quoting["start"] = "(file): cannot be read";
    const CheckRun q = runChecker("--check-level " + write("level1.json", quoting.dump()));
    EXPECT_EQ(q.exitCode, 1);
    ASSERT_EQ(q.lines.size(), 1u);
    EXPECT_NE(q.lines[0]["errors"].dump().find("start: no start point"), std::string::npos) << q.lines[0].dump();
}

} // namespace
