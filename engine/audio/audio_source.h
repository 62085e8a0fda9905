#pragma once
// Audio sources: components that play clips. Playback state lives here, sound card or not:
// each playing sound (a voice) has a position that the audio system advances by real frame
// time x pitch, so timing and isPlaying() are the same with and without a device. Audio runs
// in real time: a time scale of 0 does not hold it (the game pauses by setting the listener
// volume to 0). An opened audio device follows the voices (engine/platform/audio_device.h).
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/tween_targets.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace hw {

// One sound that a source is playing, as the audio device sees it.
struct AudioVoice {
    uint64_t id = 0;        // unique in the process; every play() and playOneShot() gets a new one
    AudioClipPtr clip;      // never null
    double position = 0.0;  // seconds into the clip
    float gain = 0.f;       // what is heard: volume x volume scale x listener volume, 0 when muted
    float pitch = 1.f;      // playback rate, in [0, AudioSource::maxPitch]
    bool loop = false;
    bool paused = false;
    uint32_t seeks = 0;     // changes whenever the position was set by hand
};

class AudioSource : public Component, public VolumeTweenTarget {
public:
    static constexpr float maxPitch = 10.f;

    AudioClipPtr clip;         // what play() plays; a change takes effect at the next play()
    bool loop = false;         // read while playing: clearing it lets the current pass finish
    float volume = 1.f;        // 0..1, clamped when used
    float pitch = 1.f;         // playback rate (2 = an octave up, twice as fast); clamped to [0, maxPitch]
    bool mute = false;         // silences the source without stopping it
    bool playOnAwake = false;  // plays `clip` each time the source becomes enabled

    AudioSource() = default;
    // Copies the settings above, not what is playing.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    // Starts `clip` from its beginning, restarting it if it plays, and unpauses. Does nothing
    // without a clip; refused (one log line) when the source is disabled or its object inactive.
    // Allowed on a source added this frame: it starts sounding at the next creation flush.
    void play();
    // Stops the clip and every one-shot.
    void stop();
    // Holds the clip and every one-shot where they are; unpause() goes on from there. A stopped
    // source ignores both.
    void pause();
    void unpause();
    bool isPaused() const { return paused_; }
    // True while the clip or a one-shot plays and the source is not paused.
    bool isPlaying() const;
    // Position of the clip in seconds; 0 when the clip is not playing.
    double time() const;
    // Moves the playing clip to `seconds` (clamped into the clip); ignored when it is not playing.
    void setTime(double seconds);
    // Plays `oneShot` once at volume x volumeScale, on top of the clip and other one-shots; pitch,
    // mute and pause of the source apply. Ignores a null clip; refused like play() when disabled.
    void playOneShot(AudioClipPtr oneShot, float volumeScale = 1.f);
    int oneShotCount() const { return static_cast<int>(oneShots_.size()); }

    // What the listener hears of this source, 0..1: volume x listener volume, 0 when muted.
    float effectiveGain() const;
    // Appends every voice of this source.
    void collectVoices(std::vector<AudioVoice>& out) const;
    // Moves every voice on by `seconds` of real time x pitch and drops those that ended.
    // Called by the audio system once a frame; paused sources stand still.
    void advance(double seconds);

    float tweenVolume() const override { return volume; }
    void setTweenVolume(float v) override { volume = v; }

    void onEnable() override;
    void onDisable() override;

private:
    struct Voice {
        uint64_t id = 0;
        AudioClipPtr clip;
        double position = 0.0;
        float volumeScale = 1.f;
        uint32_t seeks = 0;
    };
    bool mayPlay(const char* what) const;
    float rate() const;
    AudioVoice view(const Voice& v, bool looping) const;

    std::optional<Voice> main_;
    std::vector<Voice> oneShots_;
    bool paused_ = false;
};

} // namespace hw
