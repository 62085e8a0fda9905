#pragma once
// Clips by name. The process-wide library starts empty and holds whatever the game registers;
// a deferred clip (audio_clip.h) registered here is made the first time its samples are read
// (by an audio device or a test), not when it is registered or looked up.
#include "engine/audio/audio_clip.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

class ClipLibrary {
public:
    // The process-wide library. Main thread only.
    static ClipLibrary& get();

    // The clip registered under `name`; null (and one log line) when there is none. Cheap: a
    // deferred clip's length is known, its samples are made on their first read.
    AudioClipPtr find(std::string_view name);
    bool contains(std::string_view name) const;
    // Registers a clip under its own name, replacing one of the same name. Null is ignored.
    void add(AudioClipPtr clip);
    // Every registered name, sorted.
    std::vector<std::string> names() const;

private:
    ClipLibrary() = default;
    std::map<std::string, AudioClipPtr, std::less<>> clips_;
};

// ClipLibrary::get().find(name).
inline AudioClipPtr findClip(std::string_view name) { return ClipLibrary::get().find(name); }

} // namespace hw
