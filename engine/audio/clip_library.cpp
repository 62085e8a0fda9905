/*
 * Maps clip names to shared clip pointers in one process-wide map, created on first use; a failed
 * find is logged, while contains tests quietly.
 */
#include "engine/audio/clip_library.h"

#include "engine/core/log.h"

namespace hw {

ClipLibrary& ClipLibrary::get() {
    static ClipLibrary library;
    return library;
}

AudioClipPtr ClipLibrary::find(std::string_view name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    logLine("audio: no clip named '" + std::string(name) + "'");
    return nullptr;
}

bool ClipLibrary::contains(std::string_view name) const { return clips_.find(name) != clips_.end(); }

void ClipLibrary::add(AudioClipPtr clip) {
    if (!clip) return;
    const std::string name = clip->name();
    // Replacing a clip drops only the library's reference, so a source still holding the old one
    // keeps it alive.
    clips_[name] = std::move(clip);
}

std::vector<std::string> ClipLibrary::names() const {
    std::vector<std::string> out;
    for (const auto& [name, clip] : clips_) out.push_back(name);
    return out;
}

} // namespace hw
