/*
 * Runs tweens from request to last pass. A Tween factory fills a Request, and TweenSystem::request
 * wraps it in a heap-held TweenState; the handle keeps just an id and looks the state up on each
 * call. In each frame update hands live, unpaused states to advance, which waits out the delay,
 * calls start once to capture the end points, then calls apply with the eased fraction. Ending a
 * tween only sets its ended flag; the state is freed at the end of update or by a reset between
 * updates, so callbacks can end tweens while the list is being walked.
 */
#include "engine/tween/tween.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/tween_targets.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {

// Times are floats and the clock a sum of float frame times: a tween is due within this margin.
constexpr double kDueSlack = 1e-5;

// Bit i of the mask picks component i: XZ is 5, binary 101, so x and z come from target and y
// stays as it is in current.
glm::vec3 masked(glm::vec3 current, glm::vec3 target, Axes axes) {
    const auto bits = static_cast<unsigned>(axes);
    for (int i = 0; i < 3; ++i)
        if (bits & (1u << i)) current[i] = target[i];
    return current;
}

// Exact at both ends, unlike a + (b - a) * s.
glm::vec4 mixExact(glm::vec4 a, glm::vec4 b, float s) { return a * (1.f - s) + b * s; }

} // namespace

namespace detail {

// The kind is also the unit of replacement: moveTo and moveBy are both Move and replace each
// other, as do two Value tweens on one object, while a Move and a Fade run side by side.
enum class Kind { Move, Scale, Rotate, Fade, Color, Volume, Value };
// Default means world space for moveTo and rotateTo, but the object's own axes for moveBy and
// rotateBy. Scale ignores the frame.
enum class Frame { Default, Local, World };

// What a request asks for; two requests that compare equal are the same request.
struct Request {
    Kind kind = Kind::Move;
    bool relative = false;
    // moveTo/scaleTo/rotateTo: xyz; moveBy: offset; rotateBy: axis and degrees in w; fade and
    // volume: x; colour: rgba; value: from in x, to in y.
    glm::vec4 target{0.f};
    float time = 1.f;
    float delay = 0.f;
    // Above 0 it overrides time when the tween starts.
    float speed = 0.f;
    Ease ease = defaultEase;
    LoopKind loop = LoopKind::None;
    int cycles = 1;
    Frame frame = Frame::Default;
    Axes axes = Axes::XYZ;
    bool realTime = false;
    bool operator==(const Request&) const = default;
};

// Holds either a function or a named operation on a component. The function wins if both are set,
// and an empty Callback does nothing.
struct Callback {
    std::function<void()> fn;
    Ref<Component> target;
    std::string operation;

    void run() const {
        if (fn) {
            fn();
            return;
        }
        if (operation.empty()) return;
        Component* c = target.get();
        if (c && !c->callOperation(operation))
            logLine("Tween: " + c->gameObject().name + " has no operation " + operation + " to call");
    }
};

// A state goes from waiting to started to ended. Name, step and callbacks sit outside Request, so
// they play no part when start compares two tweens.
struct TweenState {
    uint64_t id = 0;
    Request req;
    Ref<GameObject> object;
    std::string name;
    Callback complete;
    Callback looped;
    std::function<void(float)> step;

    // Clock readings at the request: the first update advances by the time since then.
    double stampGame = 0.0;
    double stampReal = 0.0;
    // False until the first update or a pauseAll; while false, update takes the time from the
    // stamps instead of the frame time.
    bool seen = false;
    // Once set, the end points are fixed and edit refuses further changes to the settings.
    bool started = false;
    bool paused = false;
    // A mark only: lookups and counts skip the state from then on, but its memory stays until it
    // is erased.
    bool ended = false;
    double waited = 0.0;   // of the delay
    double elapsed = 0.0;  // of the current pass
    // Passes finished so far, which is also the zero-based index of the one running.
    int pass = 0;
    // Set by start from the time or the speed; it means nothing before that.
    float duration = 0.f;

    // Captured at the start. Lerped kinds go from a to b; rotations turn from qa by turnAngle
    // about turnAxis (before qa when the axis is a world axis) and end exactly on qb.
    glm::vec4 a{0.f};
    glm::vec4 b{0.f};
    glm::quat qa{1.f, 0.f, 0.f, 0.f};
    glm::quat qb{1.f, 0.f, 0.f, 0.f};
    glm::vec3 turnAxis{0.f, 1.f, 0.f};
    float turnAngle = 0.f;
    bool turnAboutWorldAxis = false;
    // Whether apply writes the world or the local transform. It has to match the space in which
    // start read the start value.
    bool setsWorld = false;

    // The object's first colour or volume target as last looked up, and the component that is
    // it: components are only ever appended, so it stays the first one until it is destroyed.
    ColorTweenTarget* color = nullptr;
    VolumeTweenTarget* volume = nullptr;
    // One owner serves both pointers, because a tween has a single kind and so looks up just one
    // of them.
    Ref<Component> targetOwner;

    // Passes count from 0, so in a ping-pong the odd ones run from end to start.
    bool backwards() const { return req.loop == LoopKind::PingPong && pass % 2 == 1; }
    // Passes until completion; -1 for ever.
    int passes() const {
        // A pass of no length must not repeat: advance would never use up its time, and an endless
        // loop would never leave its while.
        if (req.loop == LoopKind::None || duration <= kDueSlack) return 1;
        if (req.cycles < 0) return -1;
        // A trip is two passes, so 3 ping-pong cycles make 6 passes and finish back at the start
        // value.
        return req.loop == LoopKind::PingPong ? 2 * req.cycles : req.cycles;
    }
};

} // namespace detail

using detail::Frame;
using detail::Kind;
using detail::TweenState;

namespace {

template <class Target>
[[gnu::noinline]] Target* lookUpTarget(TweenState& t, GameObject& go, Target*& cached) {
    cached = go.getComponent<Target>();
    // The target pointer alone can't tell whether its component still exists, so the component
    // behind it is kept in a Ref as well.
    t.targetOwner = cached ? dynamic_cast<Component*>(cached) : nullptr;
    return cached;
}
// Every update of a fade asks: the remembered target, checked alive, unless it has to be found.
template <class Target>
Target* targetOf(TweenState& t, GameObject& go, Target*& cached) {
    // With no target found the cache stays null, so each call searches again and a target added
    // while the tween runs is picked up.
    if (cached && t.targetOwner) return cached;
    return lookUpTarget(t, go, cached);
}
ColorTweenTarget* colorTarget(TweenState& t, GameObject& go) { return targetOf(t, go, t.color); }
VolumeTweenTarget* volumeTarget(TweenState& t, GameObject& go) { return targetOf(t, go, t.volume); }

// `go` is the tween's object, alive. Inlined: it runs for every tween in every frame.
[[gnu::always_inline]] inline void apply(TweenState& t, GameObject* go, float s) {
    // s is the fraction from a to b, already reversed by the caller on a backward pass, and may
    // lie outside 0..1 with an overshooting ease.
    Transform& tr = go->transform();
    const glm::vec4 v = mixExact(t.a, t.b, s);
    switch (t.req.kind) {
    case Kind::Move:
        if (t.setsWorld)
            tr.setPosition(glm::vec3(v));
        else
            tr.setLocalPosition(glm::vec3(v));
        break;
    case Kind::Scale: tr.setLocalScale(glm::vec3(v)); break;
    case Kind::Rotate: {
        glm::quat q = t.qb;
        // The stored end rotation is used as it is at s = 1, so rounding in angleAxis can't leave
        // the object slightly off.
        if (s != 1.f) {
            const glm::quat turn = glm::angleAxis(t.turnAngle * s, t.turnAxis);
            // Multiplying on the left turns about a world axis, on the right about the object's
            // own axis.
            q = t.turnAboutWorldAxis ? turn * t.qa : t.qa * turn;
        }
        if (t.setsWorld)
            tr.setRotation(q);
        else
            tr.setLocalRotation(q);
        break;
    }
    case Kind::Fade:
        if (auto* c = colorTarget(t, *go)) {
            // The colour is read afresh in each update and only alpha replaced, so rgb changes
            // made meanwhile by other code are kept.
            glm::vec4 colour = c->tweenColor();
            colour.a = v.x;
            c->setTweenColor(colour);
        }
        break;
    case Kind::Color:
        if (auto* c = colorTarget(t, *go)) c->setTweenColor(v);
        break;
    case Kind::Volume:
        if (auto* c = volumeTarget(t, *go)) c->setTweenVolume(v.x);
        break;
    case Kind::Value: break;
    }
    // Runs last because the callback may stop the tween or destroy the object; nothing here
    // touches either afterwards.
    if (t.step) t.step(t.req.kind == Kind::Value ? v.x : s);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TweenSystem

TweenSystem& TweenSystem::get() {
    // Never destroyed: the engine keeps a pointer to it until the process ends.
    static TweenSystem* system = new TweenSystem();
    return *system;
}

// Registering with the engine is what gets update and reset called.
TweenSystem::TweenSystem() { Engine::get().addSystem(this); }

TweenSystem::~TweenSystem() = default;

uint64_t TweenSystem::add(std::unique_ptr<TweenState> state) {
    // Ids start at 1 and are not reused, so 0 can mean no tween and an old handle can't reach a
    // newer one.
    state->id = nextId_++;
    state->stampGame = Time::time();
    state->stampReal = Time::realtimeSinceStartup();
    tweens_.push_back(std::move(state));
    return tweens_.back()->id;
}

TweenState* TweenSystem::find(uint64_t id) const {
    // Ended states may still be in the list, so they are skipped; their handles read as inactive
    // at once.
    for (const auto& t : tweens_)
        if (t->id == id && !t->ended) return t.get();
    return nullptr;
}

int TweenSystem::count() const {
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->ended; }));
}

void TweenSystem::reset() {
    // A callback may reset the engine in the middle of an update: the list is still being walked.
    if (updating_) {
        // Clearing here would destroy the state whose callback is running. The marked states are
        // erased when update finishes.
        for (auto& t : tweens_) t->ended = true;
        return;
    }
    tweens_.clear();
}

void TweenSystem::update(float dt, float unscaledDt) {
    updating_ = true;
    const double nowGame = Time::time();
    const double nowReal = Time::realtimeSinceStartup();
    // Tweens requested by callbacks during this pass wait for the next frame.
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        // The reference is to the heap object, not the vector slot, so it stays valid when a
        // callback adds a tween and the vector grows.
        TweenState& t = *tweens_[i];
        if (t.ended) continue;
        GameObject* go = t.object.get();
        if (!go) {
            // This comes before the pause check, so a paused tween whose object is gone is dropped
            // too.
            t.ended = true;
            continue;
        }
        if (t.paused) continue;
        double seconds = t.req.realTime ? unscaledDt : dt;
        if (!t.seen) {
            t.seen = true;
            // A tween requested at clock 2.00 and first updated at 2.02 advances by 0.02, whatever
            // this frame's dt is.
            seconds = t.req.realTime ? nowReal - t.stampReal : nowGame - t.stampGame;
        }
        advance(t, go, std::max(0.0, seconds));
    }
    updating_ = false;
    std::erase_if(tweens_, [](const auto& t) { return t->ended; });
}

void TweenSystem::start(TweenState& t) {
    GameObject* go = t.object.get();
    // Looks for an identical running tween before anything is ended. If there is one, the newcomer
    // is dropped with its callbacks, so repeating the same moveBy while it runs doesn't add a
    // second offset.
    for (const auto& o : tweens_) {
        if (o.get() == &t || o->ended || !o->started || o->req.kind != t.req.kind || o->object.get() != go) continue;
        if (o->req == t.req) {
            t.ended = true;
            return;
        }
    }
    // No twin was found, so whatever runs with this kind on this object gives way, without its
    // callbacks.
    for (const auto& o : tweens_)
        if (o.get() != &t && !o->ended && o->started && o->req.kind == t.req.kind && o->object.get() == go)
            o->ended = true;

    Transform& tr = go->transform();
    const detail::Request& r = t.req;
    const glm::vec3 target(r.target);
    switch (r.kind) {
    case Kind::Move:
        if (r.relative) {
            t.setsWorld = true;
            t.a = glm::vec4(tr.position(), 0.f);
            // The offset is turned into world space once, here, so the path stays straight even if
            // the object rotates during the move.
            t.b = t.a + glm::vec4(r.frame == Frame::World ? target : tr.rotation() * target, 0.f);
        } else {
            t.setsWorld = r.frame != Frame::Local;
            const glm::vec3 from = t.setsWorld ? tr.position() : tr.localPosition();
            t.a = glm::vec4(from, 0.f);
            // Axes outside the mask get equal start and end values. They are still written in each
            // update, so they are held at the start value rather than left free.
            t.b = glm::vec4(masked(from, target, r.axes), 0.f);
        }
        break;
    case Kind::Scale:
        t.a = glm::vec4(tr.localScale(), 0.f);
        t.b = glm::vec4(masked(tr.localScale(), target, r.axes), 0.f);
        break;
    case Kind::Rotate:
        if (r.relative) {
            t.setsWorld = t.turnAboutWorldAxis = r.frame == Frame::World;
            // Read in the space apply will write: world for a world axis, local otherwise.
            t.qa = t.setsWorld ? tr.rotation() : tr.localRotation();
            const float len = glm::length(target);
            t.turnAxis = len > 1e-6f ? target / len : glm::vec3(0.f, 1.f, 0.f);
            // The angle is kept in full rather than derived from qb: 720 degrees ends where it
            // began, yet apply turns the object twice. A near-zero axis can't be normalised, so it
            // gets an angle of 0.
            t.turnAngle = len > 1e-6f ? glm::radians(r.target.w) : 0.f;
            const glm::quat turn = glm::angleAxis(t.turnAngle, t.turnAxis);
            t.qb = t.turnAboutWorldAxis ? turn * t.qa : t.qa * turn;
        } else {
            t.setsWorld = r.frame != Frame::Local;
            t.qa = t.setsWorld ? tr.rotation() : tr.localRotation();
            // The current rotation is split into Euler angles so that masked-out angles can be
            // carried over into the target.
            t.qb = quatFromEuler(masked(eulerFromQuat(t.qa), target, r.axes));
            // The turn that leads from qa to qb when multiplied on the right, which is why
            // turnAboutWorldAxis stays false here.
            glm::quat delta = glm::normalize(glm::inverse(t.qa) * t.qb);
            // A quaternion and its negative are the same rotation. With w = -0.5 the turn would be
            // 240 degrees; negated, w = 0.5 gives 120 the other way.
            if (delta.w < 0.f) delta = -delta;  // the shorter way round
            const float sinHalf = std::sqrt(std::max(0.f, 1.f - delta.w * delta.w));
            t.turnAngle = 2.f * std::acos(std::clamp(delta.w, -1.f, 1.f));
            // The vector part is the axis times sin of the half angle. With hardly any turn that
            // is near 0, so a fixed axis avoids dividing by it.
            t.turnAxis = sinHalf > 1e-6f ? glm::vec3(delta.x, delta.y, delta.z) / sinHalf : glm::vec3(0.f, 1.f, 0.f);
        }
        break;
    case Kind::Fade: {
        const auto* c = colorTarget(t, *go);
        // Without a target, start and end are made equal.
        t.a = glm::vec4(c ? c->tweenColor().a : r.target.x);
        t.b = glm::vec4(r.target.x);
        break;
    }
    case Kind::Color: {
        const auto* c = colorTarget(t, *go);
        t.a = c ? c->tweenColor() : r.target;
        t.b = r.target;
        break;
    }
    case Kind::Volume: {
        const auto* c = volumeTarget(t, *go);
        t.a = glm::vec4(c ? c->tweenVolume() : r.target.x);
        t.b = glm::vec4(r.target.x);
        break;
    }
    case Kind::Value:
        t.a = glm::vec4(r.target.x);
        t.b = glm::vec4(r.target.y);
        break;
    }
    t.duration = r.time;
    // For example, a move over 10 units at speed 5 lasts 2 s, whatever time was set.
    if (r.speed > 0.f) {
        const float distance = r.kind == Kind::Rotate ? glm::degrees(t.turnAngle) : glm::length(t.b - t.a);
        t.duration = distance / r.speed;
    }
    t.started = true;
}

// Inlined into update, like apply: the per-tween path of every frame.
[[gnu::always_inline]] inline void TweenSystem::advance(TweenState& t, GameObject* go, double seconds) {
    if (!t.started) {
        t.waited += seconds;
        if (t.waited + kDueSlack < t.req.delay) return;
        // Time beyond the delay goes into the first pass: a delay of 0.25 reached at 0.26 starts
        // the tween 0.01 in.
        seconds = std::max(0.0, t.waited - t.req.delay);
        start(t);
        // start found an identical tween already running and dropped this one.
        if (t.ended) return;
    }
    t.elapsed += seconds;
    // A long frame can finish several passes: with a duration of 1 and 2.3 elapsed, two passes end
    // here and 0.3 is left for the third.
    while (t.duration <= kDueSlack || t.elapsed + kDueSlack >= t.duration) {
        // Read before pass is advanced, since backwards depends on it and the end value belongs to
        // the pass just finished.
        const bool wasBackwards = t.backwards();
        ++t.pass;
        const int passes = t.passes();
        if (passes >= 0 && t.pass >= passes) {
            apply(t, go, wasBackwards ? 0.f : 1.f);
            if (t.ended) return;  // stopped by its own step callback
            // Set before the callback, so inside it the tween already reads as inactive and can't
            // be matched or replaced by a new one.
            t.ended = true;
            t.complete.run();
            return;
        }
        // The slack can end a pass slightly early, which would leave a tiny negative remainder.
        t.elapsed = std::max(0.0, t.elapsed - t.duration);
        // The loop callback runs before this update's apply, so the object still has the previous
        // update's value.
        t.looped.run();
        if (t.ended) return;
        // The callback may have taken the object with it.
        go = t.object.get();
        if (!go) return;
    }
    const float e = hw::ease(t.req.ease, static_cast<float>(t.elapsed / t.duration));
    // A return leg that is 0.2 of the way by its ease applies 0.8, so it too is eased from its own
    // beginning.
    apply(t, go, t.backwards() ? 1.f - e : e);
}

// ---------------------------------------------------------------------------------------------
// Tween

Tween TweenSystem::request(const char* what, GameObject* object, const detail::Request& req,
                           std::function<void(float)> step) {
    if (!object) {
        logLine(std::string("Tween: ") + what + " of a missing object ignored");
        // Id 0 finds no state, so settings chained on this handle do nothing.
        return Tween(0);
    }
    auto state = std::make_unique<TweenState>();
    state->req = req;
    state->object = object;
    state->step = std::move(step);
    return Tween(add(std::move(state)));
}

namespace {

detail::Request make(Kind kind, glm::vec4 target, float time, bool relative = false) {
    detail::Request r;
    r.kind = kind;
    r.target = target;
    // Negative times become 0, which finishes in the first update after the delay.
    r.time = std::max(0.f, time);
    r.relative = relative;
    return r;
}

template <class F>
Tween& edit(Tween& self, TweenState* t, F&& change) {
    // The one gate for the setters: an ended, dropped or started tween is left alone, and the
    // chain still goes on.
    if (t && !t->started) change(*t);
    return self;
}

} // namespace

Tween Tween::moveTo(GameObject* object, glm::vec3 position, float time) {
    return TweenSystem::get().request("moveTo", object, make(Kind::Move, glm::vec4(position, 0.f), time));
}

Tween Tween::moveBy(GameObject* object, glm::vec3 offset, float time) {
    return TweenSystem::get().request("moveBy", object, make(Kind::Move, glm::vec4(offset, 0.f), time, true));
}

Tween Tween::scaleTo(GameObject* object, glm::vec3 scale, float time) {
    return TweenSystem::get().request("scaleTo", object, make(Kind::Scale, glm::vec4(scale, 0.f), time));
}

Tween Tween::scaleXY(GameObject* object, glm::vec2 scale, float time) {
    detail::Request r = make(Kind::Scale, glm::vec4(scale, 0.f, 0.f), time);
    // z is masked out, so the 0 passed for it above is never used.
    r.axes = Axes::XY;
    return TweenSystem::get().request("scaleXY", object, r);
}

Tween Tween::rotateTo(GameObject* object, glm::vec3 eulerDegrees, float time) {
    return TweenSystem::get().request("rotateTo", object, make(Kind::Rotate, glm::vec4(eulerDegrees, 0.f), time));
}

Tween Tween::rotateBy(GameObject* object, glm::vec3 axis, float degrees, float time) {
    return TweenSystem::get().request("rotateBy", object, make(Kind::Rotate, glm::vec4(axis, degrees), time, true));
}

Tween Tween::fadeTo(GameObject* object, float alpha, float time) {
    return TweenSystem::get().request("fadeTo", object, make(Kind::Fade, glm::vec4(alpha, 0.f, 0.f, 0.f), time));
}

Tween Tween::colorTo(GameObject* object, glm::vec4 rgba, float time) {
    return TweenSystem::get().request("colorTo", object, make(Kind::Color, rgba, time));
}

Tween Tween::volumeTo(GameObject* object, float volume, float time) {
    return TweenSystem::get().request("volumeTo", object, make(Kind::Volume, glm::vec4(volume, 0.f, 0.f, 0.f), time));
}

Tween Tween::value(GameObject* object, float from, float to, float time, std::function<void(float)> onStep) {
    return TweenSystem::get().request("value", object, make(Kind::Value, glm::vec4(from, to, 0.f, 0.f), time),
                                      std::move(onStep));
}

TweenState* Tween::state() const { return id_ ? TweenSystem::get().find(id_) : nullptr; }

Tween& Tween::time(float seconds) {
    return edit(*this, state(), [&](TweenState& t) { t.req.time = std::max(0.f, seconds); });
}

Tween& Tween::delay(float seconds) {
    return edit(*this, state(), [&](TweenState& t) { t.req.delay = std::max(0.f, seconds); });
}

Tween& Tween::ease(Ease e) {
    return edit(*this, state(), [&](TweenState& t) { t.req.ease = e; });
}

Tween& Tween::loop(LoopKind kind, int cycles) {
    return edit(*this, state(), [&](TweenState& t) {
        t.req.loop = kind;
        // Every negative count becomes -1, so endless loops compare equal in start; a count of 0
        // becomes 1.
        t.req.cycles = kind == LoopKind::None ? 1 : cycles < 0 ? -1 : std::max(1, cycles);
    });
}

Tween& Tween::local() {
    return edit(*this, state(), [](TweenState& t) { t.req.frame = Frame::Local; });
}

Tween& Tween::world() {
    return edit(*this, state(), [](TweenState& t) { t.req.frame = Frame::World; });
}

Tween& Tween::axes(Axes mask) {
    return edit(*this, state(), [&](TweenState& t) { t.req.axes = mask; });
}

Tween& Tween::speed(float perSecond) {
    return edit(*this, state(), [&](TweenState& t) { t.req.speed = std::max(0.f, perSecond); });
}

Tween& Tween::realTime(bool on) {
    return edit(*this, state(), [&](TweenState& t) { t.req.realTime = on; });
}

Tween& Tween::name(std::string tweenName) {
    return edit(*this, state(), [&](TweenState& t) { t.name = std::move(tweenName); });
}

Tween& Tween::onComplete(std::function<void()> fn) {
    // Assigning the whole Callback also clears a target and operation set earlier; the last
    // onComplete of either form counts.
    return edit(*this, state(), [&](TweenState& t) { t.complete = {std::move(fn), {}, {}}; });
}

Tween& Tween::onComplete(Component* target, std::string operation) {
    return edit(*this, state(), [&](TweenState& t) { t.complete = {{}, target, std::move(operation)}; });
}

Tween& Tween::onLoop(std::function<void()> fn) {
    return edit(*this, state(), [&](TweenState& t) { t.looped = {std::move(fn), {}, {}}; });
}

Tween& Tween::onLoop(Component* target, std::string operation) {
    return edit(*this, state(), [&](TweenState& t) { t.looped = {{}, target, std::move(operation)}; });
}

Tween& Tween::onStep(std::function<void(float)> fn) {
    // On a value tween this replaces the function that was given to value().
    return edit(*this, state(), [&](TweenState& t) { t.step = std::move(fn); });
}

void Tween::stop() {
    if (TweenState* t = state()) t->ended = true;
}

bool Tween::active() const { return state() != nullptr; }

// fn must not request tweens: growing tweens_ would invalidate the loop's iterators.
void TweenSystem::forEachOf(GameObject* object, const std::function<void(TweenState&)>& fn) {
    if (!object) return;
    for (const auto& t : tweens_)
        if (!t->ended && t->object.get() == object) fn(*t);
}

void Tween::stopByName(std::string_view tweenName) {
    for (const auto& t : TweenSystem::get().tweens_)
        if (t->name == tweenName) t->ended = true;
}

void Tween::stopAll(GameObject* object) {
    TweenSystem::get().forEachOf(object, [](TweenState& t) { t.ended = true; });
}

void Tween::pauseAll(GameObject* object) {
    TweenSystem::get().forEachOf(object, [](TweenState& t) {
        t.paused = true;
        // A tween paused before its first update gets no credit for the time it was held.
        t.seen = true;
    });
}

void Tween::resumeAll(GameObject* object) {
    // Time spent paused isn't made up; the tween goes on from where it was held.
    TweenSystem::get().forEachOf(object, [](TweenState& t) { t.paused = false; });
}

bool Tween::isTweening(GameObject* object) {
    bool any = false;
    TweenSystem::get().forEachOf(object, [&](TweenState&) { any = true; });
    return any;
}

bool Tween::isTweeningNamed(std::string_view tweenName) {
    const auto& all = TweenSystem::get().tweens_;
    return std::any_of(all.begin(), all.end(), [&](const auto& t) { return !t->ended && t->name == tweenName; });
}

} // namespace hw
