#pragma once
// The cross-promotion overlay as a prefab.
#include "engine/core/game_object.h"

class NewUI;

// Builds "NewUI" under `canvasRoot` (a canvas or an element filling it): two side columns that
// leave the middle of the screen free for the panels under them. Left: the header plaque
// "MoreGamesBtn" (titleLeft, with the badge "mGamesLabel") over the middle card "Middle" with
// four game tiles "Game0".."Game3" (the highlightable buttons, each showing an mgImages picture).
// Right: the "Quillotrix" plaque (titleRight) over the footer card "Footer" with the buttons
// "RateBtn", "SubScribe", "FBLike", "Follow" and their label bubbles. The banner "bannerImage"
// sits at the bottom. Everything but the root is hidden once the overlay is created; call from
// a scene builder, after the panels it shows over so that it draws on top. `scale` shrinks the
// columns (keeping their margin to the screen's sides) and `lower` moves them down, in layout
// units, for pages whose corners and top are taken.
NewUI* makeNewUIOverlay(hw::GameObject* canvasRoot, float scale = 1.f, float lower = 0.f);
