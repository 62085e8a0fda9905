#pragma once
// Timed routines: C++20 coroutines owned by a behaviour.
//
//   Routine ShowGameNow(float delay) { co_await waitSeconds(delay); mg_controls->setActive(true); }
//   ...
//   startRoutine(ShowGameNow(2.f));
//
// A routine runs at once up to its first wait. Waits resume in the routine phase of a later
// frame (physics-step waits right after the next physics step). A routine ends when it returns,
// when it is stopped, or when its owner's object is deactivated or destroyed; handles the routine
// holds must be re-checked after each wait.
//
// g++ 12 destroys the temporaries of a `co_await` expression twice when a routine is stopped
// while it waits there. A condition whose captures own something (a shared_ptr, a string) must
// therefore be made into a named wait first:
//   auto loaded = waitUntil([load] { return load->isDone(); });
//   co_await loaded;
// Conditions that capture only `this` or plain values are safe inline.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace hw {

enum class WaitKind { None, GameTime, RealTime, Frame, PhysicsStep, Until };

struct Wait {
    WaitKind kind = WaitKind::None;
    double until = 0.0;   // game or real time to resume at
    int64_t after = 0;    // frame or physics-step counter to pass
    std::function<bool()> condition;
};

class Routine {
public:
    struct promise_type {
        Wait wait;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    // Gives up ownership of the coroutine frame (the engine's routine runner takes it).
    Handle release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// The awaitable every wait below returns.
struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};

// Waits `seconds` of game time (stands still while the time scale is 0).
WaitAwaiter waitSeconds(float seconds);
// Waits `seconds` of real (unscaled) time.
WaitAwaiter waitRealSeconds(float seconds);
// Resumes in the next frame.
WaitAwaiter nextFrame();
// Resumes after the next physics step.
WaitAwaiter nextPhysicsStep();
// Resumes in the first frame in which `condition` holds (checked once per frame).
WaitAwaiter waitUntil(std::function<bool()> condition);

using RoutineId = uint64_t;

} // namespace hw
