/*
 * Drives UI elements by handing tweens and timed routines to the engine. The two slide classes
 * work out a resting coordinate in onCreate, shift the element to an offset start, and later pass
 * local targets to localMove, which turns them into anchored ones and starts a single tween. Call
 * and Reverse therefore depend on what onCreate derived. The pulse, glow and press effects start
 * from onStart or from a state change seen in onFrame.
 */
#include "game/ui/motion/ui_motion.h"

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

#include <cmath>

namespace {

// Half-sizes of the reference layout MoveUIBase measures against.
constexpr float kHalfWidth = 640.f;
constexpr float kHalfHeight = 384.f;

glm::vec2 anchored(const hw::GameObject& element) { return glm::vec2(element.transform().localPosition()); }

void setAnchored(hw::GameObject& element, glm::vec2 position) {
    // z is read back and written unchanged, so a slide never alters the element's depth.
    const glm::vec3 p = element.transform().localPosition();
    element.transform().setLocalPosition({position, p.z});
}

// Local position (from the parent's centre) minus anchored position: where the element's anchors
// put its reference point. 0 for an element that is not laid out in a parent rect.
glm::vec2 anchorReference(const hw::GameObject& element) {
    const auto* rt = element.getComponent<hw::RectTransform>();
    const hw::Transform* parent = element.transform().parent();
    const auto* parentRect = parent ? parent->gameObject().getComponent<hw::RectTransform>() : nullptr;
    if (!rt || !parentRect) return glm::vec2(0.f);
    const hw::UiRect r = parentRect->rect();
    // Stretched anchors are weighed by the pivot: min 0, max 1 and pivot 0.25 give 0.25. For
    // anchors both at (0, 0.5) in a parent 1280 wide, the result is (-640, 0), so a local target
    // of x -540 becomes anchored x 100.
    const glm::vec2 fraction = glm::mix(rt->anchorMin, rt->anchorMax, rt->pivot);
    return r.min + fraction * r.size() - r.center();
}

struct MoveSettings {
    float time;
    float delay;
    hw::Ease ease;
    hw::LoopKind loop;
};

// Moves the element's local x (when `alongX`) and y (when `alongY`) to `localTarget`. One tween
// carries both axes: two moves of one object would replace each other.
void localMove(hw::GameObject& element, bool alongX, bool alongY, glm::vec2 localTarget, const MoveSettings& s) {
    // With neither axis chosen the selection below would fall through to Y and move the element.
    if (!alongX && !alongY) return;
    const glm::vec2 target = localTarget - anchorReference(element);
    const hw::Axes axes = alongX && alongY ? hw::Axes::XY : alongX ? hw::Axes::X : hw::Axes::Y;
    // The target holds a value for both axes; axes() keeps the tween off the one that was not
    // asked for.
    hw::Tween::moveTo(&element, {target, 0.f}, s.time)
        .local()
        .axes(axes)
        .delay(s.delay)
        .ease(s.ease)
        .loop(s.loop);
}

bool near(float a, float b) { return std::abs(a - b) < 1e-4f; }

} // namespace

// --- MoveUIBase ---

void MoveUIBase::onCreate() {
    // Must run before the anchor flags overwrite _val. With _val 300 and addValue 0 the slide
    // distance is 300, even if _val then becomes -540.
    if (addValue == 0.f) addValue = _val;
    if (time == 0.f) time = 1.f;
    hw::GameObject& go = gameObject();
    if (xDir) {
        // p is the position laid out in the scene. With leftAnchor and x 100, the resting
        // coordinate is 100 - 640 = -540, measured from the parent's centre.
        const glm::vec2 p = anchored(go);
        if (leftAnchor) _val = p.x - kHalfWidth;
        if (rightAnchor) _val = kHalfWidth - p.x;
        // The start is to the right whatever `left` says; only the way out follows it.
        setAnchored(go, {p.x + addValue, p.y});
    }
    if (yDir) {
        // Read again so that the x offset just written survives the setAnchored below.
        const glm::vec2 p = anchored(go);
        if (downAnchor) _val = p.y - kHalfHeight;
        if (upAnchor) _val = p.y + kHalfHeight;
        setAnchored(go, {p.x, up ? p.y + addValue : p.y - addValue});
    }
    // Comes last, because the tween needs the final _val and has to leave from the offset start.
    if (directPlay) Call();
}

void MoveUIBase::Call() {
    // One _val serves both axes; localMove drops the axis whose direction flag is off.
    localMove(gameObject(), xDir, yDir, {_val, _val}, {time, delay, effectType, loopType});
}

void MoveUIBase::Reverse() {
    // Measured from the resting coordinate and not from where the element is now, so repeated
    // calls aim at the same place. _val -540 with addValue 300 and left off gives -840.
    const glm::vec2 target{left ? _val + addValue : _val - addValue, up ? _val + addValue : _val - addValue};
    localMove(gameObject(), xDir, yDir, target, {time, revdelay, effectType, loopType});
    // Shares revdelay with the slide, so both begin together whatever `time` is.
    if (alphaFade) hw::Tween::fadeTo(&gameObject(), 0.f, 0.5f).delay(revdelay);
}

// --- MoveUIBaseCanvas ---

void MoveUIBaseCanvas::onCreate() {
    hw::GameObject& go = gameObject();
    const hw::Transform* parent = go.transform().parent();
    const auto* parentRect = parent ? parent->gameObject().getComponent<hw::RectTransform>() : nullptr;
    const glm::vec2 size = parentRect ? parentRect->size() : glm::vec2(0.f);
    // Each axis falls back separately when there is no parent rect or its size is 0; a zero size
    // would put the resting place at the wrong distance.
    parentWidth = size.x == 0.f ? 1280.f : size.x;
    parentHeight = size.y == 0.f ? 800.f : size.y;
    if (time == 0.f) time = 1.f;
    xDir = left || right;
    yDir = up || down;

    const glm::vec2 p = anchored(go);
    const auto* rt = go.getComponent<hw::RectTransform>();
    const glm::vec2 pivot = rt ? rt->pivot : glm::vec2(0.5f);
    // A pivot on neither edge, such as 0.5, sets no anchor flag, and that axis keeps the _valX or
    // _valY it already had.
    rightAnchor = near(pivot.x, 1.f);
    leftAnchor = near(pivot.x, 0.f);
    downAnchor = near(pivot.y, 0.f);
    upAnchor = near(pivot.y, 1.f);
    if (leftAnchor) _valX = p.x - parentWidth / 2.f;
    if (rightAnchor) _valX = parentWidth / 2.f - p.x;
    if (downAnchor) _valY = p.y - parentHeight / 2.f;
    if (upAnchor) _valY = p.y + parentHeight / 2.f;

    glm::vec2 start = p;
    // The offsets add up, so left and right set together cancel and x starts at its laid-out
    // place.
    if (left) start.x -= addValue;
    if (right) start.x += addValue;
    if (up) start.y += addValue;
    if (down) start.y -= addValue;
    // Hides the image at once, so it does not show at the offset start while waiting for Call or
    // its delay.
    if (alphaFade) ChangeColorVal(0.f);
    setAnchored(go, start);
    if (directPlay) Call();
}

void MoveUIBaseCanvas::onFrame() {
    if (hw::Input::getKeyDown(hw::Key::R)) Reverse();
    if (hw::Input::getKeyDown(hw::Key::C)) Call();
}

void MoveUIBaseCanvas::fade(float from, float to) {
    // The tween holds a Ref and looks it up on each tick, so a tick that finds the component gone
    // does nothing.
    hw::Ref<MoveUIBaseCanvas> self(this);
    hw::Tween::value(&gameObject(), from, to, time, [self](float a) {
        if (MoveUIBaseCanvas* m = self.get()) m->ChangeColorVal(a);
    })
        .delay(delay)
        .ease(effectType)
        .loop(loopType);
}

void MoveUIBaseCanvas::Call() {
    localMove(gameObject(), xDir, yDir, {_valX, _valY}, {time, delay, effectType, loopType});
    // Begins at alpha 0 whatever the image shows at that moment.
    if (alphaFade) fade(0.f, 1.f);
}

void MoveUIBaseCanvas::Reverse() {
    const glm::vec2 target{left ? _valX + addValue : _valX - addValue, up ? _valY + addValue : _valY - addValue};
    localMove(gameObject(), xDir, yDir, target, {time, revdelay, effectType, loopType});
    // The fade out waits `delay`, not `revdelay`, as the scenes were tuned with.
    if (alphaFade) fade(1.f, 0.f);
}

void MoveUIBaseCanvas::ChangeColorVal(float alpha) {
    if (auto* image = gameObject().getComponent<hw::Image>()) image->color = {1.f, 1.f, 1.f, alpha};
}

// --- TweenLoop ---

void TweenLoop::onCreate() {
    startScale = transform().localScale();
    if (const auto* image = gameObject().getComponent<hw::Image>()) startColor = image->color;
    // Set last: it tells restore() that startScale holds a real value.
    created_ = true;
}

void TweenLoop::onStart() {
    // The peak is relative to the current scale: 2 with Val 1.1 pulses between 2 and 2.2.
    const glm::vec3 s = transform().localScale();
    hw::Tween::scaleXY(&gameObject(), {s.x * Val, s.y * Val}, _time)
        .ease(hw::Ease::Linear)
        .loop(hw::LoopKind::PingPong);
    if (needColor) hw::Tween::colorTo(&gameObject(), colr, _time).loop(hw::LoopKind::PingPong);
}

void TweenLoop::restore() {
    // A call before onCreate would otherwise write the default scale of 1 over the element's own.
    if (!created_) return;
    transform().setLocalScale(startScale);
    if (auto* image = gameObject().getComponent<hw::Image>()) image->color = glm::vec4(1.f);
}

void TweenLoop::onEnable() { restore(); }

void TweenLoop::onDisable() { restore(); }

// --- ButtonGlow ---

void ButtonGlow::onStart() {
    hw::Image* image = gameObject().getComponent<hw::Image>();
    if (!image) return;
    image_ = image;
    // Has to be captured before glow() makes its first swap, or there would be no normal picture
    // to return to.
    normalSprite = image->sprite;
    if (mb_adStop) {
        image->setEnabled(false);
        return;
    }
    startRoutine(glow());
}

hw::Routine ButtonGlow::glow() {
    for (;;) {
        // The wait comes first, so the normal picture stays for half a second. image_ is looked up
        // again after each wait, since the image may have gone in the meantime.
        co_await hw::waitSeconds(0.5f);
        if (hw::Image* image = image_.get()) image->sprite = sprite_Glow;
        co_await hw::waitSeconds(0.5f);
        if (hw::Image* image = image_.get()) image->sprite = normalSprite;
    }
}

// --- ButtonAnimation ---

void ButtonAnimation::onPointerDown(const hw::PointerEvent&) { pressed = true; }

void ButtonAnimation::onPointerUp(const hw::PointerEvent&) { pressed = false; }

// The pointer handlers only record `pressed`; shownDown remembers which state was last animated,
// so one tween starts per change and not one per frame. A press and release that both fall between
// two frames show nothing.
void ButtonAnimation::onFrame() {
    if (pressed && !shownDown) {
        shownDown = true;
        hw::Tween::scaleXY(&gameObject(), {0.9f, 0.9f}, 0.1f).ease(effectType).realTime();
    } else if (!pressed && shownDown) {
        shownDown = false;
        hw::Tween::scaleXY(&gameObject(), {1.f, 1.f}, 0.f).realTime();
    }
}
