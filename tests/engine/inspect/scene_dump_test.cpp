/*
 * Builds small scenes, dumps them to JSON and checks what a reader of the dump would find. The
 * tests create objects, usually run a frame, parse the text back, index one scene's objects by
 * path and look up components by kind. They pin down world poses, active flags, component fields
 * and which objects are left out. The final tests cover the shortening of class names and the
 * writing of a dump to disk. The engine is reset around each test, and the screen size is fixed
 * because rectangles are given in window pixels.
 */
#include "engine/inspect/scene_dump.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/screen.h"
#include "engine/ui/ui_builder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace hw;
using nlohmann::json;

namespace {

// Has no members of its own, so its entry in the dump can only show its class name and the flags
// shared by behaviours.
class Spinner : public Behaviour {};

namespace deep::inside {
// These types exist for their nested names, to check that namespaces are stripped both from a
// class and from its template arguments.
struct Marker {};
template <class A, class B>
struct Pair {};
} // namespace deep::inside

class SceneDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::get().reset();
        // The expected screen_rect of the bar depends on this size.
        Screen::setSize(1280, 720);
    }
    void TearDown() override { Engine::get().reset(); }

    // The objects of the dump's first scene by path.
    static std::map<std::string, json> objectsByPath(const json& dump, size_t scene = 0) {
        std::map<std::string, json> out;
        // The path is the key, so two objects with the same path would collapse into the later
        // one. Objects looked up in these tests therefore need distinct paths.
        for (const json& o : dump["scenes"][scene]["objects"]) out[o["path"].get<std::string>()] = o;
        return out;
    }
    // Angles near 360 are the same as near 0.
    static bool near(const json& v, glm::vec3 want) {
        for (int i = 0; i < 3; ++i) {
            // Measures the short way round: 359.9999 against 0 differs by 359.9999, and 360 minus
            // that is 0.0001, which passes. Without it a rotation that comes back just below 360
            // would fail.
            const double d = std::fmod(std::abs(v[i].get<double>() - want[i]), 360.0);
            if (std::min(d, 360.0 - d) > 1e-3) return false;
        }
        return true;
    }
    // Returns the first component of that kind, or nullptr. The pointer leads into the object
    // passed in, so that JSON must outlive it.
    static const json* component(const json& object, const std::string& kind) {
        for (const json& c : object["components"])
            if (c["kind"] == kind) return &c;
        return nullptr;
    }
};

TEST_F(SceneDumpTest, ObjectsCarryWorldPosesActiveFlagsAndTheStateOfTheirComponents) {
    GameObject* truck = createObject("Truck");
    truck->tag = "Vehicle";
    truck->layer = 8;
    truck->transform().setPosition({10.f, 0.f, 5.f});
    truck->transform().setEulerAngles({0.f, 90.f, 0.f});
    truck->transform().setLocalScale({2.f, 2.f, 2.f});
    auto* body = truck->addComponent<Rigidbody>();
    // Physics does not move a kinematic body, so the frame below leaves the truck at its set pose
    // and its velocity at zero.
    body->isKinematic = true;
    truck->addComponent<BoxCollider>()->isTrigger = true;
    truck->addComponent<Spinner>()->setEnabled(false);
    // One metre forward of the truck, which faces +x and is scaled twice.
    GameObject* cab = createObject("Cab", truck);
    cab->transform().setLocalPosition({0.f, 0.f, 1.f});
    cab->setActive(false);
    GameObject* radio = createObject("Radio");
    auto* source = radio->addComponent<AudioSource>();
    source->clip = std::make_shared<AudioClip>("engine_hum", 8000, std::vector<float>(8000, 0.f));
    source->loop = true;
    source->volume = 0.25f;
    source->pitch = 1.5f;
    Canvas* canvas = ui::makeCanvas("Canvas");
    // Centred in 1280x720, the bar has its middle at (640, 360). Half of 200 x 40 on each side
    // gives 540 to 740 across and 340 to 380 down.
    Image* bar = ui::makeImage(&canvas->gameObject(), "Bar", Placement::centered({0.f, 0.f}, {200.f, 40.f}), {},
                               {1.f, 1.f, 1.f, 0.5f});
    bar->type = Image::Type::Filled;
    bar->fillAmount = 0.25f;
    ui::makeText(&canvas->gameObject(), "Cash", Placement::centered({0.f, 100.f}, {300.f, 50.f}), "现金：100", 30.f);
    // Must run before the time scale is set to 0 further down, or game_time would not advance and
    // the check that it is above 0 would fail.
    Engine::get().frame(1.f / 60.f);
    source->play();
    Time::setTimeScale(0.f);
    AudioListener::setVolume(0.4f);

    const json dump = json::parse(inspect::sceneDumpJson());
    EXPECT_EQ(dump["time_scale"], 0.0);
    // 0.4f widened to double is about 0.400000006, which is not equal to 0.4. The check holds only
    // if the dump writes the float as a short or rounded decimal.
    EXPECT_DOUBLE_EQ(dump["listener_volume"].get<double>(), 0.4);
    EXPECT_GT(dump["game_time"].get<double>(), 0.0);
    auto objects = objectsByPath(dump);

    const json& t = objects.at("Truck");
    EXPECT_EQ(t["tag"], "Vehicle");
    EXPECT_EQ(t["layer"], 8);
    EXPECT_TRUE(near(t["position"], {10.f, 0.f, 5.f})) << t["position"];
    EXPECT_TRUE(near(t["rotation"], {0.f, 90.f, 0.f})) << t["rotation"];
    EXPECT_TRUE(near(t["scale"], {2.f, 2.f, 2.f})) << t["scale"];
    ASSERT_TRUE(component(t, "Rigidbody"));
    EXPECT_EQ((*component(t, "Rigidbody"))["kinematic"], true);
    EXPECT_EQ((*component(t, "Rigidbody"))["velocity"], json::array({0.0, 0.0, 0.0}));
    EXPECT_EQ((*component(t, "BoxCollider"))["trigger"], true);
    ASSERT_TRUE(component(t, "Spinner")) << t.dump();
    // The flag marks components that derive from Behaviour, so a reader can tell game scripts from
    // built-in components.
    EXPECT_EQ((*component(t, "Spinner"))["behaviour"], true);
    EXPECT_EQ((*component(t, "Spinner"))["enabled"], false);

    const json& c = objects.at("Truck/Cab");
    EXPECT_EQ(c["active_self"], false);
    EXPECT_EQ(c["active"], false);
    // The local offset of 1 along z is doubled by the truck's scale and turned onto +x by its 90
    // degree rotation, so x is 10 + 2 = 12. An inactive object still gets its world pose.
    EXPECT_TRUE(near(c["position"], {12.f, 0.f, 5.f})) << c["position"];

    const json* a = component(objects.at("Radio"), "AudioSource");
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)["clip"], "engine_hum");
    EXPECT_EQ((*a)["volume"], 0.25);
    EXPECT_EQ((*a)["pitch"], 1.5);
    EXPECT_EQ((*a)["playing"], true);

    const json* img = component(objects.at("Canvas/Bar"), "Image");
    ASSERT_TRUE(img);
    EXPECT_EQ((*img)["fill_amount"], 0.25);
    // Comes from the fourth component of the colour given to makeImage.
    EXPECT_EQ((*img)["alpha"], 0.5);
    // 200 x 40 canvas units at the centre of a 1280x720 window, in window pixels.
    EXPECT_EQ((*component(objects.at("Canvas/Bar"), "RectTransform"))["screen_rect"],
              json::array({540.0, 340.0, 740.0, 380.0}));
    EXPECT_EQ((*component(objects.at("Canvas/Cash"), "Text"))["text"], "现金：100");
}

// "active" is what a player sees (active in the hierarchy), "active_self" the object's own flag:
// a button switched on under a hidden panel is not active.
TEST_F(SceneDumpTest, ActiveMeansActiveInTheHierarchy) {
    // panel and button are the objects' own flags, and active is what the dump should report for
    // the button. It is true only when both flags are.
    struct Case {
        bool panel, button;
        bool active;
    };
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        // Clears the objects of the previous case, which would otherwise leave a second
        // Panel/Button under the same path.
        Engine::get().reset();
        GameObject* panel = createObject("Panel");
        GameObject* button = createObject("Button", panel);
        panel->setActive(c.panel);
        button->setActive(c.button);
        Engine::get().frame(1.f / 60.f);
        const json b = objectsByPath(json::parse(inspect::sceneDumpJson())).at("Panel/Button");
        EXPECT_EQ(b["active_self"], c.button) << c.panel << c.button;
        EXPECT_EQ(b["active"], c.active) << c.panel << c.button;
    }
}

TEST_F(SceneDumpTest, TemplatesAndDestroyedObjectsAreLeftOutAndSurvivorsListedInTheirOwnScene) {
    GameObject* original = createObject("T1");
    createObject("Trailer", original);
    // Marking the root is enough: its child Trailer must be missing from the dump too.
    Engine::get().markAsTemplate(original);
    GameObject* hidden = createObject("HiddenPanel");
    hidden->setActive(false);
    createObject("Leaving");
    GameObject* ads = createObject("AdManager");
    // Moves the object out of the ordinary scene. It is then listed in a second one flagged
    // persistent, and must not appear in both.
    Engine::get().dontDestroyOnLoad(ads);
    Engine::get().frame(1.f / 60.f);
    // No frame runs between this call and the dump, so an object must be left out as soon as it is
    // destroyed, not only once a later frame has passed.
    destroy(findObject("Leaving"));

    const json dump = json::parse(inspect::sceneDumpJson(-1));
    ASSERT_EQ(dump["scenes"].size(), 2u);
    const auto live = objectsByPath(dump, 0);
    EXPECT_FALSE(live.count("T1"));
    EXPECT_FALSE(live.count("T1/Trailer"));
    EXPECT_FALSE(live.count("Leaving"));
    EXPECT_TRUE(live.count("HiddenPanel")) << "inactive objects are part of the scene";
    EXPECT_EQ(dump["scenes"][1]["persistent"], true);
    EXPECT_TRUE(objectsByPath(dump, 1).count("AdManager"));
    EXPECT_FALSE(live.count("AdManager"));
}

TEST_F(SceneDumpTest, ClassNamesLoseTheirNamespacesButKeepTemplateArguments) {
    struct Case {
        // A reference can be kept here because type_info objects live until the program ends.
        const std::type_info& type;
        const char* name;
    };
    const Case cases[] = {
        {typeid(Image), "Image"},
        {typeid(Spinner), "Spinner"},
        {typeid(deep::inside::Marker), "Marker"},
        {typeid(deep::inside::Pair<Image, deep::inside::Marker>), "Pair<Image, Marker>"},
        {typeid(int), "int"},
    };
    for (const Case& c : cases) EXPECT_EQ(inspect::className(c.type), c.name);
}

TEST_F(SceneDumpTest, WritingMakesMissingFoldersAndSaysWhyItCannot) {
    createObject("Thing");
    // The process id keeps test runs that happen at the same time out of each other's folders.
    // Neither a nor b is made here, so a successful write shows that the missing folders were
    // created.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("hw-dump-" + std::to_string(getpid()));
    const std::string path = (dir / "a" / "b" / "scene.json").string();
    std::string error;
    ASSERT_TRUE(inspect::writeSceneDump(path, error)) << error;
    std::ifstream in(path);
    // With exceptions switched off, bad JSON gives a discarded value, which the next check reports
    // as an ordinary failure.
    const json dump = json::parse(in, nullptr, false);
    EXPECT_FALSE(dump.is_discarded());
    EXPECT_TRUE(objectsByPath(dump).count("Thing"));

    // A folder where the file should be.
    EXPECT_FALSE(inspect::writeSceneDump((dir / "a").string(), error));
    // The message must name the path, so that whoever reads it knows which file could not be
    // written.
    EXPECT_NE(error.find((dir / "a").string()), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

} // namespace
