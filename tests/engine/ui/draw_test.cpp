/*
 * Builds small element trees on the fixture's canvas, runs a frame and checks the draw list that
 * the frame leaves behind. The tests pick commands out by kind and reduce their triangles to
 * bounds and area, which pins down where things land without fixing the exact vertices. Expected
 * positions are window pixels with y going up, twice the canvas units used for placement. Changes
 * are read back after another frame(), so commands are fetched again each time.
 */
#include "tests/engine/ui/ui_fixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace hw;
using hw::test::UiTest;

namespace {

// Starts inside out, so the first vertex replaces both corners. With no vertices it stays inside
// out and fails a bounds check.
struct Bounds {
    glm::vec2 min{1e9f}, max{-1e9f};
};

Bounds boundsOf(const std::vector<UiVertex>& v) {
    Bounds b;
    for (const UiVertex& x : v) {
        b.min = glm::min(b.min, x.position);
        b.max = glm::max(b.max, x.position);
    }
    return b;
}

// Takes each three vertices as one triangle and adds half the absolute cross product of two edges,
// so winding does not matter. Overlapping triangles count twice, which lets the area reveal
// overlaps and gaps that bounds would hide.
float areaOf(const std::vector<UiVertex>& v) {
    float a = 0.f;
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        const glm::vec2 e1 = v[i + 1].position - v[i].position, e2 = v[i + 2].position - v[i].position;
        a += 0.5f * std::abs(e1.x * e2.y - e1.y * e2.x);
    }
    return a;
}

// The pointers refer to the commands in the list itself, so use them before the next frame.
std::vector<const UiDrawCommand*> commands(UiDrawCommand::Kind kind) {
    std::vector<const UiDrawCommand*> out;
    for (const UiDrawCommand& c : ui::currentDrawList().commands)
        if (c.kind == kind) out.push_back(&c);
    return out;
}

TEST_F(UiTest, FillAmountCutsTheGeometry) {
    // Canvas [100..300] x [100..150], window [200..600] x [200..300].
    Image* img = ui::makeImage(root(), "Bar", Placement::at({0, 0}, {100, 100}, {200, 50}), "ui/circle");
    img->type = Image::Type::Filled;
    using FM = Image::FillMethod;
    using FO = Image::FillOrigin;
    struct Case {
        const char* what;
        FM method;
        FO origin;
        bool clockwise;
        float amount;
        glm::vec2 min, max;  // expected bounds, fractions of the rect
        float area;          // fraction of the rect
    };
    // The last eighth-turn case shows why both bounds and area are checked: from the middle of the
    // left side up to the top-left corner is a triangle with the bounds of a quarter of the rect
    // but half that area, 0.125.
    const std::vector<Case> cases = {
        {"horizontal from the left", FM::Horizontal, FO::Left, true, 0.25f, {0, 0}, {0.25f, 1}, 0.25f},
        {"horizontal from the right", FM::Horizontal, FO::Right, true, 0.25f, {0.75f, 0}, {1, 1}, 0.25f},
        {"vertical from the top", FM::Vertical, FO::Top, true, 0.5f, {0, 0.5f}, {1, 1}, 0.5f},
        {"radial, clockwise from the bottom", FM::Radial360, FO::Bottom, true, 0.5f, {0, 0}, {0.5f, 1}, 0.5f},
        {"radial, counter-clockwise from the top", FM::Radial360, FO::Top, false, 0.25f, {0, 0.5f}, {0.5f, 1}, 0.25f},
        {"radial, clockwise from the left", FM::Radial360, FO::Left, true, 0.125f, {0, 0.5f}, {0.5f, 1}, 0.125f},
        {"radial, full", FM::Radial360, FO::Bottom, true, 1.f, {0, 0}, {1, 1}, 1.f},
    };
    // The rect is 40000 square pixels, so a fill of 0.25 must cover 10000. Radial shares hold on
    // this 4:1 rect too, which means the sweep is stretched with the rect and is not a true angle
    // on screen.
    const glm::vec2 origin{200, 200}, size{400, 100};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillClockwise = c.clockwise;
        img->fillAmount = c.amount;
        frame();
        auto tris = commands(UiDrawCommand::Kind::Triangles);
        ASSERT_EQ(tris.size(), 1u);
        EXPECT_EQ(tris[0]->sprite, findSprite("ui/circle"));
        Bounds b = boundsOf(tris[0]->vertices);
        EXPECT_NEAR(glm::length(b.min - (origin + size * c.min)), 0.f, 1e-3f);
        EXPECT_NEAR(glm::length(b.max - (origin + size * c.max)), 0.f, 1e-3f);
        EXPECT_NEAR(areaOf(tris[0]->vertices), c.area * size.x * size.y, 1e-1f);
    }
    // Horizontal fill keeps the sprite where it was: the uv is cut with the rect.
    img->fillMethod = FM::Horizontal;
    img->fillOrigin = FO::Left;
    img->fillAmount = 0.25f;
    frame();
    // A sprite squeezed into the filled part would still reach u = 1 at its right edge.
    float maxU = 0.f;
    for (const UiVertex& v : commands(UiDrawCommand::Kind::Triangles)[0]->vertices) maxU = std::max(maxU, v.uv.x);
    EXPECT_NEAR(maxU, 0.25f, 1e-5f);
    img->fillAmount = 0.f;
    frame();
    EXPECT_TRUE(commands(UiDrawCommand::Kind::Triangles).empty());
}

TEST_F(UiTest, TextCommandCarriesItsScreenRectScaledSizeAndFadedColour) {
    RectTransform* panel = ui::makeElement(root(), "Panel", Placement::fill());
    // The group's alpha multiplies the label's own: 1 x 0.5 gives the 0.5 expected below, with the
    // colour channels untouched.
    panel->gameObject().addComponent<CanvasGroup>()->alpha = 0.5f;
    Text* t = ui::makeText(&panel->gameObject(), "Avial Cash:", Placement::at({0, 1}, {20, -20}, {300, 60}), "现金：5000",
                           30.f, {1, 0.8f, 0.2f, 1}, TextAlign::MiddleLeft);
    t->bold = true;
    t->transform().setLocalScale({1.5f, 1.5f, 1});
    frame();
    auto texts = commands(UiDrawCommand::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    // The rect holds min x, min y, max x, max y: canvas 20..470 by 610..700, doubled.
    const UiDrawCommand& c = *texts[0];
    EXPECT_EQ(c.text, "现金：5000");
    // Pivot at its top-left corner (20, 700) in canvas units; 450 x 90 after scaling.
    EXPECT_NEAR(glm::length(c.rect - glm::vec4(40, 1220, 940, 1400)), 0.f, 1e-2f);
    // The canvas scale and the label's own scale both apply: 30 x 2 x 1.5 = 90.
    EXPECT_FLOAT_EQ(c.fontSize, 30.f * 2.f * 1.5f);
    EXPECT_NEAR(glm::length(c.color - glm::vec4(1, 0.8f, 0.2f, 0.5f)), 0.f, 1e-6f);
    EXPECT_EQ(c.align, TextAlign::MiddleLeft);
    EXPECT_TRUE(c.bold);
    t->transform().setLocalScale(glm::vec3(0.f));
    frame();
    EXPECT_TRUE(commands(UiDrawCommand::Kind::Text).empty()) << "a label collapsed to nothing is not drawn";
}

TEST_F(UiTest, DrawOrderIsSortingOrderThenHierarchy) {
    Canvas* top = ui::makeCanvas("Top", {1280, 720}, 0.5f, 10);
    ui::makeText(&top->gameObject(), "T", Placement::fill(), "top");
    Image* parent = ui::makeImage(root(), "Parent", Placement::fill(), "ui/panel");
    ui::makeText(&parent->gameObject(), "Child", Placement::fill(), "child");
    ui::makeText(root(), "Sibling", Placement::fill(), "sibling");
    // Made last but sorted first: the order value outranks creation order, and the fixture's
    // canvas falls between -10 and 10.
    Canvas* bottom = ui::makeCanvas("Bottom", {1280, 720}, 0.5f, -10);
    ui::makeText(&bottom->gameObject(), "B", Placement::fill(), "bottom");
    GameObject* off = &ui::makeText(root(), "Off", Placement::fill(), "off")->gameObject();
    off->setActive(false);
    frame();
    std::vector<std::string> order;
    for (const UiDrawCommand& c : ui::currentDrawList().commands)
        order.push_back(c.kind == UiDrawCommand::Kind::Text ? c.text : c.sprite->name);
    EXPECT_EQ(order, (std::vector<std::string>{"bottom", "ui/panel", "child", "sibling", "top"}));
}

TEST_F(UiTest, MaskClipsChildrenToItsRect) {
    Image* view = ui::makeImage(root(), "Viewport", Placement::at({0, 0}, {0, 0}, {100, 100}), "");
    view->gameObject().addComponent<RectMask>();
    // Otherwise the viewport itself would take the presses tested below.
    view->raycastTarget = false;
    // Half of it hangs out to the right of the viewport.
    Image* item = ui::makeImage(&view->gameObject(), "Item", Placement::at({0, 0}, {50, 0}, {100, 100}), "ui/circle");
    frame();
    auto tris = commands(UiDrawCommand::Kind::Triangles);
    ASSERT_EQ(tris.size(), 2u);
    // The viewport is drawn before its child, so the item is the second command. It spans x
    // 100..300 in pixels and is cut at 200, leaving 100 x 200.
    Bounds b = boundsOf(tris[1]->vertices);
    EXPECT_NEAR(b.max.x, 200.f, 1e-3f);
    EXPECT_NEAR(areaOf(tris[1]->vertices), 100.f * 200.f, 1e-1f);
    EXPECT_EQ(ui::hitTest(px({120, 50})), nullptr) << "the part masked away takes no press";
    EXPECT_EQ(ui::hitTest(px({80, 50})), &item->gameObject());
}

TEST_F(UiTest, SlicedImageKeepsItsCorners) {
    Image* img = ui::makeImage(root(), "Panel", Placement::at({0, 0}, {0, 0}, {400, 100}), "ui/round_rect");
    ASSERT_EQ(img->type, Image::Type::Sliced);
    frame();
    auto tris = commands(UiDrawCommand::Kind::Triangles);
    ASSERT_EQ(tris.size(), 1u);
    // Nine pieces of two triangles, three vertices each.
    EXPECT_EQ(tris[0]->vertices.size(), 9u * 6u);
    // The bottom-left corner piece spans the border on screen and the border in the sprite.
    const float border = img->sliceBorder.x * img->sliceScale * 2.f;
    const Sprite& s = *img->sprite;
    // Guards against the loop matching no vertex and so checking nothing. Pieces that share this
    // inner corner must agree on its uv; v counts down from 1 at the sprite's bottom edge.
    bool found = false;
    for (const UiVertex& v : tris[0]->vertices)
        if (std::abs(v.position.x - border) < 1e-3f && std::abs(v.position.y - border) < 1e-3f) {
            found = true;
            EXPECT_NEAR(v.uv.x, img->sliceBorder.x / s.width, 1e-5f);
            EXPECT_NEAR(v.uv.y, 1.f - img->sliceBorder.y / s.height, 1e-5f);
        }
    EXPECT_TRUE(found);
}

} // namespace
