#pragma once
// The theme level scenes "City", "Snow" and "Desert": the theme's map, sky and light, the chase
// camera, the five truck templates, the level controller with one level object per level (each
// filled from its layout file, see content/levels), the driving controls, the end-of-level and
// pause panels, and the music.
#include "engine/core/scene.h"

#include <string>

hw::SceneBuilder levelScene(std::string theme);

// How many levels a theme's scene sets up: City 20, Desert 6, Snow 1.
int levelCountOf(const std::string& theme);
