#pragma once
// The three skies a level may open under (skibokschange's themes): the theme's own, a late
// afternoon with a warm low sun, and an overcast day.
#include "engine/render/render_settings.h"

#include <array>
#include <memory>
#include <string>

std::array<std::shared_ptr<const hw::SkyMaterial>, 3> themeSkies(const hw::SkyMaterial& own, const std::string& theme);
