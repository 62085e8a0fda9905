/*
 * Moves panels between their home positions and points past a screen edge. start() queues one Move
 * per live panel, onFrame() advances them along an easing curve, and finish() deactivates the
 * panels after a slide out and runs the callback. Homes must be recorded before anything moves,
 * because every slide target is derived from them.
 */
#include "engine/ui/panel_slide_animator.h"

#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

namespace hw {
namespace {

// At t = 0.5 this is already 1 - 2^-5, about 0.97. The formula alone ends near 0.999, so t = 1
// returns exactly 1.
float easeOutExpo(float t) { return t >= 1.f ? 1.f : 1.f - std::exp2(-10.f * t); }

glm::vec2 positionOf(GameObject& panel) { return glm::vec2(panel.transform().localPosition()); }

void place(GameObject& panel, glm::vec2 p) {
    const glm::vec3 old = panel.transform().localPosition();
    panel.transform().setLocalPosition({p, old.z});
}

} // namespace

std::vector<Ref<GameObject>> PanelSlideAnimator::group() {
    if (panels.empty()) return {Ref<GameObject>(&gameObject())};
    return panels;
}

void PanelSlideAnimator::takeHomes() {
    // Taken once: a later pass could record positions in mid-slide as homes.
    if (homesTaken_) return;
    homesTaken_ = true;
    for (const Ref<GameObject>& p : group())
        if (p) homes_.emplace_back(p, positionOf(*p));
}

glm::vec2 PanelSlideAnimator::home(GameObject& panel) {
    for (const auto& [p, at] : homes_)
        if (p.get() == &panel) return at;
    // A panel listed after the homes were taken gets its position at first lookup as its home.
    homes_.emplace_back(&panel, positionOf(panel));
    return homes_.back().second;
}

glm::vec2 PanelSlideAnimator::offscreen(GameObject& panel) {
    glm::vec2 span{1280.f, 720.f};
    if (Canvas* c = ui::rootCanvasOf(panel)) span = c->size();
    // Past the screen by the panel's own size, wherever its home is.
    if (std::optional<UiLayout> l = ui::layoutOf(panel)) span += l->rect.size() + glm::abs(home(panel));
    // On a 1280 wide canvas, a 400 wide panel with home x 100 has span.x = 1780, so Left puts it
    // at x = -1680.
    const glm::vec2 h = home(panel);
    switch (edge) {
    case Edge::Left: return h - glm::vec2(span.x, 0.f);
    case Edge::Right: return h + glm::vec2(span.x, 0.f);
    case Edge::Top: return h + glm::vec2(0.f, span.y);
    case Edge::Bottom: return h - glm::vec2(0.f, span.y);
    }
    return h;
}

void PanelSlideAnimator::onCreate() {
    if (homesTaken_) return;  // a slide was asked for before the animator was first active
    takeHomes();
    if (startHidden) snap(false);
}

void PanelSlideAnimator::slideIn() { start(true); }
void PanelSlideAnimator::slideOut() { start(false); }

void PanelSlideAnimator::start(bool in) {
    takeHomes();
    moves_.clear();
    shown_ = in;
    float delay = 0.f;
    for (const Ref<GameObject>& p : group()) {
        if (!p) continue;
        if (in) {
            // Start past the edge unless a slide out is still under way from where it is now.
            if (!p->activeSelf()) place(*p, offscreen(*p));
            p->setActive(true);
        }
        moves_.push_back({p, positionOf(*p), in ? home(*p) : offscreen(*p), delay, 0.f});
        delay += stagger;
    }
    // onFrame() ignores an empty list, so with no live panel the slide has to finish here.
    if (moves_.empty()) finish();
}

void PanelSlideAnimator::snap(bool shown) {
    takeHomes();
    moves_.clear();
    shown_ = shown;
    for (const Ref<GameObject>& p : group()) {
        if (!p) continue;
        place(*p, shown ? home(*p) : offscreen(*p));
        p->setActive(shown);
    }
}

void PanelSlideAnimator::onFrame() {
    if (moves_.empty()) return;
    const float dt = realTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    bool done = true;
    for (Move& m : moves_) {
        GameObject* p = m.panel.get();
        // A destroyed panel does not hold up the end of the slide.
        if (!p) continue;
        m.elapsed += dt;
        // Negative until the panel's delay has passed; the clamp keeps it at its start until then.
        const float t = duration > 0.f ? std::clamp((m.elapsed - m.delay) / duration, 0.f, 1.f) : 1.f;
        place(*p, glm::mix(m.from, m.to, easeOutExpo(t)));
        done = done && t >= 1.f;
    }
    if (done) finish();
}

void PanelSlideAnimator::finish() {
    // Cleared before the callback runs, so a slide started from it keeps its moves.
    moves_.clear();
    if (!shown_)
        for (const Ref<GameObject>& p : group())
            if (p) p->setActive(false);
    const auto done = shown_ ? onSlideInDone : onSlideOutDone;
    if (done) done();
}

} // namespace hw
