#pragma once
// Helpers for scene builders: each makes one ready element (object, rect transform and the
// components it needs) under `parent`, with the painted UI sprites, and returns its main
// component (reach the object through gameObject()).
#include "engine/ui/bar_widget.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/panel_slide_animator.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/steering_wheel.h"
#include "engine/ui/text.h"

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <string_view>

namespace hw::ui {

// Friendly colours the painted sprites are made to be tinted with.
namespace colors {
constexpr glm::vec4 white{1.f, 1.f, 1.f, 1.f};
constexpr glm::vec4 ink{0.16f, 0.19f, 0.27f, 1.f};
constexpr glm::vec4 sky{0.25f, 0.62f, 0.98f, 1.f};
constexpr glm::vec4 grass{0.33f, 0.78f, 0.36f, 1.f};
constexpr glm::vec4 sun{1.f, 0.78f, 0.18f, 1.f};
constexpr glm::vec4 tomato{0.96f, 0.33f, 0.29f, 1.f};
constexpr glm::vec4 grape{0.55f, 0.4f, 0.9f, 1.f};
constexpr glm::vec4 shade{0.f, 0.f, 0.f, 0.45f};
} // namespace colors

// A root canvas object with a Canvas and a full-screen rect.
Canvas* makeCanvas(std::string name, glm::vec2 referenceResolution = {1280.f, 720.f},
                   float matchWidthOrHeight = 0.5f, int sortingOrder = 0);
// A HUD or menu canvas over a 1280x720 reference, expanded (Canvas::Fit::Expand), so that what
// is laid out at 1280x720 keeps clear of itself in every window shape.
Canvas* makeScreenCanvas(std::string name, int sortingOrder = 0);
// An empty element (a group to lay out or slide).
RectTransform* makeElement(GameObject* parent, std::string name, const Placement& placement);
// An image showing a registered sprite (null name: a plain colour); painted rounded sprites
// are nine-sliced automatically.
Image* makeImage(GameObject* parent, std::string name, const Placement& placement,
                 std::string_view spriteName, glm::vec4 color = colors::white);
// A rounded panel with a soft top-lit gradient, tinted `color`.
Image* makePanel(GameObject* parent, std::string name, const Placement& placement,
                 glm::vec4 color = colors::white);
// A label filling its rect.
Text* makeText(GameObject* parent, std::string name, const Placement& placement, std::string text,
               float fontSize = 28.f, glm::vec4 color = colors::white,
               TextAlign alignment = TextAlign::MiddleCenter);
// A rounded button of `color` with a centred bold label (empty: none) and a click listener
// (may be empty). The label object is named "Text".
Button* makeButton(GameObject* parent, std::string name, const Placement& placement, std::string label,
                   std::function<void()> onClick = {}, glm::vec4 color = colors::sky);
// A round button showing the sprite named `iconSprite` over a coloured disc.
Button* makeIconButton(GameObject* parent, std::string name, const Placement& placement,
                       std::string_view iconSprite, std::function<void()> onClick = {},
                       glm::vec4 color = colors::sky);
// A slider with a track, a fill and a round handle (children "Background", "Fill Area/Fill",
// "Handle Slide Area/Handle").
Slider* makeSlider(GameObject* parent, std::string name, const Placement& placement, float minValue,
                   float maxValue, bool wholeNumbers = false,
                   SlideDirection direction = SlideDirection::LeftToRight);
// A scroll bar with a track and a handle ("Sliding Area/Handle").
Scrollbar* makeScrollbar(GameObject* parent, std::string name, const Placement& placement,
                         SlideDirection direction = SlideDirection::LeftToRight, float size = 0.2f);
// The steering-wheel picture with its widget.
SteeringWheel* makeSteeringWheel(GameObject* parent, std::string name, const Placement& placement);
// A joystick base with its knob ("Knob").
Joystick* makeJoystick(GameObject* parent, std::string name, const Placement& placement);
// A bar widget: a rounded track with a filled bar ("Fill") and optionally a label ("Text").
BarWidget* makeBar(GameObject* parent, std::string name, const Placement& placement,
                   glm::vec4 fillColor = colors::grass, bool withLabel = true);

} // namespace hw::ui
