#pragma once
// Finds the desktop platform module next to the running executable and loads it on first use.
#include "engine/platform/platform_module.h"

// The module's table, or null when it is not there or cannot be loaded (the log says why, once).
// Loading maps SDL2, OpenGL and OpenAL: call it only when a window may be wanted. Main thread.
const hw::PlatformModule* loadPlatformModule();
