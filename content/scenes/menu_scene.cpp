/*
 * Builds the main menu scene, and a level scene for any one theme, entirely from code.
 * buildMenuScene registers the painted pictures first, then lets a function per page hang its
 * elements on one canvas and store references to them in the MenuHandler, whose methods the
 * buttons call by name. Pages added later lie over earlier ones, so the order of the calls is also
 * the stacking order. Small behaviours keep the screen in step by reading shared state, such as
 * StaticVariables::sv_themeSelected and GameManager::ChangeControls, in each late frame. The level
 * cards, their wiring and the theme tabs serve both kinds of scene.
 */
#include "content/scenes/menu_scene.h"

#include "content/level_ui/store_notice.h"
#include "content/levels/level_offer.h"
#include "content/promo/new_ui_overlay.h"
#include "content/scenes/records_pages.h"
#include "content/themes.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_library.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/core/translation.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/tween/tween.h"
#include "engine/ui/sprite_painter.h"
#include "engine/ui/sits_on.h"
#include "engine/ui/ui_builder.h"
#include "game/ads/ad_manager.h"
#include "game/core/game_keys.h"
#include "game/core/game_manager.h"
#include "game/core/language_choice.h"
#include "game/core/level_records.h"
#include "game/core/graphics_choice.h"
#include "game/core/static_variables.h"
#include "game/ui/frontend/back_key.h"
#include "game/ui/frontend/keys_page.h"
#include "game/ui/frontend/level_selection_manager.h"
#include "game/ui/frontend/menu_handler.h"
#include "game/ui/frontend/menu_backdrop.h"
#include "game/ui/frontend/theme_selection.h"
#include "game/ui/level/tutorial.h"
#include "game/ui/motion/ui_motion.h"
#include "game/vehicle/cockpit.h"
#include "game/vehicle/reversing_aid.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using hw::GameObject;
using hw::Placement;
namespace colors = hw::ui::colors;
namespace ui = hw::ui;

namespace {

// ---------------------------------------------------------------------------------------------
// Pictures

using namespace hw::paint;

// The colour channels run from 0 to 255 but alpha runs from 0 to 1: rgb(255, 224, 120, 0.4f) is a
// yellow at 40 percent, and passing 102 for that alpha would be wrong.
glm::vec4 rgb(int r, int g, int b, float a = 1.f) { return {r / 255.f, g / 255.f, b / 255.f, a}; }

constexpr glm::vec4 kNavy{0.07f, 0.11f, 0.2f, 1.f};
constexpr glm::vec4 kAmber{1.f, 0.74f, 0.16f, 1.f};
constexpr glm::vec4 kPaleCard{0.86f, 0.9f, 0.97f, 1.f};

// A rounded picture tile with a soft shadow and a white rim; `scene` paints inside it.
template <class PaintScene>
std::shared_ptr<hw::Sprite> tile(const std::string& name, glm::vec4 top, glm::vec4 bottom, PaintScene scene) {
    Painter p(160, 160);
    // Shapes take a centre and half sizes, with y growing upwards: this one covers x 8 to 152 and
    // y 12 to 156. That leaves 12 units below it for the shadow, which is the same shape moved
    // down by 5 and blurred.
    const Shape body = roundRect({80, 84}, {72, 72}, 28);
    p.fill(translate(body, {0, -5}), solid({0, 0, 0, 0.3f}), 7.f);
    p.fill(body, vertical(bottom, top, 12, 156));
    // The scene gets the body shape because nothing clips it here: whatever may reach past the
    // rounded edge has to be intersected with the body by the scene itself. It is painted before
    // the gloss and the rim so that both lie over it.
    scene(p, body);
    // A shape is a function that is negative inside, so 118 - y keeps what lies above y 118. The
    // gloss therefore covers only the top 38 units and fades from nothing at its lower edge to 18
    // percent white at the top.
    p.fill(intersect(body, [](glm::vec2 q) { return 118.f - q.y; }), vertical({1, 1, 1, 0}, {1, 1, 1, 0.18f}, 118, 156));
    p.fill(outline(body, 3.f), solid({1, 1, 1, 0.95f}));
    return p.toSprite(name);
}

// Paints six buildings over a road. The level number n shifts heights and window light by plain
// arithmetic, with no random numbers, so a level gets the same skyline each time its picture is
// made.
std::shared_ptr<hw::Sprite> cityTile(const std::string& name, int n) {
    return tile(name, rgb(70, 150, 240), rgb(150, 215, 255), [n](Painter& p, const Shape& body) {
        for (int i = 0; i < 6; ++i) {
            const float x = 22.f + 23.f * static_cast<float>(i);
            // The remainder keeps heights between 34 and 91. For level 1 the first building gets
            // 37 % 58 = 37, so it is 71 high and, standing on y 40, ends at y 111.
            const float h = 34.f + static_cast<float>((n * 37 + i * 53) % 58);
            const glm::vec4 wall = i % 2 ? rgb(64, 84, 150) : rgb(92, 108, 176);
            p.fill(intersect(roundRect({x, 40.f + h * 0.5f}, {10.f, h * 0.5f}, 2.f), body), solid(wall));
            // Windows stop below the roof: a building 71 high has its roof at y 111, and rows at
            // 50, 63, 76, 89 and 102 pass the test against 105. The last row is thus at least 6
            // units under the roof and needs no clipping, though its half height is 3.5.
            for (float y = 50.f; y < 34.f + h; y += 13.f)
                p.fill(roundRect({x, y}, {4.5f, 3.5f}, 1.f), solid(rgb(255, 224, 120, (n + i) % 3 ? 0.95f : 0.4f)));
        }
        // The road is 180 wide, more than the tile, and so has to be clipped to the body. Its
        // upper edge is y 40, exactly where the buildings stand.
        p.fill(intersect(roundRect({80, 24}, {90, 16}, 0), body), solid(rgb(62, 66, 78)));
        for (float x = 18.f; x < 150.f; x += 26.f) p.fill(roundRect({x, 24}, {7, 1.8f}, 1), solid(rgb(255, 210, 70)));
    });
}

// Paints three snow-capped hills, a snow field and nine flakes. The level number slides the two
// rear hills and the flakes, so that neighbouring cards differ while a level keeps its own
// picture.
std::shared_ptr<hw::Sprite> snowTile(const std::string& name, int n) {
    return tile(name, rgb(120, 180, 240), rgb(215, 238, 255), [n](Painter& p, const Shape& body) {
        // Runs from -20 to 19. Level 1 gives 23 - 20 = 3, which puts the first summit at x 53 and,
        // moving the other way by half as much, the second at 110.5.
        const float shift = static_cast<float>((n * 23) % 40) - 20.f;
        // Each entry holds the summit's x and y and half the width of the foot. They are painted
        // in this order, so the low hill in the middle comes out in front of the two tall ones.
        const glm::vec3 peaks[] = {{50 + shift, 118, 50}, {112 - shift * 0.5f, 104, 46}, {80, 90, 40}};
        for (const glm::vec3& k : peaks) {
            const Shape hill = polygon({{k.x - k.z, 30}, {k.x, k.y}, {k.x + k.z, 30}});
            p.fill(intersect(hill, body), vertical(rgb(90, 120, 170), rgb(130, 160, 205), 30, k.y));
            const Shape cap = intersect(hill, [y = k.y - 24.f](glm::vec2 q) { return y - q.y; });
            p.fill(intersect(cap, body), solid(rgb(250, 252, 255)));
        }
        p.fill(intersect(roundRect({80, 22}, {90, 18}, 0), body), solid(rgb(244, 249, 255)));
        // Flake centres fall within x 18 to 141 and y 60 to 139, which is inside the rounded body
        // even at its corners, so the flakes are painted without clipping.
        for (int i = 0; i < 9; ++i)
            p.fill(circle({18.f + static_cast<float>((i * 47 + n * 13) % 124), 60.f + static_cast<float>((i * 31) % 80)},
                          2.4f),
                   solid({1, 1, 1, 0.85f}));
    });
}

// Paints a sun, two dunes and a cactus. The level number moves the sun to the right and the cactus
// to the left, each within its own range.
std::shared_ptr<hw::Sprite> desertTile(const std::string& name, int n) {
    return tile(name, rgb(255, 150, 70), rgb(255, 222, 150), [n](Painter& p, const Shape& body) {
        // The sun's x runs from 40 to 119; level 1 gives 69. Its glow reaches 34 units out, which
        // at x 40 passes the tile's left edge at 8, and this is why the glow is clipped and the
        // disc of radius 16 is not.
        const glm::vec2 sun{40.f + static_cast<float>((n * 29) % 80), 112.f};
        p.fill(intersect(circle(sun, 34), body), radial(rgb(255, 250, 200, 0.7f), rgb(255, 240, 170, 0), sun, 34), 8.f);
        p.fill(circle(sun, 16), solid(rgb(255, 246, 190)));
        // The dunes are the tops of large circles centred below the picture: this one crests at y
        // 56 and the next at y 48. The cactus is painted afterwards and starts at y 46, so it
        // stands in front of them.
        p.fill(intersect(circle({30, -40}, 96), body), solid(rgb(232, 164, 82)));
        p.fill(intersect(circle({140, -70}, 118), body), solid(rgb(214, 140, 64)));
        // Between 57 and 106; level 1 gives 89. Both arms are placed relative to this x, so the
        // whole cactus moves as one.
        const float cx = 106.f - static_cast<float>((n * 17) % 50);
        p.fill(capsule({cx, 46}, {cx, 84}, 5.f), solid(rgb(60, 140, 80)));
        p.fill(unite(capsule({cx - 14, 62}, {cx - 14, 74}, 3.5f), capsule({cx - 14, 60}, {cx, 60}, 3.5f)),
               solid(rgb(60, 140, 80)));
        p.fill(unite(capsule({cx + 13, 66}, {cx + 13, 80}, 3.5f), capsule({cx, 64}, {cx + 13, 64}, 3.5f)),
               solid(rgb(60, 140, 80)));
    });
}

// A dark disc with a white padlock: reads on every tile colour.
std::shared_ptr<hw::Sprite> lockBadge() {
    Painter p(128, 128);
    p.fill(circle({64, 60}, 58), solid({0, 0, 0, 0.3f}), 5.f);
    p.fill(circle({64, 64}, 56), solid(rgb(32, 38, 58, 0.9f)));
    p.fill(outline(circle({64, 64}, 54), 3.f), solid({1, 1, 1, 0.85f}));
    // The hole is 9 units narrower on either side than the outer shape (half widths 20 and 11),
    // which leaves a bow about 9 units thick.
    const Shape shackle = subtract(roundRect({64, 76}, {20, 22}, 18), roundRect({64, 74}, {11, 16}, 10));
    const Shape body = roundRect({64, 52}, {28, 21}, 6);
    p.fill(unite(intersect(shackle, [](glm::vec2 q) { return 58.f - q.y; } ), shackle), solid(rgb(230, 234, 242)));
    // The shackle reaches down to y 54 and the body up to y 73. Painting the body second hides the
    // ends of the bow, so the lock looks closed.
    p.fill(body, vertical(rgb(255, 190, 40), rgb(255, 222, 110), 32, 72));
    p.fill(unite(circle({64, 56}, 6), capsule({64, 54}, {64, 42}, 3)), solid(rgb(120, 70, 10)));
    return p.toSprite("menu/lock_badge");
}

std::shared_ptr<hw::Sprite> checkBadge() {
    Painter p(128, 128);
    p.fill(circle({64, 60}, 58), solid({0, 0, 0, 0.3f}), 5.f);
    p.fill(circle({64, 64}, 56), vertical(rgb(52, 170, 70), rgb(110, 220, 110), 8, 120));
    p.fill(outline(circle({64, 64}, 54), 4.f), solid({1, 1, 1, 0.95f}));
    // Two strokes that share the point (56, 44), united before filling so that the joint of the
    // tick shows no seam.
    p.fill(unite(capsule({36, 66}, {56, 44}, 9), capsule({56, 44}, {94, 86}, 9)), solid(rgb(255, 255, 255)));
    return p.toSprite("menu/check_badge");
}

std::shared_ptr<hw::Sprite> trophyIcon() {
    Painter p(128, 128);
    const Shape cup = unite(roundRect({64, 84}, {30, 26}, 14), roundRect({64, 100}, {32, 10}, 3));
    const Shape handles = unite(outline(circle({30, 90}, 13), 5), outline(circle({98, 90}, 13), 5));
    const Shape foot = unite(roundRect({64, 50}, {7, 14}, 3), roundRect({64, 30}, {26, 8}, 4));
    p.fill(unite(unite(cup, handles), foot), solid({1, 1, 1, 1}));
    return p.toSprite("menu/icon_trophy");
}

std::shared_ptr<hw::Sprite> podiumIcon() {
    Painter p(128, 128);
    const Shape steps = unite(roundRect({64, 46}, {18, 30}, 3),
                              unite(roundRect({30, 36}, {16, 20}, 3), roundRect({98, 32}, {16, 16}, 3)));
    // A circle of radius 0 only gives the loop a shape to add to. It lies on the first arm, so it
    // leaves no mark of its own.
    Shape star = circle({64, 100}, 0.f);
    for (int i = 0; i < 5; ++i) {
        // Arms at 90, 162, 234, 306 and 378 degrees: starting at 90 makes one arm point straight
        // up, as y grows upwards.
        const float a = glm::radians(90.f + 72.f * static_cast<float>(i));
        star = unite(star, capsule({64, 98}, {64 + 16 * std::cos(a), 98 + 16 * std::sin(a)}, 5.f));
    }
    p.fill(unite(steps, star), solid({1, 1, 1, 1}));
    return p.toSprite("menu/icon_podium");
}

std::shared_ptr<hw::Sprite> gridIcon() {
    Painter p(128, 128);
    // Centres are 44 apart and the squares are 34 wide, which leaves gaps of 10 both ways.
    for (glm::vec2 c : {glm::vec2(42, 86), glm::vec2(86, 86), glm::vec2(42, 42), glm::vec2(86, 42)})
        p.fill(roundRect(c, {17, 17}, 6), solid({1, 1, 1, 1}));
    return p.toSprite("menu/icon_grid");
}

std::shared_ptr<hw::Sprite> joystickPicture() {
    Painter p(256, 256);
    const glm::vec2 c{128, 128};
    p.fill(circle(c + glm::vec2(0, -6), 116), solid({0, 0, 0, 0.3f}), 8.f);
    p.fill(circle(c, 114), vertical(rgb(44, 50, 66), rgb(92, 102, 124), 14, 242));
    p.fill(outline(circle(c, 110), 4.f), solid({1, 1, 1, 0.7f}));
    for (int i = 0; i < 4; ++i) {
        // One arrowhead at the top of the disc, with its tip 90 units from the middle, is turned
        // by 0, 90, 180 and 270 degrees about that middle. Changing this one shape changes all
        // four directions alike.
        const Shape chevron = unite(capsule({110, 200}, {128, 218}, 6.f), capsule({128, 218}, {146, 200}, 6.f));
        p.fill(rotate(chevron, c, 90.f * static_cast<float>(i)), solid({1, 1, 1, 0.85f}));
    }
    p.fill(circle(c + glm::vec2(0, -5), 54), solid({0, 0, 0, 0.35f}), 6.f);
    p.fill(circle(c, 52), vertical(rgb(26, 110, 220), rgb(100, 190, 255), 76, 180));
    p.fill(circle(c + glm::vec2(-14, 16), 16), solid({1, 1, 1, 0.45f}), 6.f);
    return p.toSprite("menu/joystick_pic");
}

// The level page's landscape: sky, far hills, near hills.
std::shared_ptr<hw::Sprite> mapPicture() {
    Painter p(320, 180);
    // Larger than the 320 by 180 picture by 10 units on each side, so the edge of the rectangle,
    // where the paint would soften, falls outside it. The gradient begins at y 60, since the hills
    // cover most of what is lower.
    p.fill(roundRect({160, 90}, {170, 100}, 0), vertical(rgb(186, 230, 255), rgb(84, 170, 246), 60, 180));
    p.fill(circle({260, 150}, 26), radial(rgb(255, 250, 210, 0.9f), rgb(255, 250, 210, 0), {260, 150}, 40), 14.f);
    for (glm::vec3 cl : {glm::vec3(60, 150, 14), glm::vec3(80, 154, 11), glm::vec3(180, 138, 12), glm::vec3(196, 141, 9)})
        p.fill(circle({cl.x, cl.y}, cl.z), solid({1, 1, 1, 0.55f}), 4.f);
    // Each hill is the top of a circle whose centre is far below the picture. They crest at y 90,
    // 80 and 40 and are painted from far to near, so that the nearest covers the feet of the
    // others.
    p.fill(circle({70, -120}, 210), solid(rgb(120, 196, 120)));
    p.fill(circle({280, -170}, 250), solid(rgb(104, 184, 110)));
    p.fill(circle({170, -300}, 340), solid(rgb(84, 166, 96)));
    return p.toSprite("menu/map");
}

std::shared_ptr<hw::Sprite> flagPicture() {
    Painter p(128, 128);
    p.fill(capsule({34, 10}, {34, 118}, 4.f), solid(rgb(240, 240, 246)));
    Shape cloth = polygon({{38, 116}, {112, 100}, {38, 70}});
    p.fill(translate(cloth, {2, -3}), solid({0, 0, 0, 0.25f}), 3.f);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 6; ++col) {
            // Chequers of 12 by 12 units, starting at the pole side, x 38. A square is dark when
            // row plus column is even, and each is clipped to the cloth, because the cloth tapers
            // to a point and many squares cross its edge.
            const glm::vec2 c{44.f + 12.f * static_cast<float>(col), 108.f - 12.f * static_cast<float>(row)};
            const bool dark = (row + col) % 2 == 0;
            p.fill(intersect(cloth, roundRect(c, {6.f, 6.f}, 0)), solid(dark ? rgb(30, 34, 44) : rgb(255, 255, 255)));
        }
    return p.toSprite("menu/flag");
}

// The position in this list is the theme's place in the themes table. The makers in
// registerMenuSprites and the tints and titles in themeLevelsScene follow the same order, so a
// change to the table must be made in all of them. The index is not checked: it has to be 0, 1 or
// 2.
const char* themePictureName(int theme) {
    static const char* const names[] = {"snow", "city", "desert"};
    return names[theme];
}

// Both registration and lookup go through this function, so the names cannot drift apart. Theme 1
// and level 3 give "menu/lvl_city_3".
std::string tileName(int theme, int n) {
    return std::string("menu/lvl_") + themePictureName(theme) + "_" + std::to_string(n);
}

// Ties each picture name to the function that paints it. Both scene builders call this before they
// create an image, as either scene may be the first to run; the static flag makes later calls do
// nothing.
void registerMenuSprites() {
    static bool done = false;
    if (done) return;
    done = true;
    using Maker = std::shared_ptr<hw::Sprite> (*)(const std::string&, int);
    // In the order of the themes table, since the same number picks the maker here and the level
    // count in the loop below.
    const Maker makers[] = {snowTile, cityTile, desertTile};
    for (int theme = 0; theme < 3; ++theme)
        for (int n = 1; n <= themes()[static_cast<size_t>(theme)].levels; ++n)
            hw::registerSpriteMaker(tileName(theme, n), [make = makers[theme], name = tileName(theme, n), n] {
                // The maker can run long after this loop has ended, so the function pointer, the
                // name and the level number are all captured by value.
                return make(name, n);
            });
    hw::registerSpriteMaker("menu/lock_badge", lockBadge);
    hw::registerSpriteMaker("menu/check_badge", checkBadge);
    hw::registerSpriteMaker("menu/icon_trophy", trophyIcon);
    hw::registerSpriteMaker("menu/icon_podium", podiumIcon);
    hw::registerSpriteMaker("menu/icon_grid", gridIcon);
    hw::registerSpriteMaker("menu/joystick_pic", joystickPicture);
    hw::registerSpriteMaker("menu/map", mapPicture);
    hw::registerSpriteMaker("menu/flag", flagPicture);
}

// One picture per level the theme offers, in level order.
std::vector<hw::SpriteRef> themePictures(int theme) {
    std::vector<hw::SpriteRef> out;
    // Level numbers start at 1 but the list starts at 0, so level 3 is found at index 2.
    for (int n = 1; n <= themes()[static_cast<size_t>(theme)].levels; ++n) out.push_back(hw::findSprite(tileName(theme, n)));
    return out;
}

// The most levels any theme offers: the level strip has a card for each.
int mostLevels() {
    int most = 0;
    for (const Theme& t : themes()) most = std::max(most, t.levels);
    return most;
}

// The theme's place in the themes table (the theme number less one); an unknown theme counts as
// the City, the theme the main menu's play button picks.
int themeIndex(const std::string& theme) {
    const Theme* t = findTheme(theme);
    if (!t) t = findTheme("City");
    // The index comes from subtracting pointers, which holds only while findTheme returns an
    // address inside the table that themes() gives. A copy of the theme would yield a meaningless
    // number. The City has to be in the table, as the fallback is not checked for null.
    return static_cast<int>(t - themes().data());
}

// ---------------------------------------------------------------------------------------------
// Layout helpers

// Shows an element's y scale on its face, evenly in x and y and easing off above 1. Page
// animations give some elements uneven scales and rest sizes up to 2.2; on screen they read as
// one size that grows in, settles and pulses.
class EvenFace : public hw::Behaviour {
public:
    hw::Ref<GameObject> face;
    void onLateFrame() override {
        GameObject* f = face.get();
        if (!f) return;
        const glm::vec3 s = transform().localScale();
        // A collapsed element has scale 0, and dividing by it would give the face an infinite
        // scale. Nothing is visible at that size, so the face is left as it was.
        if (std::abs(s.x) < 1e-4f || std::abs(s.y) < 1e-4f) return;
        const float shown = s.y <= 1.f ? s.y : 1.f + (s.y - 1.f) * 0.15f;
        // The parent's scale is divided out again, leaving the same size in x and y. With the
        // parent at (3.08, 1.23), the shown size is 1 + 0.23 * 0.15, about 1.03, and the face gets
        // about (0.34, 0.84).
        f->transform().setLocalScale({shown / s.x, shown / s.y, 1.f});
    }
};

// An element at scale `scale` that still looks `visible` large: its face is scaled back.
GameObject* scaledHolder(GameObject* parent, const std::string& name, const Placement& at, glm::vec2 visible,
                         glm::vec2 scale, GameObject** face) {
    Placement holderAt = at;
    // Replaces whatever size the caller put in the placement, which is why callers pass an empty
    // one. For the play button, 380 by 136 at scale (0.8, 0.75) makes a holder of 475 by about
    // 181. Neither scale may be 0.
    holderAt.sizeDelta = visible / scale;
    GameObject* holder = &ui::makeElement(parent, name, holderAt)->gameObject();
    GameObject* f = &ui::makeElement(holder, "Face", Placement::centered({0.f, 0.f}, visible))->gameObject();
    // Cancels the scale the holder is meant to reach, so the face is undistorted at that moment
    // and stretched at others. The holder's own scale is not set here: the callers collapse it and
    // leave the growing to the page's animation.
    f->transform().setLocalScale({1.f / scale.x, 1.f / scale.y, 1.f});
    *face = f;
    return holder;
}

hw::Text* boldText(GameObject* parent, const std::string& name, const Placement& at, std::string text, float size,
                   glm::vec4 color = colors::white, hw::TextAlign align = hw::TextAlign::MiddleCenter) {
    hw::Text* t = ui::makeText(parent, name, at, std::move(text), size, color, align);
    t->bold = true;
    // Labels lie over buttons and would otherwise take the press meant for the plate under them.
    t->raycastTarget = false;
    return t;
}

// Bold white text over a soft dark copy, for labels on bright pictures.
void shadowedText(GameObject* parent, const std::string& name, const Placement& at, const std::string& text,
                  float size) {
    Placement shadowAt = at;
    // Two units right and three down. The shadow is made first so that the white text, added after
    // it, is drawn on top.
    shadowAt.position += glm::vec2(2.f, -3.f);
    // The suffix matters: optionButton finds the pair again as "Plate/Text" and
    // "Plate/TextShadow", and would lose the shadow if it were named differently.
    hw::Text* shadow = boldText(parent, name + "Shadow", shadowAt, text, size, {0.f, 0.f, 0.1f, 0.45f});
    hw::sitOn(&boldText(parent, name, at, text, size)->gameObject(), &shadow->gameObject());
}

// A wide face: a coloured button plate with an icon at the left and a label.
void wideFace(GameObject* face, glm::vec2 size, glm::vec4 color, const char* iconSprite, const std::string& label,
              float fontSize) {
    hw::Image* plate = ui::makeImage(face, "Plate", Placement::fill(), "ui/button", color);
    // The plate is what a press hits. The button itself is added by addButton, which looks for a
    // child called "Plate", so wideFace has to come first.
    plate->raycastTarget = true;
    GameObject* p = &plate->gameObject();
    const float iconSize = size.y * 0.56f;
    float textLeft = 18.f;
    if (iconSprite) {
        hw::Image* icon = ui::makeImage(p, "Icon", Placement::at({0.f, 0.5f}, {18.f, 3.f}, {iconSize, iconSize}),
                                        iconSprite);
        icon->preserveAspect = true;
        icon->raycastTarget = false;
        // The icon begins at 18 and is followed by a gap of 6. On a face 90 high the icon is 50.4
        // wide and the text begins at 74.4.
        textLeft = 24.f + iconSize;
    }
    // The label fills the space from textLeft to 12 units short of the right edge. On a face 264
    // wide with textLeft 74.4, it is 177.6 wide and its middle moves 31.2 to the right, so it runs
    // from 74.4 to 252.
    shadowedText(p, "Text", {{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {textLeft * 0.5f - 6.f, 3.f}, {-textLeft - 12.f, 0.f}},
                 label, fontSize);
}

// Holder and face may be the same object, as with the "more games" buttons. When they differ, the
// button is on the holder that the page animates, while its target graphic is the plate on the
// face. Without a "Plate" child the target graphic is left alone.
hw::Button* addButton(GameObject* holder, GameObject* face) {
    auto* b = holder->addComponent<hw::Button>();
    if (auto* plate = face->transform().find("Plate")) b->targetGraphic = plate->gameObject().getComponent<hw::Image>();
    return b;
}

// Anchored at a point of the parent (a corner), centred `position` away from it, so that scale
// animations grow it about its middle.
Placement corner(glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    // With the anchor at the top right, (1, 1), a position of (-84, -76) puts the middle of the
    // element 84 units in from the right edge and 76 down from the top, whatever the screen size.
    return {anchor, anchor, {0.5f, 0.5f}, position, size};
}

// Hides an element by size and not by switching it off, so the object stays active and an
// animation of its scale is enough to bring it in.
void collapse(GameObject* o) { o->transform().setLocalScale({0.f, 0.f, 1.f}); }

// The maker's page in the app store, through the ad singleton (there is none when the game
// starts in this scene directly).
void moreGames() {
    if (AdManager* ads = AdManager::instance()) ads->MoreGames();
}

// ---------------------------------------------------------------------------------------------
// Level cards (shared by the menu's level page and the theme scenes)

struct LevelCard {
    // The pointers own nothing: they refer to objects below the page, and copies of the struct are
    // kept by ThemeCards on that same page, so they must not be used once the page is gone.
    GameObject* face = nullptr;
    hw::Image* button = nullptr;
    hw::Image* lock = nullptr;
    hw::Text* counter = nullptr;
    hw::Image* video = nullptr;
    GameObject* soon = nullptr;   // over the card while the level has no layout
    GameObject* glyph = nullptr;  // the counter's camera, shown only with the card's video control
    GameObject* record = nullptr; // the stars won and the best time, shown once the level is delivered
    // From left to right; the index is passed to LevelRecords::starColour together with the number
    // of stars won.
    std::vector<hw::Image*> stars;
    hw::Text* best = nullptr;
};

// A level tile of `size` with its number, lock badge, videos-needed counter and video button.
// Level 1 is open for good: its lock, counter and video button start hidden.
LevelCard makeLevelCard(GameObject* face, int n, float size, const std::string& picture) {
    LevelCard card;
    card.face = face;
    // All offsets and font sizes below are written for a card of 120 units. The menu's cards of
    // 190 give k of about 1.58, which turns the number's font size 46 into about 73.
    const float k = size / 120.f;
    card.button = ui::makeImage(face, "btn_lvl" + std::to_string(n), Placement::fill(), picture);
    card.button->gameObject().addComponent<hw::Button>();
    GameObject* b = &card.button->gameObject();
    shadowedText(b, "Number", Placement::centered({0.f, 26.f * k}, {size, 56.f * k}), std::to_string(n), 46.f * k);

    card.lock = ui::makeImage(face, "Lock", Placement::centered({0.f, -20.f * k}, {58.f * k, 58.f * k}),
                              "menu/lock_badge");
    card.lock->preserveAspect = true;
    card.lock->raycastTarget = false;
    hw::sitOn(&card.lock->gameObject(), b);

    GameObject* counter = &ui::makeElement(face, "Count", Placement::centered({0.f, -60.f * k}, {92.f * k, 34.f * k}))
                               ->gameObject();
    hw::sitOn(counter, b);
    // The pill and the count are two components of one object, so hiding that object hides both,
    // along with the camera glyph, which is its child.
    hw::Image* pill = counter->addComponent<hw::Image>();
    pill->setSprite("ui/round_rect");
    pill->type = hw::Image::Type::Sliced;
    pill->sliceBorder = glm::vec4(ui::sliceBorderOf("ui/round_rect"));
    pill->sliceScale = 0.5f * k;
    pill->color = kAmber;
    pill->raycastTarget = false;
    card.counter = counter->addComponent<hw::Text>();
    card.counter->text = "0";
    card.counter->fontSize = 26.f * k;
    card.counter->bold = true;
    card.counter->color = colors::ink;
    card.counter->raycastTarget = false;
    hw::Image* glyph = ui::makeImage(counter, "Glyph", Placement::at({0.f, 0.5f}, {6.f * k, 0.f}, {26.f * k, 26.f * k}),
                                     "ui/icon_video", colors::ink);
    glyph->preserveAspect = true;
    glyph->raycastTarget = false;
    card.glyph = &glyph->gameObject();

    // Over the card's picture, lock and counter, so that a press on a level that is not built
    // yet only says so; its videos can still be watched down, to open it once it is built.
    hw::Image* soon = ui::makeImage(face, "Soon", Placement::fill(), "ui/round_rect", {kNavy.r, kNavy.g, kNavy.b, 0.78f});
    soon->gameObject().addComponent<hw::Button>();
    // Set below the middle so that the level number, 26 units above it on a 120 card, still shows
    // through the plate without the word over it.
    boldText(&soon->gameObject(), "Text", Placement::centered({0.f, -30.f * k}, {size, 40.f * k}), hw::tr("SOON"), 34.f * k, kAmber);
    card.soon = &soon->gameObject();
    // Hidden until ThemeCards has found out whether the level has a layout, which it does in its
    // first late frame.
    soon->gameObject().setActive(false);

    // Where the lock and the counter stand on a locked card: a delivered level is open.
    card.record = &ui::makeElement(face, "Record", Placement::fill())->gameObject();
    // Stars stand 30 * k apart, at -30, 0 and 30 on a card of 120. They are made in order, as the
    // index in card.stars decides which ones light up.
    for (int i = 0; i < 3; ++i) {
        hw::Image* star = ui::makeImage(card.record, "Star" + std::to_string(i + 1),
                                        Placement::centered({(static_cast<float>(i) - 1.f) * 30.f * k, -16.f * k},
                                                            {28.f * k, 28.f * k}),
                                        "ui/icon_star");
        star->preserveAspect = true;
        star->raycastTarget = false;
        card.stars.push_back(star);
    }
    hw::Image* timePill = ui::makeImage(card.record, "BestPill", Placement::centered({0.f, -48.f * k}, {96.f * k, 26.f * k}),
                                        "ui/round_rect", {kNavy.r, kNavy.g, kNavy.b, 0.8f});
    timePill->type = hw::Image::Type::Sliced;
    timePill->sliceBorder = glm::vec4(ui::sliceBorderOf("ui/round_rect"));
    timePill->sliceScale = 0.4f * k;
    timePill->raycastTarget = false;
    card.best = boldText(&timePill->gameObject(), "Best", Placement::fill(), "", 19.f * k, colors::white);
    // Switched on by ThemeCards::showRecords when the store holds at least one star for the level.
    card.record->setActive(false);

    // Added after the "Soon" plate so that it lies above it and still takes presses on a level
    // that has no layout yet.
    hw::Button* video = ui::makeIconButton(face, "WatchVideo", Placement::centered({48.f * k, 48.f * k}, {48.f * k, 48.f * k}),
                                           "ui/icon_video", {}, colors::tomato);
    card.video = video->gameObject().getComponent<hw::Image>();

    if (n == 1) {
        // The lock loses just its image component, while the counter and the video control are
        // switched off as objects. ThemeCards reads the video object's active state to decide
        // about the camera glyph, so the two ways are not interchangeable.
        card.lock->setEnabled(false);
        counter->setActive(false);
        video->gameObject().setActive(false);
    }
    return card;
}

// The theme a level page shows: its own, or else the one chosen (the City when none is).
const Theme& shownTheme(const std::string& pageTheme) {
    // An empty page theme means the player's choice, read afresh at each call. An unknown name
    // falls back to the City, which has to exist in the table. The result refers to the table
    // entry itself, and ThemeCards relies on this to work out the index.
    const Theme* t = findTheme(pageTheme.empty() ? StaticVariables::sv_themeSelected : pageTheme);
    return t ? *t : *findTheme("City");
}

// Keeps a page's cards to the levels of the theme it shows: a card per level the themes table
// gives it, with the theme's own pictures, and the "SOON" plate over a level without a layout.
// On the menu's strip, a card of the theme that no marker animation has grown in stands at its
// rest size while the page is up; the "more soon" sign follows the theme's last card.
class ThemeCards : public hw::Behaviour {
public:
    std::string pageTheme;  // "" on the menu's page: the theme chosen
    // Index i is level i + 1. There are as many cards as the largest theme needs, so switching
    // themes shows or hides cards and never creates any.
    std::vector<LevelCard> cards;
    // When filled, it runs parallel to the cards, with the same index for the same level. The
    // holder is what gets switched and scaled, the card's face being its child.
    std::vector<hw::Ref<GameObject>> holders;  // the strip's card holders; empty on a theme scene
    hw::Ref<GameObject> moreSoon;
    float slot = 0.f;

private:
    // Which levels of each theme have a layout, looked up once per theme: layouts do not come
    // and go while the game runs.
    std::vector<std::vector<bool>> built_;
    // Answers from a table filled on first use for each theme. It needs n between 1 and
    // theme.levels, which onLateFrame ensures by skipping cards that are not offered.
    bool isBuilt(const Theme& theme, int index, int n) {
        if (built_.size() <= static_cast<size_t>(index)) built_.resize(static_cast<size_t>(index) + 1);
        std::vector<bool>& known = built_[static_cast<size_t>(index)];
        // An empty list means the theme has not been looked up. whyLevelCannotStart gives a reason
        // when a level cannot start, so the absence of a reason is stored as true, with level k at
        // index k - 1.
        if (known.empty())
            for (int k = 1; k <= theme.levels; ++k) known.push_back(!whyLevelCannotStart(theme, k));
        return known[static_cast<size_t>(n - 1)];
    }

    // The stars and best times of the theme shown, read from the store when the page opens or
    // shows another theme: nothing writes them while a menu is up.
    int recordsOf_ = -1;
    void showRecords(const Theme& theme, int index) {
        recordsOf_ = index;
        // Stops at the shorter of the two, since the strip can have more cards than the theme has
        // levels. Cards beyond the theme keep old values, which do not matter while they are
        // hidden.
        for (size_t i = 0; i < cards.size() && static_cast<int>(i) < theme.levels; ++i) {
            const LevelRecords::Record r = LevelRecords::read(hw::prefs::store(), theme.name, static_cast<int>(i) + 1);
            LevelCard& c = cards[i];
            // A level counts as delivered from one star on; the time pill is part of the same
            // group and appears with the stars.
            c.record->setActive(r.stars > 0);
            for (size_t s = 0; s < c.stars.size(); ++s) c.stars[s]->color = LevelRecords::starColour(s, r.stars);
            c.best->text = LevelRecords::timeText(r.bestMs);
        }
    }

public:
    // No theme has index -1, so the next late frame reads the records again. This is how a result
    // from a level just driven shows up when the page returns, even though the theme is unchanged.
    void onEnable() override { recordsOf_ = -1; }

    // Brings every card into line with the theme shown, in an order that matters: records first if
    // the theme changed, then for each card whether it is offered, and the details only if it is.
    // State is compared before it is set, so an unchanged page causes no switching.
    void onLateFrame() override {
        const Theme& theme = shownTheme(pageTheme);
        // Works because shownTheme returns a reference into the table; the difference of the
        // addresses is the theme's index.
        const int index = static_cast<int>(&theme - themes().data());
        if (index != recordsOf_) showRecords(theme, index);
        // Without a MenuHandler there is no menu state to ask, and the cards count as being on
        // show.
        const bool onPage = !MenuHandler::static_menuHandler ||
                            MenuHandler::static_menuHandler->stateMenu == EnumClass::MenuState::levelSelectionPage;
        for (size_t i = 0; i < cards.size(); ++i) {
            const int n = static_cast<int>(i) + 1;
            const bool offered = n <= theme.levels;
            // A theme scene fills no holders, and there the card's own face is switched instead.
            GameObject* holder = i < holders.size() ? holders[i].get() : cards[i].face;
            if (holder && holder->activeSelf() != offered) holder->setActive(offered);
            if (!offered) continue;
            if (hw::Image* b = cards[i].button; b && b->sprite != hw::findSprite(tileName(index, n)))
                b->sprite = hw::findSprite(tileName(index, n));
            // A counter without a video control to watch it down shows the count alone.
            const bool video = cards[i].video->gameObject().activeSelf();
            if (cards[i].glyph->activeSelf() != video) cards[i].glyph->setActive(video);
            const bool built = isBuilt(theme, index, n);
            // Equal values mean the plate is in the wrong state: showing over a level that is
            // built, or missing over one that is not. Either way it is set to the opposite of
            // built.
            if (cards[i].soon->activeSelf() == built) cards[i].soon->setActive(!built);
            // Catches cards still at zero size with no animation running. The tween test is needed
            // because a card that is just starting to grow is also near zero, and setting it to
            // full size would make it jump. The page test keeps the cards collapsed until the
            // level page is up.
            if (i < holders.size() && onPage && holder->transform().localScale().y < 1e-3f && !hw::Tween::isTweening(holder))
                holder->transform().setLocalScale({1.f, 1.f, 1.f});
        }
        if (GameObject* sign = moreSoon.get()) {
            glm::vec3 p = sign->transform().localPosition();
            // Places the left edge of the sign. With ten levels this is 416 * 11 + 249.6 = 4825.6,
            // while the tenth card is centred at 4368 and ends at 4463. StripScroll::fitTo uses
            // the same sum for the strip's length, so both must change together.
            p.x = slot * static_cast<float>(theme.levels + 1) + slot * 0.6f;
            sign->transform().setLocalPosition(p);
        }
    }
};

// Shows the notice of a level that could not be started, for a few seconds, on the page.
class LevelNotice : public hw::Behaviour {
public:
    hw::Ref<hw::Text> text;
    hw::Ref<GameObject> banner;
    float shownFor = 0.f;

    void onLateFrame() override {
        GameObject* b = banner.get();
        if (!b) return;
        // A fresh notice replaces the one on show and starts the time again, so that the newer
        // text gets its full five seconds.
        if (std::string notice = takeLevelNotStartedNotice(); !notice.empty()) {
            if (hw::Text* t = text.get()) t->text = notice;
            b->setActive(true);
            shownFor = 0.f;
        } else if (b->activeSelf() && (shownFor += hw::Time::unscaledDeltaTime()) > kSeconds) {
            // The time is added up in the condition above, after the check that the banner is
            // active, so it stands still while nothing is shown. It is unscaled time, which a
            // changed game speed does not stretch.
            b->setActive(false);
        }
    }

private:
    static constexpr float kSeconds = 5.f;
};

// Adds a hidden banner and the behaviour that shows it. The plate takes no presses, since it lies
// over the cards' page and would block what is beneath it.
void makeLevelNotice(GameObject* parent, glm::vec2 at) {
    hw::Image* plate = ui::makePanel(parent, "LevelNotice", Placement::centered(at, {1100.f, 70.f}),
                                     {kNavy.r, kNavy.g, kNavy.b, 0.92f});
    plate->raycastTarget = false;
    // Put on the parent and not on the banner, because the banner is switched off between notices
    // and the behaviour has to keep running to switch it on again.
    auto* notice = parent->addComponent<LevelNotice>();
    notice->banner = &plate->gameObject();
    notice->text = boldText(&plate->gameObject(), "Text", Placement::fill(10.f), "", 26.f, kAmber);
    plate->gameObject().setActive(false);
}

// Fills the page's per-level arrays from the cards and binds their buttons.
void wireCards(LevelSelectionManager* page, const std::vector<LevelCard>& cards, const std::string& fixedTheme) {
    // Members to fill, by level: index 0 is level 1. The page has named fields for ten levels
    // only, and the lists filled further down hold the rest too.
    hw::Ref<hw::Image> LevelSelectionManager::*buttons[] = {
        &LevelSelectionManager::btn_lvl1, &LevelSelectionManager::btn_lvl2, &LevelSelectionManager::btn_lvl3,
        &LevelSelectionManager::btn_lvl4, &LevelSelectionManager::btn_lvl5, &LevelSelectionManager::btn_lvl6,
        &LevelSelectionManager::btn_lvl7, &LevelSelectionManager::btn_lvl8, &LevelSelectionManager::btn_lvl9,
        &LevelSelectionManager::btn_lvl10};
    // The button actions keep this reference and not the bare pointer, and check it at each press,
    // so a press after the page is gone does nothing.
    hw::Ref<LevelSelectionManager> ref(page);
    for (size_t i = 0; i < cards.size(); ++i) {
        const LevelCard& c = cards[i];
        const int n = static_cast<int>(i) + 1;
        if (i < std::size(buttons)) page->*buttons[i] = c.button;
        // These three lists carry no level number: position i means level i + 1. The cards must
        // therefore arrive in level order, and the function must run once per page, or the lists
        // would hold doubled entries.
        page->WatchVideos.push_back(c.video);
        page->texts.push_back(c.counter);
        page->Lock_lvl.push_back(c.lock);
        c.button->gameObject().getComponent<hw::Button>()->addOnClick([ref, n, fixedTheme] {
            LevelSelectionManager* p = ref.get();
            if (!p) return;
            // Makes the page's own theme the chosen one before the level press is handled. On the
            // menu's page fixedTheme is empty and the choice made with the tabs stands.
            if (!fixedTheme.empty()) StaticVariables::sv_themeSelected = fixedTheme;
            p->ClickedOnLevel(n);
        });
        c.soon->getComponent<hw::Button>()->addOnClick([n, fixedTheme] {
            // The reason is worked out at the press and handed on as a notice, which LevelNotice
            // picks up in a late frame. If the level can start after all, nothing is noted.
            if (auto why = whyLevelCannotStart(shownTheme(fixedTheme), n)) noteLevelNotStarted(*why);
        });
        c.video->gameObject().getComponent<hw::Button>()->addOnClick([ref, n] {
            LevelSelectionManager* p = ref.get();
            if (!p) return;
            // Comes before the ad is requested, because the callback below carries no level
            // number: the page has to know by then which level the video is for.
            p->WatchVideolevelOn(n);
            // Without an ad singleton no video is shown and checkVideoStatus is not called from
            // here. The callback goes through the reference again, as the page may have closed
            // during the ad.
            if (AdManager* ads = AdManager::instance())
                ads->ShowRewarded([ref] {
                    if (LevelSelectionManager* m = ref.get()) m->checkVideoStatus();
                });
        });
    }
}

// Tints the tab of the page's own theme, or else of StaticVariables::sv_themeSelected.
class ThemeTabs : public hw::Behaviour {
public:
    // The index is used directly on the themes table when tinting, so there may not be more tabs
    // than themes.
    std::vector<hw::Ref<hw::Image>> tabs;  // in the order of the themes table
    std::string pageTheme;
    void onLateFrame() override {
        // Compares by name in each late frame, so a tab lights up however the choice was made,
        // without being told. A theme scene sets pageTheme, and there the tint does not follow the
        // player's choice.
        const std::string& shown = pageTheme.empty() ? StaticVariables::sv_themeSelected : pageTheme;
        for (size_t i = 0; i < tabs.size(); ++i)
            if (hw::Image* t = tabs[i].get()) t->color = shown == themes()[i].name ? kAmber : kPaleCard;
    }
};

// Makes a row of buttons, one per theme, centred on the given point. The function passed in
// receives the theme number, which starts at 1, and not the index.
void makeThemeTabs(GameObject* parent, glm::vec2 centre, const std::function<void(int)>& choose,
                   const std::string& pageTheme = "") {
    auto* tabs = parent->addComponent<ThemeTabs>();
    tabs->pageTheme = pageTheme;
    const auto& all = themes();
    for (int i = 0; i < static_cast<int>(all.size()); ++i) {
        const int number = i + 1;
        std::string caption = all[static_cast<size_t>(i)].name;
        // toupper is defined only for values of an unsigned char, and a plain char above 127 can
        // be negative, hence the casts. The result is the text looked up for translation: "City"
        // becomes "CITY".
        for (char& ch : caption) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // Spreads the tabs evenly about the centre: three themes give -230, 0 and 230. Tabs are
        // 210 wide, so 20 units stay free between them.
        const float x = 230.f * (static_cast<float>(i) - 0.5f * static_cast<float>(all.size() - 1));
        hw::Button* b = ui::makeButton(parent, all[static_cast<size_t>(i)].name,
                                       Placement::centered(centre + glm::vec2(x, 0.f), {210.f, 66.f}), hw::tr(caption),
                                       [choose, number] { choose(number); }, kPaleCard);
        // The caption is the button's child called "Text"; it is recoloured here, since white
        // would be hard to read on the pale tab.
        if (auto* label = b->gameObject().transform().find("Text")) {
            auto* text = label->gameObject().getComponent<hw::Text>();
            text->color = colors::ink;
            text->fontSize = 30.f;
        }
        tabs->tabs.emplace_back(b->gameObject().getComponent<hw::Image>());
    }
}

// ---------------------------------------------------------------------------------------------
// The level strip

// Strip geometry, in canvas units. Each level has a slot of kSlot along the strip, after one slot
// of margin; the strip's rest position (x 6518 in its window) shows its start. The window sits
// at x kWindowWorldX of the page's origin (its rect is pulled back over the screen by its
// pivot), so the strip's world x is kWindowWorldX + its local x.
constexpr float kSlot = 416.f;
// Also the distance from the strip's left end to its pivot. Because the two are equal, the left
// end lies at the window's left edge when the strip is at rest.
constexpr float kStripRestX = 6518.f;
constexpr float kWindowWorldX = 1829.f;
constexpr glm::vec2 kWindowSize{1180.f, 340.f};
constexpr float kWindowY = -20.f;
// One scroll-bar step of 0.045 (one level of ten in the scroll tween) moves the strip one slot.
constexpr float kScrollTravel = kSlot / 0.045f;
// About 10424 units, the length the strip is created with. StripScroll then shortens or lengthens
// it to suit the theme shown.
constexpr float kStripLength = kScrollTravel + kWindowSize.x;
constexpr float kCardSize = 190.f;

// Keeps the strip's scroll bar and the strip's position in step: dragging the bar moves the
// strip, and a strip moved by the page shows on the bar. The strip is as long as what it holds
// for the theme shown (the start, the theme's cards and the "more soon" sign), so the bar's
// whole travel shows road with something on it.
class StripScroll : public hw::Behaviour {
public:
    hw::Ref<GameObject> strip;
    hw::Ref<hw::Scrollbar> bar;
    // The bar has to be set before this runs, or no listener is added and dragging moves nothing.
    // The listener holds a checked reference, because the bar could outlive this behaviour.
    void onCreate() override {
        hw::Ref<StripScroll> self(this);
        if (hw::Scrollbar* b = bar.get())
            b->addOnValueChanged([self](float v) {
                if (StripScroll* s = self.get()) s->place(v);
            });
    }
    void onLateFrame() override {
        GameObject* s = strip.get();
        hw::Scrollbar* b = bar.get();
        if (!s || !b) return;
        // Has to come before the position is turned into a bar value, because the travel used in
        // the next line depends on the number of levels.
        fitTo(shownTheme("").levels);
        // Moving left raises the value. With ten levels the travel is 4105.6, so a strip one slot
        // from rest, at x 6102, gives 416 / 4105.6, about 0.101. A travel of 0 would divide by
        // zero and is answered with 0.
        const float v = travel_ > 0.f ? std::clamp((kStripRestX - s->transform().localPosition().x) / travel_, 0.f, 1.f) : 0.f;
        // Set without notifying, as a notification would call place and move the strip in answer
        // to its own movement. The small tolerance ignores rounding differences.
        if (std::abs(v - b->value()) > 1e-4f) b->setValueWithoutNotify(v);
    }
    void place(float v) {
        if (GameObject* s = strip.get()) {
            glm::vec3 p = s->transform().localPosition();
            // The reverse of the sum in onLateFrame: 0 is the rest position, and 1 with ten levels
            // is 6518 - 4105.6 = 2412.4. As the two agree, a drag is not undone in the same frame.
            p.x = kStripRestX - v * travel_;
            s->transform().setLocalPosition(p);
        }
    }

private:
    // Matches no real count, so the first call of fitTo always does its work.
    int levels_ = -1;
    float travel_ = kScrollTravel;
    // The strip's length for `levels` cards: up to the far edge of the sign after the last card.
    void fitTo(int levels) {
        if (levels == levels_) return;
        levels_ = levels;
        // The sign begins at 1.6 slots plus one slot per level, is 420 wide and gets 40 units of
        // space after it. Ten levels give 416 * 11.6 + 460 = 5285.6.
        const float length = kSlot * (static_cast<float>(levels) + 1.6f) + 460.f;
        // The part of the strip that does not fit in the window at once: 5285.6 - 1180 = 4105.6
        // for ten levels. It cannot go below 0, which would turn the bar's direction round.
        travel_ = std::max(0.f, length - kWindowSize.x);
        if (auto* rect = strip ? strip->getComponent<hw::RectTransform>() : nullptr) {
            rect->sizeDelta.x = length;
            // The pivot is a fraction of the length, so it has to change with it to stay 6518
            // units from the left end. For 5285.6 it is about 1.23, to the right of the strip
            // itself; with the old value the start would slide out of place.
            rect->pivot.x = kStripRestX / length;
        }
        // The handle takes up the share of the strip that is visible, about 0.22 for ten levels,
        // and at most the whole bar.
        if (hw::Scrollbar* b = bar.get()) b->size = std::min(1.f, kWindowSize.x / length);
    }
};

// ---------------------------------------------------------------------------------------------
// Main page

struct Built {
    MenuHandler* menu = nullptr;
    LevelSelectionManager* levels = nullptr;
};

// Builds the title, the play button and the bottom row, and stores each in the handler. Nearly all
// start hidden, by size, position or a hidden slide, and rely on the handler to bring them in.
void buildMainPage(GameObject* canvas, MenuHandler* m) {
    GameObject* page = &ui::makeElement(canvas, "Menu_Page", Placement::fill())->gameObject();
    m->Menu_Page = page;

    GameObject* bar = &ui::makeImage(page, "BottomBar", {{0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.f}, {0.f, 0.f}, {0.f, 170.f}},
                                     "", {kNavy.r, kNavy.g, kNavy.b, 0.55f})
                           ->gameObject();
    hw::markBacking(bar);
    // The handler's object carries three of these animators, for the main, settings and level
    // pages. They are told apart only by the field each is stored in.
    auto* slide = m->gameObject().addComponent<hw::PanelSlideAnimator>();
    slide->panels = {bar};
    slide->edge = hw::PanelSlideAnimator::Edge::Bottom;
    slide->startHidden = true;
    m->script_menuUI = slide;

    // The title drops in from above the screen at part size and half strength; after 3 s it
    // grows to full size.
    // The title's moves put it 108 units right of its holder's middle: the holder sits that far
    // left, so the title lands in the middle of the screen.
    GameObject* titleHolder = &ui::makeElement(page, "TitleHolder", Placement::centered({-108.f, 0.f}, {0.f, 0.f}))->gameObject();
    GameObject* title =
        &ui::makeElement(titleHolder, "gameTitle", Placement::centered({108.f, 560.f}, {700.f, 210.f}))->gameObject();
    title->addComponent<hw::CanvasGroup>()->alpha = 0.55f;
    title->transform().setLocalScale({0.62f, 0.62f, 0.62f});
    hw::Image* plate = ui::makePanel(title, "TitlePlate", Placement::centered({0.f, 10.f}, {680.f, 180.f}),
                                     {kNavy.r, kNavy.g, kNavy.b, 0.82f});
    plate->raycastTarget = false;
    hw::markBacking(&plate->gameObject());
    hw::Text* titleShadow = boldText(title, "TitleShadow", Placement::centered({4.f, 22.f}, {720.f, 130.f}), "HAULWAY",
                                     124.f, {0.f, 0.f, 0.f, 0.5f});
    hw::sitOn(&boldText(title, "TitleText", Placement::centered({0.f, 28.f}, {720.f, 130.f}), "HAULWAY", 124.f, kAmber)
                   ->gameObject(),
              &titleShadow->gameObject());
    hw::Image* ribbon = ui::makeImage(title, "TitleRibbon", Placement::centered({0.f, -78.f}, {460.f, 56.f}),
                                      "ui/round_rect", colors::tomato);
    ribbon->raycastTarget = false;
    boldText(&ribbon->gameObject(), "Tagline", Placement::fill(), hw::tr("CARGO TRUCK DRIVER"), 32.f);
    title->addComponent<TitleTilt>();
    m->gameTitle = title;

    GameObject* face = nullptr;
    GameObject* play = scaledHolder(page, "btn_playGame", Placement::centered({0.f, -40.f}, {}), {380.f, 136.f},
                                    {0.8f, 0.75f}, &face);
    wideFace(face, {380.f, 136.f}, colors::grass, "ui/icon_play", hw::tr("PLAY"), 68.f);
    // The play button breathes to draw the eye.
    auto* pulse = face->addComponent<TweenLoop>();
    // The loop is on the face and not on the holder, whose own scale starts at zero and is left to
    // the page's animation.
    pulse->Val = 1.06f;
    pulse->_time = 0.7f;
    // The method is named by a string, here and for the other handler buttons, so renaming a
    // method of the handler means changing the string as well.
    addButton(play, face)->addOnClick(m, "Play");
    collapse(play);
    m->btn_playGame = play;

    // The row stands on the bottom bar, however tall the screen.
    constexpr float rowY = 110.f;
    // The row runs from x -488 to 529 about the middle of the screen: settings ends at -372,
    // awards covers -307 to -43, ranking -21 to 243, and more games starts at 265. A wider button
    // has just 22 units before it meets its neighbour.
    hw::Button* settings = ui::makeIconButton(page, "btn_settings", corner({0.5f, 0.f}, {-430.f, rowY}, {116.f, 116.f}),
                                              "ui/icon_settings", {}, colors::sky);
    settings->addOnClick(m, "SettingsMenu");
    collapse(&settings->gameObject());
    m->btn_settings = &settings->gameObject();

    // The full scale is uneven, (3.56, 1.31), so the holder is made about 74 by 69 and the face
    // counters the stretch. The result on screen is 264 by 90.
    GameObject* achiev = scaledHolder(page, "btn_achiev", corner({0.5f, 0.f}, {-175.f, rowY}, {}), {264.f, 90.f},
                                      {3.56f, 1.31f}, &face);
    wideFace(face, {264.f, 90.f}, colors::sun, "menu/icon_trophy", hw::tr("AWARDS"), 34.f);
    addButton(achiev, face)->addOnClick(m, "AwardsMenu");
    collapse(achiev);
    m->btn_achiev = achiev;

    // At a full scale of (20, 4.48) the holder itself is merely 13.2 by about 20 units. If the
    // handler's target scale for it changes, this pair has to change too, or the button no longer
    // matches the others in the row.
    GameObject* lb = scaledHolder(page, "btn_lb", corner({0.5f, 0.f}, {111.f, rowY}, {}), {264.f, 90.f}, {20.f, 4.48f},
                                  &face);
    wideFace(face, {264.f, 90.f}, colors::tomato, "menu/icon_podium", hw::tr("RANKING"), 34.f);
    addButton(lb, face)->addOnClick(m, "RankingMenu");
    collapse(lb);
    m->btn_lb = lb;

    // Rests at scale 1, so it needs no separate holder: the one element is both the thing animated
    // and the face.
    GameObject* more = &ui::makeElement(page, "btn_moreGames_Menu", corner({0.5f, 0.f}, {397.f, rowY}, {264.f, 90.f}))
                            ->gameObject();
    wideFace(more, {264.f, 90.f}, colors::grape, "menu/icon_grid", hw::tr("MORE GAMES"), 26.f);
    addButton(more, more)->addOnClick(moreGames);
    collapse(more);
    m->btn_moreGames_Menu = more;
}

// ---------------------------------------------------------------------------------------------
// Settings page

// Shows which control type is in use: its card glows amber and wears the check badge.
class ControlChoice : public hw::Behaviour {
public:
    hw::Ref<hw::Image> steeringCard, joystickCard;
    hw::Ref<GameObject> badge;
    void onLateFrame() override {
        // Only 2 means the wheel; any other value is shown as the joystick.
        const bool wheel = GameManager::ChangeControls == 2;
        if (hw::Image* c = steeringCard.get()) c->color = wheel ? kAmber : kPaleCard;
        if (hw::Image* c = joystickCard.get()) c->color = wheel ? kPaleCard : kAmber;
        hw::Image* picked = wheel ? steeringCard.get() : joystickCard.get();
        if (GameObject* b = badge.get(); b && picked) {
            // Cards and badge are children of the same board, so the card's local position can be
            // used for the badge directly. The offset puts it just inside the card's top right
            // corner, which is at (165, 125) from its middle.
            const glm::vec3 at = picked->transform().localPosition();
            b->transform().setLocalPosition({at.x + 118.f, at.y + 100.f, 0.f});
        }
    }
};

// Shows the choice a settings button stands for on its face (text and shadow).
class OptionCaption : public hw::Behaviour {
public:
    hw::Ref<hw::Text> text, shadow;
    std::function<std::string()> caption;
    // Run each time the page is switched on, so a choice changed elsewhere is shown correctly when
    // the player comes back.
    void onEnable() override { refresh(); }
    void refresh() {
        // The function is assigned after the component has been added, so an early call may find
        // it missing.
        if (!caption) return;
        const std::string shown = caption();
        for (hw::Text* t : {text.get(), shadow.get()})
            if (t) t->text = shown;
    }
};

// A settings button of `size` whose face says what is chosen; a press makes the next choice.
void optionButton(GameObject* page, const char* name, const Placement& at, glm::vec2 size,
                  std::function<std::string()> caption, std::function<void()> next) {
    GameObject* button = &ui::makeElement(page, name, at)->gameObject();
    // The label is left empty because OptionCaption writes it; the two text objects are made all
    // the same and found by path below.
    wideFace(button, size, colors::sky, nullptr, "", 30.f);
    auto* face = button->addComponent<OptionCaption>();
    face->caption = std::move(caption);
    if (hw::Transform* t = button->transform().find("Plate/Text")) face->text = t->gameObject().getComponent<hw::Text>();
    if (hw::Transform* t = button->transform().find("Plate/TextShadow")) face->shadow = t->gameObject().getComponent<hw::Text>();
    hw::Ref<OptionCaption> faceRef(face);
    // The order counts: the next choice is made first and the caption asked for afterwards, or the
    // face would stay one step behind.
    addButton(button, button)->addOnClick([faceRef, next = std::move(next)] {
        next();
        if (OptionCaption* c = faceRef.get()) c->refresh();
    });
}

// Shows the graphics preset in force and the frame rate it aims for on its button.
class GraphicsCaption : public hw::Behaviour {
public:
    hw::Ref<hw::Text> preset, frameRate;
    void onEnable() override { refresh(); }
    void refresh() {
        if (hw::Text* t = preset.get()) t->text = hw::tr(GraphicsChoice::Caption());
        if (hw::Text* t = frameRate.get()) t->text = hw::tr(GraphicsChoice::FrameRateCaption());
    }
};

// Builds the page in two layers: the board with the control cards, which slides in as a whole, and
// elements placed directly on the page, such as the header and the bottom row.
void buildSettingsPage(GameObject* canvas, MenuHandler* m) {
    GameObject* page = &ui::makeElement(canvas, "Setting_Page", Placement::fill())->gameObject();
    m->Setting_Page = page;

    m->BlackPanel_Sett = ui::makeImage(page, "BlackPanel_Sett", Placement::fill(), "", {0.02f, 0.04f, 0.1f, 0.72f});
    // Both bands are stretched over the full width and 12 units thick. Their pivots lie on the
    // screen's edge, so a vertical scale animation grows them inwards.
    const Placement topBand{{0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}, {0.f, 0.f}, {0.f, 12.f}};
    const Placement bottomBand{{0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.f}, {0.f, 0.f}, {0.f, 12.f}};
    m->up_strip2 = ui::makeImage(page, "up_strip2", topBand, "", kAmber);
    m->down_strip2 = ui::makeImage(page, "down_strip2", bottomBand, "", kAmber);

    hw::Image* header = ui::makePanel(page, "up_panel2", Placement::centered({0.f, 272.f}, {560.f, 104.f}), colors::sky);
    boldText(&header->gameObject(), "Title", Placement::fill(), hw::tr("SETTINGS"), 60.f);
    m->up_panel2 = header;
    hw::Image* gear = ui::makeImage(page, "Settings", Placement::centered({-236.f, 276.f}, {92.f, 92.f}), "ui/icon_settings");
    gear->preserveAspect = true;
    hw::sitOn(&gear->gameObject(), &header->gameObject());
    m->Settings = gear;

    GameObject* board = &ui::makeElement(page, "SettingsBoard", Placement::centered({0.f, -22.f}, {820.f, 430.f}))
                             ->gameObject();
    auto* slide = m->gameObject().addComponent<hw::PanelSlideAnimator>();
    // Only the board slides. The dark panel, the bands and the header are handed to the handler
    // one by one instead.
    slide->panels = {board};
    slide->edge = hw::PanelSlideAnimator::Edge::Bottom;
    slide->startHidden = true;
    m->script_settingsUI = slide;

    m->Panel_Sett = ui::makePanel(board, "Panel_Sett", Placement::fill());
    hw::markBacking(&m->Panel_Sett->gameObject());
    m->Changecontrl_Text = boldText(board, "Changecontrl_Text", Placement::centered({0.f, 168.f}, {760.f, 60.f}),
                                    hw::tr("CHOOSE YOUR CONTROLS"), 40.f, colors::ink);

    auto* choice = board->addComponent<ControlChoice>();
    struct Option {
        const char* card;
        const char* picture;
        const char* pictureName;
        const char* caption;
        const char* captionName;
        float x;
        // The value written to GameManager::ChangeControls on a press. ControlChoice tests for the
        // same 2, so the two places have to agree.
        int controls;
    };
    const Option options[] = {
        {"btn_sterring", "ui/wheel", "sterring", "STEERING WHEEL", "sterring_Text", -190.f, 2},
        {"btn_joystick", "menu/joystick_pic", "joystick", "JOYSTICK", "joystick_Text", 190.f, 1},
    };
    for (const Option& o : options) {
        hw::Image* card = ui::makeImage(board, o.card, Placement::centered({o.x, -10.f}, {330.f, 250.f}), "ui/round_rect",
                                        kPaleCard);
        // Copied out because the action runs long after the loop and its option have gone. It
        // needs no refresh call, as ControlChoice reads the setting in each late frame.
        const int controls = o.controls;
        card->gameObject().addComponent<hw::Button>()->addOnClick([controls] { GameManager::ChangeControls = controls; });
        hw::Image* picture = ui::makeImage(&card->gameObject(), o.pictureName, Placement::centered({0.f, 22.f}, {150.f, 150.f}),
                                           o.picture);
        picture->preserveAspect = true;
        hw::Text* caption = boldText(&card->gameObject(), o.captionName, Placement::centered({0.f, -92.f}, {310.f, 50.f}),
                                     hw::tr(o.caption), 32.f, colors::ink);
        if (o.controls == 2) {
            m->sterring = picture;
            m->sterring_Text = caption;
            choice->steeringCard = card;
        } else {
            m->joystick = picture;
            m->joystick_Text = caption;
            choice->joystickCard = card;
        }
    }
    // Starts in the middle of the board; ControlChoice moves it to the chosen card in its first
    // late frame. It is made after the cards so that it lies over them.
    hw::Image* check = ui::makeImage(board, "integer", Placement::centered({0.f, 0.f}, {72.f, 72.f}), "menu/check_badge");
    check->preserveAspect = true;
    check->raycastTarget = false;
    m->integer = check;
    // The tick badge is put on the chosen card.
    hw::sitOn(&check->gameObject(), board);
    choice->badge = &check->gameObject();

    // Belongs to the page, while the switch it describes is made in buildSharedButtons. The switch
    // ends 126 units below the top edge and the caption begins at 130, so the two positions go
    // together.
    boldText(page, "SoundCaption", corner({1.f, 1.f}, {-84.f, -150.f}, {160.f, 40.f}), hw::tr("SOUND"), 28.f);

    // The driving lesson again: City Level 1 with the tutorial.
    hw::Button* replay = ui::makeButton(board, "btn_replayTutorial", Placement::centered({0.f, -178.f}, {400.f, 64.f}),
                                        hw::tr("REPLAY TUTORIAL"), {}, colors::grass);
    replay->addOnClick(replay->gameObject().addComponent<TutorialReplay>(), "ReplayTutorial");
    // The speedometer's unit: a press switches between miles and kilometres per hour.
    optionButton(page, "btn_speedUnit", corner({0.f, 0.f}, {200.f, 64.f}, {330.f, 84.f}), {330.f, 84.f},
                 [] { return hw::tr(SpeedDisplay::UsesMiles() ? "SPEED IN MPH" : "SPEED IN KM/H"); }, SpeedDisplay::SwitchUnit);
    // The bottom row, from the left: speed unit, language, graphics preset, reversing aid, and
    // the shared buttons' corner.
    // The language, by its own name: a press shows the next one on offer, at once.
    optionButton(page, "btn_language", corner({0.f, 0.f}, {475.f, 64.f}, {200.f, 84.f}), {200.f, 84.f},
                 [] {
                     const std::string name = hw::translation::languageName();
                     // The language's name is shown as it stands, so that it can be recognised by
                     // someone who cannot read the present language. Only the word for an empty
                     // name is translated.
                     return name.empty() ? hw::tr("DEFAULT") : name;
                 },
                 chooseNextLanguage);
    // The reversing aid: a press moves it on from first levels to on, to off.
    optionButton(page, "btn_reversingAid", corner({1.f, 0.f}, {-362.f, 64.f}, {146.f, 84.f}), {146.f, 84.f},
                 [] {
                     const ReversingAid::Mode mode = ReversingAid::CurrentMode();
                     // Any mode other than On and Off reads as first levels. The line break keeps
                     // the long text within a button just 146 wide.
                     return mode == ReversingAid::On    ? hw::tr("REVERSING AID\nON")
                            : mode == ReversingAid::Off ? hw::tr("REVERSING AID\nOFF")
                                                        : hw::tr("REVERSING AID\nFIRST LEVELS");
                 },
                 ReversingAid::SwitchMode);
    // The graphics preset: a press goes low, medium, high and round again.
    hw::Button* graphics = ui::makeButton(page, "btn_graphics", corner({0.f, 0.f}, {690.f, 64.f}, {200.f, 84.f}), "",
                                          {}, colors::grape);
    // From the left edge, the speed unit ends at 365, the language covers 375 to 575 and this
    // button 590 to 790. The reversing aid begins 435 from the right edge, so the row needs a
    // canvas at least 1225 wide.
    auto* shown = graphics->gameObject().addComponent<GraphicsCaption>();
    shown->preset = boldText(&graphics->gameObject(), "Text", Placement::centered({0.f, 14.f}, {196.f, 36.f}), "", 21.f);
    shown->frameRate = boldText(&graphics->gameObject(), "Fps", Placement::centered({0.f, -20.f}, {196.f, 28.f}), "",
                                17.f, {1.f, 0.93f, 0.7f, 1.f});
    hw::Ref<GraphicsCaption> shownRef(shown);
    // The preset moves on first, and then both lines are written again, since the frame rate can
    // change with it.
    graphics->addOnClick([shownRef] {
        GraphicsChoice::Next();
        if (GraphicsCaption* c = shownRef.get()) c->refresh();
    });
    // The keys and pad buttons, on a panel of their own.
    hw::Button* keys = ui::makeButton(page, "btn_keys", corner({1.f, 1.f}, {-264.f, -88.f}, {160.f, 92.f}), hw::tr("KEYS"),
                                      {}, colors::sun);
    keys->addOnClick(m, "KeysMenu");
}

// ---------------------------------------------------------------------------------------------
// Keys panel, over the settings page

void buildKeysPage(GameObject* canvas, MenuHandler* m) {
    // Builds a table of actions with two key cells and a pad cell each. The cells start without
    // text; KeysPage gets the labels in its rows, and every press names the action and the cell it
    // is for.
    GameObject* page = &ui::makeElement(canvas, "Keys_Page", Placement::fill())->gameObject();
    auto* keys = page->addComponent<KeysPage>();
    m->Keys_Page = keys;
    // Takes every press that misses the panel, so nothing beneath reacts.
    ui::makeImage(page, "KeysBackdrop", Placement::fill(), "", {0.02f, 0.04f, 0.1f, 0.8f});
    hw::Image* panel = ui::makePanel(page, "KeysPanel", Placement::centered({0.f, 0.f}, {1040.f, 640.f}));
    GameObject* board = &panel->gameObject();
    hw::Image* header = ui::makePanel(board, "KeysTitle", Placement::centered({0.f, 284.f}, {400.f, 84.f}), colors::sky);
    boldText(&header->gameObject(), "Title", Placement::fill(), hw::tr("KEYS"), 48.f);

    constexpr float kColumnX[] = {-262.f, 262.f};
    constexpr float kTopRow = 176.f, kRowPitch = 50.f;
    for (float x : kColumnX) {
        // The offsets and widths of the last three heads match those of the cells further down,
        // which keeps each head over its column.
        const struct {
            const char* text;
            float at, width;
        } heads[] = {{"ACTION", -160.f, 170.f}, {"KEY", -20.f, 88.f}, {"OTHER", 74.f, 88.f}, {"PAD", 172.f, 96.f}};
        for (const auto& h : heads)
            boldText(board, std::string("Head_") + h.text, Placement::centered({x + h.at, kTopRow + 44.f}, {h.width, 30.f}),
                     hw::tr(h.text), 18.f, {0.38f, 0.45f, 0.6f, 1.f});
    }
    hw::Ref<KeysPage> keysRef(keys);
    for (int i = 0; i < kGameActionCount; ++i) {
        const auto action = static_cast<GameAction>(i);
        // Eight rows to a column: action 10 goes to the second column, third row, at y 76. There
        // are two column positions, so more than 16 actions would read past the end of kColumnX.
        const float x = kColumnX[i / 8];
        const float y = kTopRow - kRowPitch * static_cast<float>(i % 8);
        // This name goes into the object names, while the caption is what the player reads and is
        // translated.
        const std::string name = GameKeys::StoreName(action);
        boldText(board, "Action_" + name, Placement::centered({x - 160.f, y}, {170.f, 40.f}),
                 hw::tr(GameKeys::Caption(action)), 19.f, colors::ink, hw::TextAlign::MiddleLeft);
        // The three labels are filled in by the loop over the cells, and the row is stored only
        // after that, because the list keeps a copy.
        KeysPage::Row row{action, {}, {}, {}};
        const struct {
            const char* suffix;
            KeysPage::Cell cell;
            float at, width;
            glm::vec4 color;
        } cells[] = {{"_1", KeysPage::Cell::Key1, -20.f, 88.f, colors::sky},
                     {"_2", KeysPage::Cell::Key2, 74.f, 88.f, colors::sky},
                     {"", KeysPage::Cell::Pad, 172.f, 96.f, colors::grape}};
        for (const auto& c : cells) {
            const std::string cellName = (c.cell == KeysPage::Cell::Pad ? "Pad_" : "Key_") + name + c.suffix;
            const KeysPage::Cell cell = c.cell;
            hw::Button* b = ui::makeButton(board, cellName, Placement::centered({x + c.at, y}, {c.width, 42.f}), "", [keysRef, action, cell] {
                if (KeysPage* k = keysRef.get()) k->Listen(action, cell);
            }, c.color);
            // The line below picks one of the row's three fields by cell and assigns to it: a
            // conditional whose branches are all variables of one type can stand on the left of an
            // assignment.
            hw::Text* label = boldText(&b->gameObject(), "Text", Placement::fill(4.f), "", 17.f);
            (cell == KeysPage::Cell::Key1 ? row.key1 : cell == KeysPage::Cell::Key2 ? row.key2 : row.pad) = label;
        }
        keys->rows.push_back(row);
    }
    keys->message = boldText(board, "KeysMessage", Placement::centered({0.f, -236.f}, {980.f, 36.f}), "", 22.f,
                             colors::tomato);
    ui::makeButton(board, "btn_resetKeys", Placement::centered({-190.f, -282.f}, {400.f, 62.f}), hw::tr("RESET TO DEFAULTS"),
                   [keysRef] {
                       if (KeysPage* k = keysRef.get()) k->ResetToDefaults();
                   }, colors::tomato);
    ui::makeButton(board, "btn_keysBack", Placement::centered({250.f, -282.f}, {240.f, 62.f}), hw::tr("BACK"), {}, colors::grass)
        ->addOnClick(m, "KeysBack");
    // Built last and as large as the canvas, the panel would cover the other pages and take their
    // presses if it were active from the start.
    page->setActive(false);
}

// ---------------------------------------------------------------------------------------------
// Buttons of the settings and level pages, above both

void buildSharedButtons(GameObject* canvas, MenuHandler* m) {
    // Added after the settings page and before the level page, so these buttons lie over the first
    // and under the second. The level page brings its own home and more-games buttons, LS_Home and
    // LS_Mg, in the same places and sizes.
    GameObject* layer = &ui::makeElement(canvas, "SharedButtons", Placement::fill())->gameObject();

    hw::Button* home = ui::makeIconButton(layer, "btn_home", corner({0.f, 1.f}, {84.f, -76.f}, {104.f, 104.f}),
                                          "ui/icon_home", {}, colors::sky);
    home->addOnClick(m, "GameTitle");
    collapse(&home->gameObject());
    m->btn_home = &home->gameObject();

    GameObject* more = &ui::makeElement(layer, "btn_moreGames", corner({1.f, 0.f}, {-160.f, 64.f}, {250.f, 84.f}))
                            ->gameObject();
    wideFace(more, {250.f, 84.f}, colors::grape, "menu/icon_grid", hw::tr("MORE GAMES"), 25.f);
    addButton(more, more)->addOnClick(moreGames);
    collapse(more);
    m->btn_moreGames = more;

    // A round switch: on the main page it stands at (3.08, 1.23), on the settings page at (1, 1).
    GameObject* sound = &ui::makeElement(layer, "btn_sound", corner({1.f, 1.f}, {-84.f, -76.f}, {100.f, 100.f}))
                             ->gameObject();
    hw::Image* disc = ui::makeImage(sound, "Face", Placement::fill(), "ui/round_button", colors::tomato);
    disc->preserveAspect = true;
    hw::Image* icon = ui::makeImage(&disc->gameObject(), "Btn_Sound", Placement::fill(24.f), "ui/icon_sound_on");
    icon->preserveAspect = true;
    icon->raycastTarget = false;
    auto* button = sound->addComponent<hw::Button>();
    // Set by hand, as addButton looks for a child called "Plate" and this button has a round face
    // instead.
    button->targetGraphic = disc;
    button->addOnClick(m, "SwitchSound");
    // Evens out the uneven scale on the main page: at (3.08, 1.23) the disc shows at about 1.03
    // times its size, and at (1, 1) exactly at its size.
    sound->addComponent<EvenFace>()->face = &disc->gameObject();
    collapse(sound);
    m->btn_sound = sound;
    m->Btn_Sound = icon;
    // The first picture is for sound on and the second for sound off; the order must stay, since
    // the list has no other labels.
    m->OnOff_Btns = {hw::findSprite("ui/icon_sound_on"), hw::findSprite("ui/icon_sound_off")};
}

// ---------------------------------------------------------------------------------------------
// Level page

LevelSelectionManager* buildLevelPage(GameObject* canvas, MenuHandler* m) {
    // Builds the level strip and all that surrounds it. Cards are made once for the largest theme;
    // after that ThemeCards fits them to the theme chosen and StripScroll fits the strip's length
    // and bar.
    GameObject* page = &ui::makeElement(canvas, "LevelSelection_Page", Placement::fill())->gameObject();
    m->LevelSelection_Page = page;
    auto* levels = page->addComponent<LevelSelectionManager>();

    hw::Image* map = ui::makeImage(page, "mg_map", Placement::fill(), "menu/map");
    map->raycastTarget = false;
    collapse(&map->gameObject());
    m->mg_map = &map->gameObject();

    // Header: a band that the page stretches to three times its height, the title plate, the
    // theme tabs. Slides in from the top.
    GameObject* header = &ui::makeElement(page, "LS_Header", Placement::fill())->gameObject();
    auto* slide = m->gameObject().addComponent<hw::PanelSlideAnimator>();
    slide->panels = {header};
    slide->edge = hw::PanelSlideAnimator::Edge::Top;
    slide->startHidden = true;
    m->scriptLevelUI = slide;
    // The pivot is on the top edge, so stretching the band's 40 units to three times the height
    // makes it reach 120 down, exactly to where up_strip lies.
    GameObject* band = &ui::makeImage(header, "up_panel", {{0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}, {0.f, 0.f}, {0.f, 40.f}}, "",
                                      {kNavy.r, kNavy.g, kNavy.b, 0.9f})
                            ->gameObject();
    collapse(band);
    hw::markBacking(band);
    m->up_panel = band;
    GameObject* strip = &ui::makeImage(header, "up_strip", {{0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}, {0.f, -120.f}, {0.f, 8.f}},
                                       "", kAmber)
                             ->gameObject();
    collapse(strip);
    m->up_strip = strip;
    hw::Image* title = ui::makeImage(header, "levelTitle", corner({0.5f, 1.f}, {0.f, -60.f}, {150.f, 32.f}),
                                     "ui/round_rect", colors::sky);
    title->raycastTarget = false;
    boldText(&title->gameObject(), "Text", Placement::fill(), hw::tr("SELECT LEVEL"), 19.f);
    collapse(&title->gameObject());
    m->levelTitle = title;
    hw::Ref<MenuHandler> menu(m);
    makeThemeTabs(header, {0.f, 190.f}, [menu](int n) {
        if (MenuHandler* h = menu.get()) h->ThemeSelected(n);
    });

    // The strip window: its world x is kWindowWorldX, its rect is centred on the page.
    Placement windowAt = Placement::centered({kWindowWorldX, 0.f}, kWindowSize);
    // The pivot lies far outside the rect, at about (2.05, 0.56). From a position of 1829, going
    // back (2.05 - 0.5) * 1180 = 1829 units lands the rect's middle on x 0, and in the same way on
    // y -20. Changing the window's size keeps this true.
    windowAt.pivot = {kWindowWorldX / kWindowSize.x + 0.5f, 0.5f - kWindowY / kWindowSize.y};
    GameObject* window = &ui::makeElement(page, "LS_Window", windowAt)->gameObject();
    window->addComponent<hw::RectMask>();
    // Created at rest: pivot and position are both 6518 from the left, so the strip's left end
    // meets that of the window.
    Placement stripAt{{0.f, 0.5f}, {0.f, 0.5f}, {kStripRestX / kStripLength, 0.5f}, {kStripRestX, -20.f},
                      {kStripLength, kWindowSize.y}};
    GameObject* viewport = &ui::makeElement(window, "LS_ViewPort", stripAt)->gameObject();
    m->LS_ViewPort = viewport;

    hw::Image* road = ui::makeImage(viewport, "Road", {{0.f, 0.5f}, {1.f, 0.5f}, {0.5f, 0.5f}, {0.f, -130.f}, {0.f, 34.f}},
                                    "", rgb(70, 74, 88));
    road->raycastTarget = false;
    hw::markBacking(&road->gameObject());
    ui::makeImage(viewport, "RoadLine", {{0.f, 0.5f}, {1.f, 0.5f}, {0.5f, 0.5f}, {0.f, -130.f}, {0.f, 4.f}}, "",
                  rgb(255, 214, 80))
        ->raycastTarget = false;
    hw::Image* flag = ui::makeImage(viewport, "StartFlag", Placement::at({0.f, 0.5f}, {kSlot * 0.5f - 60.f, 0.f}, {130.f, 130.f}),
                                    "menu/flag");
    flag->raycastTarget = false;
    boldText(viewport, "StartText", Placement::at({0.f, 0.5f}, {kSlot * 0.5f - 60.f, -92.f}, {220.f, 50.f}), hw::tr("START"), 38.f);

    std::vector<LevelCard> cards;
    // The handler has fields for ten cards. Further cards are still built and listed, and
    // ThemeCards gives them their size when no animation does.
    hw::Ref<GameObject> MenuHandler::*items[] = {&MenuHandler::mg_lvl1, &MenuHandler::mg_lvl2, &MenuHandler::mg_lvl3,
                                                 &MenuHandler::mg_lvl4, &MenuHandler::mg_lvl5, &MenuHandler::mg_lvl6,
                                                 &MenuHandler::mg_lvl7, &MenuHandler::mg_lvl8, &MenuHandler::mg_lvl9,
                                                 &MenuHandler::mg_lvl10};
    auto* shown = page->addComponent<ThemeCards>();
    shown->slot = kSlot;
    for (int n = 1; n <= mostLevels(); ++n) {
        // The first slot is kept free for the start flag, so card 1 is centred at 624 and card 10
        // at 4368.
        const float x = kSlot * static_cast<float>(n) + kSlot * 0.5f;
        GameObject* holder = &ui::makeElement(viewport, "mg_lvl" + std::to_string(n),
                                              corner({0.f, 0.5f}, {x, 30.f}, {kCardSize, kCardSize}))
                                  ->gameObject();
        holder->transform().setLocalScale({0.f, 0.f, 1.f});
        GameObject* face = &ui::makeElement(holder, "Card", Placement::fill())->gameObject();
        // The holder takes the page's uneven scale animations and the face below it evens them
        // out, which is why the card is not built on the holder itself.
        holder->addComponent<EvenFace>()->face = face;
        // Theme 1 is the City, used as a first picture. ThemeCards puts in the picture of the
        // theme shown in its late frame.
        cards.push_back(makeLevelCard(face, n, kCardSize, tileName(1, n)));
        if (n <= static_cast<int>(std::size(items))) m->*items[n - 1] = holder;
        levels->mg_lvlShow.push_back(holder);
        shown->holders.emplace_back(holder);
    }
    // The x of 0 does not last: ThemeCards moves the sign behind the last card of the theme shown.
    hw::Image* soon = ui::makePanel(viewport, "MoreSoon", Placement::at({0.f, 0.5f}, {0.f, 10.f}, {420.f, 200.f}),
                                    {kNavy.r, kNavy.g, kNavy.b, 0.85f});
    soon->raycastTarget = false;
    boldText(&soon->gameObject(), "Text", Placement::fill(16.f), hw::tr("MORE LEVELS\nCOMING SOON"), 40.f, kAmber);
    shown->moreSoon = &soon->gameObject();
    // Copied once the loop is done, so that cards and holders have the same length and order.
    shown->cards = cards;
    // The empty theme makes the presses follow the tab chosen at that moment.
    wireCards(levels, cards, "");
    // The numbers are places in the themes table: 0 snow, 1 city, 2 desert.
    levels->mg_snowPointer = themePictures(0);
    levels->mg_cityPointer = themePictures(1);
    levels->mg_desertPointer = themePictures(2);

    hw::Scrollbar* bar = ui::makeScrollbar(page, "levelsHorizontalScrollbar", Placement::centered({-40.f, -214.f}, {900.f, 26.f}),
                                           hw::SlideDirection::LeftToRight, kWindowSize.x / kStripLength);
    levels->levelsHorizontalScrollbar = bar;
    auto* scroll = page->addComponent<StripScroll>();
    // Both references are needed: with either missing, StripScroll::onLateFrame leaves the strip
    // and the bar as they are.
    scroll->strip = viewport;
    scroll->bar = bar;
    hw::Ref<LevelSelectionManager> levelsRef(levels);
    ui::makeIconButton(page, "btn_ShowLevel", Placement::centered({456.f, -218.f}, {56.f, 56.f}), "ui/arrow_right",
                       [levelsRef] {
                           if (LevelSelectionManager* l = levelsRef.get()) l->ShowCurrentUnlockedLevel();
                       },
                       colors::grass);

    GameObject* footer = &ui::makeImage(page, "down_strip", {{0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.f}, {0.f, 0.f}, {0.f, 128.f}}, "",
                                        {kNavy.r, kNavy.g, kNavy.b, 0.8f})
                              ->gameObject();
    collapse(footer);
    hw::markBacking(footer);
    m->down_strip = footer;

    makeLevelNotice(page, {0.f, -150.f});

    hw::Button* back = ui::makeIconButton(page, "btn_Back", corner({0.f, 0.f}, {84.f, 64.f}, {100.f, 100.f}),
                                          "ui/arrow_left", {}, colors::sun);
    back->addOnClick(m, "GameTitle");
    collapse(&back->gameObject());
    m->btn_Back = &back->gameObject();

    // Over the shared home and more-games buttons, so the page shows one of each.
    hw::Button* home = ui::makeIconButton(page, "LS_Home", corner({0.f, 1.f}, {84.f, -76.f}, {104.f, 104.f}),
                                          "ui/icon_home", {}, colors::sky);
    home->addOnClick(m, "GameTitle");
    collapse(&home->gameObject());
    hw::sitOn(&home->gameObject(), header);
    m->LS_Home = &home->gameObject();
    GameObject* more = &ui::makeElement(page, "LS_Mg", corner({1.f, 0.f}, {-160.f, 64.f}, {250.f, 84.f}))->gameObject();
    wideFace(more, {250.f, 84.f}, colors::grape, "menu/icon_grid", hw::tr("MORE GAMES"), 25.f);
    addButton(more, more)->addOnClick(moreGames);
    collapse(more);
    m->LS_Mg = more;

    // Every level of the chosen theme on one page of its own.
    auto* themes = page->addComponent<ThemeSelection>();
    hw::Ref<ThemeSelection> themesRef(themes);
    GameObject* all = &ui::makeElement(page, "btn_AllLevels", corner({0.5f, 0.f}, {0.f, 64.f}, {300.f, 84.f}))->gameObject();
    wideFace(all, {300.f, 84.f}, colors::sky, "menu/icon_grid", hw::tr("ALL LEVELS"), 28.f);
    addButton(all, all)->addOnClick([themesRef] {
        // The theme is looked up at the press, not when the page is built. SelectTheme counts from
        // 1, so the City, at index 1, is passed as 2.
        if (ThemeSelection* t = themesRef.get()) t->SelectTheme(themeIndex(StaticVariables::sv_themeSelected) + 1);
    });

    return levels;
}

// Returns the first object with the name, or null if there is none; the caller stores the result
// either way.
GameObject* sceneObjectNamed(hw::Scene& scene, const char* name) {
    for (const auto& o : scene.objects())
        if (o->name == name) return o.get();
    return nullptr;
}

bool sceneHasCamera(hw::Scene& scene) {
    for (const auto& o : scene.objects())
        if (o->getComponent<hw::Camera>()) return true;
    return false;
}

// Creates a looping track at volume 0, so nothing is heard until something raises it. The object's
// name is its only link to the caller here, which drops the returned pointer.
hw::AudioSource* music(const char* name, const char* clip) {
    auto* source = hw::createObject(name)->addComponent<hw::AudioSource>();
    source->clip = hw::findClip(clip);
    source->loop = true;
    source->volume = 0.f;
    return source;
}

} // namespace

void buildMenuScene(hw::SceneBuild& build) {
    registerMenuSprites();
    hw::Scene& scene = build.scene();
    GameObject* menuCamera = sceneObjectNamed(scene, "MenuCamera");
    // Decides below whether a painted sky is needed: with no camera in the scene there is nothing
    // to see behind the canvas.
    const bool world = sceneHasCamera(scene);

    music("Menu_BG", "music_menu");
    music("LS_BG", "music_level_page");

    GameObject* handler = hw::createObject("MenuHandler");
    auto* m = handler->addComponent<MenuHandler>();
    m->mg_menuCamera = menuCamera;

    GameObject* canvas = &ui::makeScreenCanvas("MenuCanvas")->gameObject();
    // Without a 3D scene behind the menu, a painted sky stands in for it.
    if (!world) ui::makeImage(canvas, "Backdrop", Placement::fill(), "ui/backdrop")->raycastTarget = false;
    // The order of these calls sets what lies over what, and the keys panel must stay last to
    // cover all the pages. The main page also has to exist before makeStoreNotice, which uses
    // m->Menu_Page.
    buildMainPage(canvas, m);
    buildSettingsPage(canvas, m);
    buildRecordsPages(canvas, m);
    buildSharedButtons(canvas, m);
    buildLevelPage(canvas, m);
    buildKeysPage(canvas, m);
    // Below the sound switch and beside the title, clear of the main page's buttons.
    makeNewUIOverlay(canvas, 0.72f, 40.f);
    // On the main page just above its bottom bar, clear of the title and the play button.
    makeStoreNotice(m->Menu_Page, Placement::at({0.5f, 0.f}, {0.f, 180.f}, {900.f, 44.f}));
}

// Returns a function that builds the scene when it is run, which can be much later, so the theme's
// name is taken by value and copied into it.
hw::SceneBuilder themeLevelsScene(std::string theme) {
    return [theme](hw::SceneBuild&) {
        registerMenuSprites();
        // Also chooses the tint and the title, which therefore have to be in the order of the
        // themes table and have an entry for every theme.
        const int index = themeIndex(theme);
        const int count = themes()[static_cast<size_t>(index)].levels;
        static const glm::vec4 tints[] = {{0.82f, 0.92f, 1.f, 1.f}, {1.f, 1.f, 1.f, 1.f}, {1.f, 0.9f, 0.72f, 1.f}};
        static const char* const titles[] = {"SNOW LEVELS", "CITY LEVELS", "DESERT LEVELS"};

        GameObject* canvas = &ui::makeScreenCanvas("ThemeCanvas")->gameObject();
        ui::makeImage(canvas, "Backdrop", Placement::fill(), "menu/map", tints[index])->raycastTarget = false;
        ui::makeImage(canvas, "up_panel", {{0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}, {0.f, 0.f}, {0.f, 120.f}}, "",
                      {kNavy.r, kNavy.g, kNavy.b, 0.9f});
        ui::makeImage(canvas, "up_strip", {{0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}, {0.f, -120.f}, {0.f, 8.f}}, "", kAmber);
        hw::Image* title = ui::makeImage(canvas, "levelTitle", corner({0.5f, 1.f}, {0.f, -60.f}, {480.f, 96.f}),
                                         "ui/round_rect", colors::sky);
        boldText(&title->gameObject(), "Text", Placement::fill(), hw::tr(titles[index]), 54.f);

        // From here on this local variable hides the function themes() in the scene builder, which
        // is why the level count is read further up.
        auto* themes = hw::createObject("ThemeSelection")->addComponent<ThemeSelection>();
        hw::Ref<ThemeSelection> themesRef(themes);
        GameObject* tabs = &ui::makeElement(canvas, "ThemeTabs", Placement::fill())->gameObject();
        makeThemeTabs(tabs, {0.f, 190.f}, [themesRef](int n) {
            if (ThemeSelection* t = themesRef.get()) t->SelectTheme(n);
        }, theme);

        GameObject* grid = &ui::makeElement(canvas, "Levels", Placement::centered({0.f, -50.f}, {1180.f, 440.f}))->gameObject();
        auto* levels = grid->addComponent<LevelSelectionManager>();
        // Tells the page how many levels there are, as this scene makes just the theme's own
        // cards.
        levels->totalLevels = count;
        // Rows of five, or of ten for a theme of more than ten levels, centred in the grid.
        std::vector<LevelCard> cards;
        const int columns = count > 10 ? 10 : 5;
        // Division rounded up: 7 levels in rows of five give (7 + 4) / 5 = 2 rows.
        const int rows = (count + columns - 1) / columns;
        const float pitchX = 1180.f / static_cast<float>(columns);
        // Rows are at most 215 apart and get closer when there are more than two, so that they
        // share the grid's height of 440.
        const float pitchY = std::min(215.f, 440.f / static_cast<float>(rows));
        // The smallest limit wins and leaves room between cards. Ten levels give columns 236
        // apart, rows 215 apart and cards of 190; twenty give columns 118 apart and cards of 88.
        const float size = std::min({200.f, pitchX - 30.f, pitchY - 25.f});
        for (int n = 1; n <= count; ++n) {
            const int col = (n - 1) % columns, row = (n - 1) / columns;
            // Counts from the middle of a full row, so the first of five cards is at -472 and the
            // third at 0. A last row that is not full starts at the left like the others.
            const float x = pitchX * (static_cast<float>(col) - 0.5f * static_cast<float>(columns - 1));
            // y grows upwards, so the first row gets the highest value: 107.5 and -107.5 for two
            // rows.
            const float y = pitchY * (0.5f * static_cast<float>(rows - 1) - static_cast<float>(row));
            GameObject* face = &ui::makeElement(grid, "mg_lvl" + std::to_string(n), Placement::centered({x, y}, {size, size}))
                                    ->gameObject();
            cards.push_back(makeLevelCard(face, n, size, tileName(index, n)));
        }
        // The theme is fixed here, so a press on a card makes it the chosen theme before the level
        // is started.
        wireCards(levels, cards, theme);
        // Gets no holders and no sign: the cards' faces are switched directly and nothing has to
        // follow the last card.
        auto* shown = grid->addComponent<ThemeCards>();
        shown->pageTheme = theme;
        shown->cards = cards;
        makeLevelNotice(canvas, {0.f, -300.f});
        levels->mg_snowPointer = themePictures(0);
        levels->mg_cityPointer = themePictures(1);
        levels->mg_desertPointer = themePictures(2);

        GameObject* back = hw::createObject("BackToTheme");
        auto* backTo = back->addComponent<BackToTheme>();
        hw::Button* backButton = ui::makeIconButton(canvas, "btn_Back", corner({0.f, 1.f}, {84.f, -60.f}, {96.f, 96.f}),
                                                    "ui/arrow_left", {}, colors::sun);
        backButton->addOnClick(backTo, "ThemeScene");
        back->addComponent<BackKey>()->backButton = backButton;
    };
}
