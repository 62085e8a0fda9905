#pragma once
// Sound effects through a growing pool of sources, and the looping music source. Both managers
// survive scene loads and are made on first access when no scene holds one.
#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

#include <vector>

namespace hw {
class AudioSource;
}

// On each pooled source of the SoundManager: plays one clip at a time as far as the pool is
// concerned, and follows the manager's volume and mute notices while enabled.
class PlaySound : public hw::Behaviour {
public:
    // True from the start of PlayClip until the clip's length in game seconds has passed.
    bool isPlayingClip = false;

    // Marks the source busy, plays `clip` once on top of whatever the source plays, waits the
    // clip's length (game time) and marks it free. Started by the manager as its own routine.
    hw::Routine PlayClip(hw::AudioClipPtr clip);
    // Volume of this object's source, 0..1.
    void HandleSetVolumeEvent(float fraction);
    void HandleMuteEvent(bool mute);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    hw::AudioSource* source() const;
    void unsubscribe();
};

class SoundManager : public hw::Behaviour {
public:
    // Volume and mute subscribers: the enabled pooled sources, in the order they subscribed.
    static std::vector<PlaySound*> SetVolumeEvent;
    static std::vector<PlaySound*> MuteEvent;
    // The registered manager; cleared when it is destroyed.
    static SoundManager* instance;

    // Clips playable by number, from 0.
    std::vector<hw::AudioClipPtr> Clips;
    // Copied for every new pooled source; empty: a bare source is made.
    hw::Ref<hw::GameObject> audioSourceTemplate;
    // The pool in creation order; it only grows.
    std::vector<hw::Ref<PlaySound>> AudioSources;
    // Mute given to every new source.
    bool isMute = false;

    // The registered manager, else the first one in the loaded scenes (registered), else a new
    // object "SoundManager" that survives loads. Never null.
    static SoundManager* Instance();

    void onCreate() override;
    void onDestroy() override;

    // Plays `clip` once on the first free pooled source, growing the pool when all are busy
    // (sources "AudioSource1", "AudioSource2", ... under this object). A null clip logs one line.
    void PlayAudioClip(hw::AudioClipPtr clip);
    // Clips[clipNo]; an index outside Clips plays nothing.
    void PlayAudioClip(int clipNo);
    // Keep `sourceTemplate` as the template of every later new source, then play as above.
    void PlayAudioClip(hw::GameObject* sourceTemplate, hw::AudioClipPtr clip);
    void PlayAudioClip(hw::GameObject* sourceTemplate, int clipNo);
    // Every current subscriber's source to percent (0..100) x 0.01; later sources start at 1.
    void SetVolume(float percent);
    bool IsMute() const { return isMute; }
    // Tells every mute subscriber first, then keeps the value for new sources.
    void IsMute(bool mute);

private:
    PlaySound* makeSource();
};

// One looping music source on its own object, surviving scene loads.
class BGSoundManager : public hw::Behaviour {
public:
    // The registered manager; cleared when it is destroyed.
    static BGSoundManager* instance;

    // As SoundManager::Instance, with an object "BGSoundManager". Never null.
    static BGSoundManager* Instance();

    // Gives the object a source at volume 0.5 when it has none; survives loads.
    void onCreate() override;
    void onDestroy() override;

    // Stops what plays and loops `clip` from its start.
    void PlayAudioClip(hw::AudioClipPtr clip);
    void StopPlaying();
    // Source volume to percent (0..100) x 0.01.
    void SetVolume(float percent);
    // The source's own mute.
    bool IsMute() const;
    void IsMute(bool mute);

private:
    hw::AudioSource* source();
};
