#pragma once
// A small anti-aliased rasteriser for sprites made in code, and the painted skins of the UI's
// own widgets (panels, buttons, sliders, the steering wheel, the joystick).
//
// Shapes are signed distance functions in pixels (negative inside) over a canvas whose origin is
// the bottom-left corner with y up; a pixel's centre is at (x + 0.5, y + 0.5). Filling a shape
// blends a paint over the pixels with one pixel of soft edge (or more, for shadows and glows).
// A shape never changes by more than the distance moved (true distances, and everything the
// combinators below make from them, keep this); fill relies on it to skip empty areas.
#include "engine/render/sprite.h"

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hw::paint {

using Shape = std::function<float(glm::vec2)>;

Shape circle(glm::vec2 centre, float radius);
Shape roundRect(glm::vec2 centre, glm::vec2 halfSize, float cornerRadius);
// A line from a to b with round ends, `halfWidth` either side.
Shape capsule(glm::vec2 a, glm::vec2 b, float halfWidth);
// A closed polygon (either winding).
Shape polygon(std::vector<glm::vec2> points);
// The band of `halfWidth` either side of the outline of `shape`.
Shape outline(Shape shape, float halfWidth);
Shape unite(Shape a, Shape b);
Shape subtract(Shape from, Shape cut);
Shape intersect(Shape a, Shape b);
// Grows (positive) or shrinks the shape by `amount` pixels.
Shape grow(Shape shape, float amount);
Shape translate(Shape shape, glm::vec2 offset);
// Turns a shape about a point, degrees counter-clockwise.
Shape rotate(Shape shape, glm::vec2 about, float degrees);
// A round-capped arc of a ring, angles in degrees counter-clockwise from +x, a0 < a1.
Shape arc(glm::vec2 centre, float radius, float halfWidth, float a0, float a1);

// Colour at a point, straight (not premultiplied) rgba 0..1.
using Paint = std::function<glm::vec4(glm::vec2)>;
Paint solid(glm::vec4 rgba);
// From `bottom` at y0 to `top` at y1, clamped outside.
Paint vertical(glm::vec4 bottom, glm::vec4 top, float y0, float y1);
// From `inner` at the centre to `outer` at `radius`.
Paint radial(glm::vec4 inner, glm::vec4 outer, glm::vec2 centre, float radius);

// Fills are recorded and rasterised only when pixels are first asked for, so a sprite made from
// a painter knows its size at once and is painted at its first Sprite::pixels().
class Painter {
public:
    Painter(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // Blends `paint` over the pixels covered by `shape`; `softness` widens the edge (pixels).
    // Fills apply in the order they are made.
    void fill(const Shape& shape, const Paint& paint, float softness = 1.f);
    // Straight-alpha colour of a pixel (x right, y up from the bottom row); rasterises the
    // fills made so far.
    glm::vec4 pixel(int x, int y) const;
    // The picture as a sprite (rows from the top, RGBA8) of this painter's size, holding the
    // fills made so far; its pixels are painted at its first pixels() call.
    std::shared_ptr<Sprite> toSprite(std::string name) const;

private:
    struct Fill {
        Shape shape;
        Paint paint;
        float softness;
    };
    // Rasterises the fills not yet applied.
    void paintPending() const;
    void rasterise(const Fill& f) const;
    void writeRgba(std::vector<uint8_t>& out) const;

    int width_, height_;
    mutable std::vector<Fill> pending_;
    // Allocated at the first rasterisation.
    mutable std::vector<glm::vec4> premultiplied_;
};

} // namespace hw::paint

namespace hw::ui {

// Registers the widget skins once ("ui/panel", "ui/button", "ui/round_rect" ...), each painted
// at its first findSprite; later calls do nothing. The UI calls it when it is installed.
void registerUiSprites();
// Names of the widget skins, for tools and tests.
const std::vector<std::string>& uiSpriteNames();
// The nine-slice border (sprite pixels) a widget skin is made for, 0 for any other sprite.
float sliceBorderOf(std::string_view spriteName);

} // namespace hw::ui
