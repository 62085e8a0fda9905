/*
 * Hands out one static table of function pointers through which the module's user reaches window,
 * audio and text measuring.
 */
#include "engine/platform/platform_module.h"

#include "engine/platform/audio_device.h"
#include "engine/platform/gl_text.h"

extern "C" const hw::PlatformModule* haulwayPlatformModule() {
    static const hw::PlatformModule module{hw::displayAvailable, hw::runWindowed, hw::startAudioDevice,
                                           hw::stopAudioDevice, hw::installTextMeasure};
    return &module;
}
