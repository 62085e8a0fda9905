/*
 * Translates between the engine's graphics preset, its stored word and its captions through one
 * table. The engine's setting is the only record of the current choice: Next() and both captions
 * look up its row on each call, so they also follow a preset set elsewhere.
 */
#include "game/core/graphics_choice.h"

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"

#include <string>

namespace {

constexpr const char* kKey = "GraphicsPreset";

struct PresetRow {
    hw::GraphicsPreset preset;
    const char* stored;
    const char* caption;
    const char* frameRate;
};

// Row order is the order Next() steps through. Medium must stay at index 1, which current()
// returns when no row matches.
const PresetRow kPresets[] = {
    {hw::GraphicsPreset::Low, "low", "GRAPHICS: LOW", "AIMS AT 120 FPS"},
    {hw::GraphicsPreset::Medium, "medium", "GRAPHICS: MEDIUM", "AIMS AT 90 FPS"},
    {hw::GraphicsPreset::High, "high", "GRAPHICS: HIGH", "AIMS AT 60 FPS"},
};

const PresetRow& current() {
    for (const PresetRow& r : kPresets)
        if (r.preset == hw::graphicsPreset()) return r;
    return kPresets[1];
}

} // namespace

namespace GraphicsChoice {

void Load() {
    const hw::PrefStore& s = hw::prefs::store();
    hw::GraphicsPreset preset = hw::GraphicsPreset::Medium;
    if (s.hasKey(kKey)) {
        const std::string stored = s.getString(kKey);
        bool known = false;
        for (const PresetRow& r : kPresets)
            if (stored == r.stored) {
                preset = r.preset;
                known = true;
            }
        if (!known) hw::logLine(std::string("Graphics: ") + kKey + " \"" + stored + "\" is no preset; medium holds");
    }
    hw::setGraphicsPreset(preset);
}

void Next() {
    // The subtraction gives a row index because current() returns a reference into kPresets. From
    // High, (2 + 1) % 3 = 0 wraps to Low.
    const int at = static_cast<int>(&current() - kPresets);
    const PresetRow& next = kPresets[(at + 1) % static_cast<int>(std::size(kPresets))];
    hw::setGraphicsPreset(next.preset);
    hw::prefs::store().setString(kKey, next.stored);
}

const char* Caption() { return current().caption; }
const char* FrameRateCaption() { return current().frameRate; }

} // namespace GraphicsChoice
