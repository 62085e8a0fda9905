#pragma once
// Where the level HUD's pieces sit on the 1280x720 reference. The level's canvases expand
// (hw::ui::makeScreenCanvas), so in other window shapes the corners only move apart and what is
// clear of each other here stays clear. The top centre is kept for the level's banners (the
// hand-over notice), the top-left column for the speed with a countdown below it, the top-right
// corner for the view and pause buttons; at the bottom the wheel takes the left corner, the
// indicator the centre, and the pedals with the gear stand in a narrow block in the right
// corner, leaving the road behind the cab in view.
#include "engine/ui/ui_types.h"

namespace hud {

inline const hw::Placement kSpeed = hw::Placement::at({0.f, 1.f}, {24.f, -18.f}, {250.f, 80.f});
inline const hw::Placement kCountdown = hw::Placement::at({0.f, 1.f}, {24.f, -110.f}, {250.f, 96.f});
inline const hw::Placement kBanner = hw::Placement::at({0.5f, 1.f}, {0.f, -20.f}, {560.f, 112.f});
inline const hw::Placement kAccelerator = hw::Placement::at({1.f, 0.f}, {-24.f, 24.f}, {120.f, 210.f});
inline const hw::Placement kBrake = hw::Placement::at({1.f, 0.f}, {-164.f, 24.f}, {164.f, 128.f});
inline const hw::Placement kGearPanel = hw::Placement::at({1.f, 0.f}, {-188.f, 168.f}, {96.f, 236.f});

} // namespace hud
