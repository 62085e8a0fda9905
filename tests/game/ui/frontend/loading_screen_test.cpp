/*
 * Drives the loading screen and the boot scene in steps of 1/60 s and checks the bar, the text,
 * the stored counts and the scene that follows. The fixture adds its scenes with Boot first,
 * because a test enters it by index 0. To load something, a test writes the target's name into a
 * static, enters the loading scene and runs frames until the switch or a set time. As the screen
 * disappears with that switch, a probe object that outlives the scene records what it showed, and
 * the checks read the records afterwards.
 */
#include "content/scenes/flow_scenes.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/text.h"
#include "game/ads/ad_manager.h"
#include "game/core/static_variables.h"
#include "game/ui/frontend/load_game_script.h"
#include "tests/support/game_fixture.h"

#include <gtest/gtest.h>

#include <set>

#include <string>
#include <vector>

using namespace hw;

namespace {

constexpr float kFrame = 1.f / 60.f;

class LoadingScreenTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Engine& e = Engine::get();
        e.addScene("Boot", buildBootScene);
        e.addScene("First", [](SceneBuild&) { createObject("FirstThing"); });
        e.addScene("Loading", buildLoadingScene);
        // A target in twenty parts, so that the bar has real steps to show.
        e.addScene("Target", [](SceneBuild& b) {
            for (int i = 0; i < 20; ++i) b.part([i] { createObject("Piece" + std::to_string(i)); });
        });
    }
    static std::string scene() { return Engine::get().activeScene()->name(); }
    static LoadGameScript* screen() { return Engine::get().findObjectOfType<LoadGameScript>(); }
    static std::string text() {
        LoadGameScript* s = screen();
        return s && s->_loadingText ? s->_loadingText->text : std::string("<none>");
    }
    // The argument is a point on the engine clock, not a duration. The small slack keeps rounding
    // in the summed frame times from adding a frame.
    static void runUntil(double seconds) {
        while (Time::time() < seconds - 1e-6) Engine::get().frame(kFrame);
    }
};

// Reads the loading screen at the end of every frame, including the frame that allows the switch
// (the screen is gone once the frame is over).
struct ScreenProbe : Behaviour {
    // texts and bar grow together, so one index means the same frame in both.
    std::vector<std::pair<double, std::string>> texts;
    std::vector<float> bar;
    void onLateFrame() override {
        LoadGameScript* s = Engine::get().findObjectOfType<LoadGameScript>();
        if (!s || !s->_loadingText) return;
        texts.emplace_back(Time::time(), s->_loadingText->text);
        bar.push_back(s->_ProgressBar->getFloat("_Progress"));
    }
};

TEST_F(LoadingScreenTest, TheBarMovesFromTheStartFillsSmoothlyAndIsFullBeforeTheSwitch) {
    // A 5 beforehand makes the 0 read later proof of a write.
    prefs::store().setInt("ISFromLoadingPage", 5);
    StaticVariables::sv_LoadScene = "Target";
    Engine::get().loadSceneNow(Engine::get().buildIndexOf("Loading"));
    GameObject* probeObject = createObject("Probe");
    auto* probe = probeObject->addComponent<ScreenProbe>();
    // Without this the probe would go away with the loading scene, before its records are read.
    Engine::get().dontDestroyOnLoad(probeObject);
    while (scene() == "Loading" && Time::time() < 10.0) Engine::get().frame(kFrame);

    EXPECT_EQ(scene(), "Target");
    EXPECT_EQ(LoadGameScript::levelName, "Target");
    EXPECT_EQ(prefs::store().getInt("ISFromLoadingPage", -1), 0);
    ASSERT_GT(probe->bar.size(), 2u);
    std::set<std::string> shown;
    for (const auto& [t, text] : probe->texts) shown.insert(text);
    EXPECT_GT(shown.size(), 20u) << "through many steps, not a jump";
    // Moving during the wait before the load, and never back or by more than a frame's fill.
    const double waitEnd = 2.0 - kFrame;
    // Finds the record at the end of the two-second wait, about 1.983 s on the clock.
    size_t i = 0;
    while (i < probe->texts.size() && probe->texts[i].first < waitEnd) ++i;
    ASSERT_LT(i, probe->bar.size());
    EXPECT_GT(probe->bar[i], 0.05f) << "the bar is moving before the load starts";
    EXPECT_LE(probe->bar[i], LoadGameScript::kWaitShare + 1e-6f);
    for (size_t k = 1; k < probe->bar.size(); ++k) {
        EXPECT_GE(probe->bar[k], probe->bar[k - 1]);
        EXPECT_LE(probe->bar[k] - probe->bar[k - 1], LoadGameScript::kFillPerSecond * kFrame + 1e-5f) << "frame " << k;
    }
    // The frame that allowed the switch shows the full bar.
    EXPECT_FLOAT_EQ(probe->bar.back(), 1.f);
    EXPECT_EQ(probe->texts.back().second, "100 %");
}

TEST_F(LoadingScreenTest, EmptyTargetLoadsNothingAndTheBarStopsAtItsWaitingShare) {
    StaticVariables::sv_LoadScene = "";
    Engine::get().loadSceneNow(Engine::get().buildIndexOf("Loading"));
    // Six seconds is well past the two-second wait, so a load that was going to start would have
    // shown by then.
    runUntil(6.0);
    EXPECT_EQ(scene(), "Loading");
    EXPECT_EQ(text(), std::to_string(static_cast<int>(LoadGameScript::kWaitShare * 100.f)) + " %");
}

TEST_F(LoadingScreenTest, BootHandsOverToTheFirstSceneAfterOneSecondAndCountsTheStart) {
    Engine::get().loadSceneNow(0);
    runUntil(0.9);
    EXPECT_EQ(scene(), "Boot");
    runUntil(1.1);
    EXPECT_EQ(scene(), "First");
    EXPECT_EQ(prefs::store().getInt("sessioncount"), 1);
    EXPECT_EQ(prefs::store().getInt("Rateclick", -1), 0);
    ASSERT_NE(AdManager::instance(), nullptr) << "the ad singleton survives the load";

    // Entering the boot scene again keeps the first AdManager, counts no start, and goes on.
    Ref<AdManager> first = AdManager::instance();
    // loadScene() takes effect in the following frame, unlike loadSceneNow(), hence the single
    // frame before the clock is read.
    Engine::get().loadScene(0);
    Engine::get().frame(kFrame);
    runUntil(Time::time() + 1.2);
    EXPECT_EQ(AdManager::instance(), first.get());
    EXPECT_EQ(Engine::get().findObjectsOfType<AdManager>().size(), 1u);
    EXPECT_EQ(prefs::store().getInt("sessioncount"), 1);
    EXPECT_EQ(scene(), "First");
}

} // namespace
