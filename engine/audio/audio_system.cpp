#include "engine/audio/audio_system.h"

#include <algorithm>

namespace hw {

namespace {
float g_listenerVolume = 1.f;
} // namespace

float AudioListener::volume() { return g_listenerVolume; }

void AudioListener::setVolume(float volume) {
    // The system must exist for Engine::reset to set the volume back.
    AudioSystem::get();
    g_listenerVolume = volume > 0.f ? std::min(volume, 1.f) : 0.f;
}

AudioSystem& AudioSystem::get() {
    // Leaked on purpose: sources destroyed during static destruction still unregister here.
    static AudioSystem* system = new AudioSystem();
    return *system;
}

AudioSystem::AudioSystem() { Engine::get().addSystem(this); }

void AudioSystem::update(float, float unscaledDt) {
    for (AudioSource* s : sources_) s->advance(unscaledDt);
}

void AudioSystem::reset() {
    sources_.clear();
    AudioListener::setVolume(1.f);
}

std::vector<AudioVoice> AudioSystem::voices() const {
    std::vector<AudioVoice> out;
    for (const AudioSource* s : sources_) s->collectVoices(out);
    return out;
}

void AudioSystem::add(AudioSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSystem::remove(AudioSource* source) { std::erase(sources_, source); }

} // namespace hw
