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
    static void runUntil(double seconds) {
        while (Time::time() < seconds - 1e-6) Engine::get().frame(kFrame);
    }
};

// Reads the loading screen at the end of every frame, including the frame that allows the switch
// (the screen is gone once the frame is over).
struct ScreenProbe : Behaviour {
    std::vector<std::pair<double, std::string>> texts;
    std::vector<float> bar;
    void onLateFrame() override {
        LoadGameScript* s = Engine::get().findObjectOfType<LoadGameScript>();
        if (!s || !s->_loadingText) return;
        texts.emplace_back(Time::time(), s->_loadingText->text);
        bar.push_back(s->_ProgressBar->getFloat("_Progress"));
    }
};

TEST_F(LoadingScreenTest, ShowsZeroForTwoSecondsThenLoadsBehindTheBarAndSwitchesAtEightyFivePercent) {
    prefs::store().setInt("ISFromLoadingPage", 5);
    StaticVariables::sv_LoadScene = "Target";
    Engine::get().loadSceneNow(Engine::get().buildIndexOf("Loading"));
    GameObject* probeObject = createObject("Probe");
    auto* probe = probeObject->addComponent<ScreenProbe>();
    Engine::get().dontDestroyOnLoad(probeObject);
    while (scene() == "Loading" && Time::time() < 10.0) Engine::get().frame(kFrame);

    EXPECT_EQ(scene(), "Target");
    EXPECT_EQ(LoadGameScript::levelName, "Target");
    EXPECT_EQ(prefs::store().getInt("ISFromLoadingPage", -1), 0);
    std::set<std::string> shown;
    for (const auto& [t, text] : probe->texts) {
        if (t < 2.0 - 1e-6) {
            EXPECT_EQ(text, "0 %") << "at " << t;
        }
        shown.insert(text);
    }
    // The bar rose through real steps, and the last text is the one of the frame that allowed
    // the switch: 85 % or more, never 100.
    EXPECT_GT(shown.size(), 5u);
    for (size_t i = 1; i < probe->bar.size(); ++i) EXPECT_GE(probe->bar[i], probe->bar[i - 1]);
    ASSERT_FALSE(probe->texts.empty());
    const int lastPercent = std::stoi(probe->texts.back().second);
    EXPECT_GE(lastPercent, 85);
    EXPECT_LT(lastPercent, 100);
    EXPECT_EQ(static_cast<int>(probe->bar.back() * 100.f), lastPercent);
}

TEST_F(LoadingScreenTest, EmptyTargetStaysAtZeroAndLoadsNothing) {
    StaticVariables::sv_LoadScene = "";
    Engine::get().loadSceneNow(Engine::get().buildIndexOf("Loading"));
    runUntil(6.0);
    EXPECT_EQ(scene(), "Loading");
    EXPECT_EQ(text(), "0 %");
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
    Engine::get().loadScene(0);
    Engine::get().frame(kFrame);
    runUntil(Time::time() + 1.2);
    EXPECT_EQ(AdManager::instance(), first.get());
    EXPECT_EQ(Engine::get().findObjectsOfType<AdManager>().size(), 1u);
    EXPECT_EQ(prefs::store().getInt("sessioncount"), 1);
    EXPECT_EQ(scene(), "First");
}

} // namespace
