#pragma once
// The global listener volume and the system that keeps every audio source's playback moving.
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

#include <vector>

namespace hw::AudioListener {

// What everything is heard at: 0 silent .. 1 full (the default). Global for the process and
// kept across scene loads; the game mutes and pauses with it. Values are clamped; NaN reads 0.
float volume();
void setVolume(float volume);

} // namespace hw::AudioListener

namespace hw {

class AudioSystem final : public EngineSystem {
public:
    // The one audio system; joins the engine's frame loop on first use. Never destroyed, so
    // sources may unregister at any point of shutdown.
    static AudioSystem& get();

    // Advances every enabled source by the real frame time (unscaledDt, seconds).
    void update(float dt, float unscaledDt) override;
    // Forgets every source and sets the listener volume back to 1.
    void reset() override;

    // Every voice of every enabled source, in the order the sources were enabled.
    std::vector<AudioVoice> voices() const;
    int sourceCount() const { return static_cast<int>(sources_.size()); }

    // Called by AudioSource when it is enabled, disabled or destroyed.
    void add(AudioSource* source);
    void remove(AudioSource* source);

private:
    AudioSystem();
    std::vector<AudioSource*> sources_;
};

} // namespace hw
