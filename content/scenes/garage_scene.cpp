#include "content/scenes/garage_scene.h"

#include "content/setpieces/rain.h"
#include "content/trucks/truck_data.h"
#include "content/trucks/truck_prefab.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_library.h"
#include "engine/core/engine.h"
#include "engine/core/translation.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/mesh_shapes.h"
#include "engine/render/render_settings.h"
#include "engine/render/sprite.h"
#include "engine/render/static_batch.h"
#include "engine/ui/sprite_painter.h"
#include "engine/ui/ui_builder.h"
#include "game/ads/ad_manager.h"
#include "game/cameras/orbit_cameras.h"
#include "game/core/static_variables.h"
#include "game/ui/frontend/back_key.h"
#include "game/ui/frontend/truck_selection.h"
#include "game/ui/motion/ui_motion.h"

#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <vector>

using hw::GameObject;
using hw::Placement;
namespace colors = hw::ui::colors;

namespace {

// --- Layout of the hall (metres) ---
constexpr float kSpacing = 10.f;       // between truck centres along x
constexpr float kTurntableTop = 0.3f;
// The trucks face -z, toward the cameras; the windows are behind them, so that T1..T5 run from
// left to right on screen.
constexpr float kBackWallZ = 10.f;
constexpr float kHallLeft = -12.f, kHallRight = 52.f, kHallFront = -24.f, kHallHeight = 9.f;

float truckX(int k) { return kSpacing * static_cast<float>(k); }

glm::vec4 rgb(int r, int g, int b, float a = 1.f) { return {r / 255.f, g / 255.f, b / 255.f, a}; }

// --- Painted pictures: the start button's two faces, the arrows and the sign on the wall ---
namespace paint = hw::paint;
using paint::Shape;

// A painter whose shapes are drawn in design units: `scale` pixels per unit, so a picture can be
// designed once and painted at the size it is shown at. Edges stay one pixel soft.
class ScaledPainter {
public:
    ScaledPainter(glm::vec2 designSize, float scale)
        : painter_(static_cast<int>(designSize.x * scale), static_cast<int>(designSize.y * scale)), scale_(scale) {}
    void fill(const Shape& shape, const paint::Paint& colour, float softness = 1.f) {
        const float k = scale_;
        painter_.fill([shape, k](glm::vec2 q) { return shape(q / k) * k; }, [colour, k](glm::vec2 q) { return colour(q / k); },
                      softness);
    }
    std::shared_ptr<hw::Sprite> toSprite(std::string name) const { return painter_.toSprite(std::move(name)); }

private:
    paint::Painter painter_;
    float scale_;
};

// Pixels per design unit of the start button's faces (shown at most about 450 pixels wide).
constexpr float kFaceScale = 0.7f;

// Inside where x > edge, and where y < edge.
Shape rightOf(float edge) {
    return [edge](glm::vec2 p) { return edge - p.x; };
}
Shape below(float edge) {
    return [edge](glm::vec2 p) { return p.y - edge; };
}
Shape lines(std::initializer_list<std::pair<glm::vec2, glm::vec2>> strokes, float halfWidth) {
    Shape out;
    for (const auto& [a, b] : strokes) {
        Shape s = paint::capsule(a, b, halfWidth);
        out = out ? paint::unite(out, s) : s;
    }
    return out;
}

// A capital letter of cap height h drawn as strokes from its bottom-left corner `o`; `width`
// receives how wide it is.
Shape letter(char c, glm::vec2 o, float h, float& width) {
    const float t = 0.09f * h;
    auto at = [&](float x, float y) { return o + glm::vec2(x * h, y * h); };
    auto bowl = [&](float x, float yCentre, float r) {
        return paint::intersect(paint::outline(paint::circle(at(x, yCentre), r * h), t), rightOf(o.x + x * h));
    };
    switch (c) {
    case 'A':
        width = 0.72f * h;
        return lines({{at(0, 0), at(0.36f, 1)}, {at(0.36f, 1), at(0.72f, 0)}, {at(0.15f, 0.32f), at(0.57f, 0.32f)}}, t);
    case 'B':
        width = 0.6f * h;
        return paint::unite(lines({{at(0, 0), at(0, 1)}, {at(0, 1), at(0.3f, 1)}, {at(0, 0.5f), at(0.34f, 0.5f)},
                                   {at(0, 0), at(0.34f, 0)}},
                                  t),
                            paint::unite(bowl(0.3f, 0.75f, 0.25f), bowl(0.34f, 0.25f, 0.25f)));
    case 'H':
        width = 0.6f * h;
        return lines({{at(0, 0), at(0, 1)}, {at(0.6f, 0), at(0.6f, 1)}, {at(0, 0.5f), at(0.6f, 0.5f)}}, t);
    case 'L':
        width = 0.46f * h;
        return lines({{at(0, 1), at(0, 0)}, {at(0, 0), at(0.46f, 0)}}, t);
    case 'P':
        width = 0.6f * h;
        return paint::unite(lines({{at(0, 0), at(0, 1)}, {at(0, 1), at(0.31f, 1)}, {at(0, 0.42f), at(0.31f, 0.42f)}}, t),
                            bowl(0.31f, 0.71f, 0.29f));
    case 'U':
        width = 0.58f * h;
        return paint::unite(lines({{at(0, 1), at(0, 0.29f)}, {at(0.58f, 1), at(0.58f, 0.29f)}}, t),
                            paint::intersect(paint::outline(paint::circle(at(0.29f, 0.29f), 0.29f * h), t),
                                             below(o.y + 0.29f * h)));
    case 'W':
        width = 0.92f * h;
        return lines({{at(0, 1), at(0.22f, 0)}, {at(0.22f, 0), at(0.46f, 0.7f)}, {at(0.46f, 0.7f), at(0.7f, 0)},
                      {at(0.7f, 0), at(0.92f, 1)}},
                     t);
    case 'Y':
        width = 0.66f * h;
        return lines({{at(0, 1), at(0.33f, 0.45f)}, {at(0.66f, 1), at(0.33f, 0.45f)}, {at(0.33f, 0.45f), at(0.33f, 0)}},
                     t);
    default:
        width = 0.f;
        return paint::circle(o, 0.f);
    }
}

// The letters of a word of cap height h centred on `centre`, one shape each (painting letter by
// letter keeps every fill small).
std::vector<Shape> word(const std::string& text, glm::vec2 centre, float h) {
    const float gap = 0.2f * h;
    float total = 0.f, w = 0.f;
    for (char c : text) {
        letter(c, {0, 0}, h, w);
        total += w + gap;
    }
    total -= gap;
    glm::vec2 o = centre - glm::vec2(total * 0.5f, h * 0.5f);
    std::vector<Shape> out;
    for (char c : text) {
        out.push_back(letter(c, o, h, w));
        o.x += w + gap;
    }
    return out;
}

// Light letters with a dark rim and a drop shadow.
void paintWord(ScaledPainter& p, const std::vector<Shape>& letters, glm::vec4 rim) {
    for (const Shape& l : letters)
        p.fill(paint::translate(paint::grow(l, 5.f), {0.f, -6.f}), paint::solid({0.f, 0.f, 0.f, 0.3f}), 4.f);
    for (const Shape& l : letters) p.fill(paint::grow(l, 5.f), paint::solid(rim));
    for (const Shape& l : letters) p.fill(l, paint::vertical(rgb(236, 240, 246), colors::white, 60.f, 170.f));
}

// A wide, lit button face of `top` to `bottom` colours on a darker lip.
void paintFace(ScaledPainter& p, glm::vec4 top, glm::vec4 bottom, glm::vec4 lip) {
    const glm::vec2 c{300.f, 120.f}, half{286.f, 94.f};
    p.fill(paint::roundRect(c + glm::vec2(0.f, -14.f), half, 62.f), paint::solid({0.f, 0.f, 0.f, 0.3f}), 8.f);
    p.fill(paint::roundRect(c + glm::vec2(0.f, -9.f), half, 62.f), paint::solid(lip));
    const Shape face = paint::roundRect(c, half, 62.f);
    p.fill(face, paint::vertical(bottom, top, c.y - half.y, c.y + half.y));
    p.fill(paint::intersect(paint::grow(face, -9.f), [](glm::vec2 q) { return 150.f - q.y; }),
           paint::solid({1.f, 1.f, 1.f, 0.22f}), 2.f);
    p.fill(paint::outline(face, 2.f), paint::solid({1.f, 1.f, 1.f, 0.35f}));
}

Shape starShape(glm::vec2 c, float outer, float inner) {
    std::vector<glm::vec2> pts;
    for (int i = 0; i < 10; ++i) {
        const float a = glm::radians(90.f + 36.f * static_cast<float>(i));
        pts.push_back(c + (i % 2 == 0 ? outer : inner) * glm::vec2(std::cos(a), std::sin(a)));
    }
    return paint::polygon(std::move(pts));
}

// Gold, with a coin: the face of a truck that must be bought.
std::shared_ptr<hw::Sprite> buyFace() {
    ScaledPainter p({600.f, 240.f}, kFaceScale);
    paintFace(p, rgb(255, 214, 84), rgb(242, 146, 22), rgb(186, 96, 8));
    const glm::vec2 coin{122.f, 122.f};
    p.fill(paint::circle(coin + glm::vec2(0.f, -5.f), 60.f), paint::solid({0.f, 0.f, 0.f, 0.25f}), 5.f);
    p.fill(paint::circle(coin, 60.f), paint::solid(rgb(214, 124, 8)));
    p.fill(paint::circle(coin, 51.f), paint::vertical(rgb(255, 184, 30), rgb(255, 236, 120), 70.f, 174.f));
    p.fill(paint::outline(paint::circle(coin, 38.f), 3.5f), paint::solid(rgb(222, 136, 14)));
    p.fill(paint::grow(starShape(coin, 25.f, 11.f), 2.f), paint::solid(rgb(226, 138, 14)));
    paintWord(p, word("BUY", {372.f, 124.f}, 104.f), rgb(176, 84, 4));
    return p.toSprite("garage/btn_buy");
}

// Green, with a play mark: the face of an owned truck.
std::shared_ptr<hw::Sprite> playFace() {
    ScaledPainter p({600.f, 240.f}, kFaceScale);
    paintFace(p, rgb(122, 228, 108), rgb(38, 166, 64), rgb(20, 112, 40));
    const Shape mark = paint::grow(paint::polygon({{86.f, 70.f}, {86.f, 174.f}, {172.f, 122.f}}), 8.f);
    p.fill(paint::translate(mark, {0.f, -6.f}), paint::solid({0.f, 0.f, 0.f, 0.25f}), 4.f);
    p.fill(mark, paint::solid(colors::white));
    paintWord(p, word("PLAY", {382.f, 124.f}, 104.f), rgb(18, 104, 36));
    return p.toSprite("garage/btn_play");
}

// A blue disc with a white chevron pointing right (or left).
std::shared_ptr<hw::Sprite> arrowDisc(const char* name, bool right) {
    ScaledPainter p({256.f, 256.f}, 0.7f);
    const glm::vec2 c{128.f, 134.f};
    p.fill(paint::circle(c + glm::vec2(0.f, -10.f), 112.f), paint::solid({0.f, 0.f, 0.f, 0.3f}), 8.f);
    p.fill(paint::circle(c + glm::vec2(0.f, -6.f), 112.f), paint::solid(rgb(20, 72, 160)));
    p.fill(paint::circle(c, 112.f), paint::vertical(rgb(30, 110, 226), rgb(92, 182, 255), 22.f, 246.f));
    p.fill(paint::intersect(paint::circle(c, 96.f), [](glm::vec2 q) { return 160.f - q.y; }),
           paint::solid({1.f, 1.f, 1.f, 0.2f}), 2.f);
    p.fill(paint::outline(paint::circle(c, 110.f), 3.f), paint::solid({1.f, 1.f, 1.f, 0.7f}));
    const float s = right ? 1.f : -1.f;
    const Shape chevron = lines({{c + glm::vec2(-22.f * s, 52.f), c + glm::vec2(30.f * s, 0.f)},
                                 {c + glm::vec2(30.f * s, 0.f), c + glm::vec2(-22.f * s, -52.f)}},
                                17.f);
    p.fill(paint::translate(chevron, {0.f, -5.f}), paint::solid({0.f, 0.f, 0.f, 0.25f}), 3.f);
    p.fill(chevron, paint::solid(colors::white));
    return p.toSprite(name);
}

// The hall's sign: the game's name in white on a blue board with yellow ends.
std::shared_ptr<hw::Sprite> wallSign() {
    ScaledPainter p({512.f, 128.f}, 0.75f);
    p.fill(paint::roundRect({256.f, 64.f}, {256.f, 64.f}, 0.f), paint::vertical(rgb(22, 70, 150), rgb(40, 110, 210), 0.f, 128.f));
    for (float x : {18.f, 494.f}) p.fill(paint::roundRect({x, 64.f}, {10.f, 50.f}, 4.f), paint::solid(rgb(255, 200, 40)));
    for (const Shape& l : word("HAULWAY", {256.f, 64.f}, 70.f)) p.fill(paint::grow(l, 1.f), paint::solid(colors::white));
    return p.toSprite("garage/sign");
}

// Once per run: each picture is painted the first time it is looked up, and kept.
void registerGarageSprites() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    hw::registerSpriteMaker("garage/btn_buy", buyFace);
    hw::registerSpriteMaker("garage/btn_play", playFace);
    hw::registerSpriteMaker("garage/arrow_next", [] { return arrowDisc("garage/arrow_next", true); });
    hw::registerSpriteMaker("garage/arrow_prev", [] { return arrowDisc("garage/arrow_prev", false); });
    hw::registerSpriteMaker("garage/sign", wallSign);
}

// --- The hall ---

GameObject* place(const std::string& name, GameObject* parent, glm::vec3 position, hw::MeshRef mesh,
                  hw::SpriteRef texture = nullptr) {
    GameObject* o = hw::createObject(name, parent);
    o->transform().setPosition(position);
    auto* r = o->addComponent<hw::MeshRenderer>();
    r->mesh = std::move(mesh);
    r->texture = std::move(texture);
    return o;
}

void lamp(GameObject* parent, glm::vec3 at) {
    place("Lamp", parent, at, hw::makeBox({5.f, 0.12f, 0.5f}, rgb(255, 252, 240)));
    GameObject* glow = hw::createObject("LampGlow", parent);
    glow->transform().setPosition(at - glm::vec3(0.f, 0.2f, 0.f));
    auto* light = glow->addComponent<hw::Light>();
    light->type = hw::LightType::Point;
    light->color = {1.f, 0.97f, 0.88f};
    light->intensity = 1.4f;
    light->range = 30.f;
}

void hall(GameObject* root) {
    const float width = kHallRight - kHallLeft, depth = kBackWallZ - kHallFront;
    const float midX = (kHallLeft + kHallRight) * 0.5f, midZ = (kHallFront + kBackWallZ) * 0.5f;
    const glm::vec4 wall = rgb(222, 228, 236), band = rgb(54, 104, 180), trim = rgb(255, 196, 40);

    // Floor in two tones of polished concrete, with bay lines and a walkway.
    place("Floor", root, {midX, 0.f, midZ}, hw::makePlane({width, depth}, rgb(150, 158, 170)));
    for (int k = 0; k < kTruckCount; ++k)
        place("BayFloor", root, {truckX(k), 0.005f, 1.f}, hw::makePlane({8.6f, 17.f}, rgb(132, 142, 158)));
    for (int k = 0; k <= kTruckCount; ++k)
        place("BayLine", root, {truckX(k) - kSpacing * 0.5f, 0.01f, 1.f}, hw::makeBox({0.18f, 0.02f, 17.f}, colors::white));
    place("Walkway", root, {midX, 0.01f, -8.6f}, hw::makeBox({width, 0.02f, 0.3f}, trim));

    // Turntables: a dark disc on a yellow ring, a lighter deck on top.
    for (int k = 0; k < kTruckCount; ++k) {
        const float x = truckX(k);
        place("TurntableRing", root, {x, 0.06f, 0.f}, hw::makeCylinder(4.8f, 0.12f, 28, trim));
        place("Turntable", root, {x, 0.15f, 0.f}, hw::makeCylinder(4.55f, 0.3f, 28, rgb(62, 68, 80)));
        place("TurntableDeck", root, {x, kTurntableTop + 0.005f, 0.f}, hw::makeCylinder(4.1f, 0.01f, 28, rgb(92, 100, 116)));
    }

    // Back wall: a blue base, pillars between tall windows, a band above with the signs.
    const float windowBottom = 1.6f, windowTop = 6.4f, wallZ = kBackWallZ, thick = 0.5f;
    place("WallBase", root, {midX, windowBottom * 0.5f, wallZ}, hw::makeBox({width, windowBottom, thick}, band));
    place("WallTop", root, {midX, (windowTop + kHallHeight) * 0.5f, wallZ},
          hw::makeBox({width, kHallHeight - windowTop, thick}, wall));
    place("WallTrim", root, {midX, windowTop + 0.1f, wallZ - 0.28f}, hw::makeBox({width, 0.2f, 0.06f}, trim));
    for (float x = kHallLeft; x <= kHallRight + 0.01f; x += kSpacing) {
        place("Pillar", root, {x, (windowBottom + windowTop) * 0.5f, wallZ},
              hw::makeBox({2.4f, windowTop - windowBottom, thick + 0.3f}, wall));
        // Window frames: a mullion and a transom in every window.
        const float mid = x + kSpacing * 0.5f;
        if (mid < kHallRight) {
            place("Mullion", root, {mid, (windowBottom + windowTop) * 0.5f, wallZ},
                  hw::makeBox({0.16f, windowTop - windowBottom, 0.16f}, rgb(70, 78, 92)));
            place("Transom", root, {mid, 4.f, wallZ}, hw::makeBox({kSpacing - 2.4f, 0.14f, 0.14f}, rgb(70, 78, 92)));
        }
    }
    // A sign hung in front of the windows of every bay, low enough to be seen below the name and
    // cash panels from wherever the camera has glided to.
    for (int k = 0; k < kTruckCount; ++k)
        place("Sign", root, {truckX(k), 5.3f, wallZ - 0.6f}, hw::makeBox({5.f, 1.25f, 0.04f}), hw::findSprite("garage/sign"));

    // Side walls with the same blue base.
    for (float x : {kHallLeft, kHallRight}) {
        place("SideWall", root, {x, kHallHeight * 0.5f, midZ}, hw::makeBox({thick, kHallHeight, depth}, wall));
        const float inward = x < midX ? 0.3f : -0.3f;
        place("SideBase", root, {x + inward, windowBottom * 0.5f, midZ}, hw::makeBox({0.1f, windowBottom, depth}, band));
    }

    // Roof with beams and rows of lamps over the bays.
    GameObject* roof = place("Roof", root, {midX, kHallHeight, midZ}, hw::makePlane({width, depth}, rgb(200, 206, 214)));
    roof->transform().setEulerAngles({180.f, 0.f, 0.f});
    for (float z = 6.f; z > kHallFront; z -= 6.f)
        place("Beam", root, {midX, kHallHeight - 0.4f, z}, hw::makeBox({width, 0.5f, 0.35f}, rgb(150, 158, 170)));
    for (int k = 0; k < kTruckCount; ++k) {
        lamp(root, {truckX(k), kHallHeight - 0.9f, 3.f});
        lamp(root, {truckX(k), kHallHeight - 0.9f, -5.f});
    }

    // Tool cabinets and tyre stacks between the bays, against the back wall.
    for (int k = 0; k <= kTruckCount; ++k) {
        const float x = truckX(k) - kSpacing * 0.5f;
        place("Cabinet", root, {x, 0.6f, wallZ - 0.9f}, hw::makeBox({1.6f, 1.2f, 0.7f}, rgb(220, 60, 50)));
        for (int i = 0; i < 3; ++i)
            place("Tyre", root, {x + 1.4f, 0.2f + 0.36f * static_cast<float>(i), wallZ - 1.2f},
                  hw::makeCylinder(0.5f, 0.34f, 12, rgb(36, 38, 44)));
    }
}

// The wet yard beyond the windows: dark ground, buildings against the evening sky.
void yard(GameObject* root) {
    place("Yard", root, {20.f, -0.02f, 70.f}, hw::makePlane({240.f, 120.f}, rgb(46, 52, 62)));
    const std::array<glm::vec4, 3> shades = {rgb(70, 82, 102), rgb(84, 96, 118), rgb(60, 70, 90)};
    for (int i = 0; i < 9; ++i) {
        const float h = 10.f + static_cast<float>((i * 7) % 5) * 5.f;
        const float w = 12.f + static_cast<float>((i * 3) % 4) * 4.f;
        place("Building", root, {-30.f + 14.f * static_cast<float>(i), h * 0.5f, 42.f + static_cast<float>((i * 5) % 3) * 10.f},
              hw::makeBox({w, h, 10.f}, shades[static_cast<size_t>(i) % shades.size()]));
    }
    for (int i = 0; i < 4; ++i) {
        const float x = -6.f + 16.f * static_cast<float>(i);
        place("LampPost", root, {x, 3.f, 24.f}, hw::makeBox({0.2f, 6.f, 0.2f}, rgb(50, 54, 62)));
        GameObject* glow = hw::createObject("StreetGlow", root);
        glow->transform().setPosition({x, 6.2f, 24.f});
        auto* light = glow->addComponent<hw::Light>();
        light->type = hw::LightType::Point;
        light->color = {1.f, 0.8f, 0.45f};
        light->intensity = 1.2f;
        light->range = 25.f;
    }
}

void rain(GameObject* parent) {
    RainShower shower;
    shower.position = {20.f, 20.f, 26.f};
    shower.area = {70.f, 28.f};
    shower.rate = 650.f;
    shower.maxParticles = 900;
    shower.lifetime = 1.3f;
    shower.size = 0.07f;
    shower.stretch = 0.04f;
    shower.color = {0.8f, 0.86f, 0.96f, 0.65f};
    makeRain("Rain", parent, shower);
}

// --- The trucks on show ---

// Whether a part of the rig shows in the garage: the trailer the level asks for (the open one
// with the chosen cargo, else the closed box), not the tanker.
bool shownInGarage(const GameObject& part) {
    if (!part.activeSelf() || part.name == "TankerTrailer") return false;
    const int cargo = StaticVariables::sv_containerType;
    const bool open = cargo >= 0 && cargo <= 3;
    static const char* const cargoTags[4] = {"Barrel", "Box", "Tank", "Wood"};
    if (part.tag == "OpenTrailer") return open;
    if (part.tag == "CloseTrailer") return !open;
    for (int k = 0; k < 4; ++k)
        if (part.tag == cargoTags[k]) return open && cargo == k;
    return true;
}

// Copies the looks of `from`'s children (meshes only: no bodies, wheels, controller or sounds)
// under `to`, with the trailer it will pull.
void copyLooks(const GameObject& from, GameObject* to) {
    for (hw::Transform* child : from.transform().children()) {
        const GameObject& src = child->gameObject();
        if (!shownInGarage(src)) continue;
        GameObject* copy = hw::createObject(src.name, to);
        copy->transform().setLocalPosition(child->localPosition());
        copy->transform().setLocalRotation(child->localRotation());
        copy->transform().setLocalScale(child->localScale());
        if (const auto* r = src.getComponent<hw::MeshRenderer>()) {
            auto* m = copy->addComponent<hw::MeshRenderer>();
            m->mesh = r->mesh;
            m->color = r->color;
            m->texture = r->texture;
            m->castsShadow = r->castsShadow;
        }
        copyLooks(src, copy);
    }
}

// Truck k as it stands in the garage: the rig's looks only, so that five trucks cost no physics.
GameObject* displayTruck(int k, glm::vec3 at, float yaw) {
    GameObject* rig = makeTruck(k);
    hw::Engine::get().markAsTemplate(rig);
    GameObject* shown = hw::createObject(truckData(k).name);
    shown->transform().setPosition(at);
    shown->transform().setEulerAngles({0.f, yaw, 0.f});
    copyLooks(*rig, shown);
    hw::batchStaticMeshes(*shown);
    return shown;
}

// A camera stand: the camera, which stops 0.5 m to the right of a stand, sees `target` from `eye`.
GameObject* cameraStand(const std::string& name, glm::vec3 eye, glm::vec3 target) {
    GameObject* stand = hw::createObject(name);
    stand->transform().setPosition(eye);
    stand->transform().lookAt(target);
    stand->transform().setPosition(eye - glm::vec3(0.5f, 0.f, 0.f));
    return stand;
}

// A camera stand hung under a pivot at what it sees: a drag turns the pivot, and with it the
// stand the camera glides to, about the shown truck.
GameObject* orbitStand(const std::string& name, glm::vec3 eye, glm::vec3 target) {
    GameObject* stand = cameraStand(name, eye, target);
    GameObject* pivot = hw::createObject(name + "_Orbit");
    pivot->transform().setPosition(target);
    const glm::vec3 toTarget = target - eye;
    const float yaw = glm::degrees(std::atan2(toTarget.x, toTarget.z));
    const float pitch = glm::degrees(std::atan2(-toTarget.y, glm::length(glm::vec2(toTarget.x, toTarget.z))));
    pivot->transform().setEulerAngles({pitch, yaw, 0.f});
    stand->transform().setParent(&pivot->transform(), true);
    pivot->addComponent<CameraTouchMovementControl>()->targetPos = target;
    return stand;
}

hw::AudioSource* sound(const char* name, const char* clip, bool loop, float volume) {
    auto* s = hw::createObject(name)->addComponent<hw::AudioSource>();
    s->clip = hw::findClip(clip);
    s->loop = loop;
    s->volume = volume;
    return s;
}

// --- The screen ---

// Keeps the name card on the truck shown: its name and its price.
class TruckNameCard : public hw::Behaviour {
public:
    hw::Ref<hw::Text> nameText, priceText;

    void onLateFrame() override {
        const int shown = TruckSelectionManager::mi_truckNumber;
        if (shown == last_) return;
        last_ = shown;
        const TruckData& d = truckData(shown);
        if (hw::Text* t = nameText.get()) t->text = hw::tr("卡车 {0}", d.name);
        if (hw::Text* t = priceText.get()) t->text = d.price == 0 ? hw::tr("免费") : std::to_string(d.price);
    }

private:
    int last_ = -1;
};

hw::Text* boldText(GameObject* parent, const char* name, const Placement& placement, std::string text, float size,
                   glm::vec4 color, hw::TextAlign align = hw::TextAlign::MiddleCenter) {
    hw::Text* t = hw::ui::makeText(parent, name, placement, std::move(text), size, color, align);
    t->bold = true;
    return t;
}

// An image that is its own button: hidden with the image, pressed where it is drawn.
hw::Button* pictureButton(GameObject* parent, const char* name, const Placement& placement, const char* sprite) {
    hw::Image* img = hw::ui::makeImage(parent, name, placement, sprite);
    img->preserveAspect = true;
    auto* b = img->gameObject().addComponent<hw::Button>();
    b->targetGraphic = img;
    return b;
}

// The video control of truck index i (T(i+1)): a purple button with the video mark, a caption and
// a badge with the videos still to be watched. Returns the counter.
hw::Text* videoControl(GameObject* canvas, TruckSelectionManager* manager, int i) {
    const std::string number = std::to_string(i + 1);
    hw::Button* b = hw::ui::makeButton(canvas, "watchvideo" + number + "btn", Placement::at({0.f, 0.f}, {28.f, 28.f}, {280.f, 96.f}),
                                       "", {}, colors::grape);
    GameObject* control = &b->gameObject();
    hw::Image* icon = hw::ui::makeImage(control, "Icon", Placement::at({0.f, 0.5f}, {22.f, 2.f}, {64.f, 64.f}), "ui/icon_video");
    icon->preserveAspect = true;
    icon->raycastTarget = false;
    boldText(control, "Caption", Placement::at({0.f, 0.5f}, {96.f, 2.f}, {160.f, 60.f}), hw::tr("看视频解锁"), 30.f, colors::white,
             hw::TextAlign::MiddleLeft);
    hw::Image* badge = hw::ui::makeImage(control, "Badge", Placement::at({1.f, 1.f}, {14.f, 14.f}, {56.f, 56.f}), "ui/circle",
                                         colors::tomato);
    badge->raycastTarget = false;
    hw::Text* count = boldText(&badge->gameObject(), "VideoCount", Placement::fill(), "", 30.f, colors::white);

    b->addOnClick(manager, "watchvideo" + number + "btn");
    // Counted when the ad service reports the reward of this very video.
    hw::Ref<TruckSelectionManager> garage = manager;
    b->addOnClick([garage] {
        if (AdManager* ads = AdManager::instance())
            ads->ShowRewarded([garage] {
                if (TruckSelectionManager* m = garage.get()) m->checkWatchVideoUnlock(false);
            });
    });
    manager->WatchVideos[static_cast<size_t>(i)] = control->getComponent<hw::Image>();
    return count;
}

// After an arrow, the video control of the truck now shown, while videos can still open it.
void showVideoControlOfShownTruck(const hw::Ref<TruckSelectionManager>& garage) {
    TruckSelectionManager* m = garage.get();
    const int i = TruckSelectionManager::mi_truckNumber;
    if (!m || i < 1 || i >= kTruckCount) return;
    const std::vector<int>& owned = TruckSelectionManager::UnlockArr;
    if (static_cast<int>(owned.size()) > i && owned[static_cast<size_t>(i)] == 1) return;
    if (hw::prefs::store().getInt("truckvideo" + std::to_string(i + 1), 0) <= 0) return;
    if (hw::Image* icon = m->WatchVideos[static_cast<size_t>(i)].get()) icon->gameObject().setActive(true);
    if (hw::Text* count = m->texts[static_cast<size_t>(i)].get()) count->gameObject().setActive(true);
}

void screen(TruckSelectionManager* manager) {
    GameObject* canvas = &hw::ui::makeScreenCanvas("GarageCanvas")->gameObject();
    const glm::vec4 dark{0.06f, 0.09f, 0.17f, 0.82f};

    // Top left: back to the level page.
    hw::Button* back = hw::ui::makeIconButton(canvas, "btn_Back", Placement::at({0.f, 1.f}, {28.f, -28.f}, {96.f, 96.f}),
                                              "ui/arrow_uturn", {}, colors::tomato);
    back->addOnClick(manager, "BackToLevelSelection");
    canvas->addComponent<BackKey>()->backButton = back;

    // Beside it: the name and price of the truck shown.
    hw::Image* card = hw::ui::makePanel(canvas, "TruckCard", Placement::at({0.f, 1.f}, {148.f, -22.f}, {300.f, 116.f}), dark);
    GameObject* c = &card->gameObject();
    hw::Text* name = boldText(c, "TruckName", Placement::centered({0.f, 24.f}, {280.f, 56.f}), "", 42.f, colors::white);
    hw::Image* coin = hw::ui::makeImage(c, "PriceCoin", Placement::centered({-58.f, -28.f}, {38.f, 38.f}), "ui/icon_coin");
    coin->preserveAspect = true;
    hw::Text* price = boldText(c, "TruckPrice", Placement::at({0.5f, 0.5f}, {-30.f, -28.f}, {150.f, 44.f}), "", 34.f,
                               colors::sun, hw::TextAlign::MiddleLeft);
    price->gameObject().getComponent<hw::RectTransform>()->pivot = {0.f, 0.5f};
    auto* nameCard = c->addComponent<TruckNameCard>();
    nameCard->nameText = name;
    nameCard->priceText = price;

    // Top right: the cash balance.
    hw::Image* purse = hw::ui::makePanel(canvas, "CashPanel", Placement::at({1.f, 1.f}, {-28.f, -34.f}, {300.f, 76.f}), dark);
    hw::Image* purseCoin =
        hw::ui::makeImage(&purse->gameObject(), "CashCoin", Placement::at({0.f, 0.5f}, {40.f, 0.f}, {48.f, 48.f}), "ui/icon_coin");
    purseCoin->preserveAspect = true;
    hw::Text* cash = boldText(&purse->gameObject(), "Cash_Avail", Placement::at({0.f, 0.5f}, {96.f, 0.f}, {196.f, 60.f}),
                              hw::tr("现金：{0}", 0), 34.f, colors::sun, hw::TextAlign::MiddleLeft);

    // The arrows either side.
    hw::Button* prev = pictureButton(canvas, "Btn_Prev", Placement::at({0.f, 0.5f}, {28.f, 10.f}, {128.f, 128.f}), "garage/arrow_prev");
    hw::Button* next = pictureButton(canvas, "Btn_Next", Placement::at({1.f, 0.5f}, {-28.f, 10.f}, {128.f, 128.f}), "garage/arrow_next");
    hw::Ref<TruckSelectionManager> garage = manager;
    prev->addOnClick(manager, "PrevTruck");
    next->addOnClick(manager, "NextTruck");
    for (hw::Button* arrow : {prev, next}) arrow->addOnClick([garage] { showVideoControlOfShownTruck(garage); });

    // Bottom: the message, the start button and the video controls.
    hw::Image* panel = hw::ui::makePanel(canvas, "panel_text", Placement::at({0.5f, 0.f}, {0.f, 40.f}, {560.f, 84.f}), dark);
    hw::Text* message = boldText(&panel->gameObject(), "mtext_locks", Placement::fill(12.f), hw::tr("这辆卡车可用"), 36.f, colors::white);
    hw::Button* play = pictureButton(canvas, "Btn_Play", Placement::at({1.f, 0.f}, {-28.f, 24.f}, {300.f, 120.f}), "garage/btn_play");
    play->addOnClick(manager, "TruckToStart");

    // The name card slides in from the left, the message from below; the buttons give under a
    // finger.
    for (auto [piece, fromLeft] : {std::pair{c, true}, std::pair{&panel->gameObject(), false}}) {
        auto* slide = piece->addComponent<MoveUIBaseCanvas>();
        slide->left = fromLeft;
        slide->down = !fromLeft;
        slide->time = 0.6f;
        slide->delay = 0.2f;
        slide->effectType = hw::Ease::OutBack;
        slide->directPlay = true;
    }
    for (hw::Button* b : {prev, next, play}) b->gameObject().addComponent<ButtonAnimation>()->effectType = hw::Ease::OutSine;

    manager->mtext_locks = message;
    manager->panel_text = panel;
    manager->Cash_Avail = cash;
    manager->Btn_Next = next->gameObject().getComponent<hw::Image>();
    manager->Btn_Prev = prev->gameObject().getComponent<hw::Image>();
    manager->Btn_Play = play->gameObject().getComponent<hw::Image>();
    manager->Btn_Buy = {hw::findSprite("garage/btn_buy"), hw::findSprite("garage/btn_play")};
    manager->WatchVideos.assign(kTruckCount, {});
    manager->texts.assign(kTruckCount, {});
    for (int i = 1; i < kTruckCount; ++i) manager->texts[static_cast<size_t>(i)] = videoControl(canvas, manager, i);
}

// Everything but the pictures.
void buildGarageContent(hw::Scene& scene) {
    hw::RenderSettings& look = scene.service<hw::RenderSettings>();
    auto sky = std::make_shared<hw::SkyMaterial>();
    sky->name = "RainyEvening";
    sky->topColor = {0.16f, 0.22f, 0.36f};
    sky->horizonColor = {0.42f, 0.5f, 0.62f};
    sky->bottomColor = {0.2f, 0.23f, 0.28f};
    sky->sun = false;
    sky->cloudCoverage = 0.8f;
    sky->cloudColor = {0.55f, 0.6f, 0.68f};
    look.skybox = sky;
    look.ambientColor = {0.62f, 0.64f, 0.7f};
    look.fog = true;
    look.fogMode = hw::FogMode::Linear;
    look.fogStartDistance = 35.f;
    look.fogEndDistance = 160.f;
    look.fogColor = sky->horizonColor;

    GameObject* sun = hw::createObject("Directional light");
    sun->transform().setEulerAngles({52.f, -28.f, 0.f});
    auto* light = sun->addComponent<hw::Light>();
    light->color = {1.f, 0.97f, 0.92f};
    light->intensity = 0.9f;

    GameObject* world = hw::createObject("GarageHall");
    hall(world);
    yard(world);
    hw::batchStaticMeshes(*world);
    rain(world);

    auto* manager = hw::createObject("TruckSelectionManager")->addComponent<TruckSelectionManager>();
    GameObject* eye = hw::createObject("Main Camera");
    eye->tag = "MainCamera";
    auto* camera = eye->addComponent<hw::Camera>();
    camera->fieldOfView = 50.f;
    camera->farClip = 300.f;
    auto* cam = eye->addComponent<CamForTS>();
    std::array<hw::Ref<GameObject>*, kTruckCount> stands = {&cam->Truck1_CamPos, &cam->Truck2_CamPos, &cam->Truck3_CamPos,
                                                            &cam->Truck4_CamPos, &cam->Truck5_CamPos};
    for (int k = 0; k < kTruckCount; ++k) {
        const float x = truckX(k);
        manager->mg_truckArray.emplace_back(displayTruck(k, {x, kTurntableTop, 0.f}, 200.f));
        *stands[static_cast<size_t>(k)] = orbitStand("Truck" + std::to_string(k + 1) + "_CamPos", {x + 5.f, 3.f, -11.5f},
                                                      {x + 0.4f, 1.6f, -0.5f});
    }
    // The garage opens on a wide view and glides in to T1.
    eye->transform().setPosition({truckX(0) + 10.f, 5.5f, -19.f});
    eye->transform().lookAt({truckX(0), 1.8f, 0.f});

    sound("MoveCam_Sound", "whoosh", false, 0.8f);
    sound("Bg_Sound", "music_menu", true, 0.f);
    sound("Rain_Sound", "rain", true, 0.f);

    screen(manager);
}

} // namespace

void buildGarageScene(hw::SceneBuild& build) {
    registerGarageSprites();
    // The pictures first, one per part: painting them is most of the work of the first build.
    for (const char* picture : {"garage/btn_buy", "garage/btn_play", "garage/sign"})
        build.part([picture] { hw::findSprite(picture); });
    build.part([&scene = build.scene()] { buildGarageContent(scene); });
}
