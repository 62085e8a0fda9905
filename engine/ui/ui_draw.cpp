/*
 * Turns one laid-out graphic at a time into draw commands: images become coloured, textured
 * triangles, and a text becomes a box with a font size. An image is first cut up in its element's
 * own rect according to its type, and Builder carries each point to the screen through the layout,
 * so rotation and scale act on all shapes alike. Masks come last and work on the screen triangles.
 * What is left joins the previous command when that one draws the same sprite, and otherwise
 * starts a new one.
 */
#include "engine/ui/ui_draw.h"

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/text_fit.h"

#include <algorithm>
#include <cmath>

namespace hw::ui {
namespace {

// Maps a point of the element's rect to sprite uv (v = 0 at the sprite's top row) over the
// part of the rect the sprite covers.
struct UvMap {
    UiRect area;
    glm::vec2 uv(glm::vec2 p) const {
        // A rect without width or height is divided by a tiny number instead of zero.
        const glm::vec2 s = glm::max(area.size(), glm::vec2(1e-6f));
        const glm::vec2 t = (p - area.min) / s;
        return {t.x, 1.f - t.y};
    }
};

class Builder {
public:
    // The layout is held by reference, so it must outlive the builder.
    Builder(const UiLayout& layout, glm::vec4 color) : layout_(layout), color_(color) {}

    void triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 ua, glm::vec2 ub, glm::vec2 uc) {
        verts_.push_back({layout_.screenPoint(a), ua, color_});
        verts_.push_back({layout_.screenPoint(b), ub, color_});
        verts_.push_back({layout_.screenPoint(c), uc, color_});
    }
    void quad(UiRect r, glm::vec2 uvMin, glm::vec2 uvMax) {
        // An empty cell adds nothing, such as the middle of a sliced image whose borders take up
        // the whole rect.
        if (r.size().x <= 0.f || r.size().y <= 0.f) return;
        // uvMin is the bottom-left corner's uv, uvMax the top-right's.
        glm::vec2 bl = r.min, br{r.max.x, r.min.y}, tr = r.max, tl{r.min.x, r.max.y};
        glm::vec2 ubl = uvMin, ubr{uvMax.x, uvMin.y}, utr = uvMax, utl{uvMin.x, uvMax.y};
        triangle(bl, br, tr, ubl, ubr, utr);
        triangle(bl, tr, tl, ubl, utr, utl);
    }
    void quad(UiRect r, const UvMap& m) { quad(r, m.uv(r.min), m.uv(r.max)); }
    std::vector<UiVertex>& vertices() { return verts_; }

private:
    const UiLayout& layout_;
    glm::vec4 color_;
    std::vector<UiVertex> verts_;
};

// The largest rect of the sprite's proportions, centred in r: a 2:1 sprite in a 100 by 100 rect
// gets 100 by 50. Without a sprite size to go by, or with a rect of no height, r comes back
// unchanged.
UiRect aspectFit(UiRect r, const Sprite* sprite) {
    if (!sprite || sprite->width <= 0 || sprite->height <= 0) return r;
    const float aspect = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
    glm::vec2 size = r.size();
    if (size.y <= 0.f) return r;
    if (size.x / size.y > aspect)
        size.x = size.y * aspect;
    else
        size.y = size.x / aspect;
    const glm::vec2 c = r.center();
    return {c - size * 0.5f, c + size * 0.5f};
}

// Cuts the rect into nine cells: the corners keep their size, the edges stretch one way and the
// middle both ways. Without a sprite there is nothing to slice and the rect is one quad.
void sliced(Builder& b, const Image& img, UiRect r) {
    const Sprite* sp = img.sprite.get();
    if (!sp || sp->width <= 0 || sp->height <= 0) {
        b.quad(r, UvMap{r});
        return;
    }
    // Border sizes on screen (left, bottom, right, top), shrunk together when the rect is small.
    glm::vec4 border = img.sliceBorder * img.sliceScale;
    const glm::vec2 size = r.size();
    // Two opposite borders that do not fit shrink by the same factor: 30 and 30 in a rect 40 wide
    // become 20 and 20, and the middle column vanishes. Each axis is handled on its own.
    if (border.x + border.z > size.x && border.x + border.z > 0.f) {
        const float k = size.x / (border.x + border.z);
        border.x *= k;
        border.z *= k;
    }
    if (border.y + border.w > size.y && border.y + border.w > 0.f) {
        const float k = size.y / (border.y + border.w);
        border.y *= k;
        border.w *= k;
    }
    const float w = static_cast<float>(sp->width), h = static_cast<float>(sp->height);
    const float xs[4] = {r.min.x, r.min.x + border.x, r.max.x - border.z, r.max.x};
    const float ys[4] = {r.min.y, r.min.y + border.y, r.max.y - border.w, r.max.y};
    // The cuts in the sprite use the unscaled borders, so a shrunken corner still shows its whole
    // picture. A border of 16 in a sprite 64 wide cuts at 0.25 and 0.75.
    const float us[4] = {0.f, img.sliceBorder.x / w, 1.f - img.sliceBorder.z / w, 1.f};
    // v counts from the top row.
    const float vs[4] = {1.f, 1.f - img.sliceBorder.y / h, img.sliceBorder.w / h, 0.f};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            b.quad({{xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]});
}

// Degrees run counter-clockwise from the right, with y upwards.
float startAngle(Image::FillOrigin origin) {
    switch (origin) {
    case Image::FillOrigin::Right: return 0.f;
    case Image::FillOrigin::Top: return 90.f;
    case Image::FillOrigin::Left: return 180.f;
    case Image::FillOrigin::Bottom: return 270.f;
    }
    return 270.f;
}

// A point on the edge of the square [-1, 1]^2 in the direction of `degrees`.
glm::vec2 squareEdge(float degrees) {
    // Dividing by the longer component pushes the unit vector out to the edge: 45 degrees gives
    // (1, 1), 30 degrees about (1, 0.577).
    const float a = glm::radians(degrees);
    const glm::vec2 d{std::cos(a), std::sin(a)};
    return d / std::max(std::abs(d.x), std::abs(d.y));
}

// Draws a fan of triangles from the centre to the rect's outline. Each rect corner the sweep
// passes has to be a point of the fan, or a straight side would cut that corner off.
void radial(Builder& b, UiRect r, float fill, Image::FillOrigin origin, bool clockwise) {
    const float sweep = 360.f * fill;
    const float a0 = startAngle(origin);
    const float dir = clockwise ? -1.f : 1.f;
    // Angles along the sweep: the start, the corners passed, the end.
    std::vector<float> along{0.f};
    for (float corner : {45.f, 135.f, 225.f, 315.f}) {
        // How far along the sweep the corner lies; the 720 keeps fmod's argument positive.
        // Clockwise from the bottom (270), the corner at 225 gives 45 + 720 = 765, which is 45
        // along. A half fill, 180 degrees, passes the corners at 45 and 135 along.
        float delta = std::fmod((corner - a0) * dir + 720.f, 360.f);
        if (delta > 0.f && delta < sweep) along.push_back(delta);
    }
    // The corners were tried by angle and not in sweep order, so they are sorted. The end needs no
    // sorting, being larger than each distance kept.
    std::sort(along.begin(), along.end());
    along.push_back(sweep);
    const UvMap m{r};
    const glm::vec2 c = r.center(), half = r.size() * 0.5f;
    // Scaling the square by the half size takes its corners to those of the rect, whatever the
    // proportions.
    auto at = [&](float t) { return c + squareEdge(a0 + dir * t) * half; };
    for (size_t i = 0; i + 1 < along.size(); ++i) {
        glm::vec2 p = at(along[i]), q = at(along[i + 1]);
        b.triangle(c, p, q, m.uv(c), m.uv(p), m.uv(q));
    }
}

void filled(Builder& b, const Image& img, UiRect r) {
    const float f = std::clamp(img.fillAmount, 0.f, 1.f);
    if (f <= 0.f) return;
    // The map spans the whole rect and not the filled part, so a smaller fill shows less of the
    // picture instead of squeezing it.
    const UvMap m{r};
    switch (img.fillMethod) {
    case Image::FillMethod::Horizontal: {
        UiRect part = r;
        // Origins other than Right fill from the left; likewise, a vertical fill starts at the
        // bottom unless the origin is Top.
        if (img.fillOrigin == Image::FillOrigin::Right)
            part.min.x = r.max.x - r.size().x * f;
        else
            part.max.x = r.min.x + r.size().x * f;
        b.quad(part, m);
        break;
    }
    case Image::FillMethod::Vertical: {
        UiRect part = r;
        if (img.fillOrigin == Image::FillOrigin::Top)
            part.min.y = r.max.y - r.size().y * f;
        else
            part.max.y = r.min.y + r.size().y * f;
        b.quad(part, m);
        break;
    }
    case Image::FillMethod::Radial360:
        radial(b, r, f, img.fillOrigin, img.fillClockwise);
        break;
    }
}

UiVertex lerpVertex(const UiVertex& a, const UiVertex& b, float t) {
    return {glm::mix(a.position, b.position, t), glm::mix(a.uv, b.uv, t), glm::mix(a.color, b.color, t)};
}

// Sutherland-Hodgman against one edge: keep points where side(p) >= 0.
template <class Side>
std::vector<UiVertex> clipEdge(const std::vector<UiVertex>& poly, Side side) {
    std::vector<UiVertex> out;
    for (size_t i = 0; i < poly.size(); ++i) {
        const UiVertex& a = poly[i];
        const UiVertex& b = poly[(i + 1) % poly.size()];
        const float sa = side(a.position), sb = side(b.position);
        if (sa >= 0.f) out.push_back(a);
        // The side value changes linearly along the edge, so the crossing lies at sa / (sa - sb):
        // values 3 and -1 give 0.75. The two lie on different sides here, so the divisor is not
        // zero.
        if ((sa >= 0.f) != (sb >= 0.f)) out.push_back(lerpVertex(a, b, sa / (sa - sb)));
    }
    return out;
}

// Triangles wholly inside are kept as they are. Others are cut by the four edges in turn, and the
// convex polygon that remains is split into a fan from its first point; with fewer than three
// points left, nothing is added.
void clipTriangles(std::vector<UiVertex>& verts, const UiRect& clip) {
    std::vector<UiVertex> out;
    for (size_t i = 0; i + 2 < verts.size(); i += 3) {
        std::vector<UiVertex> poly{verts[i], verts[i + 1], verts[i + 2]};
        if (std::all_of(poly.begin(), poly.end(), [&](const UiVertex& v) { return clip.contains(v.position); })) {
            out.insert(out.end(), poly.begin(), poly.end());
            continue;
        }
        poly = clipEdge(poly, [&](glm::vec2 p) { return p.x - clip.min.x; });
        poly = clipEdge(poly, [&](glm::vec2 p) { return clip.max.x - p.x; });
        poly = clipEdge(poly, [&](glm::vec2 p) { return p.y - clip.min.y; });
        poly = clipEdge(poly, [&](glm::vec2 p) { return clip.max.y - p.y; });
        for (size_t k = 1; k + 1 < poly.size(); ++k) {
            out.push_back(poly[0]);
            out.push_back(poly[k]);
            out.push_back(poly[k + 1]);
        }
    }
    verts = std::move(out);
}

} // namespace

void emitImage(const Image& img, const WalkState& s, UiDrawList& out) {
    glm::vec4 color = img.color * img.stateTint;
    color.a *= s.alpha;
    // Leaving before a command is made lets the images around an invisible one still be joined.
    if (color.a <= 0.f) return;
    Builder b(s.layout, color);
    UiRect r = s.layout.rect;
    switch (img.type) {
    case Image::Type::Simple:
        if (img.preserveAspect) r = aspectFit(r, img.sprite.get());
        b.quad(r, UvMap{r});
        break;
    case Image::Type::Sliced:
        sliced(b, img, r);
        break;
    case Image::Type::Filled:
        if (img.preserveAspect) r = aspectFit(r, img.sprite.get());
        filled(b, img, r);
        break;
    }
    std::vector<UiVertex>& verts = b.vertices();
    if (s.clip) clipTriangles(verts, *s.clip);
    if (verts.empty()) return;
    // Consecutive images of one sprite become one command: fewer draws for the renderer.
    if (!out.commands.empty()) {
        UiDrawCommand& last = out.commands.back();
        // Only the last command is considered, since joining an earlier one would change the
        // drawing order. Colours need not match, because each vertex carries its own.
        if (last.kind == UiDrawCommand::Kind::Triangles && last.sprite == img.sprite) {
            last.vertices.insert(last.vertices.end(), verts.begin(), verts.end());
            return;
        }
    }
    UiDrawCommand cmd;
    cmd.kind = UiDrawCommand::Kind::Triangles;
    cmd.sprite = img.sprite;
    cmd.vertices = std::move(verts);
    out.commands.push_back(std::move(cmd));
}

void emitText(const Text& txt, const WalkState& s, UiDrawList& out) {
    if (txt.text.empty()) return;
    glm::vec4 color = txt.color * txt.stateTint;
    color.a *= s.alpha;
    if (color.a <= 0.f) return;
    const float fontSize = txt.fontSize * s.layout.pixelScale();
    // Collapsed to nothing (a scale tween from zero).
    if (fontSize < 0.5f) return;
    const UiRect bounds = screenBounds(s.layout);
    // Text is not cut: a label whose centre a mask hides is left out whole.
    if (s.clip && !s.clip->contains(bounds.center())) return;
    UiDrawCommand cmd;
    cmd.kind = UiDrawCommand::Kind::Text;
    cmd.text = txt.text;
    cmd.rect = {bounds.min.x, bounds.min.y, bounds.max.x, bounds.max.y};
    cmd.fontSize = fontSize;
    // A text longer than its box (a translation, say) is drawn smaller until it fits.
    if (const auto fit = fitText(txt.text, fontSize, txt.bold, bounds.size())) cmd.fontSize = static_cast<float>(fit->pixelSize);
    cmd.color = color;
    cmd.align = txt.alignment;
    cmd.bold = txt.bold;
    out.commands.push_back(std::move(cmd));
}

} // namespace hw::ui
