#pragma once
// The cross-promotion overlay: a header, a middle part with the maker's other games and a
// footer with the social buttons, shown over the level's end panels and the menu's title page.
// One button pulses, and a badge on the more-games button shows a number.
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"

#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace hw {
class Image;
class Text;
} // namespace hw

class NewUI : public hw::Behaviour {
public:
    // The overlay of the current scene: set at creation, cleared when that overlay is destroyed.
    static NewUI* Instance;
    // Link and picture of each promoted game, by index. Nothing fills them: empty links open
    // nothing, and the tiles show the pictures their scene gives them.
    static std::array<std::string, 4> mgLinks;
    static std::array<hw::SpriteRef, 4> mgTextures;
    static inline const std::string popups4Heading = "Quillotrix";

    // 0 header, 1 middle, 2 footer (the footer holds the social buttons "RateBtn", "SubScribe",
    // "FBLike", "Follow" as direct children).
    std::vector<hw::Ref<hw::GameObject>> panels;
    // Buttons that can be highlighted by index.
    std::vector<hw::Ref<hw::GameObject>> buttons;
    // What the highlighted button pulses towards.
    glm::vec4 tweenColor{1.f, 0.78f, 0.18f, 1.f};
    // The more-games badge; its child text shows the number.
    hw::Ref<hw::GameObject> mGamesLabel;
    // Labels next to the social buttons.
    std::vector<hw::Ref<hw::Text>> allTxts;
    hw::Ref<hw::Text> titleLeft, titleRight;
    std::vector<hw::Ref<hw::Image>> mgImages;
    hw::Ref<hw::Image> bannerImage;

    // Registers in Instance, then hides the overlay.
    void onCreate() override;
    void onDisable() override;
    void onDestroy() override;

    // Every panel shown, button `val` pulsing (any earlier pulse removed and its scale restored),
    // the social buttons refreshed and the badge showing 1..4. An index outside `buttons`
    // highlights nothing.
    void ShowAllNewUI(int val);
    // Every panel and the banner hidden; the social buttons refreshed.
    void HideNewAllUI();
    // Hide every panel, then show only panel 0, 1 or 2.
    void ShowHeader();
    void ShowKMiddle();
    void ShowFooter();
    void ShowBanner();
    void HideBanner();
    // Logs "mgLinks[i]=" and the link, then opens it in the system browser. An empty link opens
    // nothing; an index outside 0..3 does nothing at all.
    void ShowGame(int i);
    // Hides the more-games badge.
    void MoreGames();
    // Both headings to popups4Heading.
    void SetTitle();
    // The social actions: no action.
    void RateGame() {}
    void Subscribe() {}
    void Follow() {}
    void LikeGame() {}
    void UnlockAll() {}
    void refresh4Popups() {}

    HW_OPERATIONS(NewUI, HideNewAllUI, ShowHeader, ShowKMiddle, ShowFooter, ShowBanner, HideBanner, MoreGames,
                  SetTitle, RateGame, Subscribe, Follow, LikeGame, UnlockAll, refresh4Popups)

private:
    void showOnlyPanel(size_t index);
    void refreshSocialButtons();
};
