#pragma once
// The menu scene's AWARDS and RANKING pages, in the frame of its other pages: a dimmed screen
// with amber bands, a coloured header and a board. Each is built inactive-ready under `canvas`
// (the menu handler hides it before the first frame) and handed to the menu handler as
// "Awards_Page" / "Awards_Board" and "Ranking_Page" / "Ranking_Board".
#include "engine/core/game_object.h"

class MenuHandler;

void buildRecordsPages(hw::GameObject* canvas, MenuHandler* menu);
