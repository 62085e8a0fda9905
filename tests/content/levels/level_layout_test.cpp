/*
 * Checks how layout JSON becomes a LevelLayout, and how faulty JSON is refused. All tests work
 * from one valid layout and one small map: the first reads the layout as it is, the second
 * replaces its coordinates with names from the map, and the third spoils one thing at a time and
 * looks for the message. The layout is edited as JSON and dumped to text, so each case goes
 * through the parser from the start. Changing the shared layout or map therefore shifts the
 * numbers expected in several tests.
 */
#include "content/levels/level_layout.h"

#include <gtest/gtest.h>

#include <functional>

using nlohmann::json;

namespace {

// The unknown-prefab case expects exactly these three names in its message, so a name added here
// must be added there too.
const LayoutNames kPrefabs{{"delivery_zone", "obstacle", "save_point"}};

// One straight eastbound lane with a start point at its beginning and a spot at its end.
MapInfo tinyMap() {
    MapInfo m;
    m.theme = "City";
    LanePath lane;
    lane.name = "East";
    // The lane runs along +x, which is yaw 90, so a distance along it can be read directly as a
    // change in x.
    lane.points = {{0, 0, 0}, {200, 0, 0}};
    m.lanes.push_back(lane);
    m.points.push_back({"Start_A", MapPointKind::Start, {10, 0, 0}, 90.f});
    // A point of another kind, there to be named where a start or a signal is wanted; the parser
    // must check the kind and not just the name.
    m.points.push_back({"Landmark", MapPointKind::Marker, {50, 0, 50}, 0.f});
    m.points.push_back({"Signal_X", MapPointKind::Signal, {120, 0, -2}, 90.f});
    // The rectangle has only two sides, 4 by 30, so the height of anything filling it has to come
    // from elsewhere.
    m.areas.push_back({"Walk_A", MapAreaKind::Footpath, {60, 0.15f, -6}, {4, 30}, 90.f});
    DeliverySpot spot;
    spot.name = "Spot_B";
    spot.centre = {190, 0, 8};
    spot.yaw = 90.f;
    spot.size = {6, 26};
    // An index into the map's lanes; 0 is the single lane added above.
    spot.approachLane = 0;
    // The approach ends at x = 180, 10 m before the spot's centre, and that is where a route to
    // the spot is expected to end.
    spot.approach = {{150, 0, 0}, {180, 0, 8}};
    m.spots.push_back(spot);
    return m;
}

// Valid as it stands, so a refusal in the spoiled cases comes from the spoiling alone. The
// delivery zone must stay first, because the cases reach the objects by index. The obstacle leaves
// out its size and the layout its weather, so that the defaults get tested.
json goodLayout() {
    return json::parse(R"({
        "theme": "City", "level": 3,
        "start": {"position": [1, 0.5, 2], "yaw": 90},
        "route": [[1, 0, 2], [40, 0, 2], [40, 0, 60]],
        "objects": [
            {"prefab": "delivery_zone", "position": [40, 0, 60], "yaw": 0, "size": [6, 3, 24]},
            {"prefab": "obstacle", "position": [20, 0, 2]}
        ]
    })");
}

TEST(LevelLayoutTest, AGoodLayoutIsReadWhole) {
    std::string error;
    const auto l = parseLevelLayout(goodLayout().dump(), "level3.json", kPrefabs, tinyMap(), error);
    ASSERT_TRUE(l) << error;
    EXPECT_EQ(l->theme, "City");
    EXPECT_EQ(l->level, 3);
    EXPECT_EQ(l->startPosition, glm::vec3(1, 0.5f, 2));
    EXPECT_FLOAT_EQ(l->startYaw, 90.f);
    EXPECT_EQ(l->route.size(), 3u);
    ASSERT_EQ(l->objects.size(), 2u);
    EXPECT_EQ(l->objects[0].size, glm::vec3(6, 3, 24));
    EXPECT_EQ(l->objects[1].size, glm::vec3(1.f)) << "size defaults to 1";
    EXPECT_EQ(l->weather, "clear");
}

TEST(LevelLayoutTest, PlacesCanBeNamedFromTheMap) {
    json j = goodLayout();
    j["start"] = "Start_A";
    // An object with two names takes the place of the list of points; the route itself must then
    // come from the map.
    j["route"] = {{"from", "Start_A"}, {"to", "Spot_B"}};
    // One entry for each way of giving a place: a spot, a distance along the route, a distance
    // with an offset, a signal and an area. The last entry repeats the area with a size of its
    // own.
    j["objects"] = json::parse(R"([
        {"prefab": "delivery_zone", "spot": "Spot_B"},
        {"prefab": "save_point", "route_distance": 40, "size": [8, 4, 2]},
        {"prefab": "obstacle", "route_distance": 40, "offset": [-3.5, 0, 2]},
        {"prefab": "obstacle", "signal": "Signal_X"},
        {"prefab": "obstacle", "area": "Walk_A"},
        {"prefab": "obstacle", "area": "Walk_A", "size": [2, 2, 2]}
    ])");
    std::string error;
    const auto l = parseLevelLayout(j.dump(), "named.json", kPrefabs, tinyMap(), error);
    ASSERT_TRUE(l) << error;
    EXPECT_EQ(l->startPosition, glm::vec3(10, 0, 0));
    EXPECT_FLOAT_EQ(l->startYaw, 90.f);
    // Stops the test here if the route is too short, since front and back below need points to
    // read.
    ASSERT_GE(l->route.size(), 2u);
    EXPECT_NEAR(glm::length(l->route.front().position - glm::vec3(10, 0, 0)), 0.f, 0.5f);
    EXPECT_NEAR(glm::length(l->route.back().position - glm::vec3(180, 0, 8)), 0.f, 0.5f);
    EXPECT_EQ(l->objects[0].position, glm::vec3(190, 0, 8));
    // The spot gives the width of 6 and the length of 26; the height of 3 is the parser's own.
    EXPECT_EQ(l->objects[0].size, glm::vec3(6, 3, 26)) << "a spot's zone covers the spot";
    EXPECT_NEAR(l->objects[1].position.x, 50.f, 0.5f) << "40 m along the route from x = 10";
    EXPECT_NEAR(l->objects[1].yaw, 90.f, 0.5f) << "facing along the route";
    // Facing east, the left is north (+z) and ahead is +x.
    EXPECT_NEAR(l->objects[2].position.z, 3.5f, 0.01f);
    // The start at 10, plus 40 along the route, plus the offset's 2 ahead, makes 52. The offset's
    // -3.5 is sideways and lands at z = 3.5.
    EXPECT_NEAR(l->objects[2].position.x, 52.f, 0.5f);
    // A signal gives its stop line and the way traffic comes in; an area its rectangle.
    EXPECT_EQ(l->objects[3].position, glm::vec3(120, 0, -2));
    EXPECT_FLOAT_EQ(l->objects[3].yaw, 90.f);
    EXPECT_EQ(l->objects[4].position, glm::vec3(60, 0.15f, -6));
    EXPECT_FLOAT_EQ(l->objects[4].yaw, 90.f);
    // The area's 4 and 30 become x and z, and the middle 4 is a height that the map does not give.
    EXPECT_EQ(l->objects[4].size, glm::vec3(4, 4, 30));
    EXPECT_EQ(l->objects[4].settings["size"], json({4, 4, 30})) << "what the prefab builds with";
    EXPECT_EQ(l->objects[5].size, glm::vec3(2, 2, 2)) << "an entry's own size wins";
}

TEST(LevelLayoutTest, ABadLayoutIsRefusedNamingFileEntryAndFault) {
    // spoil edits a fresh copy of the good layout, and expected is only a part of the message, so
    // wording around it may change freely.
    struct Case {
        const char* what;
        std::function<void(json&)> spoil;
        const char* expected;
    };
    // Each entry breaks one rule. Some sit just past a limit, such as level 21 where 20 is the
    // last, or level 7 in a theme with 6. Others overflow the type: 1e39 is beyond a float's
    // 3.4e38, and 1000000000000 beyond an int's 2147483647. These must be refused with a message,
    // not cut down to some other value.
    const Case cases[] = {
        {"unknown theme", [](json& j) { j["theme"] = "Moon"; }, "level3.json: theme:"},
        {"level out of range", [](json& j) { j["level"] = 21; }, "level3.json: level: expected a whole number from 1 to 20"},
        {"level the theme does not offer", [](json& j) { j["theme"] = "Desert"; j["level"] = 7; }, "from 1 to 6"},
        {"start without yaw", [](json& j) { j["start"].erase("yaw"); }, "start.yaw: missing number"},
        {"short position", [](json& j) { j["start"]["position"] = {1, 2}; }, "start.position: expected 3 numbers"},
        {"text coordinate", [](json& j) { j["route"][1][2] = "far"; }, "route[1][2]: expected a number"},
        {"one-point route", [](json& j) { j["route"] = json::array({{0, 0, 0}}); }, "or at least 2 points"},
        {"unknown prefab", [](json& j) { j["objects"][1]["prefab"] = "ufo"; }, "level3.json: objects[1].prefab: unknown prefab \"ufo\" (known: delivery_zone, obstacle, save_point)"},
        {"flat zone", [](json& j) { j["objects"][0]["size"] = {6, 0, 24}; }, "objects[0].size: every side"},
        {"no delivery", [](json& j) { j["objects"].erase(0); }, "exactly one delivery_zone, found 0"},
        {"two deliveries", [](json& j) { j["objects"].push_back(j["objects"][0]); }, "found 2"},
        {"bad weather", [](json& j) { j["weather"] = "hail"; }, "weather:"},
        {"negative time", [](json& j) { j["time_limit"] = -5; }, "time_limit: must not be negative"},
        {"size beyond a float", [](json& j) { j["objects"][0]["size"] = {6, 1e39, 24}; }, "objects[0].size[1]: out of range"},
        {"level beyond an int", [](json& j) { j["level"] = 1000000000000LL; }, "level3.json: level: expected a whole number"},
        {"spell of no length", [](json& j) { j["weather_spell"] = 0; }, "weather_spell: must be more than 0 seconds"},
        {"negative spell", [](json& j) { j["weather_spell"] = -3; }, "weather_spell: must be more than 0"},
        {"spell in words", [](json& j) { j["weather_spell"] = "long"; }, "weather_spell: expected a number"},
        {"unknown start", [](json& j) { j["start"] = "Start_Z"; }, "start: no start point \"Start_Z\""},
        {"marker as start", [](json& j) { j["start"] = "Landmark"; }, "start: no start point"},
        {"unknown spot", [](json& j) { j["objects"][0] = {{"prefab", "delivery_zone"}, {"spot", "Nowhere"}}; },
         "objects[0].spot: no delivery spot"},
        {"unknown signal", [](json& j) { j["objects"][1] = {{"prefab", "obstacle"}, {"signal", "Signal_Q"}}; },
         "objects[1].signal: no signal \"Signal_Q\" on the City map"},
        {"marker as signal", [](json& j) { j["objects"][1] = {{"prefab", "obstacle"}, {"signal", "Landmark"}}; },
         "objects[1].signal: no signal"},
        {"unknown area", [](json& j) { j["objects"][1] = {{"prefab", "obstacle"}, {"area", "Park_Z"}}; },
         "objects[1].area: no area \"Park_Z\" on the City map"},
        {"no way there", [](json& j) { j["route"] = {{"from", "Start_A"}, {"to", "Nowhere"}}; }, "route: the City map has no way"},
        {"off the route", [](json& j) { j["objects"][1] = {{"prefab", "obstacle"}, {"route_distance", 5000}}; },
         "objects[1].route_distance: not on the route"},
    };
    for (const Case& c : cases) {
        // Built anew for every case, so that one fault does not carry over into the next.
        json j = goodLayout();
        c.spoil(j);
        std::string error;
        EXPECT_FALSE(parseLevelLayout(j.dump(), "level3.json", kPrefabs, tinyMap(), error)) << c.what;
        // The message is checked as well as the refusal, because a layout turned down for some
        // other reason would otherwise pass.
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(parseLevelLayout("{ not json", "broken.json", kPrefabs, tinyMap(), error));
    // Text that is not JSON has no entry to blame, so the message carries (file) in its place, and
    // here the whole wording is compared.
    EXPECT_EQ(error, "broken.json: (file): not valid JSON");
    // Reading from disk fails before any parsing, and must still fill in the error.
    EXPECT_FALSE(loadLevelLayout("/nonexistent/level1.json", kPrefabs, tinyMap(), error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

} // namespace
