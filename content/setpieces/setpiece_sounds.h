#pragma once
// The set pieces' own sounds, made in code and added to the clip library:
//
//   name              length  loop  what
//   thunder           ~4.5 s  no    a near crack rolling off into rumble
//   container_slide   ~2.2 s  no    steel scraping down steel, ending in a thud
//
// Runs once; later calls do nothing. Main thread only.
void registerSetPieceSounds();
