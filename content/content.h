#pragma once
// Registers everything the content folders offer by name with the registries that find it: the
// game's sounds and painted sprites, the prefabs and weathers of level layouts. Call once before a scene is built or a layout is read; calling
// it again changes nothing. A new content folder adds its one registration call here.
void registerContent();

#include <string>

// The folder the game's content files (the level layouts under levels/, the catalogues of the
// languages under locale/) are read from: beside an
// installed executable, <prefix>/share/haulway; else the source tree the game was built from.
const std::string& contentDir();
