/*
 * Builds three scenes: a boot scene that sets up advertising, a title card over a moving 3D
 * street, and a loading screen. The builders create objects, wire them together and return; what
 * happens later is driven by the components and tweens they leave behind. The ad service is the
 * exception to this per-scene setup, as it is installed for the whole app and created just when
 * there is none.
 */
#include "content/scenes/flow_scenes.h"

#include "content/scenes/showcase.h"
#include "engine/core/engine.h"
#include "engine/core/translation.h"
#include "engine/render/light.h"
#include "engine/tween/tween.h"
#include "engine/ui/sits_on.h"
#include "engine/ui/ui_builder.h"
#include "engine/services/ad_service.h"
#include "game/ads/ad_manager.h"
#include "game/ads/ad_wrapper.h"
#include "game/ads/local_ad_service.h"
#include "game/ads/store_settings.h"
#include "game/ui/frontend/load_game_script.h"
#include "game/ui/frontend/splash_hand_over.h"

using namespace hw;

namespace {

const glm::vec4 kNight{0.07f, 0.11f, 0.19f, 1.f};
const glm::vec4 kDusk{0.13f, 0.22f, 0.36f, 1.f};
const glm::vec4 kAmber{1.f, 0.74f, 0.16f, 1.f};

// A backdrop of two bands, night above dusk, and the game's name.
GameObject* titledBackdrop(const char* canvasName, float titleY) {
    GameObject* root = &ui::makeScreenCanvas(canvasName)->gameObject();
    ui::makeImage(root, "Backdrop", Placement::fill(), {}, kNight);
    // Anchors from (0, 0) to (1, 0.45) with zero size stretch this band over the full width and
    // the lower 45 % of the canvas. It comes after the night image so that it draws over it.
    markBacking(&ui::makeImage(root, "Horizon", {{0.f, 0.f}, {1.f, 0.45f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f}}, {}, kDusk)
                     ->gameObject());
    ui::makeText(root, "GameTitle", Placement::centered({0.f, titleY}, {900.f, 140.f}), "HAULWAY", 120.f, kAmber)
        ->bold = true;
    return root;
}

// Drives the fill of the loading bar from its material's "_Progress", as the bar's shader would.
class ProgressBarShader : public Behaviour {
public:
    // The same material object is given to LoadGameScript, so a value set on it there is seen here
    // without either component knowing the other.
    std::shared_ptr<Material> material;
    Ref<Image> fill;
    void onLateFrame() override {
        if (Image* f = fill.get(); f && material) f->fillAmount = material->getFloat("_Progress");
    }
};

// The title card's street comes alive: the rig drives in from down the street with its lights
// on and brakes at the kerb, its flashers blinking, while the camera drifts slowly towards it.
void titleCardMotion(const ShowcaseWorld& world) {
    GameObject* rig = world.truck;
    constexpr float kDriveIn = 44.f, kSeconds = 5.f;
    // The rig arrives here at its final place, which has to be read as the target before the rig
    // is set back 44 units along z.
    const glm::vec3 stop = rig->transform().position();
    rig->transform().setPosition(stop - glm::vec3(0.f, 0.f, kDriveIn));
    Tween::moveTo(rig, stop, kSeconds).ease(Ease::OutCubic);
    rig->visit([&](GameObject& part) {
        const std::string& name = part.name;
        if (name.starts_with("Tyre")) {
            // Rolling with the rig: the distance over the tyre's round, the same ease.
            const float radius = 0.5f;
            // 44 / 0.5 = 88 radians, about 5042 degrees or 14 turns. Distance, duration and ease
            // must match the rig's move, or the tyres would seem to slip.
            Tween::rotateBy(&part, {1.f, 0.f, 0.f}, glm::degrees(kDriveIn / radius), kSeconds).local().ease(Ease::OutCubic);
        } else if (name == "HeadlightL" || name == "HeadlightR") {
            auto* beam = part.addComponent<Light>();
            beam->type = LightType::Point;
            beam->color = {1.f, 0.93f, 0.75f};
            beam->intensity = 2.2f;
            beam->range = 16.f;
        }
    });
    for (float x : {-1.f, 1.f}) {
        GameObject* flasher = createObject("Flasher", rig);
        flasher->transform().setLocalPosition({x * 1.1f, 3.3f, 2.2f});
        auto* lamp = flasher->addComponent<Light>();
        lamp->type = LightType::Point;
        lamp->color = {1.f, 0.62f, 0.1f};
        lamp->intensity = 0.f;
        lamp->range = 9.f;
        // Each lamp swings from 0 to 2.4 in 0.45 s and back. The one at positive x starts 0.45 s
        // late, half a cycle, so one is brightest while the other is dark. The Ref is tested at
        // each step because the light may go before the tween does.
        Tween::value(flasher, 0.f, 2.4f, 0.45f, [lamp = Ref<Light>(lamp)](float v) {
            if (Light* l = lamp.get()) l->intensity = v;
        }).delay(x > 0.f ? 0.45f : 0.f).loop(LoopKind::PingPong).ease(Ease::InOutSine);
    }
    const glm::vec3 from = world.camera->transform().position();
    Tween::moveTo(world.camera, from + glm::vec3(-1.2f, -0.3f, -2.5f), 12.f).ease(Ease::InOutSine);
}

} // namespace

void buildBootScene(SceneBuild&) {
    GameObject* root = &ui::makeScreenCanvas("BootCanvas")->gameObject();
    ui::makeImage(root, "Backdrop", Placement::fill(), {}, kNight);
    GameObject* loading = &ui::makeImage(root, "LoadingImage", Placement::fill(), {}, kNight)->gameObject();
    ui::makeText(loading, "LoadingCaption", Placement::centered({0.f, 0.f}, {600.f, 80.f}), "HAULWAY", 72.f, kAmber);
    // Switching this image off hides its caption too, since that is a child; the manager below
    // keeps a reference to it.
    loading->setActive(false);

    GameObject* ads = createObject("AdManager");
    auto* manager = ads->addComponent<AdManager>();
    manager->PackageName = StoreSettings::packageName;
    manager->rewardnum = 0;
    manager->loadingimage = loading;

    // The service is installed once for the app: a boot scene entered again keeps the first one,
    // with its cards and the first wrapper's subscription.
    if (!adService()) {
        auto service = std::make_unique<LocalAdService>();
        // On a later visit this block is skipped, so host stays the AdManager object of the boot
        // that installed the service.
        service->host = ads;
        installAdService(std::move(service));
    }
    createObject("AdWrapper")->addComponent<AdServiceWrapper>();
}

void buildSplashScene(SceneBuild& build) {
    titleCardMotion(buildShowcaseWorld(build, true));
    GameObject* root = &ui::makeScreenCanvas("SplashCanvas")->gameObject();
    // The band spans 56 % to 90 % of the height; its middle is 73 %, the anchor of both texts, so
    // they follow it on other screen heights.
    markBacking(&ui::makeImage(root, "TitleBand", {{0.f, 0.56f}, {1.f, 0.9f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f}}, {},
                               {kNight.r, kNight.g, kNight.b, 0.72f})
                     ->gameObject());
    ui::makeText(root, "GameTitle", Placement::at({0.5f, 0.73f}, {0.f, 30.f}, {900.f, 120.f}), "HAULWAY", 120.f, kAmber)
        ->bold = true;
    ui::makeText(root, "Tagline", Placement::at({0.5f, 0.73f}, {0.f, -76.f}, {900.f, 60.f}), hw::tr("Cargo Truck Driver"), 44.f);
    Image* tapBack = ui::makePanel(root, "TapBand", Placement::at({0.5f, 0.f}, {0.f, 70.f}, {420.f, 76.f}),
                                   {kNight.r, kNight.g, kNight.b, 0.8f});
    Text* tap = ui::makeText(&tapBack->gameObject(), "TapToStart", Placement::fill(), hw::tr("Tap to start"), 40.f);
    Tween::fadeTo(&tap->gameObject(), 0.25f, 0.9f).ease(Ease::InOutSine).loop(LoopKind::PingPong).realTime();
    createObject("SplashHandOver")->addComponent<SplashHandOver>();
}

void buildLoadingScene(SceneBuild&) {
    GameObject* root = titledBackdrop("LoadingCanvas", 120.f);
    ui::makeText(root, "LoadingTitle", Placement::centered({0.f, 10.f}, {700.f, 60.f}), hw::tr("LOADING"), 44.f)->bold = true;
    Image* frame = ui::makePanel(root, "BarFrame", Placement::centered({0.f, -90.f}, {760.f, 44.f}), {0.02f, 0.04f, 0.08f, 1.f});
    // At 744 x 30 inside a frame of 760 x 44, the fill leaves a rim of 8 units at the sides and 7
    // above and below.
    Image* fill = ui::makeImage(root, "BarFill", Placement::centered({0.f, -90.f}, {744.f, 30.f}), {}, kAmber);
    sitOn(&fill->gameObject(), &frame->gameObject());
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Horizontal;
    // Starts empty; ProgressBarShader then overwrites it every late frame. A value of 0.25 shows
    // 186 of the 744 units.
    fill->fillAmount = 0.f;
    Text* percent = ui::makeText(root, "LoadingText", Placement::centered({0.f, -160.f}, {400.f, 60.f}), "0 %", 36.f);
    percent->bold = true;
    ui::makeText(root, "Tip", Placement::at({0.5f, 0.f}, {0.f, 60.f}, {1100.f, 50.f}),
                 hw::tr("Tip: park both the truck and its trailer inside the delivery zone."), 28.f, {0.8f, 0.85f, 0.95f, 1.f});

    auto material = std::make_shared<Material>();
    material->name = "LoadingBar";
    GameObject* screen = createObject("LoadGameScript");
    auto* script = screen->addComponent<LoadGameScript>();
    script->_loadingText = percent;
    script->_ProgressBar = material;
    auto* shader = screen->addComponent<ProgressBarShader>();
    shader->material = material;
    shader->fill = fill;
}
