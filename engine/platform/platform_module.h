#pragma once
// The desktop platform as a module loaded at run time: the window, GL, the text renderer and the
// audio device live in a shared object of their own (libhaulway_platform.so) with SDL2, OpenGL
// and OpenAL behind it, so a headless run never maps those libraries. The game executable
// exports the engine, and the module uses the engine through it.
#include "engine/platform/platform_app.h"

namespace hw {

struct PlatformModule {
    bool (*displayAvailable)();
    int (*runWindowed)(const PlatformOptions& options, const std::function<bool()>& keepRunning);
    bool (*startAudioDevice)();
    void (*stopAudioDevice)();
    // Measures texts with the game's font without a window (for a headless scene dump).
    bool (*installTextMeasure)();
};

} // namespace hw

// The module's one entry point, looked up by this name; the table lives as long as the module.
extern "C" const hw::PlatformModule* haulwayPlatformModule();
