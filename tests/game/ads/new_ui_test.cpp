// The cross-promotion overlay as its prefab builds it: hidden at start, one pulsing button,
// the social buttons hidden by their saved status, the badge number, the panel choices, the
// game links, and the level panels that show it.
#include "content/promo/new_ui_overlay.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/prefs/pref_forms.h"
#include "engine/prefs/prefs.h"
#include "engine/services/browser.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_builder.h"
#include "game/ads/new_ui.h"
#include "game/ui/level/panels.h"
#include "game/ui/motion/ui_motion.h"
#include "tests/support/game_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// Builds the promotion overlay on a bare canvas and checks what its calls leave active, written or
// pulsing. Most tests get it from overlay(), call ShowAllNewUI, HideNewAllUI or a single panel's
// method, and then read the object tree directly. Activity and text are checked straight after the
// call, while pulses are counted a frame later. The saved social statuses live in the global
// preference store and the tile links in a static array, so tests set them before they build the
// overlay.
constexpr float kFrame = 1.f / 60.f;

// The canvas belongs to the current game state: a test that resets the game has to make a new one,
// as EndPanelsShowTheOverlayWhenThereIsOne does.
class NewUITest : public GameTest {
protected:
    hw::GameObject* canvas = nullptr;

    void SetUp() override {
        GameTest::SetUp();
        // A fixed seed makes the badge numbers come out the same on every run.
        hw::Random::seed(3);
        canvas = &hw::ui::makeCanvas("Canvas")->gameObject();
    }
    void TearDown() override {
        // The link test's opener refers to a local vector of that test, so it must not stay
        // installed afterwards.
        hw::setUrlOpener({});
        GameTest::TearDown();
    }
    static void run(float seconds) {
        // Adding a half rounds to the nearest frame, so 0.7 seconds is 42 frames even if the
        // division comes out slightly low.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) hw::Engine::get().frame(kFrame);
    }
    // Runs one frame after building, so tests see the overlay as it stands once it has started up.
    NewUI* overlay() {
        NewUI* ui = makeNewUIOverlay(canvas);
        hw::Engine::get().frame(kFrame);
        return ui;
    }
    // The footer is the third panel. A plain name without a slash finds direct children only, so a
    // button nested deeper comes back as null.
    static hw::GameObject* footerChild(NewUI* ui, const char* name) {
        hw::Transform* t = ui->panels[2]->transform().find(name);
        return t ? &t->gameObject() : nullptr;
    }
    // Counts the components and not the buttons that have one, so two pulses piled up on the same
    // button give 2 and fail a check for one.
    static int pulseCount(NewUI* ui) {
        int n = 0;
        for (const auto& b : ui->buttons) n += static_cast<int>(b->getComponents<TweenLoop>().size());
        return n;
    }
};

TEST_F(NewUITest, CreatedRegisteredAndHidden) {
    NewUI* ui = overlay();
    EXPECT_EQ(NewUI::Instance, ui);
    ASSERT_EQ(ui->panels.size(), 3u);
    for (const auto& p : ui->panels) EXPECT_FALSE(p->activeSelf()) << p->name;
    EXPECT_FALSE(ui->bannerImage->gameObject().activeSelf());
    EXPECT_EQ(ui->buttons.size(), 4u);
    EXPECT_EQ(ui->mgImages.size(), 4u);
    for (const char* name : {"RateBtn", "SubScribe", "FBLike", "Follow"})
        EXPECT_NE(footerChild(ui, name), nullptr) << name << " is a direct child of the footer";

    // The frame that follows lets the destruction take effect before the instance pointer is
    // checked.
    hw::destroy(&ui->gameObject());
    hw::Engine::get().frame(kFrame);
    EXPECT_EQ(NewUI::Instance, nullptr) << "a destroyed overlay is not reachable";
}

TEST_F(NewUITest, ShowingTwiceKeepsOnePulseFromTheButtonsOwnScale) {
    NewUI* ui = overlay();
    hw::GameObject* first = ui->buttons[0];
    ui->ShowAllNewUI(0);
    for (const auto& p : ui->panels) EXPECT_TRUE(p->activeInHierarchy());
    // Stops in the middle of a pulse with the button visibly enlarged. The second show has to
    // happen at such a moment, or it could not reveal a pulse that starts from the wrong scale.
    run(0.7f);
    ASSERT_GT(first->transform().localScale().x, 1.02f) << "pulsing";

    ui->ShowAllNewUI(0);
    // Checked before another frame runs, so the reset has to happen inside the call itself.
    EXPECT_EQ(first->transform().localScale(), glm::vec3(1.f)) << "the old pulse is undone at once";
    // Gives the replaced pulse a frame to go away before the count.
    hw::Engine::get().frame(kFrame);
    ASSERT_EQ(pulseCount(ui), 1);
    TweenLoop* pulse = first->getComponent<TweenLoop>();
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(pulse->startScale, glm::vec3(1.f));
    EXPECT_TRUE(pulse->needColor);
    EXPECT_EQ(pulse->colr, ui->tweenColor);

    // Long enough to reach the peak. If Val were 1.1, a pulse that started from an already
    // enlarged button would top out near 1.21.
    run(1.5f);
    EXPECT_NEAR(first->transform().localScale().x, pulse->Val, 0.01f) << "the pulse tops out at Val, not Val squared";
    for (size_t i = 1; i < ui->buttons.size(); ++i)
        EXPECT_EQ(ui->buttons[i]->transform().localScale(), glm::vec3(1.f));
}

TEST_F(NewUITest, HighlightMovesToTheButtonAsked) {
    NewUI* ui = overlay();
    ui->ShowAllNewUI(0);
    hw::Engine::get().frame(kFrame);
    ui->ShowAllNewUI(2);
    hw::Engine::get().frame(kFrame);
    EXPECT_EQ(pulseCount(ui), 1);
    EXPECT_NE(ui->buttons[2]->getComponent<TweenLoop>(), nullptr);
    // The tween must stop along with its component, or the old button would go on changing size
    // with nothing left to undo it.
    EXPECT_FALSE(hw::Tween::isTweening(ui->buttons[0]));

    // There are four buttons, so 9 lies past the end. The old highlight still has to go, although
    // no new one takes its place.
    ui->ShowAllNewUI(9);
    hw::Engine::get().frame(kFrame);
    EXPECT_EQ(pulseCount(ui), 0) << "an index past the buttons highlights nothing";
}

// PrintTo makes GoogleTest show the case's name in its output instead of the raw bytes of the
// struct.
struct SocialCase {
    const char* name;
    const char* key;
    // Empty means the key is not written at all, which is a different case from a stored 0.
    std::optional<int> stored;
    const char* button;
    bool hidden;
    friend void PrintTo(const SocialCase& c, std::ostream* os) { *os << c.name; }
};

class SocialStatus : public NewUITest, public ::testing::WithParamInterface<SocialCase> {};

TEST_P(SocialStatus, ADoneActionHidesItsButtonOnEveryShowAndHide) {
    const SocialCase& c = GetParam();
    // Stored before the overlay is built, so the status is already there whenever the overlay
    // reads it.
    if (c.stored) hw::prefs::store().setInt(c.key, *c.stored);
    NewUI* ui = overlay();
    hw::GameObject* button = footerChild(ui, c.button);
    ASSERT_NE(button, nullptr);

    // Switched on by hand before each call, so a hidden button is the work of that call and not
    // left over from an earlier one.
    button->setActive(true);
    ui->ShowAllNewUI(0);
    EXPECT_EQ(button->activeSelf(), !c.hidden) << "on show";
    button->setActive(true);
    ui->HideNewAllUI();
    EXPECT_EQ(button->activeSelf(), !c.hidden) << "on hide";

    // The other direction: even where the status is not done, as with a stored 0, a show must not
    // bring back a button that something else switched off.
    button->setActive(false);
    ui->ShowAllNewUI(0);
    EXPECT_FALSE(button->activeSelf()) << "nothing here shows a button again";

    // The other three keys are unset, so their buttons must stay; a key tied to the wrong button
    // would fail here.
    for (const char* other : {"RateBtn", "SubScribe", "FBLike", "Follow"}) {
        if (std::string(other) == c.button) continue;
        EXPECT_TRUE(footerChild(ui, other)->activeSelf()) << other;
    }
}

// Only a stored 1 counts as done. The rating key goes through 1, 0, missing and 2; the other three
// keys check that each is tied to its own button.
INSTANTIATE_TEST_SUITE_P(Keys, SocialStatus,
                         ::testing::Values(SocialCase{"RatedDone", "ratedNew", 1, "RateBtn", true},
                                           SocialCase{"RatedZero", "ratedNew", 0, "RateBtn", false},
                                           SocialCase{"RatedMissing", "ratedNew", std::nullopt, "RateBtn", false},
                                           SocialCase{"RatedTwoIsNotDone", "ratedNew", 2, "RateBtn", false},
                                           SocialCase{"Subscribed", "subscribed", 1, "SubScribe", true},
                                           SocialCase{"Liked", "liked", 1, "FBLike", true},
                                           SocialCase{"Followed", "followed", 1, "Follow", true}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(NewUITest, AFooterWithoutTheNamedChildrenIsLeftAlone) {
    // Marks all four actions as done, so each button is looked for in a footer where RateBtn is
    // nested too deep, SubScribe and FBLike do not exist, and only Follow can be found.
    for (const char* key : {"ratedNew", "subscribed", "liked", "followed"}) hw::setBool(key, true);
    hw::GameObject* root = &hw::ui::makeElement(canvas, "Bare", hw::Placement::fill())->gameObject();
    hw::GameObject* header = hw::createObject("Header", root);
    hw::GameObject* footer = hw::createObject("Footer", root);
    hw::GameObject* group = hw::createObject("Group", footer);
    hw::GameObject* nested = hw::createObject("RateBtn", group);
    hw::GameObject* follow = hw::createObject("Follow", footer);
    auto* ui = root->addComponent<NewUI>();
    ui->panels = {header, hw::createObject("Middle", root), footer};
    hw::Engine::get().frame(kFrame);

    ui->ShowAllNewUI(0);
    EXPECT_TRUE(group->activeSelf());
    EXPECT_TRUE(nested->activeSelf()) << "only direct children of the footer count";
    EXPECT_FALSE(follow->activeSelf());

    auto* two = hw::createObject("Two", canvas)->addComponent<NewUI>();
    // With a single panel there is no third entry to use as the footer, so both calls have to
    // check the size before they index it.
    two->panels = {header};
    hw::Engine::get().frame(kFrame);
    two->ShowAllNewUI(0);
    two->HideNewAllUI();
    EXPECT_FALSE(header->activeSelf()) << "an overlay without a footer still hides";
}

TEST_F(NewUITest, LabelsAreResetAndTheirBubblesHidden) {
    NewUI* ui = overlay();
    ASSERT_EQ(ui->allTxts.size(), 4u);
    for (const auto& label : ui->allTxts) {
        label->text = "changed";
        // A label's parent is its bubble. It is switched on here so that the check below sees the
        // call hide it.
        label->transform().parent()->gameObject().setActive(true);
    }
    ui->ShowAllNewUI(0);
    for (const auto& label : ui->allTxts) {
        EXPECT_EQ(label->text, " For \nupdates");
        EXPECT_FALSE(label->transform().parent()->gameObject().activeSelf());
    }
    ui->allTxts[0]->text = "changed";
    // No frame runs between this and the check, so the text has to be refreshed during the
    // deactivation itself.
    ui->gameObject().setActive(false);
    EXPECT_EQ(ui->allTxts[0]->text, " For \nupdates") << "refreshed when the overlay is disabled";
}

TEST_F(NewUITest, BadgeShowsOneToFourDrawnAnewAndMoreGamesHidesIt) {
    NewUI* ui = overlay();
    hw::GameObject* badge = ui->mGamesLabel;
    hw::Text* number = badge->getComponentInChildren<hw::Text>(true);
    ASSERT_NE(number, nullptr);
    std::set<std::string> seen;
    // With four equally likely numbers, the chance that a given one is missing from sixty draws is
    // about 3 in 100 million. The set drops repeats, so the comparison demands all four numbers
    // and nothing else.
    for (int i = 0; i < 60; ++i) {
        ui->MoreGames();
        EXPECT_FALSE(badge->activeSelf());
        ui->ShowAllNewUI(0);
        EXPECT_TRUE(badge->activeInHierarchy());
        seen.insert(number->text);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"1", "2", "3", "4"}));
}

// `show` is the member function to call and `shown` the index in `panels` that must be the only
// active one afterwards.
struct PanelCase {
    const char* name;
    void (NewUI::*show)();
    size_t shown;
    friend void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }
};

class OnePanel : public NewUITest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(OnePanel, ShowsOnlyThatPanel) {
    const PanelCase& c = GetParam();
    NewUI* ui = overlay();
    // All three panels start out visible, so the call has to hide the other two and not merely
    // show its own.
    ui->ShowAllNewUI(0);
    (ui->*c.show)();
    for (size_t i = 0; i < ui->panels.size(); ++i) EXPECT_EQ(ui->panels[i]->activeSelf(), i == c.shown) << i;
}

INSTANTIATE_TEST_SUITE_P(Panels, OnePanel,
                         ::testing::Values(PanelCase{"Header", &NewUI::ShowHeader, 0},
                                           PanelCase{"Middle", &NewUI::ShowKMiddle, 1},
                                           PanelCase{"Footer", &NewUI::ShowFooter, 2}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(NewUITest, BannerAndTitles) {
    NewUI* ui = overlay();
    // The banner is switched on separately: showing the overlay does not touch it, but hiding the
    // overlay takes it down too.
    ui->ShowBanner();
    EXPECT_TRUE(ui->bannerImage->gameObject().activeSelf());
    ui->ShowAllNewUI(0);
    EXPECT_TRUE(ui->bannerImage->gameObject().activeSelf()) << "showing the overlay leaves the banner alone";
    ui->HideNewAllUI();
    EXPECT_FALSE(ui->bannerImage->gameObject().activeSelf());

    ui->SetTitle();
    EXPECT_EQ(ui->titleLeft->text, "Quillotrix");
    EXPECT_EQ(ui->titleRight->text, "Quillotrix");
}

TEST_F(NewUITest, TilesOpenTheirGamesLinkAndAnEmptyLinkOpensNothing) {
    std::vector<std::string> opened;
    hw::setUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // The array is static, so the link can be set before an overlay exists. The other three
    // entries are expected to be empty.
    NewUI::mgLinks[2] = "https://store.example/apps/details?id=game.two";
    NewUI* ui = overlay();
    ui->ShowAllNewUI(0);
    hw::LogCapture log;
    // Each click logs its link, even an empty one, but only the third tile has something to open:
    // four log lines, one opened page.
    for (int i = 0; i < 4; ++i) ui->buttons[static_cast<size_t>(i)]->getComponent<hw::Button>()->click();
    // -1 and 4 lie just outside the four links. They must neither open nor log anything, which is
    // why the expected log stays at four lines.
    ui->ShowGame(-1);
    ui->ShowGame(4);
    EXPECT_EQ(opened, std::vector<std::string>{NewUI::mgLinks[2]});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"mgLinks[i]=", "mgLinks[i]=",
                                                   "mgLinks[i]=https://store.example/apps/details?id=game.two",
                                                   "mgLinks[i]="}));
}

TEST_F(NewUITest, EndPanelsShowTheOverlayWhenThereIsOne) {
    // The first pass has no overlay, so the end panels have to cope with a missing instance; the
    // second pass checks that both of them show it.
    for (int withOverlay = 0; withOverlay < 2; ++withOverlay) {
        SCOPED_TRACE(withOverlay);
        resetGame();
        // The reset comes first and discards the earlier objects, so the canvas made by SetUp or
        // by the previous pass cannot be used again.
        canvas = &hw::ui::makeCanvas("Canvas")->gameObject();
        auto* win = hw::createObject("LevelWinUI", canvas)->addComponent<LevelWinAnimation>();
        auto* fail = hw::createObject("LevelFailUI", canvas)->addComponent<LevelFailAnimation>();
        NewUI* ui = withOverlay ? makeNewUIOverlay(canvas) : nullptr;
        hw::Engine::get().frame(kFrame);

        win->LevelWinAnimCall();
        if (ui) {
            for (const auto& p : ui->panels) EXPECT_TRUE(p->activeSelf());
            // Hidden between the two calls, so the panels found active afterwards were shown by
            // the fail panel and not left over from the win panel.
            ui->HideNewAllUI();
        }
        fail->LevelFailAnimCall();
        // The win and the fail each start a highlight. After this frame only one may remain.
        hw::Engine::get().frame(kFrame);
        if (ui) {
            for (const auto& p : ui->panels) EXPECT_TRUE(p->activeSelf());
            EXPECT_EQ(pulseCount(ui), 1);
        }
    }
}

} // namespace
