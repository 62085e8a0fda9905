// The set pieces' own settings, as the level checker holds a layout's entries to them, and what
// the weathers and hazards build into a level.
#include "content/levels/level_build.h"
#include "content/levels/prefabs.h"
#include "content/setpieces/prop_prefabs.h"
#include "game/setpieces/hazards.h"
#include "game/setpieces/weather.h"
#include "tests/support/game_fixture.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

class SetPiecePrefabsTest : public GameTest {};

// What a prefab's own check says of an entry: "" when its settings are sound.
std::string faultOf(const json& entry) {
    // An unknown name gives a fault text of its own, so a misspelt prefab cannot pass as a sound
    // entry. Each entry needs a prefab key, because reading a missing key from a const json object
    // is undefined. A prefab without a check of its own counts as sound.
    const Prefab* prefab = findPrefab(entry["prefab"].get<std::string>());
    if (!prefab) return "no prefab";
    PlacedObject o;
    o.prefab = entry["prefab"];
    o.settings = entry;
    return prefab->checkSettings ? prefab->checkSettings(o) : "";
}

TEST_F(SetPiecePrefabsTest, EntriesAreHeldToWhereTheirHazardCanStand) {
    struct Case {
        json entry;
        const char* fault;  // "" when sound
    };
    // The entries pair defaults and accepted values with ones just outside a rule or of the wrong
    // type. A plate path of length 20 is within 16 to 80 m, so only the flying plates can reject
    // it: eight of them need 24 m, 3 m each, and 24 passes.
    const Case cases[] = {
        {{{"prefab", "rock_fall"}}, ""},
        {{{"prefab", "rock_fall"}, {"ahead", 30}, {"side", -8}}, ""},
        {{{"prefab", "rock_fall"}, {"ahead", 0}}, "ahead: the hazard must stand 0 to 80 m past its trigger"},
        {{{"prefab", "force_fall"}, {"ahead", -10}}, "ahead: the hazard must stand"},
        {{{"prefab", "container_fall"}, {"side", 45}}, "side: expected -30 to 30"},
        {{{"prefab", "roll_objects"}, {"ahead", "far"}}, "ahead: expected a number"},
        {{{"prefab", "avalanche"}, {"second", 10}}, "second: expected 20 to 300 m"},
        {{{"prefab", "avalanche"}, {"second", 80}}, ""},
        {{{"prefab", "plate_path"}}, ""},
        {{{"prefab", "plate_path"}, {"length", 10}}, "length: a plate path is 16 to 80 m of deck"},
        {{{"prefab", "plate_path"}, {"rise", 5}}, "rise: expected 0.5 to 3 m"},
        {{{"prefab", "plate_path"}, {"fly_in", "catapult"}}, "fly_in: expected \"joinpath\" or \"TrigPathPlatesFall3\""},
        {{{"prefab", "plate_path"}, {"fly_in", 3}}, "fly_in: expected"},
        {{{"prefab", "plate_path"}, {"length", 20}, {"fly_in", "joinpath"}}, "length: eight flying plates need 24 m"},
        {{{"prefab", "plate_path"}, {"length", 24}, {"fly_in", "joinpath"}}, ""},
        {{{"prefab", "rope_bridge"}, {"bricks", 0}}, "bricks: expected a whole number from 1 to 40"},
        {{{"prefab", "windmill"}, {"speed", "fast"}}, "speed: expected"},
    };
    for (const Case& c : cases) {
        // A sound entry must give exactly an empty text, while a faulty one need only contain the
        // expected words, so a message may say more than the table holds.
        const std::string fault = faultOf(c.entry);
        if (*c.fault == '\0') EXPECT_EQ(fault, "") << c.entry.dump();
        else EXPECT_NE(fault.find(c.fault), std::string::npos) << c.entry.dump() << ": " << fault;
    }
}

TEST_F(SetPiecePrefabsTest, RainInScenesSpellIsTheLayoutsAndTheWeatherFallsRoundTheTruck) {
    LevelLayout layout;
    layout.weather = "RainInScene";
    layout.weatherSpell = 12.5f;
    hw::GameObject* level = hw::createObject("Level1");
    // Building from a layout filled in by hand leaves out the level files, so the spell can only
    // come from the field set above.
    buildLevelObjects(layout, level);
    auto* weather = hw::findObject("RainInScene")->getComponent<RainInScene>();
    ASSERT_NE(weather, nullptr);
    EXPECT_FLOAT_EQ(weather->mf_rainTime, 12.5f);
    // The emitter and the component that follows the truck sit on the weather object's first
    // child, not on the object that carries RainInScene; moving them in the hierarchy breaks this
    // lookup.
    hw::GameObject* rain = &hw::findObject("RainInScene")->transform().child(0)->gameObject();
    EXPECT_NE(rain->getComponent<WeatherAroundTruck>(), nullptr);
    EXPECT_NE(rain->getComponent<hw::ParticleEmitter>(), nullptr);
}

TEST_F(SetPiecePrefabsTest, ACountdownClearsItsWareHousesAndAnUntimedLevelKeepsThem) {
    // A limit of 0 means an untimed level, where both sheds must stay; 120 gives a countdown,
    // which must clear them.
    for (float limit : {0.f, 120.f}) {
        // Both passes create an object named Level3, so the game is reset before each one to keep
        // them apart.
        resetGame();
        LevelLayout layout;
        layout.timeLimit = limit;
        PlacedObject stores;
        stores.prefab = "countdown_warehouses";
        // The prefab name is given twice because the settings hold the whole layout entry, as they
        // do in faultOf.
        stores.settings = {{"prefab", "countdown_warehouses"}};
        layout.objects.push_back(stores);
        hw::GameObject* level = hw::createObject("Level3");
        buildLevelObjects(layout, level);
        // The sheds are gathered before the frame runs and read again after it, so clearing them
        // must mean switching them off; destroying them would leave these pointers dangling.
        const auto sheds = countdownWareHouses(*level);
        ASSERT_EQ(sheds.size(), 2u);
        // Clearing is judged after one frame, so it may happen either while the level is built or
        // when its components first run.
        hw::Engine::get().frame(0.02f);
        for (hw::GameObject* shed : sheds) EXPECT_EQ(shed->activeSelf(), limit == 0.f) << "time limit " << limit;
    }
}

} // namespace
