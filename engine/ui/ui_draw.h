#pragma once
// Inside the UI layer: walking canvases with their layout, and turning graphics into draw
// commands. Not for game code.
#include "engine/render/ui_draw_list.h"
#include "engine/ui/ui_types.h"

#include <functional>
#include <optional>

namespace hw {

class Canvas;
class GameObject;
class Image;
class Text;

namespace ui {

// What a walk knows at an element: its layout, the product of the canvas groups above it,
// whether they let the pointer through, and the screen rect that masks clip it to.
struct WalkState {
    UiLayout layout;
    float alpha = 1.f;
    bool blocksRaycasts = true;
    std::optional<UiRect> clip;
};
using WalkFn = std::function<void(GameObject&, const WalkState&)>;

// Calls fn on the canvas object and every active object below it, parents first, in order.
void walk(Canvas& canvas, const WalkFn& fn);
// Applies an object's own canvas group and rect mask to the state its children inherit.
void decorate(GameObject& object, WalkState& state);
UiLayout rootLayout(const Canvas& canvas);
UiLayout childLayout(const UiLayout& parent, const GameObject& child);
// Screen-space bounds of a laid-out rect.
UiRect screenBounds(const UiLayout& layout);

// Appends the graphic's commands (nothing when it is invisible or clipped away).
void emitImage(const Image& image, const WalkState& state, UiDrawList& out);
void emitText(const Text& text, const WalkState& state, UiDrawList& out);

// Canvases register while enabled.
void addCanvas(Canvas& canvas);
void removeCanvas(Canvas& canvas);

} // namespace ui
} // namespace hw
