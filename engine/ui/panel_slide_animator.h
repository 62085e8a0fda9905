#pragma once
// Slides a group of panels in from an edge of the screen and out to it (menu pages).
// slideIn() activates every panel, puts it just past the edge and moves it to its home position
// (its anchored position when the animator was created); slideOut() moves it past the edge and
// then deactivates it. Panels go one after the other, `stagger` seconds apart. Without panels
// the animator's own object is the one panel (slideIn activates it, so the animator can live on
// the page it moves).
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/ui_types.h"

#include <functional>
#include <glm/glm.hpp>
#include <vector>

namespace hw {

class PanelSlideAnimator : public Component, public PointerPassive {
public:
    enum class Edge { Left, Right, Top, Bottom };

    std::vector<Ref<GameObject>> panels;
    Edge edge = Edge::Left;
    float duration = 0.45f;  // seconds per panel
    float stagger = 0.06f;   // seconds between panels
    bool realTime = true;    // menus slide while the game is paused
    // Panels start out of view and inactive until the first slideIn().
    bool startHidden = false;
    // Run when a slide in (or out) has finished for every panel.
    std::function<void()> onSlideInDone;
    std::function<void()> onSlideOutDone;

    void slideIn();
    void slideOut();
    // Puts every panel at home (shown) or out of view (hidden, inactive) at once.
    void snap(bool shown);
    bool shown() const { return shown_; }
    bool animating() const { return !moves_.empty(); }

    void onCreate() override;
    void onFrame() override;

private:
    struct Move {
        Ref<GameObject> panel;
        glm::vec2 from, to;
        float delay, elapsed;
    };
    std::vector<Ref<GameObject>> group();
    void takeHomes();
    glm::vec2 home(GameObject& panel);
    glm::vec2 offscreen(GameObject& panel);
    void start(bool in);
    void finish();

    std::vector<std::pair<Ref<GameObject>, glm::vec2>> homes_;
    std::vector<Move> moves_;
    bool shown_ = true;
    bool homesTaken_ = false;
};

} // namespace hw
