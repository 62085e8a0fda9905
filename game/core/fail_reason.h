#pragma once
// Why a level was lost, named by the handler that loses it and shown on the fail panel.
#include <string>

enum class FailReason {
    None,        // lost without a named cause: the panel shows only its own line
    RoadBlock,   // the truck or the trailer struck an "Obstacle"
    TrailerOver, // the trailer touched the "ground"
    TruckOver,   // the rig's ground-contact volume met the ground (through the pre-fail pop-up)
    DangerZone,  // the rig entered a danger zone (through the pre-fail pop-up)
    RedLight,    // a stop line crossed at red
    Footpath,    // the truck on a footpath
    Detour,      // the truck on a closed road
    HitCar,      // the truck struck a traffic car
    HitByTruck,  // a computer-driven truck struck the player's
    FellOff,     // the rig dropped onto a fall-detection collider
    BelowMap,    // the truck fell below the map
};

// The line the fail panel shows for `reason`, one short sentence in the chosen language; empty
// for None.
std::string failReasonText(FailReason reason);
