/*
 * Builds pictures from distance functions and turns them into the UI's widget skins. The shape and
 * paint functions return closures that are evaluated per pixel, and Painter::fill just queues a
 * pair of them. The first request for pixels runs the queue in order into a premultiplied buffer,
 * which pixel() and writeRgba() convert back to straight alpha. toSprite() hands a copy of the
 * painter to the sprite, so that work waits until the sprite needs its bytes. The second half
 * draws each skin this way, and a single table ties skin names to their makers and slice borders.
 */
#include "engine/ui/sprite_painter.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace hw::paint {

Shape circle(glm::vec2 centre, float radius) {
    return [=](glm::vec2 p) { return glm::length(p - centre) - radius; };
}

Shape roundRect(glm::vec2 centre, glm::vec2 halfSize, float cornerRadius) {
    // A radius above the smaller half-size would turn the inner rectangle inside out, so it is
    // capped there and the short sides become half circles.
    const float r = std::min(cornerRadius, std::min(halfSize.x, halfSize.y));
    return [=](glm::vec2 p) {
        const glm::vec2 q = glm::abs(p - centre) - halfSize + r;
        // The first term measures outside the inner rectangle, the second inside it. With
        // half-size 46 and radius 28, a point 46 right of the centre gives q = (28, -18), so 28 +
        // 0 - 28 = 0, exactly on the edge.
        return glm::length(glm::max(q, glm::vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - r;
    };
}

Shape capsule(glm::vec2 a, glm::vec2 b, float halfWidth) {
    return [=](glm::vec2 p) {
        const glm::vec2 pa = p - a, ba = b - a;
        const float denom = glm::dot(ba, ba);
        // h is the nearest point's place along the segment, 0 at a and 1 at b. When both ends
        // coincide it stays 0, which avoids dividing by zero and leaves a circle.
        const float h = denom > 0.f ? std::clamp(glm::dot(pa, ba) / denom, 0.f, 1.f) : 0.f;
        return glm::length(pa - ba * h) - halfWidth;
    };
}

Shape polygon(std::vector<glm::vec2> v) {
    return [v = std::move(v)](glm::vec2 p) {
        const size_t n = v.size();
        // Fewer than three points enclose nothing, so the point counts as far outside and no pixel
        // is covered.
        if (n < 3) return 1e9f;
        float d = glm::dot(p - v[0], p - v[0]);
        float s = 1.f;
        for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
            const glm::vec2 e = v[j] - v[i], w = p - v[i];
            const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
            // d stays a squared distance through the loop, so one square root at the end is
            // enough.
            d = std::min(d, glm::dot(b, b));
            // Each edge crossed by a horizontal ray from p flips the sign. Taking >= at one end
            // and < at the other counts a vertex shared by two edges once, and testing both
            // directions makes the winding irrelevant.
            const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}

Shape outline(Shape shape, float halfWidth) {
    // The absolute value is the distance to the edge from either side, so the band is twice
    // halfWidth wide: a circle of radius 56 with halfWidth 6 covers radii 50 to 62.
    return [=](glm::vec2 p) { return std::abs(shape(p)) - halfWidth; };
}
Shape unite(Shape a, Shape b) {
    return [=](glm::vec2 p) { return std::min(a(p), b(p)); };
}
Shape subtract(Shape from, Shape cut) {
    // Negating a distance swaps inside and outside, so this is the intersection with everything
    // outside the cut.
    return [=](glm::vec2 p) { return std::max(from(p), -cut(p)); };
}
Shape intersect(Shape a, Shape b) {
    return [=](glm::vec2 p) { return std::max(a(p), b(p)); };
}
Shape grow(Shape shape, float amount) {
    return [=](glm::vec2 p) { return shape(p) - amount; };
}
Shape translate(Shape shape, glm::vec2 offset) {
    return [=](glm::vec2 p) { return shape(p - offset); };
}
Shape rotate(Shape shape, glm::vec2 about, float degrees) {
    // The sample point is turned backwards, which turns the shape forwards. At 90 degrees about
    // the origin, the sample (0, 1) reads the shape at (1, 0), so its right side appears at the
    // top.
    const float a = glm::radians(-degrees), c = std::cos(a), s = std::sin(a);
    return [=](glm::vec2 p) {
        const glm::vec2 d = p - about;
        return shape(about + glm::vec2(c * d.x - s * d.y, s * d.x + c * d.y));
    };
}

Shape arc(glm::vec2 c, float r, float halfWidth, float a0, float a1) {
    const float r0 = glm::radians(a0), r1 = glm::radians(a1);
    const glm::vec2 e0 = c + r * glm::vec2(std::cos(r0), std::sin(r0));
    const glm::vec2 e1 = c + r * glm::vec2(std::cos(r1), std::sin(r1));
    return [=](glm::vec2 p) {
        const glm::vec2 d = p - c;
        // atan2 gives -180 to 180, so the angle is raised by whole turns until it reaches a0. For
        // an arc from 40 to 140, -90 becomes 270 and falls outside the sweep.
        float a = glm::degrees(std::atan2(d.y, d.x));
        while (a < a0) a += 360.f;
        if (a <= a1) return std::abs(glm::length(d) - r) - halfWidth;
        // Outside the sweep the nearer end point decides, which makes the round caps.
        return std::min(glm::length(p - e0), glm::length(p - e1)) - halfWidth;
    };
}

Paint solid(glm::vec4 rgba) {
    return [=](glm::vec2) { return rgba; };
}
Paint vertical(glm::vec4 bottom, glm::vec4 top, float y0, float y1) {
    return [=](glm::vec2 p) {
        // Equal heights would divide by zero; the bottom colour is used throughout instead.
        const float t = y1 == y0 ? 0.f : std::clamp((p.y - y0) / (y1 - y0), 0.f, 1.f);
        return glm::mix(bottom, top, t);
    };
}
Paint radial(glm::vec4 inner, glm::vec4 outer, glm::vec2 centre, float radius) {
    return [=](glm::vec2 p) {
        const float t = radius <= 0.f ? 1.f : std::clamp(glm::length(p - centre) / radius, 0.f, 1.f);
        return glm::mix(inner, outer, t);
    };
}

// At least one pixel each way, so an empty buffer can only mean that nothing has been rasterised
// yet.
Painter::Painter(int width, int height) : width_(std::max(width, 1)), height_(std::max(height, 1)) {}

void Painter::fill(const Shape& shape, const Paint& paint, float softness) {
    pending_.push_back(Fill{shape, paint, softness});
}

void Painter::paintPending() const {
    // With no fills at all the buffer must still be allocated, since pixel() indexes it straight
    // afterwards.
    if (pending_.empty() && !premultiplied_.empty()) return;
    if (premultiplied_.empty())
        premultiplied_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), glm::vec4(0.f));
    for (const Fill& f : pending_) rasterise(f);
    // Fills already blended must go, or the next request would blend them a second time.
    pending_.clear();
}

void Painter::rasterise(const Fill& f) const {
    // The floor keeps the division by soft below valid; a softness of 0 gives a practically hard
    // edge.
    const float soft = std::max(f.softness, 1e-3f);
    // A pixel is touched only where the distance is below soft / 2. Distances change by at most
    // one per pixel, so a tile whose centre lies farther than that plus its half-diagonal (and a
    // margin for rounding) has no touched pixel and is skipped whole.
    constexpr int kTile = 8;
    // With softness 1 this is 0.5 + 5.66 + 0.5, about 6.66 pixels. A shape whose distance changes
    // faster than the distance moved could lose whole tiles here.
    const float reach = 0.5f * soft + kTile * 0.70711f + 0.5f;
    for (int ty = 0; ty < height_; ty += kTile)
        for (int tx = 0; tx < width_; tx += kTile) {
            const int x1 = std::min(tx + kTile, width_), y1 = std::min(ty + kTile, height_);
            if (f.shape({(tx + x1) * 0.5f, (ty + y1) * 0.5f}) > reach) continue;
            for (int y = ty; y < y1; ++y)
                for (int x = tx; x < x1; ++x) {
                    const glm::vec2 p{x + 0.5f, y + 0.5f};
                    // At softness 1, a distance of -0.5 gives full coverage, 0 gives half and 0.5
                    // gives none.
                    const float coverage = std::clamp(0.5f - f.shape(p) / soft, 0.f, 1.f);
                    if (coverage <= 0.f) continue;
                    const glm::vec4 c = f.paint(p);
                    const float a = std::clamp(c.a, 0.f, 1.f) * coverage;
                    glm::vec4& dst = premultiplied_[static_cast<size_t>(y) * width_ + x];
                    // Source-over with premultiplied colour: black at alpha 0.28 over opaque white
                    // leaves 0.72 grey, still opaque.
                    dst = glm::vec4(glm::vec3(c) * a, a) + dst * (1.f - a);
                }
        }
}

// x and y must lie inside the canvas; they are not checked.
glm::vec4 Painter::pixel(int x, int y) const {
    paintPending();
    const glm::vec4 c = premultiplied_[static_cast<size_t>(y) * width_ + x];
    // Divides the alpha back out; a fully transparent pixel has no colour to recover and would
    // give 0 / 0.
    return c.a > 0.f ? glm::vec4(glm::vec3(c) / c.a, c.a) : glm::vec4(0.f);
}

void Painter::writeRgba(std::vector<uint8_t>& out) const {
    paintPending();
    out.resize(static_cast<size_t>(width_) * height_ * 4);
    // Clamped before the cast because paint colours are not limited to 0..1 when blended.
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    for (int row = 0; row < height_; ++row)
        for (int x = 0; x < width_; ++x) {
            // The canvas counts rows from the bottom and the sprite from the top: at height 96,
            // row 0 reads y = 95.
            const glm::vec4 c = pixel(x, height_ - 1 - row);
            uint8_t* px = &out[(static_cast<size_t>(row) * width_ + x) * 4];
            px[0] = byte(c.r);
            px[1] = byte(c.g);
            px[2] = byte(c.b);
            px[3] = byte(c.a);
        }
}

// The lambda's copy is const, so writeRgba() has to be const too and keeps its work in mutable
// members.
std::shared_ptr<Sprite> Painter::toSprite(std::string name) const {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->width = width_;
    s->height = height_;
    // A copy, so the painter may go on (or go away) without changing the sprite.
    s->paintOnNeed = [copy = *this](std::vector<uint8_t>& out) { copy.writeRgba(out); };
    return s;
}

} // namespace hw::paint

namespace hw::ui {
namespace {

using namespace hw::paint;

constexpr glm::vec4 kWhite{1.f};
constexpr glm::vec4 kShadow{0.f, 0.f, 0.f, 0.28f};

// Colour channels are 0..255, but alpha is already 0..1.
glm::vec4 rgb(int r, int g, int b, float a = 1.f) { return {r / 255.f, g / 255.f, b / 255.f, a}; }

struct Entry {
    std::string name;
    float sliceBorder;
    std::shared_ptr<Sprite> (*make)();
};

std::shared_ptr<Sprite> roundRectSprite() {
    Painter p(96, 96);
    // The edge sits 2 pixels in and the corner radius is 28, so corners end at 30, within the
    // table's slice border of 32, and stretching leaves them round.
    p.fill(roundRect({48, 48}, {46, 46}, 28), solid(kWhite));
    return p.toSprite("ui/round_rect");
}

std::shared_ptr<Sprite> roundRectOutlineSprite() {
    Painter p(96, 96);
    p.fill(outline(roundRect({48, 48}, {44, 44}, 26), 3.f), solid(kWhite));
    return p.toSprite("ui/round_rect_outline");
}

std::shared_ptr<Sprite> buttonSprite() {
    Painter p(96, 96);
    const Shape body = roundRect({48, 52}, {44, 40}, 26);
    // A darker lip under the face makes it read as something to press.
    p.fill(translate(roundRect({48, 48}, {44, 40}, 26), {0, -2}), solid(kShadow), 4.f);
    // This copy sits 6 pixels below the face, so only a strip along the bottom edge stays visible.
    p.fill(roundRect({48, 46}, {44, 40}, 26), solid(rgb(170, 176, 188)));
    p.fill(body, vertical(rgb(226, 230, 238), kWhite, 12, 92));
    // The lambda is a half-plane, negative above y = 66, which limits the gloss to the upper part
    // of the inset face.
    p.fill(intersect(grow(body, -5), [](glm::vec2 q) { return 66.f - q.y; }), solid({1, 1, 1, 0.35f}), 2.f);
    return p.toSprite("ui/button");
}

std::shared_ptr<Sprite> panelSprite() {
    Painter p(128, 128);
    const Shape body = roundRect({64, 66}, {58, 58}, 34);
    // The shadow's edge is at y = 4 and its softness reaches 4 pixels further, just down to the
    // canvas edge; a lower or softer one would be cut off.
    p.fill(translate(body, {0, -4}), solid({0, 0, 0, 0.22f}), 8.f);
    p.fill(body, vertical(rgb(232, 238, 247), kWhite, 8, 124));
    p.fill(outline(grow(body, -3), 1.5f), solid({1, 1, 1, 0.8f}));
    return p.toSprite("ui/panel");
}

std::shared_ptr<Sprite> circleSprite() {
    Painter p(128, 128);
    p.fill(circle({64, 64}, 62), solid(kWhite));
    return p.toSprite("ui/circle");
}

std::shared_ptr<Sprite> ringSprite() {
    Painter p(128, 128);
    p.fill(outline(circle({64, 64}, 56), 6.f), solid(kWhite));
    return p.toSprite("ui/ring");
}

std::shared_ptr<Sprite> glowSprite() {
    Painter p(128, 128);
    // The paint reaches zero alpha at the circle's own edge, so no rim shows.
    p.fill(circle({64, 64}, 64), radial(kWhite, {1, 1, 1, 0}, {64, 64}, 64));
    return p.toSprite("ui/glow");
}

std::shared_ptr<Sprite> roundButtonSprite() {
    Painter p(128, 128);
    p.fill(circle({64, 60}, 60), solid(kShadow), 5.f);
    p.fill(circle({64, 62}, 60), solid(rgb(172, 178, 190)));
    p.fill(circle({64, 66}, 58), vertical(rgb(222, 227, 236), kWhite, 10, 122));
    p.fill(intersect(circle({64, 66}, 50), [](glm::vec2 q) { return 84.f - q.y; }), solid({1, 1, 1, 0.3f}), 2.f);
    return p.toSprite("ui/round_button");
}

std::shared_ptr<Sprite> wheelSprite() {
    Painter p(256, 256);
    const glm::vec2 c{128, 128};
    p.fill(outline(circle(c + glm::vec2(0, -5), 108), 16.f), solid({0, 0, 0, 0.3f}), 6.f);
    // Spokes and hub under the rim.
    const glm::vec4 spoke = rgb(70, 76, 90);
    // The spokes end about 102 from the centre, or 115 with their caps, inside the rim's 90 to
    // 122, so the rim drawn later hides their ends.
    for (glm::vec2 end : {glm::vec2(26, 136), glm::vec2(230, 136), glm::vec2(128, 26)})
        p.fill(capsule(c, end, 13.f), vertical(rgb(52, 56, 68), spoke, 20, 236));
    p.fill(circle(c, 38), vertical(rgb(44, 48, 60), rgb(96, 104, 122), 90, 166));
    p.fill(circle(c, 24), vertical(rgb(38, 120, 220), rgb(92, 180, 255), 104, 152));
    p.fill(circle(c + glm::vec2(-7, 8), 7), solid({1, 1, 1, 0.6f}), 3.f);
    // The rim, lit from above, with finger grips and a marker at the top.
    const Shape rim = outline(circle(c, 106), 16.f);
    p.fill(rim, vertical(rgb(30, 32, 40), rgb(88, 94, 110), 20, 236));
    // Sixteen grips 22.5 degrees apart, starting at 11.25 so the top falls midway between two and
    // leaves room for the marker.
    for (int i = 0; i < 16; ++i)
        p.fill(rotate(capsule(c + glm::vec2(0, 92), c + glm::vec2(0, 120), 2.f), c, 11.25f + 22.5f * i),
               solid({0, 0, 0, 0.25f}));
    p.fill(arc(c, 112, 3.f, 40, 140), solid({1, 1, 1, 0.35f}));
    p.fill(capsule(c + glm::vec2(0, 96), c + glm::vec2(0, 116), 7.f), solid(rgb(255, 199, 46)));
    return p.toSprite("ui/wheel");
}

std::shared_ptr<Sprite> joystickBaseSprite() {
    Painter p(256, 256);
    const glm::vec2 c{128, 128};
    p.fill(circle(c, 122), radial({0.1f, 0.12f, 0.18f, 0.28f}, {0.1f, 0.12f, 0.18f, 0.5f}, c, 122));
    p.fill(outline(circle(c, 118), 3.f), solid({1, 1, 1, 0.75f}));
    p.fill(outline(circle(c, 62), 2.f), solid({1, 1, 1, 0.3f}));
    for (int i = 0; i < 4; ++i) {
        // Two strokes meeting at (128, 224) form an arrow at the top; quarter turns about the
        // centre repeat it on the other sides.
        const Shape chevron = unite(capsule({116, 212}, {128, 224}, 4.f), capsule({128, 224}, {140, 212}, 4.f));
        p.fill(rotate(chevron, c, 90.f * i), solid({1, 1, 1, 0.8f}));
    }
    return p.toSprite("ui/joystick_base");
}

std::shared_ptr<Sprite> joystickKnobSprite() {
    Painter p(128, 128);
    const glm::vec2 c{64, 66};
    p.fill(circle({64, 58}, 54), solid({0, 0, 0, 0.35f}), 8.f);
    p.fill(circle(c, 54), vertical(rgb(200, 206, 218), kWhite, 12, 120));
    p.fill(outline(circle(c, 53), 2.f), solid(rgb(160, 168, 184)));
    p.fill(circle(c, 30), vertical(rgb(40, 130, 230), rgb(100, 186, 255), 36, 96));
    p.fill(circle(c + glm::vec2(-10, 12), 9), solid({1, 1, 1, 0.55f}), 4.f);
    return p.toSprite("ui/joystick_knob");
}

// Registration, the name list and the slice borders all read this table, so a new skin needs a row
// here, under the same name its maker gives the sprite.
const std::vector<Entry>& entries() {
    static const std::vector<Entry> all = {
        {"ui/round_rect", 32.f, roundRectSprite},
        {"ui/round_rect_outline", 32.f, roundRectOutlineSprite},
        {"ui/button", 36.f, buttonSprite},
        {"ui/panel", 44.f, panelSprite},
        {"ui/circle", 0.f, circleSprite},
        {"ui/ring", 0.f, ringSprite},
        {"ui/glow", 0.f, glowSprite},
        {"ui/round_button", 0.f, roundButtonSprite},
        {"ui/wheel", 0.f, wheelSprite},
        {"ui/joystick_base", 0.f, joystickBaseSprite},
        {"ui/joystick_knob", 0.f, joystickKnobSprite},
    };
    return all;
}

} // namespace

void registerUiSprites() {
    // A local static's initialiser runs once, so repeated calls register nothing more. Only the
    // makers are handed over; nothing is painted here.
    static const bool done = [] {
        for (const Entry& e : entries()) registerSpriteMaker(e.name, e.make);
        return true;
    }();
    (void)done;
}

const std::vector<std::string>& uiSpriteNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Entry& e : entries()) out.push_back(e.name);
        return out;
    }();
    return names;
}

float sliceBorderOf(std::string_view spriteName) {
    for (const Entry& e : entries())
        if (e.name == spriteName) return e.sliceBorder;
    return 0.f;
}

} // namespace hw::ui
