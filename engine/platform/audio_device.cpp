/*
 * Plays the audio system's voices through OpenAL. Once startAudioDevice() has opened the default
 * device and registered it with the engine, each rendered frame fetches the current voice list and
 * brings one OpenAL source per voice into line with it. Sources are pooled for reuse, and sample
 * buffers are shared by the voices of a clip for as long as that clip lives. If no device opens,
 * nothing is registered and the game goes on without sound.
 */
#include "engine/platform/audio_device.h"

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace hw {

namespace {

// Keeps repeated failed starts from logging the same line again.
bool g_toldSilent = false;

class OpenAlDevice final : public EngineSystem {
public:
    ~OpenAlDevice() override { close(); }

    bool open() {
        device_ = alcOpenDevice(nullptr);
        if (!device_) return false;
        context_ = alcCreateContext(device_, nullptr);
        if (!context_ || !alcMakeContextCurrent(context_)) {
            // close() tests context and device separately, so it can also clean up a half-finished
            // open.
            close();
            return false;
        }
        const char* name = alcGetString(device_, ALC_DEVICE_SPECIFIER);
        logLine(std::string("audio: playing through '") + (name ? name : "?") + "'");
        return true;
    }

    // After every frame: what the sources play is what OpenAL plays.
    void render() override {
        voices_ = AudioSystem::get().voices();
        // Mark and sweep by voice id: with 3 and 4 playing and a new list of 4 and 5, follow()
        // marks 4 and adds 5, then the loop below releases 3.
        for (auto& [id, p] : playing_) p.seen = false;
        for (const AudioVoice& v : voices_) follow(v);
        for (auto it = playing_.begin(); it != playing_.end();) {
            if (it->second.seen) {
                ++it;
                continue;
            }
            release(it->second.source);
            it = playing_.erase(it);
        }
        // Has to come after the releases: OpenAL refuses to delete a buffer that is still attached
        // to a source.
        dropUnusedBuffers();
    }

    // Stops every voice but keeps sources and buffers for reuse; the next render() starts again
    // whatever is still listed.
    void reset() override {
        for (auto& [id, p] : playing_) release(p.source);
        playing_.clear();
    }

    // Order matters: sources let go of their buffers before those are deleted, and the context
    // goes before its device. A second call does nothing, as both pointers are null by then.
    void close() {
        if (context_) {
            reset();
            for (ALuint s : freeSources_) alDeleteSources(1, &s);
            freeSources_.clear();
            for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.id);
            buffers_.clear();
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context_);
            context_ = nullptr;
        }
        if (device_) {
            alcCloseDevice(device_);
            device_ = nullptr;
        }
    }

private:
    struct Buffer {
        // Weak, so the cache does not keep a clip alive.
        std::weak_ptr<const AudioClip> clip;
        ALuint id = 0;
    };
    struct Playing {
        ALuint source = 0;
        // Value of the voice's seek counter last applied to the source; a difference means the
        // position must be set again.
        uint32_t seeks = 0;
        bool seen = false;
    };

    // Position is written only on start and on a seek; in between OpenAL advances by itself, while
    // gain, looping and pitch are refreshed every frame.
    void follow(const AudioVoice& v) {
        auto it = playing_.find(v.id);
        if (it == playing_.end()) {
            const ALuint buffer = bufferFor(v.clip);
            const ALuint source = buffer ? acquireSource() : 0;
            // The voice is not recorded, so the next frame tries again and would start it at its
            // position by then.
            if (!source) return;
            alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
            alSourcef(source, AL_SEC_OFFSET, static_cast<float>(v.position));
            it = playing_.emplace(v.id, Playing{source, v.seeks, false}).first;
        } else if (it->second.seeks != v.seeks) {
            alSourcef(it->second.source, AL_SEC_OFFSET, static_cast<float>(v.position));
            it->second.seeks = v.seeks;
        }
        Playing& p = it->second;
        p.seen = true;
        alSourcef(p.source, AL_GAIN, v.gain);
        alSourcei(p.source, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
        // OpenAL takes no pitch of 0: a voice that stands still is held instead.
        const bool held = v.paused || v.pitch <= 0.f;
        if (!held) alSourcef(p.source, AL_PITCH, v.pitch);
        ALint state = AL_INITIAL;
        alGetSourcei(p.source, AL_SOURCE_STATE, &state);
        if (held && state == AL_PLAYING) alSourcePause(p.source);
        // AL_STOPPED is left out on purpose: a sound that has run to its end is not started again
        // while its voice is still listed.
        if (!held && (state == AL_PAUSED || state == AL_INITIAL)) alSourcePlay(p.source);
    }

    ALuint acquireSource() {
        if (!freeSources_.empty()) {
            const ALuint s = freeSources_.back();
            freeSources_.pop_back();
            return s;
        }
        // Clears any older error, so the check below sees only the outcome of alGenSources.
        alGetError();
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) {
            if (!toldFull_) logLine("audio: the device has no more voices; extra sounds stay silent");
            toldFull_ = true;
            return 0;
        }
        // Pinned to the listener with no distance falloff, so loudness comes from the voice's gain
        // alone. Pooled sources keep these settings.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0.f, 0.f, 0.f);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0.f);
        return s;
    }

    void release(ALuint source) {
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        // Rewinding puts it back to AL_INITIAL, which is how follow() knows to start it.
        alSourceRewind(source);
        freeSources_.push_back(source);
    }

    // Returns the clip's buffer, uploading it on first use, or 0 for a null or empty clip or a
    // failed upload. The key is a bare address, so a match counts only if the weak pointer still
    // leads to this same clip.
    ALuint bufferFor(const AudioClipPtr& clip) {
        if (!clip || clip->sampleCount() == 0) return 0;
        auto it = buffers_.find(clip.get());
        if (it != buffers_.end() && it->second.clip.lock() == clip) return it->second.id;
        if (it != buffers_.end()) {
            // A clip that died left its address to this one.
            alDeleteBuffers(1, &it->second.id);
            buffers_.erase(it);
        }
        const std::vector<int16_t> pcm = clip->toInt16();
        alGetError();
        ALuint id = 0;
        alGenBuffers(1, &id);
        // The size is in bytes: 1000 samples make 2000. OpenAL copies the data, so pcm may go out
        // of scope afterwards.
        alBufferData(id, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)),
                     clip->sampleRate());
        if (alGetError() != AL_NO_ERROR) {
            logLine("audio: could not upload clip '" + clip->name() + "'; it stays silent");
            alDeleteBuffers(1, &id);
            return 0;
        }
        buffers_.emplace(clip.get(), Buffer{clip, id});
        return id;
    }

    // A clip nothing holds any more cannot be playing: its buffer is free to go.
    void dropUnusedBuffers() {
        for (auto it = buffers_.begin(); it != buffers_.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.id);
                it = buffers_.erase(it);
            } else {
                ++it;
            }
        }
    }

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    std::unordered_map<const AudioClip*, Buffer> buffers_;
    std::unordered_map<uint64_t, Playing> playing_;
    std::vector<ALuint> freeSources_;
    std::vector<AudioVoice> voices_;
    bool toldFull_ = false;
};

std::unique_ptr<OpenAlDevice> g_device;

} // namespace

bool startAudioDevice() {
    if (g_device) return true;
    auto device = std::make_unique<OpenAlDevice>();
    if (!device->open()) {
        if (!g_toldSilent) logLine("audio: no audio device could be opened; the game runs silent");
        g_toldSilent = true;
        return false;
    }
    g_device = std::move(device);
    // The engine gets a plain pointer while g_device keeps ownership, so stopAudioDevice() must
    // unregister it before destroying it.
    Engine::get().addSystem(g_device.get());
    return true;
}

void stopAudioDevice() {
    if (!g_device) return;
    Engine::get().removeSystem(g_device.get());
    g_device.reset();
}

bool audioDeviceOpen() { return g_device != nullptr; }

} // namespace hw
