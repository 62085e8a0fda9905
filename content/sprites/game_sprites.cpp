/*
 * Paints the game's UI sprites in code and offers them to the engine by name. Each painter builds
 * its picture from shapes on a Painter, where y runs upwards, lays the fills from back to front
 * and ends with toSprite. The table in entries() pairs each sprite name with its painter.
 * registerGameSprites hands those pairs to the engine, which calls a painter when its sprite is
 * first looked up, and gameSpriteNames lists the names of the same table, so the two stay in step.
 */
#include "content/sprites/game_sprites.h"

#include "engine/render/sprite.h"
#include "engine/ui/sprite_painter.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <memory>
#include <utility>

namespace {

using hw::Sprite;
using namespace hw::paint;

constexpr glm::vec4 kWhite{1.f};
// The drop shadow of the engine's widget skins, so the icons sit on the same light.
constexpr glm::vec4 kShadow{0.f, 0.f, 0.f, 0.28f};

// Channels are given from 0 to 255 but alpha already from 0 to 1: rgb(76, 200, 92) is about (0.30,
// 0.78, 0.36, 1).
glm::vec4 rgb(int r, int g, int b, float a = 1.f) { return {r / 255.f, g / 255.f, b / 255.f, a}; }

// A right-pointing arrow in a size x size box, filling the middle.
Shape arrowRight(float size) {
    // The corner points below are laid out on a 128 unit square and scaled by s; at size 64, s is
    // 0.5 and the tip at 106 lands on 53 before the shape is grown.
    const float s = size / 128.f;
    return grow(polygon({{22 * s, 52 * s}, {66 * s, 52 * s}, {66 * s, 28 * s}, {106 * s, 64 * s},
                         {66 * s, 100 * s}, {66 * s, 76 * s}, {22 * s, 76 * s}}),
                3.f * s);
}

// Ten corners, 36 degrees apart, alternate between the outer and the inner radius. The first is at
// 90 degrees with the outer radius, so one point of the star faces straight up.
Shape star(glm::vec2 c, float outer, float inner) {
    std::vector<glm::vec2> pts;
    for (int i = 0; i < 10; ++i) {
        const float a = glm::radians(90.f + 36.f * i);
        const float r = i % 2 == 0 ? outer : inner;
        pts.push_back(c + r * glm::vec2(std::cos(a), std::sin(a)));
    }
    return polygon(std::move(pts));
}

// A lit plate: soft shadow below, a top-to-bottom gradient body, a bright rim along the top.
void plate(Painter& p, Shape body, glm::vec4 top, glm::vec4 bottom, float y0, float y1, float shadowDrop = 4.f) {
    // The shadow goes down first because later fills cover earlier ones; drawn after the body it
    // would darken the plate.
    p.fill(translate(body, {0.f, -shadowDrop}), solid(kShadow), 6.f);
    p.fill(body, vertical(bottom, top, y0, y1));
    // A shape is a function that is negative inside. This one is negative above the middle, so the
    // intersection keeps just the upper half of the outline: with y0 = 0 and y1 = 100, a point at
    // y 80 gives -30 and stays, one at y 20 gives 30 and goes.
    p.fill(intersect(outline(body, 1.5f), [=](glm::vec2 q) { return (y0 + y1) * 0.5f - q.y; }),
           solid({1.f, 1.f, 1.f, 0.45f}));
}

std::shared_ptr<Sprite> backdropSprite() {
    Painter p(256, 256);
    // Half sizes of 140 about the centre reach 12 units past each side of the 256 unit canvas, so
    // the rectangle's own edge stays out of the picture.
    p.fill(roundRect({128, 128}, {140, 140}, 0), vertical(rgb(150, 222, 255), rgb(64, 160, 245), 0, 256));
    // Soft clouds and a warm sun glow.
    p.fill(circle({200, 206}, 40), radial({1.f, 0.95f, 0.7f, 0.55f}, {1, 1, 1, 0}, {200, 206}, 60), 30.f);
    // Each vec3 packs a cloud puff: x and y of its centre, then its radius.
    for (glm::vec3 c : {glm::vec3(52, 190, 26), glm::vec3(80, 196, 20), glm::vec3(150, 150, 22), glm::vec3(176, 146, 16)})
        p.fill(circle({c.x, c.y}, c.z), solid({1, 1, 1, 0.35f}), 6.f);
    // A pale haze at the foot of the picture. The band's upper edge is at y 50, just where its
    // gradient reaches zero alpha, so no line shows there.
    p.fill(roundRect({128, 20}, {140, 30}, 0), vertical({1, 1, 1, 0.25f}, {1, 1, 1, 0}, 0, 50), 1.f);
    return p.toSprite("ui/backdrop");
}

// A pedal: a metal plate with rubber grip bars and a coloured foot pad.
std::shared_ptr<Sprite> pedal(const char* name, glm::vec2 size, glm::vec4 accent, bool pressed) {
    Painter p(static_cast<int>(size.x), static_cast<int>(size.y));
    const glm::vec2 c = size * 0.5f;
    // Pressed: the plate sinks (smaller, lower, darker) and the pad lights up.
    const float k = pressed ? 0.93f : 1.f;
    // The margins of 8 and 10 leave room for the shadow and the glow. The 112 x 192 pedal gets
    // half sizes of 48 and 86 when up, and about 44.6 and 80 when pressed.
    const glm::vec2 half = (size * 0.5f - glm::vec2(8.f, 10.f)) * k;
    const glm::vec2 centre = c + glm::vec2(0.f, pressed ? -3.f : 2.f);
    const Shape body = roundRect(centre, half, 18.f);
    const float shade = pressed ? 0.82f : 1.f;
    plate(p, body, rgb(236, 240, 246) * glm::vec4(glm::vec3(shade), 1.f),
          rgb(150, 158, 174) * glm::vec4(glm::vec3(shade), 1.f), centre.y - half.y, centre.y + half.y,
          pressed ? 2.f : 5.f);
    const Shape pad = roundRect(centre, half - glm::vec2(10.f, 12.f), 12.f);
    // A pressed pad is mixed a quarter of the way to white, while the plate around it is darkened
    // to 82%.
    const glm::vec4 padColor = pressed ? glm::mix(accent, glm::vec4(1.f), 0.25f) : accent;
    p.fill(pad, vertical(padColor * glm::vec4(0.72f, 0.72f, 0.72f, 1.f), padColor, centre.y - half.y, centre.y + half.y));
    const float top = centre.y + half.y - 24.f, bottom = centre.y - half.y + 24.f;
    // One gap for about every 18 units, and at least two, which also keeps the division by bars
    // below away from zero. The raised accelerator has its bars between y 36 and 160: 124 / 18
    // gives 6 gaps, and as the loop includes both ends, 7 bars.
    const int bars = std::max(2, static_cast<int>((top - bottom) / 18.f));
    for (int i = 0; i <= bars; ++i) {
        const float y = bottom + (top - bottom) * i / bars;
        p.fill(capsule({centre.x - half.x + 22.f, y}, {centre.x + half.x - 22.f, y}, 3.5f), solid({0, 0, 0, 0.28f}));
        // A thin light line just above each dark bar makes it look raised, lit from the top like
        // the plate.
        p.fill(capsule({centre.x - half.x + 22.f, y + 2.5f}, {centre.x + half.x - 22.f, y + 2.5f}, 1.2f),
               solid({1, 1, 1, 0.3f}));
    }
    if (pressed) p.fill(outline(body, 3.f), solid({accent.r, accent.g, accent.b, 0.7f}), 3.f);
    return p.toSprite(name);
}

std::shared_ptr<Sprite> accelUp() { return pedal("ui/pedal_accel_up", {112, 192}, rgb(76, 200, 92), false); }
std::shared_ptr<Sprite> accelDown() { return pedal("ui/pedal_accel_down", {112, 192}, rgb(76, 200, 92), true); }
std::shared_ptr<Sprite> brakeUp() { return pedal("ui/pedal_brake_up", {160, 128}, rgb(240, 84, 74), false); }
std::shared_ptr<Sprite> brakeDown() { return pedal("ui/pedal_brake_down", {160, 128}, rgb(240, 84, 74), true); }

// The frame the single-colour icons share: one white shape on a 128 x 128 canvas. Holes have to be
// cut out of the shape beforehand, since there is just one fill.
std::shared_ptr<Sprite> icon(const char* name, const Shape& shape) {
    Painter p(128, 128);
    p.fill(shape, solid(kWhite));
    return p.toSprite(name);
}

std::shared_ptr<Sprite> arrowRightSprite() { return icon("ui/arrow_right", arrowRight(128)); }
// The other directions are the right arrow turned about the canvas centre (64, 64). Positive
// angles turn anticlockwise, so 90 points up and -90 down.
std::shared_ptr<Sprite> arrowLeftSprite() { return icon("ui/arrow_left", rotate(arrowRight(128), {64, 64}, 180)); }
std::shared_ptr<Sprite> arrowUpSprite() { return icon("ui/arrow_up", rotate(arrowRight(128), {64, 64}, 90)); }
std::shared_ptr<Sprite> arrowDownSprite() { return icon("ui/arrow_down", rotate(arrowRight(128), {64, 64}, -90)); }
std::shared_ptr<Sprite> arrowUturnSprite() {
    // The legs stand at x 36 and 92, the ends of an arc of radius 28 about x 64, and have the
    // arc's thickness, so the bend runs into them smoothly. The right leg stops at y 50, inside
    // the arrow head's upper edge.
    const Shape bend = unite(arc({64, 68}, 28, 10, 0, 180),
                             unite(capsule({36, 68}, {36, 22}, 10), capsule({92, 68}, {92, 50}, 10)));
    return icon("ui/arrow_uturn", unite(bend, grow(polygon({{70, 52}, {114, 52}, {92, 18}}), 3)));
}

std::shared_ptr<Sprite> pauseSprite() {
    return icon("ui/icon_pause", unite(roundRect({46, 64}, {12, 38}, 6), roundRect({82, 64}, {12, 38}, 6)));
}
std::shared_ptr<Sprite> playSprite() {
    return icon("ui/icon_play", grow(polygon({{42, 26}, {42, 102}, {102, 64}}), 5));
}
std::shared_ptr<Sprite> nextSprite() {
    return icon("ui/icon_next", unite(grow(polygon({{30, 30}, {30, 98}, {82, 64}}), 5), roundRect({96, 64}, {8, 36}, 5)));
}
std::shared_ptr<Sprite> retrySprite() {
    // The arc sweeps 300 degrees, from 100 round to 400 (that is 40), and leaves a gap at the
    // upper right. The arrow head sits on the end at 100 degrees and points into the gap.
    const Shape ring = arc({64, 62}, 34, 10, 100, 400);
    return icon("ui/icon_retry", unite(ring, grow(polygon({{44, 112}, {44, 76}, {74, 96}}), 3)));
}
std::shared_ptr<Sprite> homeSprite() {
    const Shape roof = grow(polygon({{64, 108}, {18, 64}, {110, 64}}), 4);
    const Shape body = roundRect({64, 48}, {32, 28}, 6);
    // The door is cut after roof and body are joined. It reaches down to y 18, past the body's
    // lower edge at 20, so the doorway is open at the bottom.
    return icon("ui/icon_home", subtract(unite(roof, body), roundRect({64, 34}, {9, 16}, 4)));
}
std::shared_ptr<Sprite> cameraSprite() {
    const Shape body = unite(roundRect({64, 58}, {46, 32}, 12), roundRect({50, 92}, {16, 8}, 4));
    // Cutting out a ring instead of a disc leaves the middle of the lens white.
    return icon("ui/icon_camera", subtract(body, outline(circle({64, 58}, 18), 5)));
}
Shape speakerShape() {
    return unite(roundRect({32, 64}, {14, 16}, 4), grow(polygon({{40, 64}, {72, 98}, {72, 30}}), 3));
}
std::shared_ptr<Sprite> soundOnSprite() {
    return icon("ui/icon_sound_on",
                unite(speakerShape(), unite(arc({72, 64}, 20, 5, -45, 45), arc({72, 64}, 38, 5, -45, 45))));
}
std::shared_ptr<Sprite> soundOffSprite() {
    return icon("ui/icon_sound_off", unite(speakerShape(), unite(capsule({86, 48}, {112, 80}, 6),
                                                                 capsule({86, 80}, {112, 48}, 6))));
}
std::shared_ptr<Sprite> lockSprite() {
    // The legs end at y 60, inside the body, whose top is at 74, so no gap shows between shackle
    // and body.
    const Shape shackle = unite(arc({64, 72}, 22, 8, 0, 180), unite(capsule({42, 72}, {42, 60}, 8), capsule({86, 72}, {86, 60}, 8)));
    const Shape body = roundRect({64, 44}, {38, 30}, 9);
    const Shape hole = unite(circle({64, 50}, 8), capsule({64, 48}, {64, 30}, 4));
    return icon("ui/icon_lock", unite(shackle, subtract(body, hole)));
}
std::shared_ptr<Sprite> settingsSprite() {
    Shape gear = circle({64, 64}, 36);
    // Eight teeth, 45 degrees apart. Each reaches from 30 to 50 units off the centre and so
    // overlaps the disc of radius 36.
    for (int i = 0; i < 8; ++i) gear = unite(gear, rotate(roundRect({64, 104}, {10, 10}, 3), {64, 64}, 45.f * i));
    return icon("ui/icon_settings", subtract(gear, circle({64, 64}, 15)));
}
std::shared_ptr<Sprite> videoSprite() {
    const Shape body = roundRect({54, 64}, {38, 28}, 9);
    return icon("ui/icon_video", unite(subtract(body, grow(polygon({{46, 50}, {46, 78}, {68, 64}}), 1)),
                                      grow(polygon({{96, 64}, {118, 88}, {118, 40}}), 3)));
}

std::shared_ptr<Sprite> starSprite() {
    Painter p(128, 128);
    const Shape s = grow(star({64, 62}, 56, 24), 4);
    p.fill(translate(s, {0, -3}), solid(kShadow), 4.f);
    p.fill(s, solid(rgb(240, 150, 20)));
    // Shrinking the star by 5 leaves a darker orange rim of that width showing from the fill
    // before.
    p.fill(grow(s, -5), vertical(rgb(255, 184, 28), rgb(255, 232, 90), 10, 120));
    // The gloss lies on the part of the star above y 72; the function is negative there.
    p.fill(intersect(grow(s, -12), [](glm::vec2 q) { return 72.f - q.y; }), solid({1, 1, 1, 0.35f}), 2.f);
    return p.toSprite("ui/icon_star");
}

std::shared_ptr<Sprite> coinSprite() {
    Painter p(128, 128);
    const glm::vec2 c{64, 66};
    // The shadow is centred 6 units below the coin, so it shows along the lower edge.
    p.fill(circle({64, 60}, 56), solid(kShadow), 5.f);
    p.fill(circle(c, 56), solid(rgb(226, 140, 18)));
    p.fill(circle(c, 50), vertical(rgb(255, 178, 30), rgb(255, 226, 92), 16, 116));
    p.fill(outline(circle(c, 38), 3.f), solid(rgb(230, 150, 24)));
    p.fill(grow(star(c, 24, 10), 2), solid(rgb(236, 156, 26)));
    p.fill(arc(c, 44, 3, 100, 160), solid({1, 1, 1, 0.6f}));
    return p.toSprite("ui/icon_coin");
}

struct Entry {
    // Has to equal the name its painter passes to toSprite; nothing checks that the two agree.
    std::string name;
    std::shared_ptr<Sprite> (*make)();
};

// Built at the first call and kept for the whole run, so it can be used before other static data
// is set up. A new sprite needs its painter and one entry here.
const std::vector<Entry>& entries() {
    static const std::vector<Entry> all = {
        {"ui/backdrop", backdropSprite},
        {"ui/pedal_accel_up", accelUp},
        {"ui/pedal_accel_down", accelDown},
        {"ui/pedal_brake_up", brakeUp},
        {"ui/pedal_brake_down", brakeDown},
        {"ui/arrow_right", arrowRightSprite},
        {"ui/arrow_left", arrowLeftSprite},
        {"ui/arrow_up", arrowUpSprite},
        {"ui/arrow_down", arrowDownSprite},
        {"ui/arrow_uturn", arrowUturnSprite},
        {"ui/icon_pause", pauseSprite},
        {"ui/icon_play", playSprite},
        {"ui/icon_next", nextSprite},
        {"ui/icon_retry", retrySprite},
        {"ui/icon_home", homeSprite},
        {"ui/icon_camera", cameraSprite},
        {"ui/icon_sound_on", soundOnSprite},
        {"ui/icon_sound_off", soundOffSprite},
        {"ui/icon_lock", lockSprite},
        {"ui/icon_settings", settingsSprite},
        {"ui/icon_video", videoSprite},
        {"ui/icon_star", starSprite},
        {"ui/icon_coin", coinSprite},
    };
    return all;
}

} // namespace

void registerGameSprites() {
    // The static's initialiser does the registering, so the language itself makes it run at the
    // first call and not again.
    static const bool done = [] {
        for (const Entry& e : entries()) hw::registerSpriteMaker(e.name, e.make);
        return true;
    }();
    (void)done;
}

const std::vector<std::string>& gameSpriteNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Entry& e : entries()) out.push_back(e.name);
        return out;
    }();
    return names;
}
