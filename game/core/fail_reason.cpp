/*
 * Turns a loss cause into its sentence, translated at the moment of the call, so the text follows
 * the language in force then.
 */
#include "game/core/fail_reason.h"

#include "engine/core/translation.h"

std::string failReasonText(FailReason reason) {
    switch (reason) {
    case FailReason::None: return {};
    case FailReason::RoadBlock: return hw::tr("You hit a road block");
    case FailReason::TrailerOver: return hw::tr("The trailer turned over");
    case FailReason::TruckOver: return hw::tr("The truck turned over");
    case FailReason::DangerZone: return hw::tr("You drove into the danger zone");
    case FailReason::RedLight: return hw::tr("You ran a red light");
    case FailReason::Footpath: return hw::tr("You drove onto the footpath");
    case FailReason::Detour: return hw::tr("You took a closed road");
    case FailReason::HitCar: return hw::tr("You hit a car");
    case FailReason::HitByTruck: return hw::tr("A truck ran into you");
    case FailReason::FellOff: return hw::tr("You fell off the road");
    case FailReason::BelowMap: return hw::tr("You fell off the map");
    }
    // Every enumerator returns above, so only a value cast from outside the enum gets here and
    // reads as no cause.
    return {};
}
