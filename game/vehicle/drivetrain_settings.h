#pragma once
// What a truck's engine and gearbox are, apart from what they do while it drives: plain values
// with the defaults of a new controller. A truck template holds one of each; the controller's
// Engine and Transmission records extend them with their run-time state.
//
// Units: rpm, kilowatts, seconds.
#include <array>
#include <vector>

struct EngineSettings {
    float maxRpm = 4200.f;
    float minRpm = 700.f;
    bool hasTurbine = false;
    // Power in kilowatts at 0, 1000, ... 6000 rpm.
    std::array<float, 7> powerArray = {0, 30, 60, 80, 95, 105, 100};
};

struct TransmissionSettings {
    // Index 0 reverse, 1 neutral, 2..6 forward gears 1..5.
    std::vector<float> gearRatios = {-6, 0, 7, 5, 3.7f, 3, 2.6f};
    float finalGearRatio = 3.7f;
    int shiftUpRpm = 2700;             // engine speed at which the box changes up, unloaded
    int shiftDownRpm = 1400;           // engine speed at which it changes down, unloaded
    float shiftDuration = 0.4f;        // seconds without drive after a change
    float shiftDisableDuration = 0.7f; // seconds before the next change is allowed
};
