/*
 * Forwards routines and scheduled calls to the one Engine, passing this behaviour as their owner
 * where calls are started, queried or cancelled by key, and delivers messages by operation name.
 */
#include "engine/core/behaviour.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace hw {

RoutineId Behaviour::startRoutine(Routine routine) { return Engine::get().startRoutine(*this, std::move(routine)); }

void Behaviour::stopRoutine(RoutineId id) { Engine::get().stopRoutine(id); }

void Behaviour::stopAllRoutines() { Engine::get().stopRoutinesOf(*this); }

ScheduleId Behaviour::schedule(std::string_view operation, float delay, float repeat) {
    // The closure runs later, when the caller's view may be gone, so it holds its own copy. The
    // plain name is also the key, which the member-pointer overloads, with their '#' keys, do not
    // match.
    std::string name(operation);
    return scheduleCall(name, [this, name] {
        if (!callOperation(name)) logLine("Scheduled call " + name + " on " + gameObject().name + " has no such operation");
    }, delay, repeat);
}

void Behaviour::cancelSchedule(ScheduleId id) { Engine::get().cancelSchedule(id); }

void Behaviour::cancelAllSchedules() { Engine::get().cancelSchedules(*this, nullptr); }

ScheduleId Behaviour::scheduleCall(std::string key, std::function<void()> fn, float delay, float repeat) {
    return Engine::get().schedule(*this, std::move(key), std::move(fn), delay, repeat);
}

void Behaviour::cancelScheduleKey(const std::string& key) { Engine::get().cancelSchedules(*this, &key); }

bool Behaviour::isScheduledKey(const std::string& key) const { return Engine::get().isScheduled(*this, key); }

void Behaviour::sendMessage(GameObject* target, std::string_view operation) {
    if (!target) return;
    // Operations may add or remove components, so the loop walks a copy of the list and tests each
    // Ref just before its call.
    std::vector<Ref<Component>> comps;
    for (const auto& c : target->components()) comps.emplace_back(c.get());
    for (auto& c : comps)
        if (c) c->callOperation(operation);
}

} // namespace hw
