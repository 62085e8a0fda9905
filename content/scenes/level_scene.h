#pragma once
// The theme level scenes "City", "Snow" and "Desert": the theme's map, sky and light, the chase
// camera, the five truck templates, the level controller with one level object per level (each
// filled from its layout file, see content/levels), the driving controls, the end-of-level and
// pause panels, and the music.
#include "engine/core/scene.h"

#include <string>

struct Theme;

// The level scene of `theme` (an entry of themes(), which outlives every scene), with one level
// object per level the theme offers.
hw::SceneBuilder levelScene(const Theme& theme);
