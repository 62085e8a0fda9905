#include "content/trucks/truck_data.h"

#include "game/core/store_manager_zeth.h"

#include <algorithm>
#include <array>

namespace {

// The base curve (0, 30, 60, 80, 95, 105, 100 kW) with its entries up to 3000 rpm scaled by
// `low` and the rest by `high`: pulling power for the strong trucks without a silly top speed.
std::array<float, 7> power(float low, float high) {
    std::array<float, 7> p = {0, 30, 60, 80, 95, 105, 100};
    // Indices 0 to 3 stand for 0 to 3000 rpm. power(2.1, 1.5) gives 0, 63, 126, 168, 142.5, 157.5,
    // 150, so the peak moves down to 3000 rpm.
    for (size_t i = 0; i < p.size(); ++i) p[i] *= i <= 3 ? low : high;
    return p;
}

std::array<TruckData, kTruckCount> makeTable() {
    std::array<TruckData, kTruckCount> t{};

    // T1: a modest rig, the free starter truck.
    t[0].name = "T1";
    t[0].tractorMass = 4200.f;
    t[0].trailerMass = 2800.f;
    t[0].engine.powerArray = power(1.3f, 1.3f);
    t[0].cabColour = {0.85f, 0.16f, 0.1f};
    t[0].cabLength = 2.f;
    t[0].cabHeight = 2.1f;
    t[0].cab = CabStyle::ShortNose;
    t[0].bonnetLength = 0.8f;

    t[1].name = "T2";
    t[1].tractorMass = 4300.f;
    t[1].trailerMass = 2800.f;
    t[1].engine.powerArray = power(1.8f, 1.8f);
    t[1].maxBrakeTorque = 12500.f;
    t[1].tyreGrip = 1.05f;
    t[1].cabColour = {0.12f, 0.32f, 0.75f};
    t[1].trimColour = {0.95f, 0.8f, 0.2f};
    t[1].cabHeight = 2.3f;
    // The bonnet needs the length: the cab's collider reaches back towards the fifth wheel.
    t[1].cabLength = 3.3f;
    t[1].cab = CabStyle::LongNose;
    t[1].bonnetLength = 1.6f;

    t[2].name = "T3";
    t[2].tractorMass = 4500.f;
    t[2].trailerMass = 2900.f;
    t[2].engine.powerArray = power(2.1f, 1.5f);
    t[2].engine.hasTurbine = true;
    t[2].maxBrakeTorque = 13000.f;
    t[2].tyreGrip = 1.1f;
    t[2].cabColour = {0.1f, 0.55f, 0.25f};
    t[2].cabHeight = 2.4f;
    t[2].cabLength = 2.3f;
    t[2].cab = CabStyle::CabOver;

    t[3].name = "T4";
    t[3].tractorMass = 5200.f;
    t[3].trailerMass = 3000.f;
    t[3].engine.powerArray = power(2.5f, 1.7f);
    t[3].engine.hasTurbine = true;
    t[3].tyreGrip = 1.15f;
    t[3].maxBrakeTorque = 13500.f;
    t[3].cabColour = {0.95f, 0.6f, 0.1f};
    t[3].trimColour = {0.2f, 0.2f, 0.2f};
    t[3].cabHeight = 2.5f;
    t[3].cabLength = 2.4f;
    t[3].cab = CabStyle::Fast;

    // T5: the strongest, a long-nosed heavy hauler.
    t[4].name = "T5";
    t[4].tractorMass = 5600.f;
    t[4].trailerMass = 3000.f;
    t[4].engine.powerArray = power(3.f, 2.f);
    t[4].engine.hasTurbine = true;
    t[4].tyreGrip = 1.2f;
    t[4].maxBrakeTorque = 14000.f;
    t[4].wheelRadius = 0.53f;
    t[4].cabColour = {0.1f, 0.1f, 0.12f};
    t[4].trimColour = {0.85f, 0.7f, 0.3f};
    t[4].cabHeight = 2.7f;
    t[4].cabLength = 3.4f;
    t[4].cab = CabStyle::HeavyHauler;
    t[4].bonnetLength = 1.3f;

    for (int i = 0; i < kTruckCount; ++i) t[i].price = StoreManager_zeth::truckPrices[i];
    return t;
}

} // namespace

const TruckData& truckData(int index) {
    static const std::array<TruckData, kTruckCount> table = makeTable();
    // Index -1 yields T1 and 7 yields T5.
    return table[std::clamp(index, 0, kTruckCount - 1)];
}
