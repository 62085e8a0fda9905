#pragma once
// The five truck templates T1 to T5 as plain data: what each rig weighs, how strong its engine
// is, how its gearbox is geared, how big it is and what colours it wears. The prefab function
// (truck_prefab.h) builds a rig from one of these.
#include "game/vehicle/drivetrain_settings.h"

#include <glm/glm.hpp>

// The five tractors' shapes: what the garage's money buys shows in the cab.
enum class CabStyle {
    ShortNose,    // a day cab behind a short bonnet, one stack
    LongNose,     // a long bonnet, a sleeper cab, twin chrome stacks, a sun visor
    CabOver,      // a flat-fronted cab over the engine with a roof deflector
    Fast,         // a low cab-over with a raked windscreen, a roof spoiler and side skirts
    HeavyHauler,  // a square bonnet, a bull bar, a light bar, twin stacks
};

struct TruckData {
    const char* name = "T1";  // value of StaticVariables::sv_truckSelected
    int price = 0;            // garage price in cash; equals StoreManager_zeth::truckPrices

    // Masses in kilograms.
    float tractorMass = 4200.f;
    float trailerMass = 2800.f;

    // Engine and gearbox; a template changes only what differs from a new controller's.
    EngineSettings engine;
    TransmissionSettings transmission;

    // Brakes in newton metres. The tractor's sits near its tyres' grip on dry ground: harder
    // brakes lock the wheels, and the controller's anti-lock, which lets go of left and right
    // wheels at different slips, then swings the trailer. The trailer's is what holds a
    // parked rig standing across a steep slope.
    float maxBrakeTorque = 12000.f;
    float trailerBrakeTorque = 40000.f;

    // Wheels and suspension (metres, hertz).
    float wheelRadius = 0.5f;
    float wheelWidth = 0.4f;
    float wheelMass = 80.f;
    float suspensionDistance = 0.4f;
    float springFrequency = 1.6f;
    float dampingRatio = 0.6f;
    float tyreGrip = 1.f;  // scales both friction curves

    // Tractor geometry in metres, in the tractor's frame (x right, y up, z forward), from the
    // tractor's origin, which sits about on the ground between the wheels at rest.
    float trackWidth = 2.f;           // between left and right wheel centres
    float frontAxleZ = 2.1f;
    float rearAxleZ[2] = {-1.2f, -2.5f};
    float chassisLength = 6.6f;
    float chassisWidth = 2.3f;
    float cabLength = 2.2f;           // the cab's collider, bonnet included
    float cabHeight = 2.2f;
    float couplingZ = -1.85f;         // fifth wheel, on top of the chassis

    // Trailer geometry in metres, in the trailer's frame, from the coupling point (kingpin).
    float trailerLength = 10.f;
    float trailerWidth = 2.5f;
    float trailerAxleZ[2] = {-7.4f, -8.7f};

    // Looks: the cab's shape and, for the bonneted ones, the bonnet's length inside cabLength.
    CabStyle cab = CabStyle::CabOver;
    float bonnetLength = 0.f;

    // Colours, linear RGB 0..1.
    glm::vec3 cabColour{0.85f, 0.15f, 0.1f};
    glm::vec3 trimColour{0.9f, 0.9f, 0.9f};
    glm::vec3 chassisColour{0.15f, 0.15f, 0.17f};
    glm::vec3 trailerColour{0.8f, 0.8f, 0.78f};
};

// Number of truck templates.
constexpr int kTruckCount = 5;

// The template of truck `index` (0 = "T1" ... 4 = "T5"); an index outside 0..4 is clamped.
const TruckData& truckData(int index);
