#pragma once
// The animated world behind the menu pages: an evening country road that slides under a parked
// cargo truck ("Path1" and "Path2", 430 m each), a helicopter that flies in and drops a crate
// onto the truck's bed, a second helicopter crossing the sky, passing rain, a hidden "Thunder"
// bolt, the truck's engine sound "RaceTruck", the look-at point tagged "view", the camera
// "MenuCamera" (Camera and MenuDas, tagged "MainCamera") with its stand "frontCamPos1", and the
// director "MenuManager" wired to all of them. Sky, fog and lights are set on the scene.
// Everything lies around (1300, 1000, 1000), where the backdrop's moves are set.
#include "engine/core/scene.h"

// Builds the backdrop into the scene being built; call from a scene builder before or after
// the menu's own pages (they draw on top).
void buildMenuBackdrop(hw::SceneBuild& build);
