/*
 * Builds two full-screen pages under the given canvas: a grid of nine award tiles and a table of
 * levels with stars and best times. Both start from makePage, which makes the shared frame and
 * returns its page and its board. The page object carries the AwardsPage or RankingPage component,
 * while the tiles and rows go on the board. The builders only create widgets and store pointers to
 * them in that component; award texts and summaries start empty, bars at 0 and times at a
 * placeholder.
 */
#include "content/scenes/records_pages.h"

#include "content/themes.h"
#include "engine/core/translation.h"
#include "engine/ui/ui_builder.h"
#include "game/ui/frontend/menu_handler.h"
#include "game/ui/frontend/records_pages.h"

#include <algorithm>
#include <cctype>
#include <string>

using hw::GameObject;
using hw::Placement;
namespace colors = hw::ui::colors;
namespace ui = hw::ui;

namespace {

constexpr glm::vec4 kBackdrop{0.02f, 0.04f, 0.1f, 0.72f};
constexpr glm::vec4 kAmber{1.f, 0.74f, 0.16f, 1.f};
constexpr glm::vec4 kSoftInk{0.36f, 0.4f, 0.5f, 1.f};
constexpr glm::vec4 kTile{0.92f, 0.95f, 1.f, 1.f};
constexpr glm::vec4 kTrack{0.16f, 0.19f, 0.27f, 0.25f};
// Tiles and rows are laid out from this size, measured from the board's centre. With kBoardY the
// board covers y -240 to 200 on the page, which leaves 20 units to the header above (220 to 324)
// and 24 to the summary below (-264 down). A taller board has to move those two as well.
constexpr glm::vec2 kBoardSize{1160.f, 440.f};
constexpr float kBoardY = -20.f;

hw::Text* label(GameObject* parent, const std::string& name, const Placement& at, const std::string& text, float size,
                glm::vec4 color, bool bold, hw::TextAlign align = hw::TextAlign::MiddleCenter) {
    hw::Text* t = ui::makeText(parent, name, at, text, size, color, align);
    t->bold = bold;
    t->raycastTarget = false;
    return t;
}

// A label anchored at the left or right edge of its parent, `inset` units in, `width` wide.
Placement edge(float anchorX, float inset, float y, float width, float height) {
    // The pivot sits on the same side as the anchor, so `inset` is the gap between the two edges
    // whatever the width. At the right edge it is negated to point inwards: inset 12 gives x -12.
    // The sign test knows only anchorX 0 and "anything else", so pass exactly 0 or 1.
    const float pivot = anchorX;
    return {{anchorX, 0.5f}, {anchorX, 0.5f}, {pivot, 0.5f}, {anchorX == 0.f ? inset : -inset, y}, {width, height}};
}

// The frame every page of the menu has: a dimmed screen, amber bands at the top and the bottom,
// a coloured header with the page's title, and a board under it that grows in.
struct PageFrame {
    GameObject* page = nullptr;
    GameObject* board = nullptr;
};

PageFrame makePage(GameObject* canvas, const char* name, const char* boardName, const std::string& title,
                   glm::vec4 headerColor) {
    PageFrame f;
    f.page = &ui::makeElement(canvas, name, Placement::fill())->gameObject();
    ui::makeImage(f.page, "BlackPanel", Placement::fill(), "", kBackdrop);
    // The anchors run from 0 to 1 in x, so the bands stretch with the page and the width of 0 adds
    // nothing to that; only the 12 units of height are fixed.
    ui::makeImage(f.page, "up_strip", {{0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}, {0.f, 0.f}, {0.f, 12.f}}, "", kAmber);
    ui::makeImage(f.page, "down_strip", {{0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.f}, {0.f, 0.f}, {0.f, 12.f}}, "", kAmber);
    hw::Image* header = ui::makePanel(f.page, "up_panel", Placement::centered({0.f, 272.f}, {560.f, 104.f}), headerColor);
    label(&header->gameObject(), "Title", Placement::fill(), title, 60.f, colors::white, true);
    f.board = &ui::makePanel(f.page, boardName, Placement::centered({0.f, kBoardY}, kBoardSize))->gameObject();
    return f;
}

hw::Text* summaryLine(GameObject* page) {
    return label(page, "Summary", Placement::centered({0.f, -286.f}, {800.f, 44.f}), "", 32.f, kAmber, true);
}

// Returns the inner fill, not the track, because the fill's fillAmount is what shows progress: 0
// is empty, 1 covers the track.
hw::Image* filledBar(GameObject* parent, const Placement& at) {
    hw::Image* track = ui::makeImage(parent, "Track", at, "ui/round_rect", kTrack);
    track->raycastTarget = false;
    hw::Image* fill = ui::makeImage(&track->gameObject(), "Fill", Placement::fill(), "", colors::grass);
    fill->type = hw::Image::Type::Filled;
    fill->fillMethod = hw::Image::FillMethod::Horizontal;
    fill->fillAmount = 0.f;
    fill->raycastTarget = false;
    return fill;
}

std::vector<ThemeLevels> themeLevels() {
    std::vector<ThemeLevels> out;
    for (const Theme& t : themes()) out.push_back({t.name, t.levels});
    return out;
}

std::string upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // the bytes of accented or other non-ASCII letters can be. It works byte by byte, so in the
    // default C locale only a to z change.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void buildAwardsPage(GameObject* canvas, MenuHandler* m) {
    const PageFrame f = makePage(canvas, "Awards_Page", "Awards_Board", hw::tr("AWARDS"), colors::sun);
    m->Awards_Page = f.page;
    m->Awards_Board = f.board;
    auto* awards = f.page->addComponent<AwardsPage>();
    awards->themes = themeLevels();
    awards->summary = summaryLine(f.page);

    constexpr int kColumns = 3, kRows = 3;
    constexpr glm::vec2 tileSize{362.f, 128.f};
    // Ten units stay free at each side of the board. That gives a pitch of 1140 / 3 = 380 by 420 /
    // 3 = 140, so tiles of 362 by 128 stand 18 and 12 units apart. Tile 5 (column 2, row 1) lands
    // at x 380, y 0.
    const float pitchX = (kBoardSize.x - 20.f) / kColumns, pitchY = (kBoardSize.y - 20.f) / kRows;
    for (int i = 0; i < kColumns * kRows; ++i) {
        const float x = pitchX * (static_cast<float>(i % kColumns) - 1.f);
        const float y = pitchY * (1.f - static_cast<float>(i / kColumns));
        hw::Image* tile = ui::makeImage(f.board, "Award" + std::to_string(i + 1), Placement::centered({x, y}, tileSize),
                                        "ui/round_rect", kTile);
        tile->raycastTarget = false;
        GameObject* t = &tile->gameObject();
        AwardsPage::Tile entry;
        hw::Image* disc = ui::makeImage(t, "Badge", Placement::at({0.f, 0.5f}, {12.f, 0.f}, {92.f, 92.f}),
                                        "ui/round_button", kSoftInk);
        disc->preserveAspect = true;
        disc->raycastTarget = false;
        hw::Image* cup = ui::makeImage(&disc->gameObject(), "Cup", Placement::fill(18.f), "menu/icon_trophy");
        cup->preserveAspect = true;
        cup->raycastTarget = false;
        entry.badge = disc;
        // The text column starts at 116: the badge ends at 12 + 92 = 104, plus a gap of 12. Its
        // 236 units end at 352 of the tile's 362.
        entry.title = label(t, "Title", edge(0.f, 116.f, 34.f, 236.f, 36.f), "", 26.f, colors::ink, true,
                            hw::TextAlign::MiddleLeft);
        entry.detail = label(t, "Detail", edge(0.f, 116.f, 1.f, 236.f, 28.f), "", 17.f, kSoftInk, false,
                             hw::TextAlign::MiddleLeft);
        // Bar and count share the bottom line: the bar ends at 116 + 150 = 266 and the count
        // begins at 362 - 12 - 80 = 270. Widening either makes them overlap.
        entry.bar = filledBar(t, edge(0.f, 116.f, -34.f, 150.f, 20.f));
        entry.count = label(t, "Count", edge(1.f, 12.f, -34.f, 80.f, 28.f), "", 19.f, colors::ink, true,
                            hw::TextAlign::MiddleRight);
        awards->tiles.push_back(entry);
    }
}

void buildRankingPage(GameObject* canvas, MenuHandler* m) {
    const PageFrame f = makePage(canvas, "Ranking_Page", "Ranking_Board", hw::tr("RANKING"), colors::tomato);
    m->Ranking_Page = f.page;
    m->Ranking_Board = f.board;
    auto* ranking = f.page->addComponent<RankingPage>();
    ranking->summary = summaryLine(f.page);

    // Columns of at most ten levels: a theme of more fills two.
    constexpr int kPerColumn = 10;
    struct Column {
        const Theme* theme;
        int first, last;
    };
    // A theme of 12 levels would give the columns 1-10 and 11-12. The columns point at the themes
    // and are read after this loop has ended, so themes() must return storage that outlives it.
    std::vector<Column> columns;
    for (const Theme& t : themes())
        for (int first = 1; first <= t.levels; first += kPerColumn)
            columns.push_back({&t, first, std::min(t.levels, first + kPerColumn - 1)});
    // The columns share the width equally: three get 380 each and stand at x -380, 0 and 380. The
    // lower limit of 1 avoids a division by zero when there are no levels.
    const float pitchX = (kBoardSize.x - 20.f) / static_cast<float>(std::max<size_t>(columns.size(), 1));
    constexpr float rowHeight = 36.f;
    // The headings sit at y 190 and the first row at 146. The tenth row is at 146 - 9 * 36 = -178
    // and its band ends at -194, inside the board's edge at -220; an eleventh would cross it,
    // hence the limit per column.
    const float top = kBoardSize.y * 0.5f - 30.f;
    for (size_t c = 0; c < columns.size(); ++c) {
        const Column& col = columns[c];
        const float x = pitchX * (static_cast<float>(c) - 0.5f * static_cast<float>(columns.size() - 1));
        std::string heading = upper(hw::tr(col.theme->name));
        // Only a split theme needs the range, to tell its columns apart.
        if (col.theme->levels > kPerColumn) heading += " " + std::to_string(col.first) + "-" + std::to_string(col.last);
        hw::Image* head = ui::makeImage(f.board, "Head_" + heading, Placement::centered({x, top}, {pitchX - 16.f, 40.f}),
                                        "ui/round_rect", colors::sky);
        head->raycastTarget = false;
        label(&head->gameObject(), "Text", Placement::fill(), heading, 24.f, colors::white, true);
        for (int n = col.first; n <= col.last; ++n) {
            const float y = top - 44.f - rowHeight * static_cast<float>(n - col.first);
            hw::Image* band = ui::makeImage(f.board, col.theme->name + "_Level" + std::to_string(n),
                                            Placement::centered({x, y}, {pitchX - 16.f, rowHeight - 4.f}), "ui/round_rect",
                                            (n % 2) ? kTile : glm::vec4(0.84f, 0.89f, 0.97f, 1.f));
            band->raycastTarget = false;
            GameObject* b = &band->gameObject();
            RankingPage::Row row;
            // The row keeps the theme's untranslated name, unlike the heading, so it stays the
            // same in every language.
            row.theme = col.theme->name;
            row.level = n;
            label(b, "Level", edge(0.f, 10.f, 0.f, 92.f, rowHeight - 4.f), hw::tr("LEVEL {0}", n), 18.f, colors::ink,
                  true, hw::TextAlign::MiddleLeft);
            // Star centres lie at -18, 4 and 26 from the middle of the band, 22 apart for stars 20
            // wide.
            for (int s = 0; s < 3; ++s) {
                hw::Image* star = ui::makeImage(b, "Star" + std::to_string(s + 1),
                                                Placement::centered({-18.f + 22.f * static_cast<float>(s), 0.f}, {20.f, 20.f}),
                                                "ui/icon_star");
                star->preserveAspect = true;
                star->raycastTarget = false;
                row.stars.emplace_back(star);
            }
            row.best = label(b, "Best", edge(1.f, 10.f, 0.f, 76.f, rowHeight - 4.f), "--:--", 18.f, colors::ink, true,
                             hw::TextAlign::MiddleRight);
            ranking->rows.push_back(std::move(row));
        }
    }
}

} // namespace

// Both pointers must be valid, and the pages are left active: switching them off is up to the menu
// handler, which receives them here.
void buildRecordsPages(GameObject* canvas, MenuHandler* menu) {
    buildAwardsPage(canvas, menu);
    buildRankingPage(canvas, menu);
}
