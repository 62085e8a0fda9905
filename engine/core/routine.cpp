/*
 * Builds the waits that routines suspend on; time and counter waits read the clock when made, not
 * when awaited, so waitSeconds(2) made at time 10 is due at 12 even if awaited at 11.
 */
#include "engine/core/routine.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <exception>
#include <string>

namespace hw {

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrows the exception in flight to learn its type; both handlers swallow it, so the
        // routine finishes as if it had returned.
        throw;
    } catch (const std::exception& e) {
        logLine(std::string("Routine stopped by an error: ") + e.what());
    } catch (...) {
        logLine("Routine stopped by an unknown error");
    }
}

WaitAwaiter waitSeconds(float seconds) {
    return {Wait{WaitKind::GameTime, Engine::get().clock().time + seconds, 0, {}}};
}

WaitAwaiter waitRealSeconds(float seconds) {
    return {Wait{WaitKind::RealTime, Engine::get().clock().realtime + seconds, 0, {}}};
}

WaitAwaiter nextFrame() { return {Wait{WaitKind::Frame, 0.0, Engine::get().clock().frameCount, {}}}; }

WaitAwaiter nextPhysicsStep() {
    return {Wait{WaitKind::PhysicsStep, 0.0, Engine::get().clock().physicsSteps, {}}};
}

WaitAwaiter waitUntil(std::function<bool()> condition) {
    return {Wait{WaitKind::Until, 0.0, 0, std::move(condition)}};
}

} // namespace hw
