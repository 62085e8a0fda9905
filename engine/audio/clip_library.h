#pragma once
// Clips by name. The process-wide library holds the built-in clips of clip_synth.h, each
// synthesised the first time its samples are read (by an audio device or a test), and whatever
// the game adds.
#include "engine/audio/audio_clip.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

class ClipLibrary {
public:
    // The process-wide library; it holds every built-in clip but synthesises none yet. Main
    // thread only.
    static ClipLibrary& get();

    // The clip registered under `name`; null (and one log line) when there is none. Cheap: a
    // built-in clip's length is known, its samples are made on their first read.
    AudioClipPtr find(std::string_view name);
    bool contains(std::string_view name) const;
    // Registers a clip under its own name, replacing one of the same name (built-in or not).
    // Null is ignored.
    void add(AudioClipPtr clip);
    // Every registered name, built-in clips included, sorted.
    std::vector<std::string> names() const;

private:
    ClipLibrary();
    std::map<std::string, AudioClipPtr, std::less<>> clips_;
};

// ClipLibrary::get().find(name).
inline AudioClipPtr findClip(std::string_view name) { return ClipLibrary::get().find(name); }

} // namespace hw
