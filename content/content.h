#pragma once
// Registers everything the content folders offer by name with the registries that find it: the
// game's sounds and painted sprites, the prefabs and weathers of level layouts. Call once before a scene is built or a layout is read; calling
// it again changes nothing. A new content folder adds its one registration call here.
void registerContent();
