#include "content/sprites/app_icon.h"

#include "engine/ui/sprite_painter.h"

using namespace hw::paint;

namespace {

glm::vec4 rgb(int r, int g, int b, float a = 1.f) { return {r / 255.f, g / 255.f, b / 255.f, a}; }

} // namespace

std::shared_ptr<hw::Sprite> paintAppIcon(int size) {
    // Drawn on a 256 unit square, scaled to the size asked for.
    const float k = static_cast<float>(size) / 256.f;
    auto at = [k](float x, float y) { return glm::vec2(x * k, y * k); };
    auto len = [k](float v) { return v * k; };
    Painter p(size, size);
    // The badge: a rounded square, evening sky over a road.
    const Shape badge = roundRect(at(128, 128), at(116, 116), len(44));
    p.fill(translate(badge, {0.f, -len(5)}), solid(rgb(0, 0, 0, 0.35f)), len(8));
    p.fill(badge, vertical(rgb(255, 150, 40), rgb(255, 206, 84), len(12), len(244)));
    p.fill(intersect(badge, roundRect(at(128, 52), at(130, 40), 0)), solid(rgb(58, 62, 74)));
    for (float x : {52.f, 108.f, 164.f, 220.f}) p.fill(roundRect(at(x, 54), at(16, 3.5f), len(3)), solid(rgb(250, 246, 230)));
    // The trailer: a long silver box.
    p.fill(roundRect(at(100, 130), at(70, 36), len(8)), vertical(rgb(196, 202, 212), rgb(242, 244, 248), len(94), len(166)));
    p.fill(roundRect(at(100, 104), at(70, 4), len(2)), solid(rgb(150, 156, 168)));
    // The cab: red, with a window and a bumper.
    const Shape cab = unite(roundRect(at(200, 122), at(28, 32), len(10)), roundRect(at(214, 100), at(22, 12), len(6)));
    p.fill(cab, vertical(rgb(178, 30, 24), rgb(232, 58, 44), len(88), len(154)));
    p.fill(roundRect(at(210, 134), at(14, 12), len(4)), vertical(rgb(90, 150, 210), rgb(170, 214, 246), len(122), len(146)));
    p.fill(roundRect(at(222, 86), at(16, 3), len(2)), solid(rgb(220, 220, 224)));
    // Wheels.
    for (float x : {58.f, 92.f, 186.f, 222.f}) {
        p.fill(circle(at(x, 84), len(15)), solid(rgb(28, 30, 36)));
        p.fill(circle(at(x, 84), len(6)), solid(rgb(190, 194, 202)));
    }
    return p.toSprite("app/icon");
}
