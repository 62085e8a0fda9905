#pragma once
// Tweens: timed changes of an object's position, scale, rotation, colour, alpha, audio volume or
// of a plain value, advanced once per frame by the TweenSystem (the "tweens" phase of
// Engine::frame, after routines and before onLateFrame).
//
//   Tween::scaleXY(panel, {1.f, 1.f}, 0.5f).delay(0.25f).ease(Ease::Spring);
//   Tween::rotateTo(pole, {273.f, 27.9f, 0.f}, 2.5f).local().ease(Ease::Linear).onComplete(this, "Rot_Right");
//
// Rules, for every kind:
//  - Time counts from the request: settings chained on the returned handle in the same frame
//    apply before the tween first advances. The value holds during the delay; the start value is
//    read from the object when the delay ends.
//  - When a tween starts (its delay over), a running tween of the same kind on the same object is
//    stopped and replaced, unless it is identical (same kind, target, time, delay, ease, loop,
//    space, axes, speed and clock), in which case the new one is dropped and the running one
//    goes on. Tweens still in their delay take no part until they start.
//  - Game-time tweens advance with the scaled frame time and stand still at time scale 0;
//    real-time tweens advance with the unscaled frame time.
//  - A tween goes on while its object is inactive; it ends quietly (no callbacks) once its object
//    has been destroyed, when it is stopped, or when it is replaced.
//  - The completion callback runs once, when the last pass ends, after the end value has been
//    applied; an endless loop never completes. The loop callback runs at the end of every pass
//    but the last (each restart, each turn of a ping-pong).
//  - Callbacks may start and stop tweens; a tween started from a callback first advances in the
//    next frame, with that whole frame's time.
#include "engine/core/engine.h"
#include "engine/tween/ease.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

class GameObject;
class Component;

namespace detail {
struct Request;
struct TweenState;
} // namespace detail

enum class LoopKind {
    None,      // one pass
    Loop,      // start to end, then again from the start
    PingPong,  // start to end, then back to the start (each leg eased from its own start)
};

// Which components of a target vector a move, scale or Euler rotation sets; the others keep the
// value they have when the tween starts.
enum class Axes : unsigned char { X = 1, Y = 2, XY = 3, Z = 4, XZ = 5, YZ = 6, XYZ = 7 };

// A handle to one requested tween and the builder of its settings. Copyable and cheap; it reads
// as inactive once the tween has ended, been stopped or been dropped, and outlives all of that.
// Setters change a tween only until it starts (its delay over); later calls change nothing.
class Tween {
public:
    // --- Requests. `object` must be live; a null object logs one line and gives an inactive
    // handle. Times are seconds (default 1 s); 0 applies the end value on the next update. ---

    // To a position, world space by default (local() for the parent's space).
    static Tween moveTo(GameObject* object, glm::vec3 position, float time = 1.f);
    // By an offset along the object's own axes as they are at the start (world() for world axes).
    static Tween moveBy(GameObject* object, glm::vec3 offset, float time = 1.f);
    // To a local scale.
    static Tween scaleTo(GameObject* object, glm::vec3 scale, float time = 1.f);
    // To a local x and y scale; z keeps its value.
    static Tween scaleXY(GameObject* object, glm::vec2 scale, float time = 1.f);
    // To Euler angles in degrees (z, x, y order; see transform.h), world space by default
    // (local() for the parent's space). Turns along the shortest arc.
    static Tween rotateTo(GameObject* object, glm::vec3 eulerDegrees, float time = 1.f);
    // By `degrees` about `axis`, the object's own axis by default (world() for a world axis);
    // turns of more than 180 degrees turn the whole way. A zero axis turns nothing.
    static Tween rotateBy(GameObject* object, glm::vec3 axis, float degrees, float time = 1.f);
    // The alpha (0..1) of the object's first ColorTweenTarget; rgb untouched.
    static Tween fadeTo(GameObject* object, float alpha, float time = 1.f);
    // The rgba of the object's first ColorTweenTarget.
    static Tween colorTo(GameObject* object, glm::vec4 rgba, float time = 1.f);
    // The volume of the object's first VolumeTweenTarget.
    static Tween volumeTo(GameObject* object, float volume, float time = 1.f);
    // A float from `from` to `to`, reported to `onStep` every update (also at the start and with
    // the exact end value). `object` is what it belongs to (stopping, replacing, lifetime).
    static Tween value(GameObject* object, float from, float to, float time, std::function<void(float)> onStep);
    // Fade, colour and volume tweens of an object without that target run their time and
    // complete without effect.

    // --- Settings (chain on the handle right after the request) ---
    Tween& time(float seconds);
    Tween& delay(float seconds);
    Tween& ease(Ease e);
    // `cycles`: how many passes (Loop) or there-and-back trips (PingPong); negative is forever.
    // A zero-time tween does not loop.
    Tween& loop(LoopKind kind, int cycles = -1);
    Tween& local();
    Tween& world();
    // moveTo, scaleTo, rotateTo only.
    Tween& axes(Axes mask);
    // Sets the time from the distance when the tween starts: units (or degrees, or value) per
    // second. A speed of 0 or less leaves the time as it is.
    Tween& speed(float perSecond);
    Tween& realTime(bool on = true);
    Tween& name(std::string tweenName);
    Tween& onComplete(std::function<void()> fn);
    // Runs operation `operation` of `target` (HW_OPERATIONS); a target destroyed by then is
    // skipped, a target without that operation logs one line.
    Tween& onComplete(Component* target, std::string operation);
    Tween& onLoop(std::function<void()> fn);
    Tween& onLoop(Component* target, std::string operation);
    // Every update of a running tween: the value (value tweens) or the eased fraction 0..1 of the
    // way from start to end (others; beyond 0..1 for overshooting eases).
    Tween& onStep(std::function<void(float)> fn);

    // Stops this tween (no callbacks); the object keeps what it has.
    void stop();
    // Requested and not yet ended, stopped or dropped (in its delay counts).
    bool active() const;

    // --- Stopping and queries; stopped tweens run no callbacks ---
    // Every tween named `tweenName`; others keep running.
    static void stopByName(std::string_view tweenName);
    static void stopAll(GameObject* object);
    // Holds every tween of the object (delays too) until resumeAll.
    static void pauseAll(GameObject* object);
    static void resumeAll(GameObject* object);
    // True while the object has a tween (running, in its delay or paused).
    static bool isTweening(GameObject* object);
    static bool isTweeningNamed(std::string_view tweenName);

private:
    friend class TweenSystem;
    explicit Tween(uint64_t id) : id_(id) {}
    detail::TweenState* state() const;
    uint64_t id_ = 0;
};

// Advances every tween once per frame. Registered with the engine on first use; Engine::reset
// drops every tween through reset().
class TweenSystem final : public EngineSystem {
public:
    static TweenSystem& get();
    ~TweenSystem() override;

    void update(float dt, float unscaledDt) override;
    void reset() override;

    // Tweens not yet ended (for diagnostics and tests).
    int count() const;

private:
    friend class Tween;
    TweenSystem();
    Tween request(const char* what, GameObject* object, const detail::Request& req,
                  std::function<void(float)> step = {});
    uint64_t add(std::unique_ptr<detail::TweenState> state);
    void forEachOf(GameObject* object, const std::function<void(detail::TweenState&)>& fn);
    detail::TweenState* find(uint64_t id) const;
    void start(detail::TweenState& t);
    // `object` is the tween's object, alive.
    void advance(detail::TweenState& t, GameObject* object, double seconds);

    std::vector<std::unique_ptr<detail::TweenState>> tweens_;
    uint64_t nextId_ = 1;
    bool updating_ = false;
};

} // namespace hw
