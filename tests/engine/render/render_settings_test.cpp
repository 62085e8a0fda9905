/*
 * Checks RenderSettings both as a plain struct, for its fog formula, and as a service that each
 * scene owns, reached through RenderSettings::current() for the loaded scene. The graphics preset
 * sits above the scenes: it changes the current settings at once and is applied to later scenes
 * before their builders run. The scene tests reset the shared engine at their start and end.
 */
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/render_settings.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace hw;

namespace {

TEST(RenderSettings, FogVisibilityFollowsItsMode) {
    struct Case {
        bool on;
        FogMode mode;
        float start, end, density, distance, visibility;
    };
    // Linear fog gives (end - distance) / (end - start), held between 0 and 1: with 20 and 80, a
    // distance of 50 gives 30 / 60 = 0.5. The squared mode squares density * distance before the
    // exponent, so 0.05 * 40 = 2 gives exp(-4); at a product of 1 both exponential modes agree.
    const Case cases[] = {
        {false, FogMode::Linear, 0, 10, 0, 100, 1},
        {true, FogMode::Linear, 0, 200, 0, 50, 0.75f},
        {true, FogMode::Linear, 20, 80, 0, 10, 1},
        {true, FogMode::Linear, 20, 80, 0, 50, 0.5f},
        {true, FogMode::Linear, 20, 80, 0, 500, 0},
        {true, FogMode::Linear, 80, 80, 0, 79, 1},  // no span: a wall at the end distance
        {true, FogMode::Linear, 80, 80, 0, 81, 0},
        {true, FogMode::Exponential, 0, 0, 0.05f, 20, std::exp(-1.f)},
        {true, FogMode::Exponential, 0, 0, 0.005f, 0, 1},
        {true, FogMode::ExponentialSquared, 0, 0, 0.05f, 20, std::exp(-1.f)},
        {true, FogMode::ExponentialSquared, 0, 0, 0.05f, 40, std::exp(-4.f)},
    };
    for (const Case& c : cases) {
        RenderSettings s;
        s.fog = c.on;
        s.fogMode = c.mode;
        s.fogStartDistance = c.start;
        s.fogEndDistance = c.end;
        s.fogDensity = c.density;
        EXPECT_NEAR(s.fogVisibility(c.distance), c.visibility, 1e-5f)
            << "mode " << static_cast<int>(c.mode) << " at " << c.distance;
    }
}

TEST(RenderSettings, EachSceneHasItsOwnAndTheyDieWithIt) {
    Engine& engine = Engine::get();
    engine.reset();
    engine.addScene("A", [](SceneBuild& b) { b.scene().service<RenderSettings>().fogDensity = 0.02f; });
    engine.addScene("B", [](SceneBuild&) {});
    ASSERT_TRUE(engine.loadSceneNow(0));
    ASSERT_NE(RenderSettings::current(), nullptr);
    EXPECT_FLOAT_EQ(RenderSettings::current()->fogDensity, 0.02f);
    ASSERT_TRUE(engine.loadSceneNow(1));
    // Scene B sets nothing, so it must show the struct's default and not the 0.02 set by A.
    EXPECT_FLOAT_EQ(RenderSettings::current()->fogDensity, RenderSettings{}.fogDensity);
    engine.reset();
}

TEST(RenderSettings, ThePresetReachesTheSceneShownAtOnceAndEveryLaterSceneBeforeItsBuilder) {
    Engine& engine = Engine::get();
    engine.reset();
    // A -1 left here shows that the builder never ran. The lambda holds a reference, so this
    // variable has to outlive the loading of scene B.
    int seenByBuilder = -1;
    engine.addScene("A", [](SceneBuild&) {});
    engine.addScene("B", [&seenByBuilder](SceneBuild& b) { seenByBuilder = b.scene().service<RenderSettings>().shadowDetail; });
    ASSERT_TRUE(engine.loadSceneNow(0));
    GameObject* eye = createObject("Eye");
    auto* cam = eye->addComponent<Camera>();
    // Layer 3 gets a distance of its own, while layer 4 has none and falls back to farClip; the
    // preset scales the first but not the second.
    cam->layerCullDistances[3] = 100.f;
    cam->farClip = 1000.f;
    EXPECT_FLOAT_EQ(cam->drawDistance(3), 100.f) << "medium leaves every distance as it is";

    setGraphicsPreset(GraphicsPreset::Low);
    const RenderSettings* a = RenderSettings::current();
    EXPECT_EQ(a->shadowDetail, 0);
    EXPECT_LT(a->renderScale, 1.f);
    EXPECT_LT(a->particleShare, 1.f);
    EXPECT_FLOAT_EQ(cam->drawDistance(3), 100.f * a->drawDistanceScale);
    EXPECT_FLOAT_EQ(cam->drawDistance(4), 1000.f) << "a layer drawn to the far plane stays so";

    setGraphicsPreset(GraphicsPreset::High);
    ASSERT_TRUE(engine.loadSceneNow(1));
    EXPECT_EQ(seenByBuilder, 2) << "the builder already sees the preset's shadows";
    EXPECT_FLOAT_EQ(RenderSettings::current()->renderScale, 1.f);

    // This also has to undo High in the scene already shown: Medium gives the same values as a
    // default RenderSettings.
    setGraphicsPreset(GraphicsPreset::Medium);
    const RenderSettings defaults;
    EXPECT_EQ(RenderSettings::current()->shadowDetail, defaults.shadowDetail);
    EXPECT_FLOAT_EQ(RenderSettings::current()->drawDistanceScale, defaults.drawDistanceScale);
    engine.reset();
}

} // namespace
