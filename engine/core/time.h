#pragma once
// Frame and game time, read by behaviours. All times in seconds.
#include <cstdint>

namespace hw::Time {

// Game time of this frame: min(unscaled frame time, 1/3 s) * time scale. Inside a physics step
// it reads the physics step (0.02 s).
float deltaTime();
// Real time of this frame, not scaled.
float unscaledDeltaTime();
// Game time since start (sum of deltaTime).
double time();
// Real time since start (sum of unscaled frame times; in headless runs the fixed frame time).
double realtimeSinceStartup();
float timeScale();
void setTimeScale(float scale);
// Length of a physics step of game time.
constexpr float fixedDeltaTime = 0.02f;
// Longest frame the game clock accepts.
constexpr float maximumDeltaTime = 1.f / 3.f;
int64_t frameCount();
int64_t physicsStepCount();

} // namespace hw::Time
