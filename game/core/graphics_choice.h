#pragma once
// The player's graphics preset, kept in the preference store under "GraphicsPreset" ("low",
// "medium" or "high"; medium when missing). Read at start; a stored value that is none of those
// is left alone with a log line and medium holds.
#include "engine/render/render_settings.h"

namespace GraphicsChoice {

// Reads the stored preset and puts it in force.
void Load();
// Low -> Medium -> High -> Low, in force and stored at once.
void Next();
// What the settings page's button reads: "GRAPHICS: LOW" with the frame rate the preset aims
// for on a small machine, "120 FPS".
const char* Caption();
const char* FrameRateCaption();

} // namespace GraphicsChoice
