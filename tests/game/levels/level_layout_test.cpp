/*
 * Checks the level layout parser from both sides: a valid layout must come back with its values
 * and defaults, and a broken one must be refused with a message that locates the fault. goodLayout
 * supplies the valid JSON, which the tests hand to parseLevelLayout as text together with the
 * permitted prefab names. The refusal test spoils one thing at a time, so a failing case points to
 * a single rule.
 */
#include "content/levels/level_layout.h"

#include <gtest/gtest.h>

#include <functional>

using nlohmann::json;

namespace {

const std::set<std::string> kPrefabs = {"delivery_zone", "obstacle", "save_point"};

// The obstacle has no size and the layout no weather, which lets the first test see the defaults.
// Keep the delivery zone at index 0: the spoiling cases address objects by position, and erase(0)
// must remove the only zone.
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
    const auto l = parseLevelLayout(goodLayout().dump(), "level3.json", kPrefabs, error);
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

TEST(LevelLayoutTest, ABadLayoutIsRefusedNamingFileEntryAndFault) {
    struct Case {
        const char* what;
        std::function<void(json&)> spoil;
        const char* expected;
    };
    // `expected` is only a part of the message. In "text coordinate", for example, the second
    // route point becomes [40, 0, "far"], and the message must name route[1][2].
    const Case cases[] = {
        {"unknown theme", [](json& j) { j["theme"] = "Moon"; }, "level3.json: theme:"},
        {"level out of range", [](json& j) { j["level"] = 21; }, "level3.json: level:"},
        {"start without yaw", [](json& j) { j["start"].erase("yaw"); }, "start.yaw: missing number"},
        {"short position", [](json& j) { j["start"]["position"] = {1, 2}; }, "start.position: expected 3 numbers"},
        {"text coordinate", [](json& j) { j["route"][1][2] = "far"; }, "route[1][2]: expected a number"},
        {"one-point route", [](json& j) { j["route"] = json::array({{0, 0, 0}}); }, "route: expected at least 2"},
        {"unknown prefab", [](json& j) { j["objects"][1]["prefab"] = "ufo"; }, "objects[1].prefab: unknown prefab \"ufo\""},
        {"flat zone", [](json& j) { j["objects"][0]["size"] = {6, 0, 24}; }, "objects[0].size: every side"},
        {"no delivery", [](json& j) { j["objects"].erase(0); }, "exactly one delivery_zone, found 0"},
        {"two deliveries", [](json& j) { j["objects"].push_back(j["objects"][0]); }, "found 2"},
        {"bad weather", [](json& j) { j["weather"] = "hail"; }, "weather:"},
        {"negative time", [](json& j) { j["time_limit"] = -5; }, "time_limit: must not be negative"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that no damage carries over to the next.
        json j = goodLayout();
        c.spoil(j);
        std::string error;
        EXPECT_FALSE(parseLevelLayout(j.dump(), "level3.json", kPrefabs, error)) << c.what;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    // Text that can't be parsed has no entry to name, so "(file)" stands in the entry's place.
    EXPECT_FALSE(parseLevelLayout("{ not json", "broken.json", kPrefabs, error));
    EXPECT_EQ(error, "broken.json: (file): not valid JSON");
    EXPECT_FALSE(loadLevelLayout("/nonexistent/level1.json", kPrefabs, error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

} // namespace
