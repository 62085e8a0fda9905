#pragma once
// The game's sounds, made in code so that nothing binary ships. Every clip is mono, its samples
// in [-1, 1], and the same on every call (fixed seeds, no global state). Loops are built so
// that their last sample runs straight into their first.
//
//   name                  length   loop  what
//   engine_hum            ~2 s     yes   diesel idle at pitch 1 (35 Hz firing, six cylinders)
//   music_drive           ~15 s    yes   driving bed: drums, bass, riff (A minor, 126 bpm)
//   music_ambience        12 s     yes   wind with a soft drone and chimes
//   music_level_complete  ~3 s     no    cheerful major jingle
//   music_level_failed    ~3.5 s   no    sad descending jingle
//   music_menu            ~19 s    yes   chords, bass and melody (C major, 100 bpm)
//   music_level_page      ~17 s    yes   marimba arpeggios and flute (F major, 112 bpm)
//   hit_drum              ~0.9 s   no    a barrel struck
//   hit_container         ~1.4 s   no    a shipping container struck
//   hit_metal             ~1 s     no    a car body struck
//   hit_barrier           ~1.2 s   no    a road block rammed: thump, crack, pieces landing
//   rain                  4 s      yes   rain hiss with drops
//   ui_click              ~0.06 s  no    button tick
//   gear_shift            ~0.45 s  no    gear lever clunk
//   brake                 ~1.2 s   no    air-brake hiss
//   whoosh                ~0.7 s   no    a camera swing
#include "engine/audio/audio_clip.h"

#include <span>
#include <string_view>

// The names above, in that order.
std::span<const std::string_view> gameSoundNames();
// A new clip `name` whose length and rate are known at once; its samples are synthesised the
// first time they are read (a few ms to a few tens of ms each). Null for an unknown name. The
// game plays the shared clips of the clip library instead, so each is synthesised at most once.
hw::AudioClipPtr makeGameSound(std::string_view name);
// Adds every sound above to the clip library (hw::findClip), none synthesised yet. Runs once:
// later calls do nothing, so a clip registered since in place of one of them stays. Main
// thread only.
void registerGameSounds();
