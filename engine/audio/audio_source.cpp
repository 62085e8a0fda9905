/*
 * Keeps one main voice and a list of one-shots per source and turns them into snapshots for
 * whoever renders the sound. Enabling registers the source with AudioSystem, whose update calls
 * advance to move positions on and drop ended voices; collectVoices reads the same state without
 * changing it. Disabling stops everything and unregisters. The destructor unregisters too, because
 * the system holds raw pointers.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {
uint64_t g_nextVoiceId = 1;

float clamp01(float v) { return v > 0.f ? std::min(v, 1.f) : 0.f; }  // NaN -> 0

// Moves a voice on by `step` seconds of clip time; false once a non-looping voice has ended.
bool moveOn(double& position, double length, double step, bool looping) {
    // An empty clip ends at its first advance even when looping, which also keeps fmod from
    // dividing by zero.
    if (length <= 0.0) return false;
    position += step;
    if (position < length) return true;
    if (!looping) return false;
    // The overshoot is kept so loops stay in time: length 2, position 1.9 and step 0.3 give 2.2,
    // which becomes 0.2.
    position = std::fmod(position, length);
    return true;
}
} // namespace

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      VolumeTweenTarget(other),
      clip(other.clip),
      loop(other.loop),
      volume(other.volume),
      pitch(other.pitch),
      mute(other.mute),
      playOnAwake(other.playOnAwake) {}

AudioSource::~AudioSource() { AudioSystem::get().remove(this); }

bool AudioSource::mayPlay(const char* what) const {
    if (enabled() && gameObject().activeInHierarchy()) return true;
    logLine("AudioSource on '" + gameObject().name + "': " + what +
            " refused, the source is disabled or its object inactive");
    return false;
}

void AudioSource::play() {
    if (!clip || !mayPlay("play")) return;
    main_ = Voice{g_nextVoiceId++, clip, 0.0, 1.f, 0};
    // The flag covers the whole source, so restarting the clip also releases one-shots that were
    // held.
    paused_ = false;
}

void AudioSource::stop() {
    main_.reset();
    oneShots_.clear();
    paused_ = false;
}

void AudioSource::pause() {
    // Pausing an idle source leaves the flag clear, otherwise a one-shot started later would be
    // held from birth.
    if (main_ || !oneShots_.empty()) paused_ = true;
}

void AudioSource::unpause() { paused_ = false; }

bool AudioSource::isPlaying() const { return !paused_ && (main_ || !oneShots_.empty()); }

double AudioSource::time() const { return main_ ? main_->position : 0.0; }

void AudioSource::setTime(double seconds) {
    if (!main_) return;
    const double length = main_->clip->length();
    // Stopping a nanosecond short of the end keeps the position inside the clip; NaN and infinity
    // go to the start.
    main_->position = std::isfinite(seconds) ? std::clamp(seconds, 0.0, std::max(0.0, length - 1e-9)) : 0.0;
    ++main_->seeks;
}

void AudioSource::playOneShot(AudioClipPtr oneShot, float volumeScale) {
    if (!oneShot || !mayPlay("playOneShot")) return;
    oneShots_.push_back(Voice{g_nextVoiceId++, std::move(oneShot), 0.0, clamp01(volumeScale), 0});
}

float AudioSource::effectiveGain() const { return mute ? 0.f : clamp01(volume) * AudioListener::volume(); }

// Zero, negative and NaN pitch all give rate 0: the voices stand still but still count as playing.
float AudioSource::rate() const { return pitch > 0.f ? std::min(pitch, maxPitch) : 0.f; }

AudioVoice AudioSource::view(const Voice& v, bool looping) const {
    return AudioVoice{v.id, v.clip, v.position, effectiveGain() * v.volumeScale, rate(), looping, paused_, v.seeks};
}

void AudioSource::collectVoices(std::vector<AudioVoice>& out) const {
    if (main_) out.push_back(view(*main_, loop));
    for (const Voice& v : oneShots_) out.push_back(view(v, false));
}

void AudioSource::advance(double seconds) {
    if (paused_ || !(seconds > 0.0)) return;
    const double step = seconds * rate();
    if (main_ && !moveOn(main_->position, main_->clip->length(), step, loop)) main_.reset();
    // The predicate itself moves each one-shot on, so this one pass both advances and removes.
    std::erase_if(oneShots_, [step](Voice& v) { return !moveOn(v.position, v.clip->length(), step, false); });
}

void AudioSource::onEnable() {
    AudioSystem::get().add(this);
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    stop();
    AudioSystem::get().remove(this);
}

} // namespace hw
