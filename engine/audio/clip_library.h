#pragma once
// Clips by name. The process-wide library holds the built-in clips of clip_synth.h, made once on
// first use, and whatever the game adds.
#include "engine/audio/audio_clip.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

class ClipLibrary {
public:
    // The process-wide library. The first call synthesises every built-in clip (tens of ms);
    // the app makes it at start so that no level load pays for it. Main thread only.
    static ClipLibrary& get();

    // The clip registered under `name`; null (and one log line) when there is none.
    AudioClipPtr find(std::string_view name) const;
    bool contains(std::string_view name) const;
    // Registers a clip under its own name, replacing one of the same name. Null is ignored.
    void add(AudioClipPtr clip);
    // Every registered name, sorted.
    std::vector<std::string> names() const;

private:
    std::map<std::string, AudioClipPtr, std::less<>> clips_;
};

// ClipLibrary::get().find(name).
inline AudioClipPtr findClip(std::string_view name) { return ClipLibrary::get().find(name); }

} // namespace hw
