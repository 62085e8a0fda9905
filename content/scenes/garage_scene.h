#pragma once
// "Garage_Select": a showroom hall with the five trucks T1..T5 on turntables in a row, rain
// beyond its windows, the gliding garage camera and the garage's controls (arrows, start/buy,
// back, the message, the cash line, the video controls of T2..T5 and the name and price card).
#include "engine/core/scene.h"

// Builds the garage into `build` (a SceneBuilder for Engine::addScene).
void buildGarageScene(hw::SceneBuild& build);
