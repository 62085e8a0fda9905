/*
 * Lays out a screen of named targets, feeds touches and mouse buttons through the input system and
 * compares who heard what. Each target is an image with a Recorder, which writes its events to
 * g_log as "down:Name" or "up:Name". Cases give points in canvas units, which px() doubles into
 * window pixels for the fixture's screen; tests that resize the screen pass window pixels
 * directly. Events are delivered while a frame runs, so feeding input is followed by a frame.
 */
#include "tests/engine/ui/ui_fixture.h"

#include <string>
#include <vector>

using namespace hw;
using hw::test::UiTest;

namespace {

// Shared by the recorders of all objects, so it must be cleared before each test and before each
// case in a table.
std::vector<std::string> g_log;

class Recorder : public Component {
public:
    void onPointerDown(const PointerEvent&) override { g_log.push_back("down:" + gameObject().name); }
    void onPointerUp(const PointerEvent&) override { g_log.push_back("up:" + gameObject().name); }
};

class PointerTest : public UiTest {
protected:
    void SetUp() override {
        // The base makes the screen and the canvas that root() returns, so it has to run first.
        UiTest::SetUp();
        g_log.clear();
        GameObject* r = root();
        // Covers x 20 to 220 and y 20 to 120 in canvas units.
        target(r, "Left", Placement::at({0, 0}, {20, 20}, {200, 100}));
        target(r, "TopRight", Placement::at({1, 1}, {-10, -10}, {100, 50}));
        // A quarter turn about the middle of the canvas: it covers x 620 to 660 and y 260 to 460.
        target(r, "Spun", Placement::centered({0, 0}, {200, 40}))->transform().setLocalEulerAngles({0, 0, 90});
        target(r, "Under", Placement::centered({-300, 0}, {100, 100}));
        // Same place as Under. Being created later puts it on top, so the order of these two lines
        // matters.
        target(r, "Over", Placement::centered({-300, 0}, {100, 100}));
        target(r, "Hidden", Placement::centered({300, 0}, {100, 100}))->setActive(false);
        target(r, "Disabled", Placement::centered({300, 200}, {100, 100}))->getComponent<Image>()->setEnabled(false);
        GameObject* card = target(r, "Card", Placement::centered({0, -250}, {200, 80}));
        // The label can be hit but has no Recorder, so a press on it has to travel up to Card.
        ui::makeText(card, "Label", Placement::fill(), "Play")->raycastTarget = true;
        // It shrinks towards its bottom right corner at (1260, 20), leaving x 1210 to 1260 and y
        // 20 to 70.
        target(r, "Scaled", Placement::at({1, 0}, {-20, 20}, {100, 100}))->transform().setLocalScale({0.5f, 0.5f, 1});
        RectTransform* group = ui::makeElement(r, "Group", Placement::fill());
        group->gameObject().addComponent<CanvasGroup>()->blocksRaycasts = false;
        target(&group->gameObject(), "Ghost", Placement::centered({300, -200}, {100, 100}));
        Canvas* lower = ui::makeCanvas("Lower", {1280, 720}, 0.5f, -1);
        // Reaches to (300, 200) and so lies beneath Left as well. It hears a press only where the
        // upper canvas has nothing.
        target(&lower->gameObject(), "Behind", Placement::at({0, 0}, {0, 0}, {300, 200}));
        // Runs a frame before the first press, so the new objects are in place.
        frame();
    }
    // The image makes the object hittable and the Recorder listens. The object is returned so that
    // a caller can turn, scale or switch it off.
    static GameObject* target(GameObject* parent, std::string name, const Placement& p) {
        Image* img = ui::makeImage(parent, std::move(name), p, "", ui::colors::sky);
        img->gameObject().addComponent<Recorder>();
        return &img->gameObject();
    }
};

struct PressCase {
    const char* what;
    glm::vec2 downAt, upAt;  // canvas units
    std::vector<std::string> log;
};

TEST_F(PointerTest, DownAndUpReachTheTopmostElementThroughScalingAnchorsAndRotation) {
    const std::vector<PressCase> cases = {
        {"inside", {100, 70}, {100, 70}, {"down:Left", "up:Left"}},
        {"released elsewhere: the up still goes to the pressed element", {100, 70}, {1000, 700}, {"down:Left", "up:Left"}},
        {"pressed on nothing", {500, 600}, {100, 70}, {}},
        {"anchored to the top right", {1260, 700}, {1260, 700}, {"down:TopRight", "up:TopRight"}},
        {"just outside it", {1165, 700}, {1165, 700}, {}},
        {"rotated: along its turned length", {640, 450}, {640, 450}, {"down:Spun", "up:Spun"}},
        {"rotated: where it would be unturned", {720, 360}, {720, 360}, {}},
        {"the later sibling is on top", {290, 360}, {290, 360}, {"down:Over", "up:Over"}},
        {"inactive object", {940, 360}, {940, 360}, {}},
        {"disabled image", {940, 560}, {940, 560}, {}},
        {"a label gives its parent the press", {640, 110}, {640, 110}, {"down:Card", "up:Card"}},
        {"scaled about its pivot", {1230, 40}, {1230, 40}, {"down:Scaled", "up:Scaled"}},
        {"outside the scaled rect", {1200, 40}, {1200, 40}, {}},
        {"a group that lets the pointer through", {940, 160}, {940, 160}, {}},
        {"a lower canvas where the upper has nothing", {250, 150}, {250, 150}, {"down:Behind", "up:Behind"}},
    };
    // Each case releases what it pressed, so no finger is still down when the next one starts.
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.what);
        g_log.clear();
        down(px(c.downAt));
        up(px(c.upAt));
        EXPECT_EQ(g_log, c.log);
    }
}

TEST_F(PointerTest, APointerHitNamesTheGraphicHitAndWhoHearsThePress) {
    struct HitCase {
        const char* what;
        glm::vec2 at;  // canvas units
        const char* graphic;
        std::vector<std::string> receivers;
    };
    const std::vector<HitCase> cases = {
        {"a label is hit and its card hears the press", {640, 110}, "Label", {"Card"}},
        {"the later sibling", {290, 360}, "Over", {"Over"}},
        {"a group that lets the pointer through", {940, 160}, nullptr, {}},
        {"nothing there", {500, 600}, nullptr, {}},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::PointerHit hit = ui::pointerHit(px(c.at));
        // A case without a graphic expects a null pointer, not an object with an empty name.
        EXPECT_EQ(hit.graphic, c.graphic ? findObject(c.graphic) : nullptr);
        std::vector<std::string> receivers;
        for (const GameObject* o : hit.receivers) receivers.push_back(o->name);
        EXPECT_EQ(receivers, c.receivers);
        // The short query and the full one must agree on who is hit.
        EXPECT_EQ(hit.primary, ui::hitTest(px(c.at)));
    }
}

TEST_F(PointerTest, AnchorsFollowTheScreenShape) {
    // A taller screen matched on width: one canvas unit per pixel, the top edge at 1024.
    Screen::setSize(1280, 1024);
    canvas->matchWidthOrHeight = 0.f;
    // The canvas is now 1024 units high, so TopRight spans y 964 to 1014. At y = 700, where it was
    // before, nothing is left.
    EXPECT_EQ(ui::hitTest({1260, 1000}), findObject("TopRight"));
    EXPECT_EQ(ui::hitTest({1260, 700}), nullptr);
    EXPECT_EQ(ui::hitTest({100, 70}), findObject("Left"));
}

TEST_F(PointerTest, AnExpandedCanvasKeepsTheReferenceRectInEveryWindow) {
    // Corners of the reference's top-right and bottom-left elements, in window pixels, stay on
    // the screen and no closer together than at the reference's own shape.
    canvas->fit = Canvas::Fit::Expand;
    struct Window {
        int width, height;
        glm::vec2 size;  // the canvas's size, canvas units
    };
    // The scale is the smaller of width / 1280 and height / 720. For 1024x768 that is 0.8, giving
    // a canvas of 1280 x 960; for 2560x1080 it is 1.5, giving 1706.67 x 720.
    const Window windows[] = {{1920, 1080, {1280, 720}}, {1280, 800, {1280, 800}}, {1024, 768, {1280, 960}},
                              {800, 600, {1280, 960}},   {2560, 1080, {1706.67f, 720}}};
    for (const Window& w : windows) {
        SCOPED_TRACE(std::to_string(w.width) + "x" + std::to_string(w.height));
        Screen::setSize(w.width, w.height);
        EXPECT_NEAR(canvas->size().x, w.size.x, 0.01f);
        EXPECT_NEAR(canvas->size().y, w.size.y, 0.01f);
        const float unit = canvas->scaleFactor();
        // The point is 20 units in from the corner, inside the element's margin of 10 and its
        // height of 50.
        EXPECT_EQ(ui::hitTest({w.width - 20.f * unit, w.height - 20.f * unit}), findObject("TopRight"));
        EXPECT_EQ(ui::hitTest({100.f * unit, 70.f * unit}), findObject("Left"));
    }
}

TEST_F(PointerTest, FingersAreTrackedApart) {
    down(px({100, 70}), 1);
    down(px({1260, 700}), 2);
    // Both fingers lift at the same far corner, so only the finger's number can tell which element
    // gets which up.
    up(px({0, 0}), 1);
    up(px({0, 0}), 2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"down:Left", "down:TopRight", "up:Left", "up:TopRight"}));
}

TEST_F(PointerTest, MouseIsTheFirstFinger) {
    Input::feedMouseButton(0, true, px({100, 70}));
    frame();
    Input::feedMouseButton(0, false, px({100, 70}));
    frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"down:Left", "up:Left"}));
}

TEST_F(PointerTest, ElementDeactivatedWhilePressedHearsNoUp) {
    down(px({100, 70}));
    findObject("Left")->setActive(false);
    // Behind is now the topmost element at this point, yet it hears no up because it was not the
    // one pressed.
    up(px({100, 70}));
    EXPECT_EQ(g_log, (std::vector<std::string>{"down:Left"}));
}

TEST_F(PointerTest, ScreenPointOfFindsTheElementCentreInWindowPixels) {
    // The centre is (20 + 100, 20 + 50) in canvas units, and twice that in pixels.
    EXPECT_EQ(ui::screenPointOf(findObject("Left")), std::optional<glm::vec2>(glm::vec2(240, 140)));
    GameObject* loose = createObject("NotUi");
    EXPECT_FALSE(ui::screenPointOf(loose).has_value());
    EXPECT_FALSE(ui::screenPointOf(nullptr).has_value());
    // Pressing the centre of every element reaches that element when it is on top and receiving.
    for (const char* name : {"Left", "TopRight", "Spun", "Over", "Card", "Scaled"}) {
        // Under and Behind are not in the list because Over and Left cover their centres. Card is,
        // although its label lies on top, since the label passes the hit on.
        GameObject* o = findObject(name);
        EXPECT_EQ(ui::hitTest(*ui::screenPointOf(o)), o) << name;
    }
}

} // namespace
