/*
 * Drives an AudioSource through engine frames of known length and checks where playback stands,
 * what is still sounding and how loud. No test listens to real output: AudioSystem's voices() is
 * read as the list of what the device should be playing. The usual pattern is to create a source,
 * flush creation, play, run frames and compare. Engine state is global, so it is reset before and
 * after each test, and between the rows of the timing table.
 */
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

using namespace hw;

namespace {

// A clip of `seconds` of silence: only its length matters to playback timing.
AudioClipPtr clipOf(double seconds) {
    return std::make_shared<AudioClip>("test", 1000, std::vector<float>(static_cast<size_t>(seconds * 1000), 0.f));
}

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::get().reset(); }
    void TearDown() override { Engine::get().reset(); }

    // Flushing creation brings the new component into the engine at once, so tests can play it
    // before any frame has run.
    static AudioSource* makeSource(AudioClipPtr clip, const char* name = "Speaker") {
        auto* s = createObject(name)->addComponent<AudioSource>();
        s->clip = std::move(clip);
        Engine::get().flushCreation();
        return s;
    }
    // The default step of 0.25 s has an exact binary form, so four steps on a 1 s clip meet its
    // end exactly, with no rounding error.
    static void frames(int n, float dt = 0.25f) {
        for (int i = 0; i < n; ++i) Engine::get().frame(dt);
    }
};

// One run on a 1 s clip. The expected time is frames x 0.25 x pitch, wrapped at 1 when looping and
// 0 once the clip has ended: half pitch for 7 frames gives 0.875, while 10 looping frames give
// 2.5, which wraps to 0.5.
struct TimingCase {
    const char* label;
    float pitch;
    bool loop;
    int frames;  // of 0.25 s, after play() on a 1 s clip
    bool playing;
    double time;
};

TEST_F(AudioSourceTest, ClipPlaysForItsLengthScaledByPitchOrLoops) {
    const TimingCase cases[] = {
        {"normal, before the end", 1.f, false, 3, true, 0.75},
        {"normal, at the end", 1.f, false, 4, false, 0.0},
        {"double pitch, halfway", 2.f, false, 1, true, 0.5},
        {"double pitch, at the end", 2.f, false, 2, false, 0.0},
        {"half pitch, before the end", 0.5f, false, 7, true, 0.875},
        {"half pitch, at the end", 0.5f, false, 8, false, 0.0},
        {"pitch 0 stands still", 0.f, false, 10, true, 0.0},
        {"looping wraps", 1.f, true, 10, true, 0.5},
        {"looping at double pitch", 2.f, true, 3, true, 0.5},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.label);
        Engine::get().reset();
        AudioSource* s = makeSource(clipOf(1.0));
        s->pitch = c.pitch;
        s->loop = c.loop;
        s->play();
        EXPECT_TRUE(s->isPlaying());
        frames(c.frames);
        EXPECT_EQ(s->isPlaying(), c.playing);
        EXPECT_NEAR(s->time(), c.time, 1e-6);
    }
}

TEST_F(AudioSourceTest, PlaybackRunsInRealTimeWhileTheGameIsPaused) {
    AudioSource* s = makeSource(clipOf(1.0));
    // Scale 0 freezes game time, yet the source must still move on by the full 0.25 s a frame.
    Time::setTimeScale(0.f);
    s->play();
    frames(3);
    EXPECT_NEAR(s->time(), 0.75, 1e-6);
    frames(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, DeferredClipEndsAfterItsLengthAndLoopsWhenLoopingWithoutBeingMade) {
    int makes = 0;
    // Builds a clip that knows its length up front but makes its samples only on request; makes
    // counts those requests.
    auto deferred = [&makes](int rate, double seconds) {
        const int64_t n = static_cast<int64_t>(seconds * rate);
        return std::make_shared<AudioClip>("deferred", rate, n, [&makes, n] {
            ++makes;
            return std::vector<float>(static_cast<size_t>(n), 0.f);
        });
    };
    AudioClipPtr shot = deferred(44100, 0.45);
    AudioSource* s = makeSource(shot);
    s->play();
    const float dt = 1.f / 60.f;
    int n = 0;
    // The frame limit ends the loop if the source never stops. The result may differ from the true
    // length by one frame, since the end is noticed only on a frame.
    while (s->isPlaying() && n < 10000) {
        Engine::get().frame(dt);
        ++n;
    }
    EXPECT_NEAR(n * dt, shot->length(), dt);

    AudioClipPtr hum = deferred(22050, 2.0);
    s->clip = hum;
    s->loop = true;
    s->play();
    // For the 2 s clip this is 8 x 3 + 1 = 25 frames: three whole loops and one frame into the
    // fourth.
    frames(static_cast<int>(hum->length() / 0.25) * 3 + 1);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_LT(s->time(), hum->length());
    EXPECT_FALSE(shot->hasSamples()) << "timing alone must not synthesise";
    EXPECT_FALSE(hum->hasSamples());
    EXPECT_EQ(makes, 0);
}

TEST_F(AudioSourceTest, OneShotsOverlapTheClipAndEachOther) {
    AudioSource* s = makeSource(clipOf(1.0));
    AudioClipPtr bang = clipOf(0.5);
    s->play();
    s->playOneShot(bang);
    s->playOneShot(bang, 0.5f);

    std::vector<AudioVoice> voices = AudioSystem::get().voices();
    // Index 0 is the clip, 1 and 2 are the one-shots in the order they were started; the gain
    // checks rely on that order.
    ASSERT_EQ(voices.size(), 3u);
    EXPECT_EQ(std::set<uint64_t>({voices[0].id, voices[1].id, voices[2].id}).size(), 3u);
    EXPECT_FLOAT_EQ(voices[1].gain, 1.f);
    EXPECT_FLOAT_EQ(voices[2].gain, 0.5f);
    EXPECT_EQ(s->clip->length(), 1.0) << "a one-shot leaves the source's clip alone";

    frames(2);
    EXPECT_EQ(s->oneShotCount(), 0);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5, 1e-6);

    // With the clip stopped, time() stays at 0 even while a one-shot sounds: it follows the clip
    // alone.
    s->stop();
    s->playOneShot(bang);
    EXPECT_TRUE(s->isPlaying()) << "a one-shot alone counts as playing";
    EXPECT_EQ(s->time(), 0.0);
    frames(2);
    EXPECT_FALSE(s->isPlaying());
}

struct GainCase {
    float volume;
    float listener;
    bool mute;
    float gain;
};

TEST_F(AudioSourceTest, EffectiveGainIsVolumeTimesListenerVolumeAndZeroWhenMuted) {
    // The last row shows where the limit applies: volume 0.5 with listener 2 must give 0.5, so the
    // listener counts as 1 before multiplying. Limiting only the product would give 1.
    const GainCase cases[] = {
        {1.f, 1.f, false, 1.f},   {0.5f, 1.f, false, 0.5f}, {0.5f, 0.5f, false, 0.25f},
        {1.f, 0.f, false, 0.f},   {0.8f, 1.f, true, 0.f},   {0.8f, 0.5f, true, 0.f},
        {1.5f, 1.f, false, 1.f},  {-1.f, 1.f, false, 0.f},  {0.5f, 2.f, false, 0.5f},
    };
    AudioSource* s = makeSource(clipOf(10.0));
    s->play();
    for (const GainCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " listener " << c.listener << " mute " << c.mute);
        s->volume = c.volume;
        s->mute = c.mute;
        AudioListener::setVolume(c.listener);
        EXPECT_FLOAT_EQ(s->effectiveGain(), c.gain);
        std::vector<AudioVoice> voices = AudioSystem::get().voices();
        ASSERT_EQ(voices.size(), 1u);
        EXPECT_FLOAT_EQ(voices[0].gain, c.gain) << "the device hears what the source reports";
    }
    s->mute = true;
    frames(1);
    EXPECT_TRUE(s->isPlaying()) << "mute silences without stopping";
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndStopEndsEverything) {
    AudioSource* s = makeSource(clipOf(1.0));
    s->play();
    s->playOneShot(clipOf(1.0));
    frames(1);
    s->pause();
    EXPECT_FALSE(s->isPlaying());
    // Two seconds outlast both 1 s sounds, so finding the clip at 0.25 and the one-shot still
    // alive afterwards shows that the pause held both.
    frames(8);
    EXPECT_NEAR(s->time(), 0.25, 1e-6);
    s->unpause();
    frames(1);
    EXPECT_NEAR(s->time(), 0.5, 1e-6);
    EXPECT_EQ(s->oneShotCount(), 1);

    s->setTime(0.9);
    const uint32_t seeks = AudioSystem::get().voices()[0].seeks;
    EXPECT_GT(seeks, 0u) << "the device must learn of the jump";
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(AudioSystem::get().voices().empty());
    s->pause();
    EXPECT_FALSE(s->isPaused()) << "nothing to pause";
}

TEST_F(AudioSourceTest, InactiveSourcesStopAndRefuseToPlay) {
    AudioSource* s = makeSource(clipOf(1.0));
    s->play();
    s->gameObject().setActive(false);
    EXPECT_FALSE(s->isPlaying());
    {
        LogCapture log;
        s->play();
        s->playOneShot(clipOf(1.0));
        EXPECT_EQ(log.count("Speaker"), 2);
    }
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(AudioSystem::get().voices().empty());

    s->playOnAwake = true;
    s->gameObject().setActive(true);
    EXPECT_TRUE(s->isPlaying()) << "play on awake starts it when it comes back";
}

TEST_F(AudioSourceTest, SourceAddedThisFramePlaysFromTheCreationFlush) {
    // No flush here, unlike makeSource(): play() is asked for before the component has been
    // through creation, and the first frame must still count in full.
    auto* s = createObject("Music")->addComponent<AudioSource>();
    s->clip = clipOf(1.0);
    s->play();
    frames(1);
    EXPECT_NEAR(s->time(), 0.25, 1e-6);

    auto* awake = createObject("Awake")->addComponent<AudioSource>();
    awake->clip = clipOf(1.0);
    awake->playOnAwake = true;
    frames(1);
    EXPECT_TRUE(awake->isPlaying());
}

TEST_F(AudioSourceTest, DestroyedSourcesLeaveTheSystemAndCopiesStartSilent) {
    AudioSource* s = makeSource(clipOf(1.0));
    s->volume = 0.3f;
    s->loop = true;
    s->play();
    GameObject* copy = Engine::get().instantiate(s->gameObject());
    auto* c = copy->getComponent<AudioSource>();
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->isPlaying());
    // The copy shares the clip by pointer and takes over the settings, but not the playback.
    EXPECT_EQ(c->clip, s->clip);
    EXPECT_FLOAT_EQ(c->volume, 0.3f);
    EXPECT_TRUE(c->loop);

    destroy(&s->gameObject());
    frames(1);
    EXPECT_EQ(AudioSystem::get().sourceCount(), 1);
    EXPECT_TRUE(AudioSystem::get().voices().empty());
}

TEST_F(AudioSourceTest, VolumeTweensDriveTheSourceVolume) {
    AudioSource* s = makeSource(clipOf(10.0));
    s->volume = 0.f;
    s->play();
    Tween::volumeTo(&s->gameObject(), 0.75f, 2.5f).ease(Ease::Linear);
    // 5 x 0.25 = 1.25 s is half of the 2.5 s tween, hence half of 0.75. Ten more frames run past
    // the end, where the volume must stop rather than overshoot.
    frames(5);
    EXPECT_NEAR(s->volume, 0.375f, 0.02f);
    frames(10);
    EXPECT_FLOAT_EQ(s->volume, 0.75f);
}

TEST_F(AudioSourceTest, ResetForgetsSourcesAndRestoresFullListenerVolume) {
    makeSource(clipOf(1.0))->play();
    AudioListener::setVolume(0.f);
    Engine::get().reset();
    EXPECT_EQ(AudioSystem::get().sourceCount(), 0);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.f);
    // Runs the emptied engine once more: a pointer to the removed source, if one were still kept,
    // would be used here.
    frames(1);
}

} // namespace
