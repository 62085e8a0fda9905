/*
 * Builds ready-made UI objects: each gets a RectTransform, then images, labels and a control
 * component whose pointers to the parts it drives are filled in. The larger builders go through
 * makeElement, makeImage and makeText, so placement, sprite lookup and nine-slicing are done in
 * one place. Layouts follow from the anchors and sizeDelta of the given Placement, and the
 * proportions of the inner parts are worked out once, while building.
 */
#include "engine/ui/ui_builder.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/sits_on.h"
#include "engine/ui/sprite_painter.h"
#include "engine/ui/ui_system.h"

#include <algorithm>

namespace hw::ui {
namespace {

// Painted corners drawn at this many canvas units per sprite pixel look right on phone-sized
// controls.
constexpr float kSliceScale = 0.6f;
constexpr glm::vec4 kTrack{0.08f, 0.1f, 0.16f, 0.28f};

bool isHorizontal(SlideDirection d) { return d == SlideDirection::LeftToRight || d == SlideDirection::RightToLeft; }

} // namespace

Canvas* makeCanvas(std::string name, glm::vec2 referenceResolution, float matchWidthOrHeight, int sortingOrder) {
    // Creates the UI system and registers its sprites on the first call; later calls change
    // nothing.
    install();
    GameObject* go = createObject(std::move(name));
    go->addComponent<RectTransform>()->stretch();
    auto* c = go->addComponent<Canvas>();
    c->referenceResolution = referenceResolution;
    c->matchWidthOrHeight = matchWidthOrHeight;
    c->sortingOrder = sortingOrder;
    return c;
}

Canvas* makeScreenCanvas(std::string name, int sortingOrder) {
    Canvas* c = makeCanvas(std::move(name), {1280.f, 720.f}, 0.5f, sortingOrder);
    c->fit = Canvas::Fit::Expand;
    return c;
}

RectTransform* makeElement(GameObject* parent, std::string name, const Placement& placement) {
    GameObject* go = createObject(std::move(name), parent);
    auto* rt = go->addComponent<RectTransform>();
    rt->place(placement);
    return rt;
}

Image* makeImage(GameObject* parent, std::string name, const Placement& placement, std::string_view spriteName,
                 glm::vec4 color) {
    // The sprites have to be registered before setSprite looks one up by name, even when no canvas
    // has been made yet.
    install();
    RectTransform* rt = makeElement(parent, std::move(name), placement);
    auto* img = rt->gameObject().addComponent<Image>();
    img->color = color;
    if (!spriteName.empty()) {
        // An unknown name is only logged; the caller still gets an image.
        if (!img->setSprite(spriteName))
            logLine("UI: no sprite named \"" + std::string(spriteName) + "\" for " + rt->gameObject().name);
        // A border above zero marks a sprite to nine-slice. At kSliceScale, a border of 20 sprite
        // pixels takes up 12 canvas units.
        if (float border = sliceBorderOf(spriteName); border > 0.f) img->setSliced(img->sprite, border, kSliceScale);
    }
    return img;
}

Image* makePanel(GameObject* parent, std::string name, const Placement& placement, glm::vec4 color) {
    return makeImage(parent, std::move(name), placement, "ui/panel", color);
}

Text* makeText(GameObject* parent, std::string name, const Placement& placement, std::string text, float fontSize,
               glm::vec4 color, TextAlign alignment) {
    RectTransform* rt = makeElement(parent, std::move(name), placement);
    auto* t = rt->gameObject().addComponent<Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = alignment;
    // A label should not swallow presses meant for what lies under it.
    t->raycastTarget = false;
    return t;
}

Button* makeButton(GameObject* parent, std::string name, const Placement& placement, std::string label,
                   std::function<void()> onClick, glm::vec4 color) {
    Image* img = makeImage(parent, std::move(name), placement, "ui/button", color);
    GameObject& go = img->gameObject();
    auto* b = go.addComponent<Button>();
    b->targetGraphic = img;
    if (!label.empty()) {
        // The label follows the button's height: 60 gives a font size of 25.2, and from about 81
        // up it stays at 34. Heights below 40 count as 40 (16.8), which also serves a stretched
        // button whose sizeDelta.y is zero.
        const float height = std::max(placement.sizeDelta.y, 40.f);
        Text* t = makeText(&go, "Text", Placement::fill(6.f), std::move(label), std::min(34.f, height * 0.42f));
        t->bold = true;
        // The face is lit from above: the label sits a little above the lip.
        t->transform().setLocalPosition({0.f, 2.f, 0.f});
    }
    if (onClick) b->addOnClick(std::move(onClick));
    return b;
}

Button* makeIconButton(GameObject* parent, std::string name, const Placement& placement, std::string_view iconSprite,
                       std::function<void()> onClick, glm::vec4 color) {
    Image* disc = makeImage(parent, std::move(name), placement, "ui/round_button", color);
    disc->preserveAspect = true;
    GameObject& go = disc->gameObject();
    auto* b = go.addComponent<Button>();
    b->targetGraphic = disc;
    // Taken from the shorter side, so a wide or tall placement does not squeeze the icon: 100 by
    // 100 gives an inset of 26.
    const float inset = 0.26f * std::min(placement.sizeDelta.x, placement.sizeDelta.y);
    Image* icon = makeImage(&go, "Icon", Placement::fill(inset), iconSprite, colors::white);
    icon->preserveAspect = true;
    // With the icon left out of hit tests, the disc below it decides where a press lands.
    icon->raycastTarget = false;
    icon->transform().setLocalPosition({0.f, 0.03f * placement.sizeDelta.y, 0.f});
    if (onClick) b->addOnClick(std::move(onClick));
    return b;
}

Slider* makeSlider(GameObject* parent, std::string name, const Placement& placement, float minValue, float maxValue,
                   bool wholeNumbers, SlideDirection direction) {
    RectTransform* root = makeElement(parent, std::move(name), placement);
    GameObject& go = root->gameObject();
    const bool horizontal = isHorizontal(direction);
    // The parts below are sized from sizeDelta, which is the slider's real size when its anchors
    // meet in one point.
    const glm::vec2 size = placement.sizeDelta;
    const float thick = horizontal ? size.y : size.x;
    // The track is a bar across the middle, thinner than the handle.
    const glm::vec2 trackInset = horizontal ? glm::vec2(0.f, thick * 0.3f) : glm::vec2(thick * 0.3f, 0.f);
    // With anchors stretched from 0 to 1, a negative sizeDelta leaves that margin shared by both
    // sides: in a slider 40 thick the inset is 12, so the track is 40 - 2 * 12 = 16 thick.
    Image* track = makeImage(&go, "Background", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, -2.f * trackInset},
                             "ui/round_rect", kTrack);
    // Half a thickness is kept free at each end, so a handle centred on an end of its slide area
    // reaches just to the end of the slider.
    const glm::vec2 slideInset = horizontal ? glm::vec2(thick * 0.5f, 0.f) : glm::vec2(0.f, thick * 0.5f);
    // The fill is as thin as the track but starts a quarter of the thickness in from each end: 10
    // units for a slider 40 thick, where the handle's area starts 20 in.
    RectTransform* fillArea =
        makeElement(&go, "Fill Area", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, -2.f * (trackInset + slideInset * 0.5f)});
    Image* fill = makeImage(&fillArea->gameObject(), "Fill", Placement::fill(), "ui/round_rect", colors::sky);
    fill->raycastTarget = false;
    RectTransform* slideArea = makeElement(&go, "Handle Slide Area", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, -2.f * slideInset});
    // The fill runs along the track and the handle rides on it.
    sitOn(&fillArea->gameObject(), &track->gameObject());
    sitOn(&slideArea->gameObject(), &track->gameObject());
    Image* handle = makeImage(&slideArea->gameObject(), "Handle", Placement::fill(), "ui/round_button", colors::white);
    handle->preserveAspect = true;
    auto* handleRect = handle->gameObject().getComponent<RectTransform>();
    // sizeDelta adds to the span of the anchors: the handle gets the thickness along the slide and
    // nothing extra across it.
    handleRect->sizeDelta = horizontal ? glm::vec2(thick, 0.f) : glm::vec2(0.f, thick);
    auto* s = go.addComponent<Slider>();
    s->minValue = minValue;
    s->maxValue = maxValue;
    s->wholeNumbers = wholeNumbers;
    s->direction = direction;
    s->fillRect = fill->gameObject().getComponent<RectTransform>();
    s->handleRect = handleRect;
    s->targetGraphic = handle;
    // Set last, when the range, the rounding, the direction and both rects are in place, so that
    // it acts on the finished slider.
    s->setValueWithoutNotify(minValue);
    return s;
}

Scrollbar* makeScrollbar(GameObject* parent, std::string name, const Placement& placement, SlideDirection direction,
                         float size) {
    // Unlike in makeSlider, the track is the element's own object and not a child, so the control
    // and the graphic that takes its presses sit together.
    Image* track = makeImage(parent, std::move(name), placement, "ui/round_rect", kTrack);
    GameObject& go = track->gameObject();
    RectTransform* area = makeElement(&go, "Sliding Area", Placement::fill(3.f));
    Image* handle = makeImage(&area->gameObject(), "Handle", Placement::fill(), "ui/round_rect", colors::white);
    // Nothing is added to the anchors, so the handle covers exactly the span they give it.
    handle->gameObject().getComponent<RectTransform>()->sizeDelta = glm::vec2(0.f);
    auto* sb = go.addComponent<Scrollbar>();
    sb->direction = direction;
    sb->size = size;
    sb->handleRect = handle->gameObject().getComponent<RectTransform>();
    sb->targetGraphic = handle;
    sb->setValueWithoutNotify(0.f);
    return sb;
}

SteeringWheel* makeSteeringWheel(GameObject* parent, std::string name, const Placement& placement) {
    Image* img = makeImage(parent, std::move(name), placement, "ui/wheel", colors::white);
    img->preserveAspect = true;
    return img->gameObject().addComponent<SteeringWheel>();
}

Joystick* makeJoystick(GameObject* parent, std::string name, const Placement& placement) {
    Image* base = makeImage(parent, std::move(name), placement, "ui/joystick_base", colors::white);
    base->preserveAspect = true;
    GameObject& go = base->gameObject();
    // The base picture keeps its proportions, so the shorter side sets the scale for the rest: a
    // side of 200 gives a knob 92 across and a radius of 68.
    const float side = std::min(placement.sizeDelta.x, placement.sizeDelta.y);
    Image* knob = makeImage(&go, "Knob", Placement::centered({0.f, 0.f}, glm::vec2(side * 0.46f)), "ui/joystick_knob");
    knob->raycastTarget = false;
    auto* j = go.addComponent<Joystick>();
    j->knob = knob->gameObject().getComponent<RectTransform>();
    j->radius = side * 0.34f;
    return j;
}

BarWidget* makeBar(GameObject* parent, std::string name, const Placement& placement, glm::vec4 fillColor, bool withLabel) {
    Image* track = makeImage(parent, std::move(name), placement, "ui/round_rect", kTrack);
    GameObject& go = track->gameObject();
    // The margin around the fill is 12% of the height and at least 2 units: 30 high gives 3.6, 10
    // high gives 2.
    const float inset = std::max(2.f, 0.12f * placement.sizeDelta.y);
    // The fill needs no sprite: it is a plain colour, and the Filled type cuts it to fillAmount
    // when it is drawn.
    Image* fill = makeImage(&go, "Fill", Placement::fill(inset), "", fillColor);
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Horizontal;
    fill->raycastTarget = false;
    auto* bar = go.addComponent<BarWidget>();
    bar->fillImage = fill;
    if (withLabel)
        bar->label = makeText(&go, "Text", Placement::fill(), "0%", std::max(14.f, placement.sizeDelta.y * 0.5f));
    return bar;
}

} // namespace hw::ui
