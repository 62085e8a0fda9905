#pragma once
// Registers everything the content folders offer by name (the prefabs and weathers of level
// layouts) with their registries. Call once before a scene is built or a layout is read; calling
// it again changes nothing. A new content folder adds its one registration call here.
void registerContent();
