/*
 * Builds the overlays of a level: the replay badge, the pause menu, the pop-up before failing, and
 * the fail and win panels. Each maker hangs a tree of widgets under the canvas; where the panel
 * has an animation component, it stores there the pieces that component works with. Buttons reach
 * the shared ButtonEventHandler through operations bound by name, so those strings must match its
 * operations. The code here switches off just the replay badge; the other panels are returned as
 * built, for the caller to show and hide.
 */
#include "content/level_ui/panels.h"

#include "content/level_ui/store_notice.h"
#include "content/promo/new_ui_overlay.h"
#include "engine/core/translation.h"
#include "engine/ui/sits_on.h"
#include "engine/ui/ui_builder.h"
#include "game/ui/level/level_buttons.h"
#include "game/ui/level/level_replay.h"
#include "game/ui/level/panels.h"

#include <algorithm>
#include <string>
#include <utility>

using hw::GameObject;
using hw::Placement;
namespace colors = hw::ui::colors;

namespace {

constexpr glm::vec4 kDim{0.04f, 0.06f, 0.12f, 0.6f};
constexpr glm::vec4 kRow{0.9f, 0.94f, 1.f, 1.f};
constexpr glm::vec4 kBarTrack{0.16f, 0.19f, 0.27f, 0.9f};
constexpr glm::vec4 kSoftInk{0.36f, 0.4f, 0.5f, 1.f};
constexpr glm::vec4 kTimeRow{0.13f, 0.2f, 0.36f, 1.f};

// Without a handler the button is still built but left unwired, so a panel can be made with a null
// `buttons`.
void wire(hw::Button* button, ButtonEventHandler* buttons, const char* operation) {
    if (button && buttons) button->addOnClick(buttons, operation);
}

// The full-screen root: a dimmed backdrop that keeps touches off the driving controls.
GameObject* makeRoot(GameObject* canvas, const char* name) {
    // An image rather than a bare element, because it is the graphic that catches the touches.
    return &hw::ui::makeImage(canvas, name, Placement::fill(), "", kDim)->gameObject();
}

// A band across the whole width at the top or the bottom of the screen.
GameObject* makeStrip(GameObject* parent, const char* name, bool top, glm::vec4 color) {
    const float y = top ? 1.f : 0.f;
    // The anchors span the full width, so the width of 0 adds nothing to it. The pivot lies on the
    // same edge as the anchors, which makes the 18 units of height grow into the screen: downwards
    // at the top, upwards at the bottom.
    const Placement band{{0.f, y}, {1.f, y}, {0.5f, y}, {0.f, 0.f}, {0.f, 18.f}};
    return &hw::ui::makeImage(parent, name, band, "", color)->gameObject();
}

// A label filling its parent less `left` and `right` canvas units.
Placement insetRow(float left, float right) {
    // The size shrinks by both insets and the centre shifts by half their difference. In a
    // 520-wide row, insets of 24 and 260 give a width of 236 moved 118 to the left, so the label
    // covers 24 to 260.
    return {{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {(left - right) * 0.5f, 0.f}, {-(left + right), 0.f}};
}

hw::Text* boldText(GameObject* parent, const char* name, const Placement& placement, std::string text, float size,
                   glm::vec4 color, hw::TextAlign align = hw::TextAlign::MiddleCenter) {
    hw::Text* t = hw::ui::makeText(parent, name, placement, std::move(text), size, color, align);
    t->bold = true;
    return t;
}

// A button that stands at x/y scale `scale` (which its show animation tweens it to) and still
// looks `visibleSize` large: its face is scaled back by the inverse.
hw::Button* makeCounterScaledButton(GameObject* parent, const char* name, glm::vec2 position, glm::vec2 visibleSize,
                                    glm::vec2 scale, std::string_view sprite, const std::string& label,
                                    glm::vec4 color) {
    // The holder is made larger or smaller by the inverse of its scale. For a visible 360 by 88 at
    // scale {0.33, 1.5} it is about 1091 by 58.7, which scales back to 360 by 88. Neither part of
    // `scale` may be 0, as both are divided by.
    hw::RectTransform* holder = hw::ui::makeElement(parent, name, Placement::centered(position, visibleSize / scale));
    holder->transform().setLocalScale({scale.x, scale.y, 1.f});
    hw::Image* face = hw::ui::makeImage(&holder->gameObject(), "Face", Placement::centered({0.f, 0.f}, visibleSize),
                                        sprite, color);
    // Holder scale times face scale is 1, so the picture and the label on it are not stretched
    // once the holder stands at `scale`. At other moments of the tween they are.
    face->transform().setLocalScale({1.f / scale.x, 1.f / scale.y, 1.f});
    // The label is 0.42 of the height but at most 34: a height of 88 would give 36.96 and is cut
    // to 34, a height of 80 gives 33.6.
    boldText(&face->gameObject(), "Text", Placement::fill(6.f), label, std::min(34.f, visibleSize.y * 0.42f),
             colors::white);
    auto* button = holder->gameObject().addComponent<hw::Button>();
    // The button sits on the holder, which has no graphic of its own, so the face has to be named
    // as the one it acts on.
    button->targetGraphic = face;
    return button;
}

} // namespace

// Builds the win panel and stores its pieces in LevelWinAnimation as it goes. The scores, the time
// and the cash start as placeholders such as 0 and --:--.
GameObject* makeWinPanel(GameObject* canvas, ButtonEventHandler* buttons) {
    namespace ui = hw::ui;
    GameObject* root = makeRoot(canvas, "LevelWinUI");
    auto* anim = root->addComponent<LevelWinAnimation>();

    anim->strip_up = makeStrip(root, "strip_up", true, colors::grass);
    anim->strip_down = makeStrip(root, "strip_down", false, colors::grass);

    hw::Image* panel = ui::makePanel(root, "mg_Panel", Placement::centered({0.f, 10.f}, {600.f, 420.f}));
    GameObject* p = &panel->gameObject();
    anim->mg_Panel = p;
    struct Row {
        const char* caption;
        const char* valueName;
        float y;
        // A pointer to the member that takes this row's value text, which lets one loop fill three
        // different fields. A new row needs an entry here and a field of that type.
        hw::Ref<hw::Text> LevelWinAnimation::*field;
    };
    const Row rows[] = {
        {"LEVEL SCORE", "lscore", 110.f, &LevelWinAnimation::lscore},
        {"GOODS BONUS", "gscore", 50.f, &LevelWinAnimation::gscore},
        {"TOTAL SCORE", "tscore", -10.f, &LevelWinAnimation::tscore},
    };
    for (const Row& row : rows) {
        hw::Image* band = ui::makeImage(p, std::string("Row_") + row.valueName,
                                        Placement::centered({0.f, row.y}, {520.f, 52.f}), "ui/round_rect", kRow);
        GameObject* b = &band->gameObject();
        ui::makeText(b, "Caption", insetRow(24.f, 260.f), hw::tr(row.caption), 28.f, kSoftInk, hw::TextAlign::MiddleLeft);
        // The value starts at 270 and the caption ends at 260, so a long number, right-aligned,
        // has 226 units before it would reach the caption's space.
        anim->*row.field = boldText(b, row.valueName, insetRow(270.f, 24.f), "0", 34.f, colors::ink,
                                    hw::TextAlign::MiddleRight);
    }
    // Three pieces share these 520 units: the time from 20 to 200, the NEW BEST tag from 208 to
    // 338 and the replay button from 344 to 514. Widening one means moving the others.
    hw::Image* timeRow = ui::makeImage(p, "Row_time", Placement::centered({0.f, -68.f}, {520.f, 52.f}), "ui/round_rect",
                                       kTimeRow);
    anim->mtext_time = boldText(&timeRow->gameObject(), "mtext_time", insetRow(20.f, 320.f), hw::tr("TIME {0}", "--:--"), 30.f,
                                colors::white, hw::TextAlign::MiddleLeft);
    hw::Image* best = ui::makeImage(&timeRow->gameObject(), "mg_newBest",
                                    Placement::at({0.f, 0.5f}, {208.f, 0.f}, {130.f, 36.f}), "ui/round_rect", colors::sun);
    boldText(&best->gameObject(), "Text", Placement::fill(), hw::tr("NEW BEST"), 22.f, colors::ink);
    anim->mg_newBest = &best->gameObject();
    // The run just won, again, with its cameras: the level starts over and plays itself.
    hw::Button* watch = ui::makeButton(&timeRow->gameObject(), "mg_watchReplay",
                                       Placement::at({1.f, 0.5f}, {-6.f, 0.f}, {170.f, 44.f}), hw::tr("WATCH REPLAY"),
                                       [] { LevelReplay::WatchReplay(); }, colors::grass);
    // makeButton builds the label itself, so its size is changed afterwards through the child
    // named Text; if that isn't found, the default size stays. This button calls LevelReplay
    // through its own callback and works without a ButtonEventHandler.
    if (auto* text = watch->gameObject().transform().find("Text")) text->gameObject().getComponent<hw::Text>()->fontSize = 21.f;
    anim->mg_watchReplay = &watch->gameObject();
    anim->Matter_Blank = boldText(p, "Matter_Blank", Placement::centered({0.f, -117.f}, {560.f, 40.f}), "", 30.f,
                                  colors::sky);
    hw::Image* pill = ui::makeImage(p, "CashPill", Placement::centered({0.f, -170.f}, {360.f, 60.f}), "ui/round_rect",
                                    colors::sun);
    // The coin takes 14 to 64 from the pill's left edge, and the amount's left inset of 70 starts
    // just clear of it.
    hw::Image* coin = ui::makeImage(&pill->gameObject(), "Coin", Placement::at({0.f, 0.5f}, {14.f, 0.f}, {50.f, 50.f}),
                                    "ui/icon_coin");
    coin->preserveAspect = true;
    anim->Cash_Avail = boldText(&pill->gameObject(), "Cash_Avail", insetRow(70.f, 16.f), hw::tr("现金：{0}", 0), 34.f, colors::ink);

    hw::Image* header = ui::makePanel(root, "up_panel", Placement::centered({0.f, 246.f}, {700.f, 120.f}),
                                      colors::grass);
    anim->up_panel = &header->gameObject();
    // Each entry is x and y from the header's centre, then the size; the middle star is higher and
    // larger. The order, left to right, is also the order in mg_stars.
    const glm::vec3 stars[] = {{-110.f, 56.f, 48.f}, {0.f, 64.f, 56.f}, {110.f, 56.f, 48.f}};
    for (const glm::vec3& s : stars) {
        // The list's size before the star is added gives the number in the name: Star1, Star2,
        // Star3.
        hw::Image* star = ui::makeImage(&header->gameObject(), "Star" + std::to_string(anim->mg_stars.size() + 1),
                                        Placement::centered({s.x, s.y}, {s.z, s.z}), "ui/icon_star", colors::sun);
        star->preserveAspect = true;
        anim->mg_stars.emplace_back(star);
    }
    anim->mg_title = &boldText(root, "mg_title", Placement::centered({0.f, 240.f}, {640.f, 90.f}), hw::tr("LEVEL COMPLETE!"),
                               56.f, colors::white)->gameObject();
    // Covers exactly the same rectangle as mg_title, so the two would overprint if shown together.
    // Both are handed to the animation.
    anim->game_win_tit = &boldText(root, "game_win_tit", Placement::centered({0.f, 240.f}, {640.f, 90.f}),
                                   hw::tr("CITY CHAMPION!"), 56.f, colors::sun)->gameObject();
    // These overlaps are intended: the header's lower edge, 246 - 60 = 186, lies below the panel's
    // top edge, 10 + 210 = 220. The titles hang from the root rather than from the header, so
    // their place on it is stated separately.
    hw::sitOn(anim->up_panel, p);
    hw::sitOn(anim->mg_title, anim->up_panel);
    hw::sitOn(anim->game_win_tit, anim->up_panel);

    constexpr float buttonsY = -262.f;
    struct ButtonSpec {
        const char* operation;
        hw::Ref<GameObject> LevelWinAnimation::*field;
    };
    // The row is symmetric about the middle: the outer buttons end at 330 from the centre, the
    // round ones cover 165 to 265, and NEXT reaches 130. That leaves gaps of 65 and 35 units.
    hw::Button* more = ui::makeButton(root, "mg_moreGames", Placement::centered({-455.f, buttonsY}, {250.f, 76.f}),
                                      hw::tr("MORE GAMES"), {}, colors::grape);
    hw::Button* home = ui::makeIconButton(root, "mg_home", Placement::centered({-215.f, buttonsY}, {100.f, 100.f}),
                                          "ui/icon_home", {}, colors::sky);
    hw::Button* next = ui::makeButton(root, "mg_next", Placement::centered({0.f, buttonsY}, {260.f, 96.f}), hw::tr("NEXT"), {},
                                      colors::grass);
    hw::Button* retry = ui::makeIconButton(root, "mg_retry", Placement::centered({215.f, buttonsY}, {100.f, 100.f}),
                                           "ui/icon_retry", {}, colors::sun);
    hw::Button* share = ui::makeButton(root, "mg_share", Placement::centered({455.f, buttonsY}, {250.f, 76.f}), hw::tr("SHARE"),
                                       {}, colors::grape);
    // Keeps each button beside its operation and the field that receives it, so that the loop
    // below does the wiring and the storing together and neither can be forgotten for a new
    // button.
    const std::pair<hw::Button*, ButtonSpec> wiring[] = {
        {more, {"MoreGamesPressed", &LevelWinAnimation::mg_moreGames}},
        {home, {"HomePressed", &LevelWinAnimation::mg_home}},
        {next, {"NextPressed", &LevelWinAnimation::mg_next}},
        {retry, {"RetryPressed", &LevelWinAnimation::mg_retry}},
        {share, {"SharePressed", &LevelWinAnimation::mg_share}},
    };
    for (const auto& [button, spec] : wiring) {
        wire(button, buttons, spec.operation);
        anim->*spec.field = &button->gameObject();
    }
    // Reaches from 316 to 352 below the centre, 8 units short of the lower edge of the 720-high
    // reference. It starts empty.
    hw::Text* note = ui::makeText(root, "ShareNote", Placement::centered({0.f, -334.f}, {1240.f, 36.f}), "", 24.f,
                                  colors::white);
    note->raycastTarget = false;
    // The note belongs to the handler and not to the animation, so without a handler it simply
    // stays blank.
    if (buttons) buttons->mtext_shareNote = note;
    return root;
}

// Builds the fail panel along the same lines as the win panel, with LevelFailAnimation holding the
// pieces.
GameObject* makeFailPanel(GameObject* canvas, ButtonEventHandler* buttons) {
    namespace ui = hw::ui;
    GameObject* root = makeRoot(canvas, "LevelFailUI");
    auto* anim = root->addComponent<LevelFailAnimation>();

    anim->up_strip2 = makeStrip(root, "up_strip2", true, colors::tomato);

    // Shown at 0.8 scale: sizes here are a quarter larger than they look.
    hw::Image* panel = ui::makePanel(root, "mg_Panel", Placement::centered({0.f, 0.f}, {720.f, 470.f}));
    GameObject* p = &panel->gameObject();
    // The texts below are children of this panel and shrink with it: a font size of 50 looks like
    // 40.
    anim->mg_Panel = p;
    // What went wrong, written when the panel shows; the game's own line below it.
    anim->mtext_reason = boldText(p, "FailReason", Placement::centered({0.f, 118.f}, {660.f, 70.f}), "", 50.f,
                                  colors::tomato);
    boldText(p, "FailMessage", Placement::centered({0.f, 40.f}, {660.f, 70.f}), hw::tr("Your cargo never made it."), 44.f,
             colors::ink);
    ui::makeText(p, "FailHint", Placement::centered({0.f, -40.f}, {660.f, 60.f}),
                 hw::tr("Drive with care and obey the traffic rules."), 32.f, kSoftInk);
    ui::makeText(p, "FailTip", Placement::centered({0.f, -110.f}, {660.f, 60.f}), hw::tr("Try again, driver!"), 34.f,
                 colors::tomato)->bold = true;

    // The header hangs from the root, so the panel's 0.8 scale does not touch it. The panel's top
    // edge then shows at 235 * 0.8 = 188, inside the header's span of 144 to 248. Making the
    // header a child of the panel would shrink and move it.
    anim->up_panel2 = &ui::makePanel(root, "up_panel2", Placement::centered({0.f, 196.f}, {600.f, 104.f}),
                                     colors::tomato)->gameObject();
    anim->mg_title = &boldText(root, "mg_title", Placement::centered({0.f, 196.f}, {740.f, 110.f}), hw::tr("LEVEL FAILED"),
                               68.f, colors::white)->gameObject();
    // The header is a tab on the panel's top edge, and the title is written on it.
    hw::sitOn(anim->up_panel2, p);
    hw::sitOn(anim->mg_title, anim->up_panel2);

    constexpr float buttonsY = -262.f;
    hw::Button* home = ui::makeIconButton(root, "mg_home", Placement::centered({-250.f, buttonsY}, {100.f, 100.f}),
                                          "ui/icon_home", {}, colors::sky);
    hw::Button* retry = ui::makeButton(root, "mg_retry", Placement::centered({0.f, buttonsY}, {280.f, 96.f}), hw::tr("RETRY"),
                                       {}, colors::grass);
    hw::Button* more = ui::makeButton(root, "mg_moreGames", Placement::centered({300.f, buttonsY}, {250.f, 76.f}),
                                      hw::tr("MORE GAMES"), {}, colors::grape);
    wire(home, buttons, "HomePressed");
    wire(retry, buttons, "RetryPressed");
    wire(more, buttons, "MoreGamesPressed");
    anim->mg_home = &home->gameObject();
    anim->mg_retry = &retry->gameObject();
    anim->mg_moreGames = &more->gameObject();
    return root;
}

// Builds the pop-up that offers to resume before the level counts as failed. LevelFailPrepopUpAnim
// receives the bar and the four buttons.
GameObject* makePreFailPopUp(GameObject* canvas, ButtonEventHandler* buttons) {
    namespace ui = hw::ui;
    GameObject* root = makeRoot(canvas, "LevelFailPrePopUpUI");
    auto* anim = root->addComponent<LevelFailPrepopUpAnim>();

    hw::Image* panel = ui::makePanel(root, "PopUpPanel", Placement::centered({0.f, -10.f}, {640.f, 460.f}));
    GameObject* p = &panel->gameObject();
    hw::Image* header = ui::makePanel(p, "PopUpHeader", Placement::centered({0.f, 222.f}, {560.f, 100.f}),
                                      colors::tomato);
    boldText(&header->gameObject(), "Title", Placement::fill(8.f), hw::tr("TRUCK IN DANGER!"), 48.f, colors::white);

    hw::Image* track = ui::makeImage(p, "DeadBar", Placement::centered({0.f, 110.f}, {520.f, 68.f}), "ui/round_rect",
                                     kBarTrack);
    hw::Image* fill = ui::makeImage(&track->gameObject(), "youAreDead", Placement::fill(8.f), "", colors::tomato);
    // The fill method decides which way the bar grows. Its image lies 8 units inside the track on
    // each side, which leaves a frame of track colour round it.
    fill->type = hw::Image::Type::Filled;
    fill->fillMethod = hw::Image::FillMethod::Horizontal;
    fill->raycastTarget = false;
    anim->youAreDead = fill;
    // The text is a child of the track, beside the fill rather than under it, and made after it,
    // so it can stay put and readable over the bar.
    hw::Text* deadText = boldText(&track->gameObject(), "DeadText", Placement::fill(), hw::tr("YOUR TRUCK IS LOST"), 34.f,
                                  colors::white);
    hw::sitOn(&deadText->gameObject(), &fill->gameObject());
    ui::makeText(p, "ResumeQuestion", Placement::centered({0.f, 38.f}, {580.f, 50.f}),
                 hw::tr("Go on from the last good spot?"), 32.f, colors::ink);

    // The scale given here has to equal the one the show animation ends at; if one changes and the
    // other doesn't, the face ends up stretched.
    hw::Button* video = makeCounterScaledButton(p, "WatchVideotoReplay", {0.f, -50.f}, {360.f, 88.f}, {0.33f, 1.5f},
                                                "ui/button", hw::tr("WATCH & RESUME"), colors::sky);
    // Has the same centre and the same visible size, 360 by 88, as the video button, so the two
    // cover each other when both are active.
    hw::Button* now = ui::makeButton(p, "resumeNow", Placement::centered({0.f, -50.f}, {360.f, 88.f}), hw::tr("RESUME NOW"),
                                     {}, colors::grass);
    hw::Button* unlimited = ui::makeButton(p, "watchUnlimitedResumes",
                                           Placement::centered({0.f, -155.f}, {420.f, 76.f}), hw::tr("UNLIMITED RESUMES"), {},
                                           colors::grape);
    // Its centre, 292, is just past the header's right end at 280, so it covers 252 to 332 and
    // overhangs the panel's edge at 320 by 12 units.
    hw::Button* close = makeCounterScaledButton(p, "closebtn", {292.f, 222.f}, {80.f, 80.f}, {0.08f, 1.f},
                                                "ui/round_button", "X", colors::ink);
    // The close button is a badge on the header's corner.
    hw::sitOn(&close->gameObject(), &header->gameObject());
    wire(video, buttons, "watchvideoretry");
    wire(now, buttons, "ResumeNow");
    wire(unlimited, buttons, "UnlockResumesAlways");
    wire(close, buttons, "closebtnpress");
    anim->WatchVideotoReplay = &video->gameObject();
    anim->resumeNow = &now->gameObject();
    anim->watchUnlimitedResumes = &unlimited->gameObject();
    anim->closebtn = &close->gameObject();
    return root;
}

// Builds the pause menu. It has no animation component, so no pieces are stored and the root is
// the sole handle on it.
GameObject* makePauseMenu(GameObject* canvas, ButtonEventHandler* buttons) {
    namespace ui = hw::ui;
    GameObject* root = makeRoot(canvas, "PauseUI");
    hw::Image* panel = ui::makePanel(root, "PausePanel", Placement::centered({0.f, -20.f}, {520.f, 470.f}));
    GameObject* p = &panel->gameObject();
    hw::Image* header = ui::makePanel(p, "PauseHeader", Placement::centered({0.f, 232.f}, {440.f, 100.f}), colors::sky);
    boldText(&header->gameObject(), "Title", Placement::fill(8.f), hw::tr("PAUSED"), 56.f, colors::white);
    struct Entry {
        const char* name;
        const char* label;
        const char* operation;
        float y;
        float height;
        glm::vec4 color;
    };
    // y is the button's centre measured from the panel's: RESUME covers 40 to 140, RESTART -73 to
    // 13 and HOME -183 to -97. The panel ends at -235, so a fourth button needs a taller panel or
    // smaller steps.
    const Entry entries[] = {
        {"Btn_Resume", "RESUME", "ResumePressed", 90.f, 100.f, colors::grass},
        {"Btn_Retry", "RESTART", "RetryPressed", -30.f, 86.f, colors::sun},
        {"Btn_Home", "HOME", "HomePressed", -140.f, 86.f, colors::sky},
    };
    for (const Entry& e : entries)
        wire(ui::makeButton(p, e.name, Placement::centered({0.f, e.y}, {380.f, e.height}), hw::tr(e.label), {}, e.color),
             buttons, e.operation);
    // Hangs from the root, below the panel: the panel ends at -20 - 235 = -255 and the notice
    // begins at -268.
    makeStoreNotice(root, Placement::centered({0.f, -290.f}, {900.f, 44.f}));
    return root;
}

// Builds the badge shown during a replay and returns its exit plate, not its root. It uses no
// dimmed backdrop, and its graphics take no raycasts, so presses on the screen still reach the
// driving controls.
GameObject* makeReplayBadge(GameObject* canvas) {
    namespace ui = hw::ui;
    GameObject* holder = &ui::makeElement(canvas, "ReplayBadge", Placement::fill())->gameObject();
    GameObject* badge = &ui::makeElement(holder, "Badge", Placement::fill())->gameObject();
    // The component sits on the holder and switches the child, so hiding the badge doesn't switch
    // off the object the component itself lives on.
    holder->addComponent<ReplayBadge>()->badge = badge;
    // Top middle, clear of the driving controls: the run's own presses play through it.
    const Placement top{{0.5f, 1.f}, {0.5f, 1.f}, {0.5f, 1.f}, {0.f, -14.f}, {440.f, 64.f}};
    hw::Image* plate = ui::makePanel(badge, "Plate", top, colors::tomato);
    plate->raycastTarget = false;
    hw::Image* dot = ui::makeImage(&plate->gameObject(), "Dot", Placement::at({0.f, 0.5f}, {20.f, 0.f}, {22.f, 22.f}),
                                   "ui/round_button", colors::white);
    dot->raycastTarget = false;
    boldText(&plate->gameObject(), "Text", insetRow(50.f, 190.f), hw::tr("REPLAY"), 36.f, colors::white, hw::TextAlign::MiddleLeft)
        ->raycastTarget = false;
    hw::Image* exit = ui::makeImage(&plate->gameObject(), "ExitReplay", Placement::at({1.f, 0.5f}, {-8.f, 0.f}, {170.f, 48.f}),
                                    "ui/button", colors::ink);
    // The plate is a plain image without a button; whoever receives it from this function has to
    // notice a press on it.
    exit->raycastTarget = false;
    boldText(&exit->gameObject(), "Text", Placement::fill(), hw::tr("EXIT (ESC)"), 22.f, colors::white)->raycastTarget = false;
    badge->setActive(false);
    return &exit->gameObject();
}

// Builds the whole set under one canvas with one shared handler. replayExit is the odd one out: it
// holds the badge's exit plate, while the other fields set here hold a panel's full-screen root.
LevelPanels makeLevelPanels(GameObject* canvas, ButtonEventHandler* buttons) {
    LevelPanels panels;
    panels.replayExit = makeReplayBadge(canvas);
    panels.mg_pauseUI = makePauseMenu(canvas, buttons);
    panels.levelFailPrePopUpUI = makePreFailPopUp(canvas, buttons);
    panels.levelFailUI = makeFailPanel(canvas, buttons);
    panels.levelWinUI = makeWinPanel(canvas, buttons);
    makeNewUIOverlay(canvas);
    return panels;
}
