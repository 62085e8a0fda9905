/*
 * Builds a level's driving controls: the input object with its behaviours first, then the widgets
 * under the canvas, and last the hand-over of the widgets to the desktop driving behaviour. The
 * behaviours live on the input object and the widgets on the panel, so the two halves are tied
 * together by the pointers and named operations set here. The order matters: pictures are
 * registered before they are looked up, the sound behaviour exists before the pedals refer to it,
 * and the gear system holds its slider before that slider is passed on.
 */
#include "content/level_ui/controls_panel.h"

#include "content/level_ui/hud_layout.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/clip_library.h"
#include "engine/core/engine.h"
#include "engine/core/translation.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/sits_on.h"
#include "engine/ui/sprite_painter.h"
#include "engine/ui/ui_builder.h"
#include "game/core/game_manager.h"
#include "game/vehicle/cockpit.h"
#include "game/vehicle/desktop_drive.h"
#include "game/vehicle/input_controls.h"

#include <string>

namespace {

using hw::Placement;
namespace ui = hw::ui;
namespace colors = hw::ui::colors;

// Runs an operation of another behaviour when a pointer goes down on this element: the pedals'
// press events that the pedal sounds hang on.
class PressRelay : public hw::Component {
public:
    // Resolved again at each press; a press that finds no target does nothing.
    hw::Ref<hw::Component> target;
    // The operation is called by name, so renaming it in the target means changing the string
    // passed to makePedal too.
    std::string operation;

    void onPointerDown(const hw::PointerEvent&) override {
        if (hw::Component* t = target.get()) t->callOperation(operation);
    }
};

constexpr glm::vec4 kAmber{1.f, 0.72f, 0.12f, 1.f};
constexpr glm::vec4 kDriveGreen{0.33f, 0.86f, 0.4f, 1.f};
constexpr glm::vec4 kReverseRed{0.98f, 0.36f, 0.3f, 1.f};

// Anchored at `anchor` of the parent with the element's pivot at its centre (what a widget
// that turns about its middle needs), `centre` from the anchor.
Placement centredAt(glm::vec2 anchor, glm::vec2 centre, glm::vec2 size) {
    // For the wheel, a centre of {200, 200} and a size of 320 from the bottom-left corner cover 40
    // to 360 on both axes.
    return {anchor, anchor, {0.5f, 0.5f}, centre, size};
}

// Paints one of the indicator's two pictures. Later fills cover earlier ones, so the order runs
// from the back to the front: shadow, plate, rim, glow, arrows. Both pictures share the plate and
// the arrow shape, so nothing shifts when one replaces the other.
std::shared_ptr<hw::Sprite> indicatorSprite(const char* name, bool lit) {
    using namespace hw::paint;
    Painter p(176, 104);
    const glm::vec2 c{88.f, 52.f};
    const Shape plate = roundRect(c, {82.f, 46.f}, 26.f);
    p.fill(translate(plate, {0.f, -3.f}), solid({0.f, 0.f, 0.f, 0.35f}), 4.f);
    // The gradient runs over the plate's own height: centre 52 less and plus 46 gives 6 to 98.
    p.fill(plate, vertical({0.1f, 0.12f, 0.17f, 0.92f}, {0.24f, 0.27f, 0.34f, 0.92f}, 6.f, 98.f));
    p.fill(outline(plate, 2.f), solid({1.f, 1.f, 1.f, 0.3f}));
    const Shape left = polygon({{18, 52}, {56, 86}, {56, 64}, {80, 64}, {80, 40}, {56, 40}, {56, 18}});
    // The left arrow mirrored about x = 88: each x becomes 176 - x, so the tip at 18 lands on 158
    // and the shoulder at 56 on 120. Change both lists together.
    const Shape right = polygon({{158, 52}, {120, 86}, {120, 64}, {96, 64}, {96, 40}, {120, 40}, {120, 18}});
    const Shape arrows = grow(unite(left, right), 1.5f);
    if (lit) {
        // The glow goes under the arrows and is 7 units larger all round, so what stays visible of
        // it is the soft edge outside them.
        p.fill(grow(arrows, 7.f), solid({1.f, 0.75f, 0.2f, 0.45f}), 9.f);
        p.fill(arrows, vertical({1.f, 0.6f, 0.05f, 1.f}, {1.f, 0.88f, 0.35f, 1.f}, 18.f, 86.f));
    } else {
        p.fill(arrows, solid({0.46f, 0.5f, 0.57f, 1.f}));
    }
    return p.toSprite(name);
}

// A pedal with its pressed and released pictures; pressing it also runs `pressOp` of `sounds`.
hw::GameObject* makePedal(hw::GameObject* parent, const char* name, const Placement& placement, const char* upSprite,
                          const char* downSprite, SoundsInput* sounds, const char* pressOp) {
    // The image starts with the released picture; ImageChange gets both pictures so that it can
    // put the released one back.
    hw::Image* img = ui::makeImage(parent, name, placement, upSprite);
    img->preserveAspect = true;
    hw::GameObject* go = &img->gameObject();
    auto* change = go->addComponent<ImageChange>();
    change->Up = hw::findSprite(upSprite);
    change->Down = hw::findSprite(downSprite);
    go->addComponent<PointerListener>();
    auto* relay = go->addComponent<PressRelay>();
    // The sounds live on the input object rather than on the pedal, which is why a relay is needed
    // to carry the press over.
    relay->target = sounds;
    relay->operation = pressOp;
    return go;
}

// Hands the slider to the gear system and binds its value change.
void bindGearSlider(GearSystem* gears, hw::Slider* slider) {
    // The callback holds a Ref and checks it at each change, so a change that finds no gear system
    // is ignored. The slider's new value is dropped: GearValueCheck takes no argument, and the
    // gear system has the slider itself.
    gears->gearSlider = slider;
    slider->addOnValueChanged([g = hw::Ref<GearSystem>(gears)](float) {
        if (GearSystem* gs = g.get()) gs->GearValueCheck();
    });
}

hw::GameObject* makeGearBox(hw::GameObject* parent, GearSystem* gears) {
    hw::Image* plate = ui::makePanel(parent, "GearPanel", hud::kGearPanel, {0.12f, 0.14f, 0.2f, 0.78f});
    // The plate is mere backing; pointers are meant for the slider on it.
    plate->raycastTarget = false;
    hw::GameObject* panel = &plate->gameObject();
    hw::Text* d = ui::makeText(panel, "Txt_Drive", Placement::at({0.5f, 1.f}, {0.f, -6.f}, {80.f, 40.f}), "D", 38.f,
                               kDriveGreen);
    d->bold = true;
    hw::Text* r = ui::makeText(panel, "Txt_Reverse", Placement::at({0.5f, 0.f}, {0.f, 6.f}, {80.f, 40.f}), "R", 38.f,
                               kReverseRed);
    r->bold = true;
    // With TopToBottom the value grows downwards, so 0 lies at the D and 1 at the R. Turning the
    // direction round would make the letters wrong.
    hw::Slider* slider = ui::makeSlider(panel, "Gear_Slider", Placement::centered({0.f, 0.f}, {64.f, 140.f}), 0.f, 1.f,
                                        true, hw::SlideDirection::TopToBottom);
    hw::GameObject* go = &slider->gameObject();
    go->tag = "GearBox";
    // The track stays neutral: the letters say which end is which.
    if (hw::Transform* fill = go->transform().find("Fill Area/Fill"))
        fill->gameObject().getComponent<hw::Image>()->color = {0.85f, 0.88f, 0.95f, 0.35f};
    // The track and the handle are found by the child names makeSlider gives them; a name that
    // isn't found leaves that part in its default colour.
    if (hw::Transform* handle = go->transform().find("Handle Slide Area/Handle"))
        handle->gameObject().getComponent<hw::Image>()->color = kAmber;
    bindGearSlider(gears, slider);
    return go;
}

hw::GameObject* makeHelpOverlay(hw::GameObject* parent, hw::GameObject* wheel) {
    // Uses the wheel's own centre, {200, 200} from the corner, so the ring stays concentric with
    // it. The ring is 372 wide and the wheel 320, which leaves 26 units showing all round. Move
    // the two together.
    hw::RectTransform* rt = ui::makeElement(parent, "Help_Controls", centredAt({0.f, 0.f}, {200.f, 200.f}, {420.f, 420.f}));
    // The ring is drawn round the wheel, the arrows on the ring.
    hw::sitOn(&rt->gameObject(), wheel);
    hw::GameObject* help = &rt->gameObject();
    // The fade tween takes the object's first colour target: the group fades the whole overlay.
    auto* group = help->addComponent<hw::CanvasGroup>();
    group->blocksRaycasts = false;
    hw::Image* ring = ui::makeImage(help, "Ring", Placement::centered({0.f, 0.f}, {372.f, 372.f}), "ui/ring",
                                   {kAmber.r, kAmber.g, kAmber.b, 0.85f});
    ring->preserveAspect = true;
    // The arrow's centre lies about 208 units from the middle (176 across, 110 up) and the ring's
    // edge at 186, so the 76-unit arrow overlaps the rim. The right arrow mirrors its position and
    // turn.
    hw::Image* left = ui::makeImage(help, "ArrowLeft", Placement::centered({-176.f, 110.f}, {76.f, 76.f}), "ui/arrow_left",
                                    kAmber);
    left->transform().setLocalEulerAngles({0.f, 0.f, -35.f});
    hw::Image* right = ui::makeImage(help, "ArrowRight", Placement::centered({176.f, 110.f}, {76.f, 76.f}),
                                     "ui/arrow_right", kAmber);
    right->transform().setLocalEulerAngles({0.f, 0.f, 35.f});
    hw::sitOn(&left->gameObject(), &ring->gameObject());
    hw::sitOn(&right->gameObject(), &ring->gameObject());
    hw::Image* caption = ui::makePanel(help, "HelpCaption", Placement::centered({46.f, 258.f}, {472.f, 70.f}),
                                       {0.1f, 0.12f, 0.18f, 0.86f});
    ui::makeText(&caption->gameObject(), "HelpText", Placement::fill(8.f), hw::tr("Swipe around the wheel to steer"), 28.f)
        ->bold = true;
    // Has to come after the last child is made, since the visit reaches just what exists by then.
    // A graphic added below it would keep its own raycast setting and could take touches meant for
    // the wheel.
    help->visit([](hw::GameObject& o) {
        if (auto* g = o.getComponent<hw::Graphic>()) g->raycastTarget = false;
    });
    return help;
}

} // namespace

void registerControlsSprites() {
    static const bool done = [] {
        hw::registerSprite(indicatorSprite("level_ui/indicator_off", false));
        hw::registerSprite(indicatorSprite("level_ui/indicator_on", true));
        return true;
    }();
    (void)done;
}

ControlsPanel makeControlsPanel(hw::GameObject* canvas, const ControlsWiring& wiring) {
    // The indicator below looks its pictures up by name, so they have to be registered first. A
    // repeated call costs nothing, because the static in there runs its body once.
    registerControlsSprites();
    ControlsPanel out{};

    // Input: one root object that outlives the panel's hiding (pause, outcome panels).
    out.input = hw::createObject("InputControls");
    auto* controls = out.input->addComponent<InputControls>();
    auto* gears = out.input->addComponent<GearSystem>();
    auto* sounds = out.input->addComponent<SoundsInput>();
    auto* desktop = out.input->addComponent<DesktopDrive>();
    struct Sfx {
        const char* name;
        const char* clip;
        float volume;
    };
    // No pointer to these sources is handed on, so their names and their place under the input
    // object are what they can be found by.
    for (const Sfx& s : {Sfx{"Accel_Sound", "gear_shift", 0.6f}, Sfx{"Brake_Sound", "brake", 0.5f}}) {
        auto* src = hw::createObject(s.name, out.input)->addComponent<hw::AudioSource>();
        src->clip = hw::findClip(s.clip);
        src->volume = s.volume;
    }

    out.root = &ui::makeElement(canvas, "Controls", Placement::fill())->gameObject();
    hw::GameObject* root = out.root;

    // Steering, bottom-left.
    hw::SteeringWheel* wheel = ui::makeSteeringWheel(root, "Steer_Control", centredAt({0.f, 0.f}, {200.f, 200.f}, {320.f, 320.f}));
    out.steering = &wheel->gameObject();
    out.steering->tag = InputControls::kSteeringWheelTag;
    controls->steerValue = wheel;
    hw::Joystick* stick = ui::makeJoystick(root, "Joystic_Control", centredAt({0.f, 0.f}, {200.f, 200.f}, {280.f, 280.f}));
    out.joystick = &stick->gameObject();
    // Both widgets are built at the same centre whatever the setting, and exactly one is left
    // active; a value other than 1 gives the wheel. Swapping them later takes no more than two
    // setActive calls.
    const bool joystickChosen = GameManager::ChangeControls == 1;
    out.steering->setActive(!joystickChosen);
    out.joystick->setActive(joystickChosen);
    out.help = makeHelpOverlay(root, out.steering);

    // Pedals and gear, bottom-right. The accelerator is made first, so it runs first in a frame:
    // moving a foot from it to the brake cuts the throttle at once and the brake starts holding.
    out.accelerator = makePedal(root, "Btn_Accelerate", hud::kAccelerator, "ui/pedal_accel_up", "ui/pedal_accel_down",
                                sounds, "Accel_Press");
    out.brake = makePedal(root, "Btn_Brake", hud::kBrake, "ui/pedal_brake_up", "ui/pedal_brake_down", sounds,
                          "Brake_Press");
    out.gearBox = makeGearBox(root, gears);

    // Indicator, bottom centre.
    hw::Image* ind = ui::makeImage(root, "Btn_Indicator", Placement::at({0.5f, 0.f}, {0.f, 22.f}, {164.f, 97.f}),
                                   "level_ui/indicator_off");
    ind->preserveAspect = true;
    out.indicator = &ind->gameObject();
    auto* indicatorButton = out.indicator->addComponent<hw::Button>();
    auto* indicator = out.indicator->addComponent<Indicator>();
    indicator->indicator_On = hw::findSprite("level_ui/indicator_on");
    // The button was made with the unlit picture, so that sprite is reused as the off state and
    // the indicator starts unlit.
    indicator->indicator_Off = ind->sprite;
    indicatorButton->addOnClick(indicator, "indicatorPressed");

    // Speed, top centre.
    hw::Image* speedPlate = ui::makePanel(root, "SpeedPanel", hud::kSpeed, {0.1f, 0.12f, 0.18f, 0.8f});
    speedPlate->raycastTarget = false;
    hw::Text* speed = ui::makeText(&speedPlate->gameObject(), "Txt_Speed", Placement::fill(6.f), "0 MPH", 46.f);
    speed->bold = true;
    out.speed = &speed->gameObject();
    out.speed->addComponent<SpeedDisplay>()->mtext_speed = speed;

    // View and pause, top-right.
    hw::Button* view = ui::makeIconButton(root, "Btn_ChangeView", Placement::at({1.f, 1.f}, {-138.f, -18.f}, {96.f, 96.f}),
                                          "ui/icon_camera", {}, colors::sky);
    // Pause stands 22 units from the right edge and the view button 138; with both 96 wide, 20
    // units stay free between them.
    hw::Button* pause = ui::makeIconButton(root, "Btn_Pause", Placement::at({1.f, 1.f}, {-22.f, -18.f}, {96.f, 96.f}),
                                           "ui/icon_pause", {}, colors::sun);
    if (wiring.cameraFollow) view->addOnClick(wiring.cameraFollow, "CameraSwitch");
    if (wiring.buttonHandler) pause->addOnClick(wiring.buttonHandler, "PausePressed");
    out.changeView = &view->gameObject();
    out.pause = &pause->gameObject();

    desktop->accelerator = out.accelerator;
    desktop->brake = out.brake;
    // Copied from the gear system, which has it only since makeGearBox ran, so this block must
    // stay below that call.
    desktop->gearSlider = gears->gearSlider;
    desktop->wheel = wheel;
    desktop->joystick = stick;
    desktop->changeView = view;
    desktop->pause = pause;
    desktop->indicator = indicatorButton;
    return out;
}
