/*
 * Checks how scenes replace one another. Scenes are registered with a function that builds their
 * objects, and a load asked for by name or index takes effect only once the frame ends, while
 * loadSceneNow swaps at once. A background load builds its scene in parts over several frames and
 * then waits for permission to go live. Each scene's marker components raise a shared counter when
 * destroyed, so the tests can tell that old objects went exactly once.
 */
#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace hw;

namespace {

int g_destroyed = 0;
struct Marker : Behaviour {
    void onDestroy() override { ++g_destroyed; }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::get().reset();
        // Zeroed after the reset, so that markers destroyed by the reset are not counted.
        g_destroyed = 0;
        Engine& e = Engine::get();
        e.addScene("Boot", [](SceneBuild&) { createObject("BootThing")->addComponent<Marker>(); });
        e.addScene("Menu", [](SceneBuild&) { createObject("MenuThing")->addComponent<Marker>(); });
        // A scene in five parts, so that a background load takes several frames.
        e.addScene("Big", [](SceneBuild& b) {
            createObject("BigRoot");
            for (int i = 0; i < 5; ++i)
                b.part([i] { createObject("Piece" + std::to_string(i))->addComponent<Marker>(); });
        });
        // Indexes follow the order of adding: 0 is Boot, 1 is Menu and 2 is Big.
        e.loadSceneNow(0);
    }
    void TearDown() override { Engine::get().reset(); }
    static std::string current() { return Engine::get().activeScene()->name(); }
    static void frame() { Engine::get().frame(1.f / 60.f); }
};

TEST_F(SceneTest, LoadHappensAfterTheCurrentFrame) {
    EXPECT_EQ(current(), "Boot");
    EXPECT_TRUE(Engine::get().loadScene("Menu"));
    EXPECT_EQ(current(), "Boot") << "nothing changes until the frame ends";
    EXPECT_NE(findObject("BootThing"), nullptr);
    frame();
    EXPECT_EQ(current(), "Menu");
    EXPECT_EQ(findObject("BootThing"), nullptr);
    EXPECT_NE(findObject("MenuThing"), nullptr);
    EXPECT_EQ(g_destroyed, 1) << "the old scene's behaviours are destroyed";
}

TEST_F(SceneTest, LoadByIndexAndReload) {
    Engine::get().loadScene(1);
    frame();
    GameObject* first = findObject("MenuThing");
    ASSERT_NE(first, nullptr);
    // The rebuilt object has the same name and might even get the same address, so only a
    // reference that notices the destruction can show that the first one is gone.
    Ref<GameObject> firstRef = first;
    Engine::get().reloadScene();
    frame();
    EXPECT_EQ(current(), "Menu");
    EXPECT_FALSE(firstRef) << "a reload builds fresh objects";
    EXPECT_NE(findObject("MenuThing"), nullptr);
}

// A destruction asked for just before a scene is loaded outright (as the runner does between
// frames): the unload frees the object and its component first, and the next frame's flush of
// the destroy queues must skip them, not read them (or take what now lives at their address).
TEST_F(SceneTest, ADestructionQueuedBeforeAnUnloadIsSkippedNotReadAfterTheFree) {
    GameObject* doomed = findObject("BootThing");
    ASSERT_NE(doomed, nullptr);
    // The component and its object are queued separately, so two entries outlive what they refer
    // to.
    Engine::get().destroy(doomed->getComponent<Marker>());
    destroy(doomed);
    Engine::get().loadSceneNow(1);
    EXPECT_EQ(g_destroyed, 1) << "the unload destroyed it";
    frame();
    frame();
    EXPECT_EQ(g_destroyed, 1) << "and only once";
    EXPECT_NE(findObject("MenuThing"), nullptr) << "the new scene's objects are untouched";
}

TEST_F(SceneTest, UnknownSceneLogsOneLineAndChangesNothing) {
    LogCapture cap;
    EXPECT_FALSE(Engine::get().loadScene("Nowhere"));
    // Only three scenes are registered, so index 42 is refused just like an unknown name.
    EXPECT_FALSE(Engine::get().loadScene(42));
    EXPECT_EQ(Engine::get().loadSceneAsync("Nowhere"), nullptr);
    frame();
    EXPECT_EQ(current(), "Boot");
    EXPECT_EQ(cap.lines.size(), 3u);
    EXPECT_TRUE(cap.contains("Nowhere"));
}

TEST_F(SceneTest, ObjectsMarkedToSurviveLoadsKeepLiving) {
    GameObject* keeper = createObject("Keeper");
    // The child is not marked itself; it survives because its parent does.
    createObject("KeeperChild", keeper);
    Engine::get().dontDestroyOnLoad(keeper);
    Engine::get().loadScene("Menu");
    frame();
    // A second frame, run wholly in the new scene, would reveal a destruction that comes late.
    frame();
    EXPECT_EQ(findObject("Keeper"), keeper);
    EXPECT_NE(findObject("KeeperChild"), nullptr);
}

TEST_F(SceneTest, BackgroundLoadReportsRealProgressAndWaitsForPermission) {
    auto load = Engine::get().loadSceneAsync("Big");
    ASSERT_NE(load, nullptr);
    std::vector<float> progress;
    // Ten frames are more than the five parts need, so the load is finished and held well before
    // the loop ends.
    for (int i = 0; i < 10; ++i) {
        frame();
        progress.push_back(load->progress());
        EXPECT_EQ(current(), "Boot") << "held until allowed";
        EXPECT_EQ(findObject("Piece0"), nullptr) << "a scene being loaded is not live";
    }
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
    EXPECT_LT(progress.front(), 0.5f);
    // 0.9 means that everything is built and only permission is lacking; 1 is reported once the
    // scene is live. The first reading below 0.5 shows that the parts were not all built in one
    // frame.
    EXPECT_FLOAT_EQ(progress.back(), 0.9f);
    EXPECT_FALSE(load->isDone());
    load->allowSceneActivation = true;
    frame();
    EXPECT_TRUE(load->isDone());
    EXPECT_FLOAT_EQ(load->progress(), 1.f);
    EXPECT_EQ(current(), "Big");
    EXPECT_NE(findObject("Piece4"), nullptr);
    // Only Boot's marker has gone; the five on the new pieces are untouched.
    EXPECT_EQ(g_destroyed, 1);
}

TEST_F(SceneTest, ScenesCarryTheirOwnServices) {
    struct Counter {
        int n = 0;
    };
    // A service belongs to the scene it is asked from, so the 5 stored in Boot must not show in
    // Menu, whose own Counter starts at 0.
    Engine::get().activeScene()->service<Counter>().n = 5;
    Engine::get().loadScene("Menu");
    frame();
    EXPECT_EQ(Engine::get().activeScene()->service<Counter>().n, 0);
}

} // namespace
