/*
 * Plays the part of an ad service on the device itself: it builds promo cards, banners and a
 * pretend reward video from UI objects and tells listeners about them through report(). Each
 * format has a load that runs from loading to ready and is used up by a show. Time passes only in
 * advance(), which steps the loads, looks for presses on the banner and drives the card. One
 * interstitial or reward card can be up at a time, held in card_, while the banner lives apart in
 * banner_. The pictures are painted by makers that must be registered under their names before an
 * ad is built.
 */
#include "game/ads/local_ad_service.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/translation.h"
#include "engine/ui/sprite_painter.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "game/core/store_manager_zeth.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace hw;

namespace {

// --- What the house ads promote ---------------------------------------------------------------

struct Promo {
    const char* theme;   // the theme shown, or the theme behind the truck
    int truck;           // 0..4 for T1..T5, -1 for a theme card
    // Titles and taglines are translated when shown; the title also goes out untranslated in the
    // log line and as the detail of some reports.
    const char* title;
    const char* tagline;
    glm::vec4 colour;    // the card's colour
};

// Shown in this order and then from the start again; interstitials and reward videos share one
// counter, banners have their own. A theme must be one that registerAdSprites has a painter for,
// and a truck number indexes both kTruckColours and the shop's price list.
const std::array<Promo, 8> kPromos = {{
    {"Snow", -1, "SNOW THEME", "Icy passes, avalanches and frozen bridges.", {0.18f, 0.5f, 0.94f, 1.f}},
    {"City", 1, "TRUCK T2", "More torque for longer trailers.", {0.13f, 0.36f, 0.8f, 1.f}},
    {"City", -1, "CITY THEME", "Traffic lights, busy lanes and tight docks.", {0.98f, 0.55f, 0.12f, 1.f}},
    {"Desert", 2, "TRUCK T3", "A heavy hauler for oil tanks and pipes.", {0.12f, 0.6f, 0.3f, 1.f}},
    {"Desert", -1, "DESERT THEME", "Race the clock across burning dunes.", {0.92f, 0.36f, 0.16f, 1.f}},
    {"Snow", 3, "TRUCK T4", "Climbs snowy passes without a slip.", {0.96f, 0.58f, 0.08f, 1.f}},
    {"City", 4, "TRUCK T5", "The king of the road. Nothing hauls more.", {0.2f, 0.2f, 0.26f, 1.f}},
    {"Snow", 0, "TRUCK T1", "Your first rig: light, quick and free.", {0.86f, 0.18f, 0.14f, 1.f}},
}};

// Body and trim colours of the five trucks.
const std::array<std::pair<glm::vec4, glm::vec4>, 5> kTruckColours = {{
    {{0.85f, 0.16f, 0.1f, 1.f}, {0.92f, 0.92f, 0.94f, 1.f}},
    {{0.12f, 0.32f, 0.75f, 1.f}, {0.95f, 0.8f, 0.2f, 1.f}},
    {{0.1f, 0.55f, 0.25f, 1.f}, {0.9f, 0.9f, 0.86f, 1.f}},
    {{0.95f, 0.6f, 0.1f, 1.f}, {0.2f, 0.2f, 0.2f, 1.f}},
    {{0.1f, 0.1f, 0.12f, 1.f}, {0.85f, 0.7f, 0.3f, 1.f}},
}};

// Turns the index into the truck's number, so 1 gives "ads/truck_T2". Registration and use both
// build the name here, which keeps them in step.
std::string truckSprite(int truck) { return "ads/truck_T" + std::to_string(truck + 1); }
std::string themeSprite(const char* theme) { return std::string("ads/theme_") + theme; }

// "FREE", "5,000", "50,000".
std::string priceText(int price) {
    // A price of zero or below reads as free.
    if (price <= 0) return hw::tr("FREE");
    const std::string digits = std::to_string(price);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, this one included, are a multiple of
        // three. For 50000 that is at i = 2 with three left, giving "50,000"; the i > 0 test keeps
        // 100000 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// --- Pictures, painted at their first use ------------------------------------------------------

glm::vec4 rgb(float r, float g, float b, float a = 1.f) { return {r, g, b, a}; }

// Takes two opposite corners and hands roundRect a centre and half sizes: box(12, 50, 262, 172)
// becomes centre (137, 111) and half size (125, 61).
paint::Shape box(float x0, float y0, float x1, float y1, float radius = 0.f) {
    return paint::roundRect({(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}, {(x1 - x0) * 0.5f, (y1 - y0) * 0.5f}, radius);
}

// Paints the truck from the side, facing right, on a 400 by 200 picture with y going up. Later
// shapes cover earlier ones, so the order of the fills matters. The index must be 0 to 4, because
// it picks the colours directly.
std::shared_ptr<Sprite> paintTruck(int truck) {
    using namespace paint;
    const glm::vec4 body = kTruckColours[static_cast<size_t>(truck)].first;
    const glm::vec4 trim = kTruckColours[static_cast<size_t>(truck)].second;
    // The alpha factor stays 1, so the shade gets darker without turning see-through.
    const glm::vec4 dark = body * glm::vec4(0.62f, 0.62f, 0.62f, 1.f);
    Painter p(400, 200);
    p.fill(box(14, 10, 392, 30, 10), solid({0, 0, 0, 0.28f}), 8.f);
    // The trailer: a box with the truck's trim colour and a stripe of its body colour.
    p.fill(box(12, 50, 262, 172, 10), vertical(rgb(0.78f, 0.8f, 0.84f), rgb(0.98f, 0.98f, 1.f), 50, 172));
    // The trim colour is laid on at half alpha, so the light box painted just before still shows
    // through and the trailer is only tinted.
    p.fill(box(12, 50, 262, 172, 10), vertical(trim * glm::vec4(0.8f, 0.8f, 0.8f, 0.5f), trim * glm::vec4(1, 1, 1, 0.5f), 50, 172));
    p.fill(box(20, 92, 254, 110, 4), solid(body));
    // Five thin upright seams, at x = 50, 90, 130, 170 and 210.
    for (float x = 50.f; x < 250.f; x += 40.f) p.fill(box(x - 1.5f, 58, x + 1.5f, 164), solid({0, 0, 0, 0.12f}));
    p.fill(outline(box(12, 50, 262, 172, 10), 1.5f), solid({0, 0, 0, 0.35f}));
    // Chassis, cab, window, lights.
    p.fill(box(20, 40, 388, 56, 4), solid(rgb(0.18f, 0.19f, 0.22f)));
    // Growing the outline by 4 lifts the roof from 156 to 160, which is where the gradient below
    // ends.
    const Shape cab = grow(polygon({{276, 46}, {386, 46}, {386, 116}, {368, 156}, {290, 156}, {276, 146}}), 4.f);
    p.fill(cab, vertical(dark, body, 46, 160));
    p.fill(outline(cab, 1.5f), solid({0, 0, 0, 0.35f}));
    p.fill(polygon({{328, 110}, {376, 110}, {364, 146}, {328, 146}}), vertical(rgb(0.45f, 0.7f, 0.95f), rgb(0.85f, 0.95f, 1.f), 110, 146));
    p.fill(box(292, 108, 318, 146, 4), vertical(rgb(0.45f, 0.7f, 0.95f), rgb(0.85f, 0.95f, 1.f), 108, 146));
    p.fill(box(300, 70, 384, 76, 3), solid(trim));
    p.fill(box(384, 48, 396, 70, 3), solid(rgb(0.25f, 0.26f, 0.3f)));
    p.fill(circle({386, 88}, 7), solid(rgb(1.f, 0.92f, 0.55f)));
    p.fill(box(280, 156, 288, 190, 3), vertical(rgb(0.5f, 0.52f, 0.56f), rgb(0.85f, 0.86f, 0.9f), 156, 190));
    // The first three wheels carry the trailer and the last two the cab. Each is three circles
    // from large to small, tyre, rim and hub, so the order within the loop counts.
    for (float x : {58.f, 108.f, 214.f, 304.f, 354.f}) {
        p.fill(circle({x, 40}, 24), solid(rgb(0.12f, 0.12f, 0.14f)));
        p.fill(circle({x, 40}, 12), solid(rgb(0.78f, 0.8f, 0.84f)));
        p.fill(circle({x, 40}, 4), solid(rgb(0.3f, 0.3f, 0.34f)));
    }
    return p.toSprite(truckSprite(truck));
}

// A road running from the bottom edge towards the horizon, with a dashed centre line.
void paintRoad(paint::Painter& p, float horizon, glm::vec4 tarmac, glm::vec4 line) {
    using namespace paint;
    // The road is centred on x = 240, the middle of the 480 wide landscapes, and narrows from 200
    // at the bottom edge to 28 at the horizon.
    p.fill(polygon({{140, 0}, {340, 0}, {254, horizon}, {226, horizon}}), solid(tarmac));
    // Five dashes, at t = 0.06, 0.26, 0.46, 0.66 and 0.86 of the way up. With a horizon of 128 the
    // first one runs from about 7.7 to 19.2.
    for (float t = 0.06f; t < 0.9f; t += 0.2f) {
        const float y0 = horizon * t, y1 = horizon * (t + 0.09f);
        // Half widths shrink towards the horizon, from 5.64 at the foot of the first dash to 0.3
        // at the top of the last. Ending the loop below t = 0.9 keeps 1 - t - 0.09 above zero, so
        // a dash never turns inside out.
        const float w0 = 6.f * (1.f - t), w1 = 6.f * (1.f - t - 0.09f);
        p.fill(polygon({{240 - w0, y0}, {240 + w0, y0}, {240 + w1, y1}, {240 - w1, y1}}), solid(line));
    }
}

// Draws a pine standing at (x, y), with its sizes scaled by h apart from the fixed trunk width.
// The tip of the top tier lies at 1.08 h, a little above the nominal height.
void pine(paint::Painter& p, float x, float y, float h) {
    using namespace paint;
    p.fill(box(x - 3, y, x + 3, y + h * 0.25f), solid(rgb(0.35f, 0.24f, 0.16f)));
    for (int i = 0; i < 3; ++i) {
        // Each tier starts higher and is narrower than the one before: bases at 0.18, 0.42 and
        // 0.66 of h, half widths of 0.36, 0.28 and 0.20 of h.
        const float base = y + h * (0.18f + 0.24f * static_cast<float>(i)), w = h * (0.36f - 0.08f * static_cast<float>(i));
        p.fill(polygon({{x - w, base}, {x + w, base}, {x, base + h * 0.42f}}), solid(rgb(0.1f, 0.38f, 0.3f)));
        // The snow cap shares the tier's tip and starts 0.2 h above its base. The green is about
        // 0.52 w to each side there, so a cap of 0.5 w stays just inside it.
        p.fill(polygon({{x - w * 0.5f, base + h * 0.2f}, {x + w * 0.5f, base + h * 0.2f}, {x, base + h * 0.42f}}),
               solid(rgb(0.92f, 0.96f, 1.f)));
    }
}

// Painted from back to front: sky, sun, ridge, snow caps, snow field, road and pines. Moving a
// fill changes what covers what.
std::shared_ptr<Sprite> paintSnow() {
    using namespace paint;
    Painter p(480, 320);
    p.fill(box(0, 0, 480, 320), vertical(rgb(0.8f, 0.91f, 1.f), rgb(0.36f, 0.62f, 0.94f), 110, 320));
    p.fill(circle({390, 262}, 26), radial(rgb(1, 1, 0.95f), rgb(1, 1, 1, 0), {390, 262}, 48), 18.f);
    // These five points are also corners of the ridge polygon below. Change both together, or the
    // snow caps will no longer sit on the mountain tops.
    const std::vector<glm::vec2> peaks = {{70, 250}, {170, 200}, {260, 282}, {370, 214}, {450, 246}};
    p.fill(polygon({{0, 120}, {0, 190}, {70, 250}, {120, 196}, {170, 200}, {214, 236}, {260, 282}, {320, 220},
                    {370, 214}, {410, 232}, {450, 246}, {480, 220}, {480, 120}}),
           vertical(rgb(0.42f, 0.52f, 0.7f), rgb(0.6f, 0.7f, 0.86f), 120, 280));
    // The cap's last corner is the peak itself; the others form a ragged lower edge 21 to 31 units
    // beneath it.
    for (glm::vec2 k : peaks) {
        const float d = 26.f;
        p.fill(polygon({{k.x - d, k.y - d * 1.1f}, {k.x - d * 0.4f, k.y - d * 0.8f}, {k.x, k.y - d * 1.2f},
                        {k.x + d * 0.5f, k.y - d * 0.8f}, {k.x + d, k.y - d * 1.05f}, {k.x, k.y}}),
               solid(rgb(0.97f, 0.98f, 1.f)));
    }
    // The snow field's upper edge stays at 128 or higher, above the ridge's flat foot at 120, and
    // so hides it.
    p.fill(polygon({{0, 0}, {480, 0}, {480, 132}, {380, 150}, {250, 128}, {120, 146}, {0, 130}}),
           vertical(rgb(0.82f, 0.88f, 0.96f), rgb(0.98f, 0.99f, 1.f), 0, 150));
    paintRoad(p, 128, rgb(0.36f, 0.4f, 0.48f), rgb(1, 1, 1));
    // Each entry is a pine's x, its ground height y and its size h.
    for (glm::vec3 t : {glm::vec3(40, 70, 90), glm::vec3(86, 96, 64), glm::vec3(420, 60, 100), glm::vec3(380, 104, 60)})
        pine(p, t.x, t.y, t.z);
    return p.toSprite(themeSprite("Snow"));
}

std::shared_ptr<Sprite> paintCity() {
    using namespace paint;
    Painter p(480, 320);
    p.fill(box(0, 0, 480, 320), vertical(rgb(0.82f, 0.93f, 1.f), rgb(0.3f, 0.58f, 0.96f), 90, 320));
    // Far towers, each given as left, right and top; their feet are all at 80.
    const float backs[][3] = {{0, 60, 190}, {56, 110, 240}, {150, 200, 210}, {240, 290, 260}, {330, 380, 200}, {410, 480, 230}};
    for (const auto& b : backs) p.fill(box(b[0], 80, b[1], b[2]), solid(rgb(0.58f, 0.68f, 0.84f)));
    // Near towers: left, right, top and, as the last number, an index into faces.
    const float fronts[][4] = {{10, 90, 170, 0}, {100, 160, 220, 1}, {200, 280, 160, 2}, {310, 370, 250, 1}, {390, 470, 180, 0}};
    const glm::vec4 faces[] = {rgb(0.26f, 0.34f, 0.52f), rgb(0.34f, 0.3f, 0.5f), rgb(0.22f, 0.42f, 0.5f)};
    for (const auto& b : fronts) {
        p.fill(box(b[0], 80, b[1], b[2]), solid(faces[static_cast<int>(b[3])]));
        // Windows are 9 by 12, and the loop limits keep them inside the wall. The first tower gets
        // three rows of four. Columns step by 18, a multiple of 3, so the colour test comes out
        // the same along a whole row: the sums there start at 116, 138 and 160, and only the
        // middle row, divisible by 3, turns blue-grey.
        for (float y = 96.f; y < b[2] - 14.f; y += 22.f)
            for (float x = b[0] + 10.f; x < b[1] - 10.f; x += 18.f)
                p.fill(box(x, y, x + 9, y + 12, 1.5f),
                       solid(static_cast<int>(x + y) % 3 ? rgb(1.f, 0.88f, 0.45f) : rgb(0.6f, 0.72f, 0.9f)));
    }
    // The pavement reaches up to 82 and so covers the feet of the towers at 80.
    p.fill(box(0, 66, 480, 82), solid(rgb(0.78f, 0.8f, 0.84f)));
    p.fill(box(0, 0, 480, 66), solid(rgb(0.26f, 0.28f, 0.33f)));
    for (float x = 10.f; x < 480.f; x += 60.f) p.fill(box(x, 30, x + 32, 36, 2), solid(rgb(1.f, 0.9f, 0.4f)));
    for (float x : {130.f, 300.f}) {
        p.fill(box(x - 3, 82, x + 3, 118), solid(rgb(0.4f, 0.28f, 0.18f)));
        p.fill(circle({x, 130}, 20), solid(rgb(0.24f, 0.62f, 0.3f)));
    }
    return p.toSprite(themeSprite("City"));
}

std::shared_ptr<Sprite> paintDesert() {
    using namespace paint;
    Painter p(480, 320);
    p.fill(box(0, 0, 480, 320), vertical(rgb(1.f, 0.86f, 0.56f), rgb(0.98f, 0.5f, 0.28f), 110, 320));
    p.fill(circle({360, 236}, 70), radial(rgb(1, 0.96f, 0.75f, 0.8f), rgb(1, 0.9f, 0.6f, 0), {360, 236}, 90), 30.f);
    p.fill(circle({360, 236}, 40), solid(rgb(1.f, 0.96f, 0.76f)));
    // The flat-topped rocks end at 120, which the dunes painted next partly cover.
    p.fill(polygon({{0, 120}, {0, 150}, {30, 150}, {46, 192}, {140, 192}, {156, 150}, {250, 150}, {262, 172},
                    {320, 172}, {334, 150}, {480, 150}, {480, 120}}),
           solid(rgb(0.84f, 0.44f, 0.3f)));
    // The dunes are the tops of two huge circles centred far below the picture. Their crests lie
    // at -280 + 420 = 140 and -330 + 460 = 130.
    p.fill(circle({100, -280}, 420), solid(rgb(0.97f, 0.76f, 0.44f)));
    p.fill(circle({430, -330}, 460), solid(rgb(0.93f, 0.66f, 0.36f)));
    paintRoad(p, 136, rgb(0.42f, 0.38f, 0.36f), rgb(1.f, 0.85f, 0.3f));
    const glm::vec4 cactus = rgb(0.24f, 0.58f, 0.3f);
    // Each entry is x, ground y and scale. An arm is an upright piece plus a level one joining it
    // to the trunk; at scale 1.2 the trunk's line is 108 long instead of 90.
    for (glm::vec3 c : {glm::vec3(64, 60, 1.f), glm::vec3(410, 40, 1.2f)}) {
        const float s = c.z;
        p.fill(capsule({c.x, c.y}, {c.x, c.y + 90 * s}, 10 * s), solid(cactus));
        p.fill(capsule({c.x - 26 * s, c.y + 44 * s}, {c.x - 26 * s, c.y + 72 * s}, 7 * s), solid(cactus));
        p.fill(capsule({c.x - 26 * s, c.y + 44 * s}, {c.x, c.y + 44 * s}, 7 * s), solid(cactus));
        p.fill(capsule({c.x + 24 * s, c.y + 56 * s}, {c.x + 24 * s, c.y + 78 * s}, 7 * s), solid(cactus));
        p.fill(capsule({c.x + 24 * s, c.y + 56 * s}, {c.x, c.y + 56 * s}, 7 * s), solid(cactus));
    }
    return p.toSprite(themeSprite("Desert"));
}

std::shared_ptr<Sprite> paintClose() {
    using namespace paint;
    Painter p(128, 128);
    p.fill(unite(capsule({38, 38}, {90, 90}, 11), capsule({38, 90}, {90, 38}, 11)), solid(rgb(1, 1, 1)));
    return p.toSprite("ads/icon_close");
}

// Runs its body once, through the static's initialiser, so every show can call it cheaply. It
// installs the UI system first, because the cards also use the painted "ui/" sprites. Only makers
// are registered here; the painting waits until a picture is needed.
void registerAdSprites() {
    static const bool done = [] {
        ui::install();
        // The index is captured by value, as the maker runs after the loop variable is gone.
        for (int t = 0; t < 5; ++t) registerSpriteMaker(truckSprite(t), [t] { return paintTruck(t); });
        registerSpriteMaker(themeSprite("Snow"), paintSnow);
        registerSpriteMaker(themeSprite("City"), paintCity);
        registerSpriteMaker(themeSprite("Desert"), paintDesert);
        registerSpriteMaker("ads/icon_close", paintClose);
        return true;
    }();
    (void)done;
}

// --- Card parts -------------------------------------------------------------------------------

constexpr glm::vec4 kWhite{1.f, 1.f, 1.f, 1.f};
constexpr glm::vec4 kSoftWhite{1.f, 1.f, 1.f, 0.92f};
constexpr glm::vec4 kShade{0.02f, 0.03f, 0.07f, 0.84f};
// Colour of the close button's disc while the card still refuses to close.
constexpr glm::vec4 kLockedGrey{0.62f, 0.64f, 0.7f, 1.f};

// A root canvas under `parent` (it has no canvas of its own), drawn at `order`.
GameObject* makeAdCanvas(GameObject* parent, std::string name, int order) {
    GameObject* go = createObject(std::move(name), parent);
    go->addComponent<RectTransform>()->stretch();
    auto* canvas = go->addComponent<Canvas>();
    canvas->sortingOrder = order;
    return go;
}

Text* label(GameObject* parent, std::string name, const Placement& at, std::string text, float size, glm::vec4 colour = kWhite,
            bool bold = true, TextAlign align = TextAlign::MiddleCenter) {
    Text* t = ui::makeText(parent, std::move(name), at, std::move(text), size, colour, align);
    t->bold = bold;
    return t;
}

// The small "AD" tag real ads carry.
void adBadge(GameObject* card, glm::vec2 position) {
    // The position counts from the card's top left corner, which is also the badge's pivot: {62,
    // -36} means 62 to the right and 36 down.
    Image* badge = ui::makeImage(card, "AdBadge", Placement::at({0.f, 1.f}, position, {76.f, 40.f}), "ui/round_rect",
                                 ui::colors::sun);
    label(&badge->gameObject(), "Text", Placement::fill(), hw::tr("AD"), 24.f, ui::colors::ink);
}

// A darker, see-through copy of a colour for frames and tracks.
glm::vec4 deeper(glm::vec4 c, float alpha) { return {c.r * 0.45f, c.g * 0.45f, c.b * 0.45f, alpha}; }

} // namespace

// --- HouseAdCard ---------------------------------------------------------------------------------

void HouseAdCard::Close() {
    // Called by the close button's click. It only leaves a request, which advanceCard picks up on
    // its next step; before refreshCard has set closable, the click is ignored.
    if (closable) closeRequested = true;
}

// The component sits on the ad's root, so presses on plain pictures and texts climb up to it. A
// press on the close button stops at that button and does not count as a click on the ad.
void HouseAdCard::onPointerDown(const PointerEvent&) { ++presses; }

// --- LocalAdService ----------------------------------------------------------------------------

LocalAdService::LocalAdService(LocalAdSettings settings) : settings_(settings) {}

void LocalAdService::fail(AdFormat format, const std::string& why) { report({AdEventKind::Failed, format, false, why}); }

// An empty key is refused with a Failed report, and a repeated call changes nothing. The flag must
// be set before startLoad, which refuses without it. Only the reward video loads unasked;
// interstitials and banners wait for their load calls.
void LocalAdService::initialise(const std::string& appKey) {
    if (appKey.empty()) {
        fail(AdFormat::Interstitial, "no app key");
        return;
    }
    if (initialised_) return;
    initialised_ = true;
    startLoad(rewarded_, AdFormat::RewardedVideo);
}

// Starts the wait that advanceLoad counts down. A load already running or ready is left alone, so
// repeated requests neither restart the timer nor cause a second report.
void LocalAdService::startLoad(Load& load, AdFormat format) {
    if (!initialised_) {
        fail(format, "the service is not initialised");
        return;
    }
    if (load.loading || load.ready) return;
    load.loading = true;
    load.left = settings_.loadSeconds;
}

// With 1 s to wait and steps of 0.4 s, the load is ready on the third step. The state is changed
// before the report, so a listener may show the ad from inside its handler.
void LocalAdService::advanceLoad(Load& load, AdFormat format, float dt) {
    if (!load.loading) return;
    load.left -= dt;
    if (load.left > 0.f) return;
    load.loading = false;
    load.ready = true;
    report({AdEventKind::Availability, format, true, {}});
}

void LocalAdService::loadInterstitial() { startLoad(interstitial_, AdFormat::Interstitial); }
bool LocalAdService::isInterstitialReady() const { return interstitial_.ready; }
bool LocalAdService::isRewardedVideoAvailable() const { return rewarded_.ready; }

// Size and position are stored even when a banner is already loading or ready, so the latest
// request decides how the next one looks. A banner already on screen keeps its shape.
void LocalAdService::loadBanner(BannerSize size, BannerPosition position) {
    bannerSize_ = size;
    bannerPosition_ = position;
    startLoad(bannerLoad_, AdFormat::Banner);
}

// While this is set, advance() returns at once, which holds loads, count-downs and click reports
// where they are.
void LocalAdService::setPaused(bool paused) { paused_ = paused; }

// Ads hang under the host when one is set and alive. Otherwise they go under a root of their own,
// made on first need and kept through scene loads.
GameObject* LocalAdService::cardParent() {
    if (GameObject* h = host.get()) return h;
    if (!ownRoot_) {
        ownRoot_ = createObject("LocalAds");
        Engine::get().dontDestroyOnLoad(ownRoot_.get());
    }
    return ownRoot_.get();
}

// Builds the full-screen promo card. The request is refused with a Failed report while another
// card is up or when nothing is loaded. Showing uses up the loaded ad and starts no new load; that
// takes another loadInterstitial.
void LocalAdService::showInterstitial() {
    if (card_.kind != CardKind::None) {
        fail(AdFormat::Interstitial, "another ad is on screen");
        return;
    }
    if (!interstitial_.ready) {
        fail(AdFormat::Interstitial, "none loaded");
        return;
    }
    // Cleared before the report, so a listener that answers with loadInterstitial gets past
    // startLoad's check.
    interstitial_.ready = false;
    report({AdEventKind::Availability, AdFormat::Interstitial, false, {}});
    registerAdSprites();
    // The remainder wraps the growing counter round the list of eight: a counter of 9 picks entry
    // 1, the T2 card.
    const Promo& promo = kPromos[static_cast<size_t>(nextPromo_++ % static_cast<int>(kPromos.size()))];

    GameObject* root = makeAdCanvas(cardParent(), "AdCard", settings_.sortingOrder);
    auto* state = root->addComponent<HouseAdCard>();
    // Added first, so it is drawn behind the card while dimming the whole screen.
    ui::makeImage(root, "Shade", Placement::fill(), {}, kShade);
    Image* cardImage = ui::makePanel(root, "Card", Placement::centered({0.f, 0.f}, {1040.f, 580.f}), promo.colour);
    GameObject* card = &cardImage->gameObject();
    // Pure decoration, so it takes no part in hit testing.
    ui::makeImage(card, "Shine", Placement::at({1.f, 1.f}, {-250.f, -150.f}, {620.f, 620.f}), "ui/glow",
                  {1.f, 1.f, 1.f, 0.22f})->raycastTarget = false;

    // The picture: a theme's landscape, or the truck on its theme's road.
    Image* frame = ui::makePanel(card, "PictureFrame", Placement::at({0.f, 0.5f}, {30.f, 0.f}, {520.f, 440.f}),
                                 deeper(promo.colour, 1.f));
    // The inset of 14 on every side turns the 520 by 440 frame into a 492 by 412 picture.
    Image* picture = ui::makeImage(&frame->gameObject(), "Picture", Placement::fill(14.f), themeSprite(promo.theme));
    // On a truck card the landscape is darkened to make a backdrop, and the glow goes in before
    // the truck so that it lies behind it.
    if (promo.truck >= 0) {
        picture->color = {0.75f, 0.75f, 0.8f, 1.f};
        ui::makeImage(&frame->gameObject(), "Glow", Placement::centered({0.f, -30.f}, {520.f, 300.f}), "ui/glow",
                      {1.f, 1.f, 0.9f, 0.6f});
        Image* truck = ui::makeImage(&frame->gameObject(), "Truck", Placement::centered({0.f, -70.f}, {460.f, 230.f}),
                                     truckSprite(promo.truck));
        truck->preserveAspect = true;
    }
    adBadge(card, {62.f, -36.f});

    // The words: title, tagline, price or a line for the theme, and the call to action.
    GameObject* words = &ui::makeElement(card, "Words", Placement::at({1.f, 0.5f}, {-25.f, 0.f}, {460.f, 520.f}))->gameObject();
    label(words, "Title", Placement::at({0.5f, 1.f}, {0.f, -70.f}, {460.f, 90.f}), hw::tr(promo.title), 60.f);
    label(words, "Tagline", Placement::at({0.5f, 1.f}, {0.f, -165.f}, {450.f, 90.f}), hw::tr(promo.tagline), 30.f, kSoftWhite, false);
    Image* badge = ui::makeImage(words, "Badge", Placement::centered({0.f, -53.f}, {330.f, 76.f}), "ui/round_rect",
                                 deeper(promo.colour, 0.55f));
    if (promo.truck >= 0) {
        Image* coin = ui::makeImage(&badge->gameObject(), "Coin", Placement::at({0.f, 0.5f}, {46.f, 0.f}, {52.f, 52.f}),
                                    "ui/icon_coin");
        coin->preserveAspect = true;
        // The price is read from the shop's own table, so card and shop agree. The text is moved
        // 26 to the right to make room for the coin.
        label(&badge->gameObject(), "Price", Placement::fill(), priceText(StoreManager_zeth::truckPrices[static_cast<size_t>(promo.truck)]),
              40.f, ui::colors::sun)->transform().setLocalPosition({26.f, 0.f, 0.f});
    } else {
        label(&badge->gameObject(), "Levels", Placement::fill(), hw::tr("NEW ROADS TO DRIVE"), 28.f, ui::colors::sun);
    }
    Image* cta = ui::makeImage(words, "PlayNow", Placement::centered({0.f, -168.f}, {320.f, 96.f}), "ui/button",
                               ui::colors::grass);
    label(&cta->gameObject(), "Text", Placement::fill(), promo.truck >= 0 ? hw::tr("GET IT NOW") : hw::tr("PLAY NOW"), 40.f)
        ->transform().setLocalPosition({0.f, 3.f, 0.f});

    // AdClose: greyed out with the seconds left until it may close.
    Button* close = ui::makeIconButton(card, "AdClose", Placement::at({1.f, 1.f}, {-8.f, -8.f}, {88.f, 88.f}),
                                       "ads/icon_close", {}, ui::colors::tomato);
    // Its greyed look while it refuses comes from refreshCard.
    close->disabledColor = glm::vec4(1.f);
    // The button starts locked; refreshCard unlocks it once closeLockSeconds have passed.
    close->interactable = false;
    // The click finds its target by name, so the string must match HouseAdCard's Close.
    close->addOnClick(state, "Close");
    Text* seconds = label(&close->gameObject(), "Count", Placement::fill(), "", 44.f);
    seconds->transform().setLocalPosition({0.f, 3.f, 0.f});

    // Begins with a fresh record, so no time, presses or handles of an earlier card carry over.
    card_ = Card{};
    card_.kind = CardKind::Interstitial;
    card_.root = root;
    card_.state = state;
    card_.closeButton = close;
    if (Transform* icon = close->transform().find("Icon")) card_.closeIcon = &icon->gameObject();
    card_.countdown = seconds;
    // Sets the count and the button's look at once, without waiting for the next step of
    // advance().
    refreshCard();
    logLine(std::string("House ad: ") + promo.title + " card");
    // Reported last, when card_ is filled in. A listener that asks for another full-screen ad from
    // its handler is then refused properly.
    report({AdEventKind::Opened, AdFormat::Interstitial, false, promo.title});
    report({AdEventKind::Impression, AdFormat::Interstitial, false, promo.title});
}

// Same checks and same use of the loaded ad as showInterstitial, but this card gets no close
// button: it ends when advanceCard has counted rewardSeconds.
void LocalAdService::showRewardedVideo() {
    if (card_.kind != CardKind::None) {
        fail(AdFormat::RewardedVideo, "another ad is on screen");
        return;
    }
    if (!rewarded_.ready) {
        fail(AdFormat::RewardedVideo, "none ready");
        return;
    }
    rewarded_.ready = false;
    report({AdEventKind::Availability, AdFormat::RewardedVideo, false, {}});
    registerAdSprites();
    const Promo& promo = kPromos[static_cast<size_t>(nextPromo_++ % static_cast<int>(kPromos.size()))];
    // A theme entry names no truck, so one is taken from the counter, which has already moved on.
    // A counter of 2 picks the city theme, becomes 3 and gives truck index 3, the T4.
    const int truck = promo.truck >= 0 ? promo.truck : nextPromo_ % 5;

    GameObject* root = makeAdCanvas(cardParent(), "AdCard", settings_.sortingOrder);
    auto* state = root->addComponent<HouseAdCard>();
    ui::makeImage(root, "Shade", Placement::fill(), {}, {0.01f, 0.01f, 0.04f, 0.9f});
    const glm::vec4 colour = ui::colors::grape;
    GameObject* card = &ui::makePanel(root, "Card", Placement::centered({0.f, 0.f}, {1040.f, 620.f}), colour)->gameObject();
    adBadge(card, {62.f, -36.f});
    label(card, "Heading", Placement::at({0.5f, 1.f}, {0.f, -42.f}, {800.f, 56.f}), hw::tr("Watch to the end for your reward"), 34.f);

    // The "video": a truck driving across a theme's landscape.
    Image* screen = ui::makeImage(card, "Screen", Placement::centered({0.f, 22.f}, {920.f, 390.f}), {}, deeper(colour, 1.f));
    // Clips the truck at the screen's edges. It travels from x = -620 to 620 and is 300 wide, so
    // at the start its nose is at -470, just outside the left edge at -460, and it leaves the same
    // way on the right.
    screen->gameObject().addComponent<RectMask>();
    ui::makeImage(&screen->gameObject(), "Landscape", Placement::fill(6.f), themeSprite(promo.theme));
    Image* mover = ui::makeImage(&screen->gameObject(), "Truck", Placement::at({0.5f, 0.f}, {0.f, 20.f}, {300.f, 150.f}),
                                 truckSprite(truck));
    mover->preserveAspect = true;
    mover->gameObject().getComponent<RectTransform>()->pivot = {0.5f, 0.f};
    Image* caption = ui::makeImage(&screen->gameObject(), "CaptionBand", Placement::at({0.5f, 1.f}, {0.f, -40.f}, {920.f, 68.f}), {},
                                   {0.f, 0.f, 0.f, 0.35f});
    label(&caption->gameObject(), "Caption", Placement::fill(), "HAULWAY  -  " + hw::tr(promo.title), 36.f);

    ui::makeImage(card, "BarTrack", Placement::centered({0.f, -210.f}, {920.f, 30.f}), "ui/round_rect", deeper(colour, 0.8f));
    // The bar is 908 by 20 on a track of 920 by 30, which leaves a rim of 6 at the ends and 5
    // above and below. Its filled part follows fillAmount, set in refreshCard.
    Image* fill = ui::makeImage(card, "BarFill", Placement::centered({0.f, -210.f}, {908.f, 20.f}), {}, ui::colors::sun);
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Horizontal;
    fill->fillAmount = 0.f;
    Text* countdown = label(card, "RewardCountdown", Placement::centered({0.f, -262.f}, {700.f, 60.f}), "", 44.f);

    card_ = Card{};
    card_.kind = CardKind::Reward;
    card_.root = root;
    card_.state = state;
    card_.picture = &mover->gameObject();
    card_.countdown = countdown;
    card_.fill = fill;
    refreshCard();
    logLine("House ad: reward video");
    report({AdEventKind::Opened, AdFormat::RewardedVideo, false, {}});
    report({AdEventKind::Impression, AdFormat::RewardedVideo, false, {}});
}

// Makes the card match card_.elapsed. It runs once after building and then on each step while the
// card stays up. Every handle is tested first, because single parts may be missing or already
// destroyed.
void LocalAdService::refreshCard() {
    const float t = card_.elapsed;
    if (card_.kind == CardKind::Interstitial) {
        // With a lock of 5 s and 3.2 s gone, 1.8 s are left and the button shows 2. Rounding up
        // means 0 never appears: when nothing is left, the cross replaces the number.
        const float left = settings_.closeLockSeconds - t;
        const bool closable = left <= 0.f;
        // Close() checks this copy, so it has to change together with the button's own state.
        if (HouseAdCard* s = card_.state.get()) s->closable = closable;
        if (Button* b = card_.closeButton.get()) {
            b->interactable = closable;
            if (Graphic* disc = b->targetGraphic.get()) disc->color = closable ? ui::colors::tomato : kLockedGrey;
        }
        if (GameObject* icon = card_.closeIcon.get()) icon->setActive(closable);
        if (Text* count = card_.countdown.get()) count->text = closable ? "" : std::to_string(static_cast<int>(std::ceil(left)));
    } else if (card_.kind == CardKind::Reward) {
        // The lower limit keeps the division below valid when rewardSeconds is zero.
        const float total = std::max(settings_.rewardSeconds, 1e-3f);
        // With a total of 10 s and 7.4 s gone this is 0.74: the bar is 74 % full, the text says 3
        // and the truck is at x = 297.6.
        const float done = std::clamp(t / total, 0.f, 1.f);
        if (Image* f = card_.fill.get()) f->fillAmount = done;
        if (Text* count = card_.countdown.get())
            count->text = hw::tr("Reward in {0}", std::max(1, static_cast<int>(std::ceil(total - t))));
        // The truck drives in from the left and out at the right.
        if (GameObject* truck = card_.picture.get()) truck->transform().setLocalPosition({-620.f + 1240.f * done, 20.f, 0.f});
    }
}

// Removes the card and frees the slot, so the show calls accept a new one. It also wipes card_, so
// callers must copy what they still need beforehand, as advanceCard does with the kind.
void LocalAdService::takeDownCard() {
    if (GameObject* root = card_.root.get()) {
        // Off the screen and out of the pointer's way this frame; gone at its end.
        root->setActive(false);
        destroy(root);
    }
    card_ = Card{};
}

// One step in the life of the card on screen: notice that it vanished, report a press, add the
// time, then end it or refresh it.
void LocalAdService::advanceCard(float dt) {
    if (card_.kind == CardKind::None) return;
    const CardKind kind = card_.kind;
    const AdFormat format = kind == CardKind::Interstitial ? AdFormat::Interstitial : AdFormat::RewardedVideo;
    if (!card_.root) {
        // Taken away with everything else (the engine was reset): no reward for it.
        card_ = Card{};
        // The shown video has been used up, so the next one is loaded here too; otherwise no
        // further reward video would become available. An interstitial is loaded only on request.
        if (kind == CardKind::Reward) startLoad(rewarded_, AdFormat::RewardedVideo);
        report({AdEventKind::Closed, format, false, "taken away"});
        return;
    }
    // Compares running totals, so several presses since the last step give a single Clicked
    // report.
    if (HouseAdCard* s = card_.state.get(); s && s->presses > card_.presses) {
        card_.presses = s->presses;
        report({AdEventKind::Clicked, format, false, {}});
    }
    card_.elapsed += dt;
    if (kind == CardKind::Interstitial) {
        refreshCard();
        // The card is taken down before Closed is reported, so the slot is already free when
        // listeners hear of it.
        if (HouseAdCard* s = card_.state.get(); s && s->closeRequested) {
            takeDownCard();
            logLine("House ad: closed");
            report({AdEventKind::Closed, format, false, {}});
        }
        return;
    }
    if (card_.elapsed < settings_.rewardSeconds) {
        refreshCard();
        return;
    }
    // The count-down is over: the card goes first, so a reward that asks for another video can
    // have it once the next one has loaded.
    takeDownCard();
    // Started before the reports, so the wait for the next video is already under way when the
    // listeners run.
    startLoad(rewarded_, AdFormat::RewardedVideo);
    logLine("House ad: reward video finished, reward reported");
    // The reward goes out before Closed, so a listener that tidies up on Closed has already had
    // it.
    report({AdEventKind::RewardEarned, format, false, {}});
    report({AdEventKind::Closed, format, false, {}});
}

// Puts the loaded banner on screen and uses it up; the next one needs a new loadBanner. It does
// not touch card_, so a banner can be shown while a card is up.
void LocalAdService::showBanner() {
    if (!bannerLoad_.ready) {
        fail(AdFormat::Banner, "none loaded");
        return;
    }
    bannerLoad_.ready = false;
    // A banner still on screen makes way without a Closed report; destroyBanner is the one that
    // sends it.
    if (GameObject* old = banner_.get()) {
        old->setActive(false);
        destroy(old);
    }
    registerAdSprites();
    // The mediation's banner sizes are in points; a landscape phone shows about two canvas
    // units per point.
    glm::vec2 size{320.f, 50.f};
    switch (bannerSize_) {
    case BannerSize::Standard: break;
    case BannerSize::Large: size = {320.f, 90.f}; break;
    case BannerSize::Rectangle: size = {300.f, 250.f}; break;
    case BannerSize::Leaderboard: size = {728.f, 90.f}; break;
    }
    // Doubled and then limited to 1280 by 720: the standard size becomes 640 by 100, the rectangle
    // 600 by 500, and the leaderboard is cut from 1456 to 1280 wide.
    size = glm::min(size * 2.f, glm::vec2(1280.f, 720.f));
    const bool top = bannerPosition_ == BannerPosition::Top;
    const Promo& promo = kPromos[static_cast<size_t>(nextBannerPromo_++ % static_cast<int>(kPromos.size()))];

    // One order below the cards, so a full-screen ad covers the banner.
    GameObject* root = makeAdCanvas(cardParent(), "AdBanner", settings_.sortingOrder - 1);
    root->addComponent<HouseAdCard>();
    const glm::vec2 edge{0.5f, top ? 1.f : 0.f};
    // Anchor and pivot are the same point on the screen's edge, so the strip sits centred and
    // grows inwards from the top or bottom.
    Image* strip = ui::makeImage(root, "Strip", {edge, edge, edge, {0.f, 0.f}, size}, {}, promo.colour);
    GameObject* s = &strip->gameObject();
    ui::makeImage(s, "Edge", {{0.f, top ? 0.f : 1.f}, {1.f, top ? 0.f : 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 4.f}}, {},
                  {1.f, 1.f, 1.f, 0.6f});
    // Scales everything inside the strip. The cap keeps the contents of the taller formats at the
    // standard size; it comes to 100 for all four.
    const float h = std::min(size.y, 100.f);
    Image* icon = ui::makeImage(s, "Picture", Placement::at({0.f, 0.5f}, {h * 0.2f, 0.f}, {h * 1.6f, h * 0.8f}),
                                promo.truck >= 0 ? truckSprite(promo.truck) : themeSprite(promo.theme));
    // The 2:1 truck fills this box, while a 3:2 landscape is fitted in narrower instead of being
    // stretched.
    icon->preserveAspect = true;
    // Title above a line of detail, between the picture and the call to action.
    const Placement words{{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {h * 0.1f, 0.f}, {-h * 3.6f, -h * 0.1f}};
    // In a 640 wide strip with h = 100 the column is 640 - 360 = 280 wide and its middle is 10
    // right of centre, so it spans 190 to 470. The picture ends at 180 and the button starts at
    // 490.
    GameObject* column = &ui::makeElement(s, "Words", words)->gameObject();
    // The anchors give the title the upper half of the column and the detail line the lower half.
    label(column, "Title", {{0.f, 0.5f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f}}, hw::tr(promo.title), h * 0.3f);
    const std::string detail =
        promo.truck >= 0 ? hw::tr("{0} cash in Haulway", priceText(StoreManager_zeth::truckPrices[static_cast<size_t>(promo.truck)]))
                         : hw::tr("Now in Haulway");
    label(column, "Detail", {{0.f, 0.f}, {1.f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f}}, detail, h * 0.24f, kSoftWhite, false);
    // Set slightly below the middle to leave room for the tag: in a strip 100 high the button
    // spans 14 to 74 and the tag 76 to 96.
    Image* cta = ui::makeImage(s, "Play", Placement::at({1.f, 0.5f}, {-h * 0.2f, -h * 0.06f}, {h * 1.3f, h * 0.6f}), "ui/round_rect",
                               ui::colors::grass);
    label(&cta->gameObject(), "Text", Placement::fill(), hw::tr("PLAY"), h * 0.3f);
    Image* tag = ui::makeImage(s, "AdBadge", Placement::at({1.f, 1.f}, {-4.f, -4.f}, {36.f, 20.f}), "ui/round_rect",
                               ui::colors::sun);
    label(&tag->gameObject(), "Text", Placement::fill(), hw::tr("AD"), 14.f, ui::colors::ink);
    banner_ = root;
    // The new banner has its own HouseAdCard, so counting starts over; an old total would hide its
    // first presses.
    bannerPresses_ = 0;
    report({AdEventKind::Opened, AdFormat::Banner, false, promo.title});
    report({AdEventKind::Impression, AdFormat::Banner, false, promo.title});
}

// Also drops a banner that is loading or ready, so showBanner fails until loadBanner has been
// called and has finished. Closed is reported only if one was on screen.
void LocalAdService::destroyBanner() {
    bannerLoad_ = Load{};
    if (GameObject* b = banner_.get()) {
        b->setActive(false);
        destroy(b);
        report({AdEventKind::Closed, AdFormat::Banner, false, {}});
    }
    // The destroyed object lasts until the end of the frame, so the handle is emptied here to keep
    // advance() from looking at it.
    banner_.reset();
}

// Must be called regularly with the real time passed; nothing happens before initialise or while
// paused. The card comes last, so a load started when a video ends gets its first step in the next
// call.
void LocalAdService::advance(float realSeconds) {
    if (!initialised_ || paused_) return;
    // A negative step counts as zero, so no timer runs backwards.
    const float dt = std::max(realSeconds, 0.f);
    advanceLoad(interstitial_, AdFormat::Interstitial, dt);
    advanceLoad(rewarded_, AdFormat::RewardedVideo, dt);
    advanceLoad(bannerLoad_, AdFormat::Banner, dt);
    if (GameObject* b = banner_.get())
        if (auto* s = b->getComponent<HouseAdCard>(); s && s->presses > bannerPresses_) {
            // Noted before the report, so the same press is not reported again on the next step.
            bannerPresses_ = s->presses;
            report({AdEventKind::Clicked, AdFormat::Banner, false, {}});
        }
    advanceCard(dt);
}
