#pragma once
// Behaviour: a component with timed routines, scheduled calls and named operations.
#include "engine/core/component.h"
#include "engine/core/routine.h"

#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace hw {

using ScheduleId = uint64_t;

class Behaviour : public Component {
public:
    // Starts a routine owned by this behaviour. Refused (logged, returns 0) when the object is
    // not active in the hierarchy.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Runs `op` after `delay` seconds of game time, then every `repeat` seconds when repeat > 0.
    // Scheduled calls end with the behaviour's destruction or when cancelled.
    template <class T>
    ScheduleId schedule(void (T::*op)(), float delay, float repeat = -1.f) {
        T* self = static_cast<T*>(this);
        return scheduleCall(keyOf(op), [self, op] { (self->*op)(); }, delay, repeat);
    }
    // The same for an operation named in this behaviour's HW_OPERATIONS table.
    ScheduleId schedule(std::string_view operation, float delay, float repeat = -1.f);
    template <class T>
    void cancelSchedule(void (T::*op)()) {
        cancelScheduleKey(keyOf(op));
    }
    void cancelSchedule(std::string_view operation) { cancelScheduleKey(std::string(operation)); }
    void cancelSchedule(ScheduleId id);
    void cancelAllSchedules();
    template <class T>
    bool isScheduled(void (T::*op)()) const {
        return isScheduledKey(keyOf(op));
    }
    bool isScheduled(std::string_view operation) const { return isScheduledKey(std::string(operation)); }

    // Messages: runs the named operation on every behaviour of `target` that has it.
    static void sendMessage(GameObject* target, std::string_view operation);

private:
    ScheduleId scheduleCall(std::string key, std::function<void()> fn, float delay, float repeat);
    void cancelScheduleKey(const std::string& key);
    bool isScheduledKey(const std::string& key) const;

    template <class T>
    static std::string keyOf(void (T::*op)()) {
        // Member pointers have no name; their bytes tell them apart.
        std::string key(sizeof(op) + 1, '\0');
        key[0] = '#';
        std::memcpy(key.data() + 1, &op, sizeof(op));
        return key;
    }
};

} // namespace hw

// Names a behaviour's operations (up to 32) so that they can be called by name (messages,
// scheduled calls by name, UI bindings, tween completion):
//   HW_OPERATIONS(ParkArea, ParkCheck, ShowWin)
// inside the class body.
#define HW_OPS_CASE_(op)      \
    if (name_ == #op) {       \
        this->op();           \
        return true;          \
    }
#define HW_OPS_E1_(m, a) m(a)
#define HW_OPS_E2_(m, a, ...) m(a) HW_OPS_E1_(m, __VA_ARGS__)
#define HW_OPS_E3_(m, a, ...) m(a) HW_OPS_E2_(m, __VA_ARGS__)
#define HW_OPS_E4_(m, a, ...) m(a) HW_OPS_E3_(m, __VA_ARGS__)
#define HW_OPS_E5_(m, a, ...) m(a) HW_OPS_E4_(m, __VA_ARGS__)
#define HW_OPS_E6_(m, a, ...) m(a) HW_OPS_E5_(m, __VA_ARGS__)
#define HW_OPS_E7_(m, a, ...) m(a) HW_OPS_E6_(m, __VA_ARGS__)
#define HW_OPS_E8_(m, a, ...) m(a) HW_OPS_E7_(m, __VA_ARGS__)
#define HW_OPS_E9_(m, a, ...) m(a) HW_OPS_E8_(m, __VA_ARGS__)
#define HW_OPS_E10_(m, a, ...) m(a) HW_OPS_E9_(m, __VA_ARGS__)
#define HW_OPS_E11_(m, a, ...) m(a) HW_OPS_E10_(m, __VA_ARGS__)
#define HW_OPS_E12_(m, a, ...) m(a) HW_OPS_E11_(m, __VA_ARGS__)
#define HW_OPS_E13_(m, a, ...) m(a) HW_OPS_E12_(m, __VA_ARGS__)
#define HW_OPS_E14_(m, a, ...) m(a) HW_OPS_E13_(m, __VA_ARGS__)
#define HW_OPS_E15_(m, a, ...) m(a) HW_OPS_E14_(m, __VA_ARGS__)
#define HW_OPS_E16_(m, a, ...) m(a) HW_OPS_E15_(m, __VA_ARGS__)
#define HW_OPS_E17_(m, a, ...) m(a) HW_OPS_E16_(m, __VA_ARGS__)
#define HW_OPS_E18_(m, a, ...) m(a) HW_OPS_E17_(m, __VA_ARGS__)
#define HW_OPS_E19_(m, a, ...) m(a) HW_OPS_E18_(m, __VA_ARGS__)
#define HW_OPS_E20_(m, a, ...) m(a) HW_OPS_E19_(m, __VA_ARGS__)
#define HW_OPS_E21_(m, a, ...) m(a) HW_OPS_E20_(m, __VA_ARGS__)
#define HW_OPS_E22_(m, a, ...) m(a) HW_OPS_E21_(m, __VA_ARGS__)
#define HW_OPS_E23_(m, a, ...) m(a) HW_OPS_E22_(m, __VA_ARGS__)
#define HW_OPS_E24_(m, a, ...) m(a) HW_OPS_E23_(m, __VA_ARGS__)
#define HW_OPS_E25_(m, a, ...) m(a) HW_OPS_E24_(m, __VA_ARGS__)
#define HW_OPS_E26_(m, a, ...) m(a) HW_OPS_E25_(m, __VA_ARGS__)
#define HW_OPS_E27_(m, a, ...) m(a) HW_OPS_E26_(m, __VA_ARGS__)
#define HW_OPS_E28_(m, a, ...) m(a) HW_OPS_E27_(m, __VA_ARGS__)
#define HW_OPS_E29_(m, a, ...) m(a) HW_OPS_E28_(m, __VA_ARGS__)
#define HW_OPS_E30_(m, a, ...) m(a) HW_OPS_E29_(m, __VA_ARGS__)
#define HW_OPS_E31_(m, a, ...) m(a) HW_OPS_E30_(m, __VA_ARGS__)
#define HW_OPS_E32_(m, a, ...) m(a) HW_OPS_E31_(m, __VA_ARGS__)
#define HW_OPS_PICK_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, \
                     _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, N, ...)               \
    N
#define HW_OPS_EACH_(m, ...)                                                                                   \
    HW_OPS_PICK_(__VA_ARGS__, HW_OPS_E32_, HW_OPS_E31_, HW_OPS_E30_, HW_OPS_E29_, HW_OPS_E28_, HW_OPS_E27_,   \
                 HW_OPS_E26_, HW_OPS_E25_, HW_OPS_E24_, HW_OPS_E23_, HW_OPS_E22_, HW_OPS_E21_, HW_OPS_E20_,   \
                 HW_OPS_E19_, HW_OPS_E18_, HW_OPS_E17_, HW_OPS_E16_, HW_OPS_E15_, HW_OPS_E14_, HW_OPS_E13_,   \
                 HW_OPS_E12_, HW_OPS_E11_, HW_OPS_E10_, HW_OPS_E9_, HW_OPS_E8_, HW_OPS_E7_, HW_OPS_E6_,       \
                 HW_OPS_E5_, HW_OPS_E4_, HW_OPS_E3_, HW_OPS_E2_, HW_OPS_E1_)                                  \
    (m, __VA_ARGS__)
#define HW_OPERATIONS(Class, ...)                                      \
    bool callOperation(std::string_view name_) override {              \
        HW_OPS_EACH_(HW_OPS_CASE_, __VA_ARGS__)                        \
        return false;                                                  \
    }
