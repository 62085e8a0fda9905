/*
 * Builds a promotional overlay from code: two side columns of buttons and pictures plus a banner
 * along the bottom, under one root that carries a NewUI component. Painters for the pictures are
 * registered first, because the image elements created afterwards refer to them by sprite name.
 * The panel makers then fill the component's fields and lists while they add elements, so creation
 * order decides the indices in those lists. Last, the columns are shrunk and lowered in place,
 * while the banner keeps its own size and position.
 */
#include "content/promo/new_ui_overlay.h"

#include "engine/core/translation.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sits_on.h"
#include "engine/ui/sprite_painter.h"
#include "engine/ui/ui_builder.h"
#include "game/ads/ad_manager.h"
#include "game/ads/new_ui.h"

#include <string>
#include <string_view>

using hw::GameObject;
using hw::Placement;
namespace colors = hw::ui::colors;
namespace paint = hw::paint;

namespace {

constexpr glm::vec4 kInk{0.16f, 0.19f, 0.27f, 1.f};
constexpr glm::vec4 kNight{0.12f, 0.13f, 0.25f, 1.f};
constexpr float kColumnWidth = 250.f;
// Column centres from the screen's left and right edges, and their plaque and card heights.
constexpr float kColumnInset = 150.f;
constexpr float kPlaqueY = 282.f;
constexpr float kCardY = 20.f;
constexpr float kCardHeight = 420.f;

glm::vec4 rgb(int r, int g, int b) { return {r / 255.f, g / 255.f, b / 255.f, 1.f}; }

// The pictures of the promoted games: small scenes on a rounded tile, 128 x 128.
using PictureFn = void (*)(paint::Painter&);

// Coordinates start at the bottom left with y upwards, and boxes are given as centre and half
// size, so the tile covers 2 to 126 on both axes. Later fills cover earlier ones, hence the order
// sky, road, body, windows, wheels.
void busPicture(paint::Painter& p) {
    using namespace paint;
    p.fill(roundRect({64, 64}, {62, 62}, 20), vertical(rgb(170, 226, 255), rgb(70, 160, 240), 20, 128));
    p.fill(roundRect({64, 14}, {62, 14}, 0), solid(rgb(90, 96, 110)));
    p.fill(roundRect({64, 14}, {50, 2}, 1), solid(rgb(250, 250, 250)));
    p.fill(roundRect({64, 58}, {48, 24}, 9), vertical(rgb(240, 170, 20), rgb(255, 214, 60), 34, 82));
    for (float x : {30.f, 52.f, 74.f, 96.f}) p.fill(roundRect({x, 66}, {8, 8}, 3), solid(rgb(200, 238, 255)));
    for (float x : {38.f, 90.f}) {
        p.fill(circle({x, 34}, 11), solid(kInk));
        p.fill(circle({x, 34}, 4), solid(rgb(200, 204, 214)));
    }
}

void snowPicture(paint::Painter& p) {
    using namespace paint;
    p.fill(roundRect({64, 64}, {62, 62}, 20), vertical(rgb(220, 242, 255), rgb(110, 170, 235), 10, 128));
    p.fill(polygon({{2, 14}, {46, 98}, {92, 14}}), solid(rgb(120, 150, 200)));
    p.fill(polygon({{30, 46}, {46, 98}, {62, 46}, {52, 54}, {46, 44}, {38, 54}}), solid(rgb(250, 252, 255)));
    p.fill(polygon({{52, 14}, {90, 80}, {126, 14}}), solid(rgb(90, 120, 180)));
    p.fill(polygon({{78, 58}, {90, 80}, {102, 58}, {94, 62}, {88, 56}, {84, 62}}), solid(rgb(250, 252, 255)));
    p.fill(roundRect({64, 10}, {62, 10}, 0), solid(rgb(245, 248, 255)));
    for (glm::vec2 c : {glm::vec2(20, 108), glm::vec2(104, 112), glm::vec2(76, 100), glm::vec2(112, 92)})
        p.fill(circle(c, 3), solid({1.f, 1.f, 1.f, 0.9f}));
}

void tractorPicture(paint::Painter& p) {
    using namespace paint;
    p.fill(roundRect({64, 64}, {62, 62}, 20), vertical(rgb(190, 236, 255), rgb(110, 190, 245), 40, 128));
    // A shape returns a signed distance, negative inside, so q.y - 34 keeps what lies below y 34.
    // Intersecting it with the tile's own rounded box gives the field the same round lower corners
    // as the sky.
    p.fill(intersect(roundRect({64, 64}, {62, 62}, 20), [](glm::vec2 q) { return q.y - 34.f; }),
           vertical(rgb(70, 160, 60), rgb(120, 205, 90), 0, 34));
    p.fill(circle({104, 106}, 12), solid(rgb(255, 220, 90)));
    p.fill(roundRect({70, 56}, {40, 12}, 5), solid(rgb(225, 60, 50)));
    p.fill(roundRect({50, 78}, {16, 16}, 4), solid(rgb(200, 45, 40)));
    p.fill(roundRect({50, 80}, {10, 10}, 2), solid(rgb(200, 238, 255)));
    p.fill(roundRect({100, 76}, {3, 12}, 1), solid(kInk));
    p.fill(circle({46, 42}, 20), solid(kInk));
    p.fill(circle({46, 42}, 8), solid(rgb(255, 200, 40)));
    p.fill(circle({98, 36}, 12), solid(kInk));
    p.fill(circle({98, 36}, 5), solid(rgb(255, 200, 40)));
}

void cityPicture(paint::Painter& p) {
    using namespace paint;
    p.fill(roundRect({64, 64}, {62, 62}, 20), vertical(rgb(250, 160, 110), rgb(90, 70, 170), 20, 128));
    p.fill(circle({92, 96}, 14), solid(rgb(255, 236, 180)));
    // Each entry is centre x, centre y, half width, half height: {18, 44, 14, 40} stands from y 4
    // to 84.
    const glm::vec4 buildings[] = {{18, 44, 14, 40}, {46, 54, 12, 52}, {74, 40, 14, 36}, {104, 50, 14, 46}};
    for (const glm::vec4& b : buildings) {
        p.fill(roundRect({b.x, b.y}, {b.z, b.w}, 2), solid(kNight));
        // Window rows start 12 above the building's foot and stop 6 short of its roof: for the
        // first building y takes 16, 30, 44, 58 and 72, five rows of two.
        for (float y = b.y - b.w + 12.f; y < b.y + b.w - 6.f; y += 14.f)
            for (float dx : {-5.f, 5.f}) p.fill(roundRect({b.x + dx, y}, {2.5f, 3.5f}, 1), solid(rgb(255, 214, 90)));
    }
    p.fill(roundRect({64, 8}, {62, 8}, 0), solid(rgb(60, 62, 80)));
}

void bannerPicture(paint::Painter& p) {
    using namespace paint;
    p.fill(roundRect({256, 40}, {254, 38}, 30), vertical(rgb(240, 84, 74), rgb(255, 170, 60), 2, 78));
    for (glm::vec3 s : {glm::vec3(40, 40, 10), glm::vec3(472, 40, 10), glm::vec3(80, 56, 5), glm::vec3(432, 24, 5)})
        p.fill(circle({s.x, s.y}, s.z), solid({1.f, 1.f, 1.f, 0.8f}));
}

struct PromoGame {
    const char* sprite;
    const char* caption;
    PictureFn picture;
};
// The position in this table is the tile number passed to ShowGame, so reordering entries changes
// which number a picture stands for. makeMiddle loops over exactly four entries and has to follow
// a change in length.
constexpr PromoGame kGames[] = {
    {"promo/bus_rush", "BUS RUSH", busPicture},
    {"promo/snow_rescue", "SNOW RESCUE", snowPicture},
    {"promo/farm_days", "FARM DAYS", tractorPicture},
    {"promo/city_nights", "CITY NIGHTS", cityPicture},
};

// The static flag lets the overlay be built repeatedly while the makers are registered once per
// run. The painting sits in the callbacks, so registering paints nothing by itself.
void registerPromoSprites() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    for (const PromoGame& g : kGames)
        hw::registerSpriteMaker(g.sprite, [g] {
            paint::Painter p(128, 128);
            g.picture(p);
            return p.toSprite(g.sprite);
        });
    hw::registerSpriteMaker("promo/banner", [] {
        paint::Painter p(512, 80);
        bannerPicture(p);
        return p.toSprite("promo/banner");
    });
}

hw::Text* boldText(GameObject* parent, std::string name, const Placement& placement, std::string text, float size,
                   glm::vec4 color) {
    hw::Text* t = hw::ui::makeText(parent, std::move(name), placement, std::move(text), size, color);
    t->bold = true;
    return t;
}

// An element of the column width, centred kColumnInset units in from the left or right edge of
// the screen and `y` units above its middle.
Placement column(bool rightSide, float y, float height) {
    // The horizontal anchor is 0 for the left edge and 1 for the right. The offset has to point
    // into the screen, so it is +150 on the left and -150 on the right.
    const float side = rightSide ? 1.f : 0.f;
    const float x = rightSide ? -kColumnInset : kColumnInset;
    return {{side, 0.5f}, {side, 0.5f}, {0.5f, 0.5f}, {x, y}, {kColumnWidth, height}};
}

// Shrinks a column piece by `scale` about the screen's side edge and lowers it by `lower`, so
// that its outer margin stays the same.
void fitColumn(GameObject* piece, float scale, float lower) {
    if (scale == 1.f && lower == 0.f) return;
    hw::RectTransform* rect = piece->getComponent<hw::RectTransform>();
    glm::vec2 at = rect->anchoredPosition();
    // With inset 150 and width 250 the margin is 25. At scale 0.8 the half width becomes 100, so
    // the centre moves to 125 and the piece still starts 25 units from the edge.
    const float margin = kColumnInset - kColumnWidth * 0.5f;
    const float inset = margin + kColumnWidth * 0.5f * scale;
    // The sign of x tells the column: right-hand pieces have a negative offset from their anchor.
    // This relies on placement by column(); an element at x 0 would be taken for a left-hand one.
    at.x = at.x < 0.f ? -inset : inset;
    at.y = at.y * scale - lower;
    rect->setAnchoredPosition(at);
    piece->transform().setLocalScale({scale, scale, 1.f});
}

GameObject* makeHeader(GameObject* root, NewUI* ui) {
    GameObject* header = &hw::ui::makeElement(root, "Header", Placement::fill())->gameObject();

    hw::Button* more = hw::ui::makeButton(header, "MoreGamesBtn", column(false, kPlaqueY, 70.f), "", {}, colors::grape);
    more->addOnClick(ui, "MoreGames");
    ui->titleLeft = boldText(&more->gameObject(), "titleLeft", Placement::fill(6.f), hw::tr("NEW GAMES"), 30.f,
                             colors::white);
    hw::Image* badge = hw::ui::makeImage(&more->gameObject(), "mGamesLabel",
                                         Placement::at({1.f, 1.f}, {14.f, 14.f}, {46.f, 46.f}), "ui/circle",
                                         colors::tomato);
    // The badge overlaps the button's corner, so it must not catch a press meant for the button
    // under it.
    badge->raycastTarget = false;
    boldText(&badge->gameObject(), "Text", Placement::fill(), "1", 28.f, colors::white);
    ui->mGamesLabel = &badge->gameObject();
    hw::sitOn(ui->mGamesLabel, &more->gameObject());

    hw::Image* plaque = hw::ui::makePanel(header, "TitlePlaque", column(true, kPlaqueY, 70.f), colors::sky);
    ui->titleRight = boldText(&plaque->gameObject(), "titleRight", Placement::fill(6.f), NewUI::popups4Heading, 30.f,
                              colors::white);
    return header;
}

GameObject* makeMiddle(GameObject* root, NewUI* ui) {
    hw::Image* card = hw::ui::makePanel(root, "Middle", column(false, kCardY, kCardHeight));
    GameObject* middle = &card->gameObject();
    // The click callbacks hold this reference instead of the raw pointer and test it on each
    // press, so a press after the component is gone does nothing.
    const hw::Ref<NewUI> owner(ui);
    for (int i = 0; i < 4; ++i) {
        // Tiles run left to right, top row first: 0 at (-58, 100), 1 at (58, 100), 2 at (-58,
        // -96), 3 at (58, -96). At 104 wide they leave 12 units between them and 15 to the card's
        // sides.
        const float x = i % 2 == 0 ? -58.f : 58.f;
        const float y = i < 2 ? 100.f : -96.f;
        // A white frame: the highlight pulse tints it, the picture inside keeps its colours.
        hw::Image* frame = hw::ui::makeImage(middle, "Game" + std::to_string(i), Placement::centered({x, y}, {104, 104}),
                                             "ui/round_rect", colors::white);
        auto* button = frame->gameObject().addComponent<hw::Button>();
        button->targetGraphic = frame;
        button->addOnClick([owner, i] {
            if (NewUI* n = owner.get()) n->ShowGame(i);
        });
        hw::Image* picture = hw::ui::makeImage(&frame->gameObject(), "mgImage", Placement::fill(6.f), kGames[i].sprite);
        picture->raycastTarget = false;
        // Both lists grow once per tile in the same pass, so entry i of mgImages is the picture
        // inside entry i of buttons.
        ui->mgImages.emplace_back(picture);
        ui->buttons.emplace_back(&frame->gameObject());
        boldText(middle, std::string("Caption") + std::to_string(i), Placement::centered({x, y - 74.f}, {112, 30}),
                 kGames[i].caption, 17.f, kInk);
    }
    return middle;
}

GameObject* makeFooter(GameObject* root, NewUI* ui) {
    hw::Image* card = hw::ui::makePanel(root, "Footer", column(true, kCardY, kCardHeight));
    GameObject* footer = &card->gameObject();
    struct Social {
        const char* name;
        const char* label;
        const char* operation;
        glm::vec4 color;
    };
    const Social socials[] = {
        {"RateBtn", "RATE US", "RateGame", colors::sun},
        {"SubScribe", "SUBSCRIBE", "Subscribe", colors::tomato},
        {"FBLike", "LIKE", "LikeGame", colors::sky},
        {"Follow", "FOLLOW", "Follow", colors::grape},
    };
    // Rows sit at 150, 50, -50 and -150; buttons 78 high leave 22 units between them and 21 to the
    // card's top and bottom.
    float y = 150.f;
    for (const Social& s : socials) {
        hw::Button* button = hw::ui::makeButton(footer, s.name, Placement::centered({0.f, y}, {210.f, 78.f}), hw::tr(s.label),
                                                {}, s.color);
        button->addOnClick(ui, s.operation);
        // Rating really opens the game's store page.
        if (std::string_view(s.name) == "RateBtn")
            button->addOnClick([] {
                // Runs in addition to the NewUI operation bound above, and does nothing while
                // there is no AdManager.
                if (AdManager* ads = AdManager::instance()) ads->RateUS();
            });
        hw::Image* bubble = hw::ui::makeImage(&button->gameObject(), "Bubble",
                                              Placement::at({0.f, 0.5f}, {-96.f, 0.f}, {90.f, 56.f}), "ui/round_rect",
                                              colors::white);
        // The label starts empty and is reached through allTxts, whose order follows the rows: 0
        // rate, 1 subscribe, 2 like, 3 follow.
        ui->allTxts.emplace_back(boldText(&bubble->gameObject(), "Text", Placement::fill(4.f), "", 16.f, kInk));
        y -= 100.f;
    }
    return footer;
}

} // namespace

NewUI* makeNewUIOverlay(GameObject* canvasRoot, float scale, float lower) {
    registerPromoSprites();
    GameObject* root = &hw::ui::makeElement(canvasRoot, "NewUI", Placement::fill())->gameObject();
    auto* ui = root->addComponent<NewUI>();
    ui->tweenColor = colors::sun;
    ui->panels.emplace_back(makeHeader(root, ui));
    ui->panels.emplace_back(makeMiddle(root, ui));
    ui->panels.emplace_back(makeFooter(root, ui));
    for (GameObject* panel : ui->panels) {
        // The header is a holder filling the root, not a column piece: fitColumn would shift and
        // shrink it as a left-hand one. Its two children sit on opposite sides and are fitted one
        // by one instead.
        const bool holder = panel->name == "Header";
        if (!holder) fitColumn(panel, scale, lower);
        else
            for (hw::Transform* child : panel->transform().children()) fitColumn(&child->gameObject(), scale, lower);
    }

    const Placement band{{0.5f, 0.f}, {0.5f, 0.f}, {0.5f, 0.f}, {0.f, 24.f}, {560.f, 64.f}};
    hw::Image* banner = hw::ui::makeImage(root, "bannerImage", band, "promo/banner");
    boldText(&banner->gameObject(), "Text", Placement::fill(), hw::tr("PLAY MORE GAMES BY {0}", NewUI::popups4Heading), 26.f,
             colors::white);
    ui->bannerImage = banner;
    return ui;
}
