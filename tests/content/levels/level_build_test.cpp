// A layout's fields all reach the level: every entry through its registered prefab, the weather
// through its registered set piece, the time limit as the countdown.
#include "content/content.h"
#include "content/levels/level_build.h"
#include "content/levels/prefabs.h"
#include "engine/core/engine.h"
#include "game/rules/failures.h"
#include "tests/support/game_fixture.h"

#include <gtest/gtest.h>

namespace {

// Adds the registered content to the common game fixture, so that layouts built in these tests
// find their prefabs by name.
class LevelBuildTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        registerContent();
    }
    // A 100 m route with the delivery at its end and a hand-over zone at 40 m; weather and time
    // limit are left for each case to set.
    static LevelLayout layout() {
        LevelLayout l;
        l.theme = "City";
        l.level = 1;
        l.route = {{{0.f, 0.f, 0.f}, 8.f}, {{0.f, 0.f, 100.f}, 0.f}};
        PlacedObject bay;
        bay.prefab = "delivery_zone";
        bay.position = {0.f, 0.f, 100.f};
        PlacedObject hand;
        hand.prefab = "handover_zone";
        hand.position = {0.f, 0.f, 40.f};
        l.objects = {bay, hand};
        return l;
    }
};

TEST_F(LevelBuildTest, EntriesWeatherAndTimeLimitAllReachTheLevel) {
    int fogs = 0;
    // A set piece that counts its own calls, so a case can tell that its weather ran exactly once
    // or not at all.
    registerWeather("test_fog", [&fogs](const LevelLayout&, hw::GameObject* level) {
        hw::createObject("Fog", level);
        ++fogs;
    });
    struct Case {
        const char* weather;
        float timeLimit;
        int fogs;
    };
    // Weather and time limit change one at a time, so neither can pass because of the other.
    for (const Case c : {Case{"clear", 0.f, 0}, Case{"test_fog", 0.f, 1}, Case{"clear", 240.f, 0}}) {
        SCOPED_TRACE(std::string(c.weather) + " " + std::to_string(c.timeLimit));
        // The count is shared by all cases and must start again from 0 for each.
        fogs = 0;
        LevelLayout l = layout();
        l.weather = c.weather;
        l.timeLimit = c.timeLimit;
        hw::GameObject* level = hw::createObject("Level1");
        LevelRoute& route = buildLevelObjects(l, level);
        hw::Engine::get().flushCreation();
        EXPECT_EQ(route.route.size(), 2u);
        EXPECT_TRUE(level->transform().find("DeliveryZone"));
        EXPECT_TRUE(level->transform().find("HandOverZone"));
        ASSERT_EQ(route.creepPoints.size(), 1u) << "the hand-over is a place to creep";
        EXPECT_EQ(route.creepPoints[0], glm::vec3(0.f, 0.f, 40.f));
        EXPECT_EQ(fogs, c.fogs);
        auto* timer = level->getComponent<DesertTimeLevel>();
        // A limit of 0 means no countdown, so the component must then be absent, not merely set to
        // 0.
        EXPECT_EQ(timer != nullptr, c.timeLimit > 0.f);
        if (timer) {
            EXPECT_FLOAT_EQ(timer->mf_timerSet, c.timeLimit);
        }
    }
    const LayoutNames names = registeredLayoutNames();
    EXPECT_TRUE(names.weathers.count("test_fog"));
    EXPECT_TRUE(names.weathers.count("clear"));
    EXPECT_TRUE(names.prefabs.count("lift_zone"));
}

TEST_F(LevelBuildTest, AnEntryWithoutItsOwnSizeTakesItsPrefabsDefault) {
    PlacedObject block;
    block.prefab = "obstacle";
    const Prefab* prefab = findPrefab("obstacle");
    ASSERT_TRUE(prefab);
    EXPECT_EQ(entrySize(block, *prefab), prefab->defaultSize);
    // The size is given both as the field and in the raw settings, as in a parsed entry that names
    // its own; the prefab's default must then give way.
    block.size = {2.f, 1.f, 0.5f};
    block.settings = {{"size", {2, 1, 0.5}}};
    EXPECT_EQ(entrySize(block, *prefab), glm::vec3(2.f, 1.f, 0.5f));
    // The same entry under a name nobody registered: buildEntry must report failure to its caller.
    block.prefab = "ufo";
    hw::GameObject* level = hw::createObject("Level1");
    LevelRoute route;
    EXPECT_FALSE(buildEntry(block, level, route)) << "an unregistered prefab builds nothing";
}

} // namespace
