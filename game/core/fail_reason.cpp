#include "game/core/fail_reason.h"

std::string_view failReasonText(FailReason reason) {
    switch (reason) {
    case FailReason::None: return {};
    case FailReason::RoadBlock: return "You hit a road block";
    case FailReason::TrailerOver: return "The trailer turned over";
    case FailReason::TruckOver: return "The truck turned over";
    case FailReason::DangerZone: return "You drove into the danger zone";
    case FailReason::RedLight: return "You ran a red light";
    case FailReason::Footpath: return "You drove onto the footpath";
    case FailReason::Detour: return "You took a closed road";
    case FailReason::HitCar: return "You hit a car";
    case FailReason::HitByTruck: return "A truck ran into you";
    case FailReason::FellOff: return "You fell off the road";
    case FailReason::BelowMap: return "You fell off the map";
    }
    return {};
}
