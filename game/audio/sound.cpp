/*
 * Plays one-shot effects through a growing pool of sources and music through one looping source.
 * An effect request ends in PlayAudioClip, which takes the first idle PlaySound or has makeSource
 * add one, then runs that player's PlayClip as a routine whose busy flag keeps the source from
 * being picked again until the clip's length has passed. Volume and mute changes travel through
 * two static subscriber lists, which players join when enabled and leave when disabled or
 * destroyed. Both managers register lazily: Instance tries the stored pointer, then the loaded
 * scenes, then builds an object.
 */
#include "game/audio/sound.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/single_instance.h"

#include <algorithm>
#include <string>

namespace {

void removeFrom(std::vector<PlaySound*>& list, PlaySound* subscriber) { std::erase(list, subscriber); }

// A new root object holding a T, created at once so that it can be used in the same frame.
template <class T>
T* makeManager(const char* name) {
    hw::GameObject* go = hw::Engine::get().instantiate([name] {
        hw::GameObject* made = hw::createObject(name);
        made->addComponent<T>();
        return made;
    });
    return go->getComponent<T>();
}

} // namespace

// --- PlaySound ---

hw::AudioSource* PlaySound::source() const { return gameObject().getComponent<hw::AudioSource>(); }

hw::Routine PlaySound::PlayClip(hw::AudioClipPtr clip) {
    // The wait can outlast this object, because the routine is started on the manager; the Ref
    // turns null in that case and the flag write after the wait is skipped.
    hw::Ref<PlaySound> self(this);
    isPlayingClip = true;
    if (hw::AudioSource* s = source()) s->playOneShot(clip);
    const float length = clip ? static_cast<float>(clip->length()) : 0.f;
    co_await hw::waitSeconds(length);
    if (PlaySound* p = self.get()) p->isPlayingClip = false;
}

void PlaySound::HandleSetVolumeEvent(float fraction) {
    if (hw::AudioSource* s = source()) s->volume = fraction;
}

void PlaySound::HandleMuteEvent(bool mute) {
    if (hw::AudioSource* s = source()) s->mute = mute;
}

void PlaySound::onEnable() {
    // The lists hold raw pointers, so a subscription needs its removal in unsubscribe before the
    // object goes away; otherwise SetVolume or IsMute would call through a dangling pointer.
    SoundManager::SetVolumeEvent.push_back(this);
    SoundManager::MuteEvent.push_back(this);
}

// Erasing a pointer that is not in a list does nothing, so running this on disable and again on
// destroy is harmless.
void PlaySound::unsubscribe() {
    removeFrom(SoundManager::SetVolumeEvent, this);
    removeFrom(SoundManager::MuteEvent, this);
}

void PlaySound::onDisable() { unsubscribe(); }

void PlaySound::onDestroy() { unsubscribe(); }

// --- SoundManager ---

SoundManager* SoundManager::Instance() {
    if (instance) return instance;
    instance = hw::Engine::get().findObjectOfType<SoundManager>();
    if (!instance) instance = makeManager<SoundManager>("SoundManager");
    return instance;
}

void SoundManager::onCreate() { hw::Engine::get().dontDestroyOnLoad(&gameObject()); }

void SoundManager::onDestroy() { hw::releaseInstance(instance, this); }

PlaySound* SoundManager::makeSource() {
    hw::GameObject* made = nullptr;
    hw::AudioSource* source = nullptr;
    if (hw::GameObject* original = audioSourceTemplate.get()) {
        made = hw::Engine::get().instantiate(*original, &gameObject());
        source = made->getComponent<hw::AudioSource>();
    } else {
        made = hw::createObject("", &gameObject());
    }
    // A template without an AudioSource, like the bare object, gets one here, so source is
    // non-null below.
    if (!source) source = made->addComponent<hw::AudioSource>();
    auto* player = made->addComponent<PlaySound>();
    // Earlier mute notices could not reach this source, so the kept value is copied in by hand.
    source->mute = isMute;
    source->volume = 1.f;
    AudioSources.emplace_back(player);
    // The size is read after the append, which makes the names count from 1: the first source is
    // AudioSource1.
    made->name = "AudioSource" + std::to_string(AudioSources.size());
    // Subscribed before anything else can change the volume or the mute this frame.
    hw::Engine::get().flushCreation();
    return player;
}

void SoundManager::PlayAudioClip(hw::AudioClipPtr clip) {
    if (!clip) {
        hw::logLine("SoundClip not given CHECK");
        return;
    }
    PlaySound* chosen = nullptr;
    for (const hw::Ref<PlaySound>& pooled : AudioSources) {
        PlaySound* p = pooled.get();
        // Entries whose object is gone stay in the list as empty references and are passed over.
        if (p && !p->isPlayingClip) {
            hw::logLine("loose sound");
            chosen = p;
            break;
        }
    }
    if (!chosen) {
        hw::logLine("Creating new AudioSource");
        chosen = makeSource();
    }
    startRoutine(chosen->PlayClip(std::move(clip)));
}

void SoundManager::PlayAudioClip(int clipNo) {
    if (clipNo < 0 || clipNo >= static_cast<int>(Clips.size())) return;
    PlayAudioClip(Clips[static_cast<size_t>(clipNo)]);
}

void SoundManager::PlayAudioClip(hw::GameObject* sourceTemplate, hw::AudioClipPtr clip) {
    // The template matters only when makeSource runs: an idle source made from an earlier template
    // is reused as it is.
    audioSourceTemplate = sourceTemplate;
    PlayAudioClip(std::move(clip));
}

void SoundManager::PlayAudioClip(hw::GameObject* sourceTemplate, int clipNo) {
    audioSourceTemplate = sourceTemplate;
    PlayAudioClip(clipNo);
}

void SoundManager::SetVolume(float percent) {
    // Copies: a handler must not see the list change under it.
    const std::vector<PlaySound*> subscribers = SetVolumeEvent;
    for (PlaySound* p : subscribers) p->HandleSetVolumeEvent(percent * 0.01f);
}

void SoundManager::IsMute(bool mute) {
    const std::vector<PlaySound*> subscribers = MuteEvent;
    for (PlaySound* p : subscribers) p->HandleMuteEvent(mute);
    isMute = mute;
}

// --- BGSoundManager ---

BGSoundManager* BGSoundManager::Instance() {
    if (instance) return instance;
    instance = hw::Engine::get().findObjectOfType<BGSoundManager>();
    if (!instance) instance = makeManager<BGSoundManager>("BGSoundManager");
    return instance;
}

// Creates the source on demand, so callers can use the result without a null check; 0.5 applies
// just to a source added here, not to one the object already had.
hw::AudioSource* BGSoundManager::source() {
    auto* s = gameObject().getComponent<hw::AudioSource>();
    if (!s) {
        s = gameObject().addComponent<hw::AudioSource>();
        s->volume = 0.5f;
    }
    return s;
}

void BGSoundManager::onCreate() {
    source();
    hw::Engine::get().dontDestroyOnLoad(&gameObject());
}

void BGSoundManager::onDestroy() { hw::releaseInstance(instance, this); }

void BGSoundManager::PlayAudioClip(hw::AudioClipPtr clip) {
    hw::AudioSource* s = source();
    if (s->isPlaying()) s->stop();
    s->clip = std::move(clip);
    s->loop = true;
    s->play();
}

void BGSoundManager::StopPlaying() {
    hw::AudioSource* s = source();
    if (s->isPlaying()) s->stop();
}

void BGSoundManager::SetVolume(float percent) { source()->volume = percent * 0.01f; }

bool BGSoundManager::IsMute() const {
    // A const method cannot call the creating source(), so a missing source reads as not muted.
    const auto* s = gameObject().getComponent<hw::AudioSource>();
    return s && s->mute;
}

void BGSoundManager::IsMute(bool mute) { source()->mute = mute; }
