// The effect pool (growth, names, reuse, busy time), the volume and mute notices with their
// subscriptions, the managers' instance access across scene loads, and the music source.
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "game/audio/sound.h"
#include "tests/support/game_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Drives the effect manager and the music manager with silent clips of known length, letting game
// time pass through real engine frames. An effect goes to the first pooled PlaySound that is not
// busy, or to a new one when all are; volume and mute changes reach the pooled sources through
// static event lists that they join while enabled. The music manager instead owns one looping
// source. Because the managers outlive scene loads and the event lists are static, the fixture
// sets up two scenes and several tests check what remains registered.
constexpr float kFrame = 1.f / 60.f;

// At 1000 samples a second the length converts directly: 0.5 s becomes 500 silent samples.
hw::AudioClipPtr clipOf(double seconds, const char* name = "beep") {
    constexpr int rate = 1000;
    return std::make_shared<hw::AudioClip>(name, rate, std::vector<float>(static_cast<size_t>(seconds * rate), 0.f));
}

class SoundTest : public GameTest {
protected:
    // Scene "One" has index 0 and is loaded at once, so the tests begin in a real scene and "Two"
    // is left for the tests that change scenes.
    void SetUp() override {
        GameTest::SetUp();
        hw::Engine& e = hw::Engine::get();
        e.addScene("One", [](hw::SceneBuild&) { hw::createObject("InOne"); });
        e.addScene("Two", [](hw::SceneBuild&) { hw::createObject("InTwo"); });
        e.loadSceneNow(0);
    }
    // Steps whole frames until game time has passed the end. The small slack keeps rounding in the
    // summed frame times from adding one more frame, so 0.4 s is 24 frames.
    static void run(float seconds) {
        const double end = hw::Time::time() + seconds;
        while (hw::Time::time() < end - 1e-6) hw::Engine::get().frame(kFrame);
    }
    // Takes a snapshot of plain pointers: sources added later are not in it, and an entry must not
    // be used once its object is destroyed.
    static std::vector<PlaySound*> pool(SoundManager& m) {
        std::vector<PlaySound*> out;
        for (const auto& p : m.AudioSources) out.push_back(p.get());
        return out;
    }
    static hw::AudioSource& sourceOf(PlaySound* p) { return *p->gameObject().getComponent<hw::AudioSource>(); }
};

TEST_F(SoundTest, PoolGrowsToTheOverlapAndReusesTheFirstFreeSource) {
    SoundManager* m = SoundManager::Instance();
    hw::LogCapture log;
    m->PlayAudioClip(clipOf(0.5));
    // The first source is still busy with its half second, so this call has to add a second one.
    m->PlayAudioClip(clipOf(0.5));
    ASSERT_EQ(m->AudioSources.size(), 2u);
    const std::vector<PlaySound*> sources = pool(*m);
    EXPECT_EQ(sources[0]->gameObject().name, "AudioSource1");
    EXPECT_EQ(sources[1]->gameObject().name, "AudioSource2");
    for (PlaySound* p : sources) {
        EXPECT_EQ(p->transform().parent(), &m->transform()) << "pooled under the manager";
        EXPECT_TRUE(p->isPlayingClip);
        EXPECT_EQ(sourceOf(p).oneShotCount(), 1);
    }
    EXPECT_EQ(log.count("Creating new AudioSource"), 2);
    EXPECT_EQ(log.count("loose sound"), 0);

    // 0.4 s is short of the 0.5 s clip and the next 0.2 s brings the total to 0.6 s, so the two
    // checks sit on either side of its end.
    run(0.4f);
    EXPECT_TRUE(sources[0]->isPlayingClip) << "busy for the clip's whole length";
    run(0.2f);
    EXPECT_FALSE(sources[0]->isPlayingClip);
    EXPECT_FALSE(sources[1]->isPlayingClip);

    // Both sources are free now, and the first in pool order has to win. This is also the first
    // reuse, which is what the "loose sound" line counts.
    m->PlayAudioClip(clipOf(0.5));
    EXPECT_EQ(m->AudioSources.size(), 2u) << "the pool never shrinks and reuses";
    EXPECT_TRUE(sources[0]->isPlayingClip);
    EXPECT_FALSE(sources[1]->isPlayingClip);
    EXPECT_EQ(log.count("loose sound"), 1);
}

TEST_F(SoundTest, AFreeLaterSourceIsTakenWhileAnEarlierOneIsBusy) {
    SoundManager* m = SoundManager::Instance();
    m->PlayAudioClip(clipOf(2.0));
    m->PlayAudioClip(clipOf(0.2));
    // After 0.5 s the 0.2 s clip is over and the 2 s clip is not, leaving the second source as the
    // only free one.
    run(0.5f);
    m->PlayAudioClip(clipOf(0.2));
    ASSERT_EQ(m->AudioSources.size(), 2u);
    // The count covers one-shots still sounding: this source has been given two clips, but the
    // first has finished, so it reads 1.
    EXPECT_EQ(sourceOf(pool(*m)[1]).oneShotCount(), 1);
    EXPECT_EQ(sourceOf(pool(*m)[0]).oneShotCount(), 1) << "still only the long clip";
}

TEST_F(SoundTest, VolumeReachesEverySourceButIsNotKeptForNewOnes) {
    SoundManager* m = SoundManager::Instance();
    m->PlayAudioClip(clipOf(1.0));
    m->PlayAudioClip(clipOf(1.0));
    // The manager takes percent and the sources hold a fraction, so 50 becomes 0.5.
    m->SetVolume(50.f);
    for (PlaySound* p : pool(*m)) EXPECT_FLOAT_EQ(sourceOf(p).volume, 0.5f);
    m->PlayAudioClip(clipOf(1.0));
    ASSERT_EQ(m->AudioSources.size(), 3u);
    // The third source was made after the change and starts at full volume, because the change
    // goes only to sources subscribed at that moment.
    EXPECT_FLOAT_EQ(sourceOf(pool(*m)[2]).volume, 1.f);
}

TEST_F(SoundTest, MuteSetBeforeAnyEffectMutesTheFirstSourceAndLaterChangesReachIt) {
    SoundManager* m = SoundManager::Instance();
    // No source exists yet to hear this notice, so the manager has to remember the flag and hand
    // it to the source it makes next. Volume, by contrast, is not carried over.
    m->IsMute(true);
    EXPECT_TRUE(m->IsMute());
    m->PlayAudioClip(clipOf(0.3));
    PlaySound* first = pool(*m)[0];
    EXPECT_TRUE(sourceOf(first).mute);
    m->IsMute(false);
    EXPECT_FALSE(sourceOf(first).mute);
}

TEST_F(SoundTest, OnlyEnabledSourcesHearTheNotices) {
    SoundManager* m = SoundManager::Instance();
    m->PlayAudioClip(clipOf(0.3));
    m->PlayAudioClip(clipOf(0.3));
    PlaySound* off = pool(*m)[0];
    PlaySound* on = pool(*m)[1];

    // Disabling takes the source off both lists, so neither change below reaches it and it keeps
    // volume 1 and no mute.
    off->setEnabled(false);
    m->SetVolume(20.f);
    m->IsMute(true);
    EXPECT_FLOAT_EQ(sourceOf(off).volume, 1.f);
    EXPECT_FALSE(sourceOf(off).mute);
    EXPECT_FLOAT_EQ(sourceOf(on).volume, 0.2f);

    // Enabling puts it back on the lists. The size check then guards against a second entry for
    // the same source, which would call it twice for each change.
    off->setEnabled(true);
    m->SetVolume(70.f);
    EXPECT_FLOAT_EQ(sourceOf(off).volume, 0.7f);
    EXPECT_EQ(SoundManager::SetVolumeEvent.size(), 2u) << "enabled again: subscribed once";

    // Destruction needs the following frame to complete. Both lists must then drop the entry, or
    // the next SetVolume would call into an object that is gone.
    hw::destroy(&on->gameObject());
    hw::Engine::get().frame(kFrame);
    EXPECT_EQ(SoundManager::SetVolumeEvent.size(), 1u);
    EXPECT_EQ(SoundManager::MuteEvent.size(), 1u);
    m->SetVolume(10.f);
    EXPECT_FLOAT_EQ(sourceOf(off).volume, 0.1f) << "a destroyed subscriber is gone from the lists";
}

TEST_F(SoundTest, MissingClipsAndBadNumbersPlayNothing) {
    SoundManager* m = SoundManager::Instance();
    // Two clips make 0 and 1 the valid numbers, so 2 is the first one past the end.
    m->Clips = {clipOf(0.2, "zero"), clipOf(0.2, "one")};
    hw::LogCapture log;
    m->PlayAudioClip(hw::AudioClipPtr());
    EXPECT_EQ(log.count("SoundClip not given CHECK"), 1);
    for (int bad : {-1, 2, 99}) m->PlayAudioClip(bad);
    // The rejected calls must return before a pool source is made, not merely stay silent.
    EXPECT_TRUE(m->AudioSources.empty());

    m->PlayAudioClip(1);
    ASSERT_EQ(m->AudioSources.size(), 1u);
    // A one-shot does not have to appear in the source's own clip field, so the clip is read from
    // the voice that is sounding.
    std::vector<hw::AudioVoice> voices;
    sourceOf(pool(*m)[0]).collectVoices(voices);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].clip->name(), "one");
}

TEST_F(SoundTest, NewSourcesAreCopiesOfTheTemplateOnceOneIsGiven) {
    SoundManager* m = SoundManager::Instance();
    hw::GameObject* tpl = hw::createObject("Template");
    // The unusual pitch marks the template: a copy carries 1.5, a bare source 1.
    tpl->addComponent<hw::AudioSource>()->pitch = 1.5f;
    hw::Engine::get().frame(kFrame);

    m->PlayAudioClip(tpl, clipOf(1.0));
    // No template is passed here, so the 1.5 found on the second source shows that the manager
    // kept the one from the call before.
    m->PlayAudioClip(clipOf(1.0));
    ASSERT_EQ(m->AudioSources.size(), 2u);
    for (PlaySound* p : pool(*m)) {
        EXPECT_FLOAT_EQ(sourceOf(p).pitch, 1.5f) << p->gameObject().name;
        // The copy already brings an AudioSource, and that one must be used rather than a second
        // added beside it.
        EXPECT_EQ(p->gameObject().getComponents<hw::AudioSource>().size(), 1u);
    }
    EXPECT_EQ(pool(*m)[1]->gameObject().name, "AudioSource2");

    // The manager's reference has to notice that the template is gone. Both earlier clips last a
    // second and are still sounding, so the next call is forced to make a source.
    hw::destroy(tpl);
    hw::Engine::get().frame(kFrame);
    m->PlayAudioClip(clipOf(1.0));
    EXPECT_FLOAT_EQ(sourceOf(pool(*m)[2]).pitch, 1.f) << "a destroyed template gives a bare source";
}

// Lets one set of tests serve both managers: the lambdas capture nothing, so they convert to plain
// function pointers, and both managers are handled as hw::Behaviour. objectName is the name given
// to an object made on first access; findInScene builds a manager on an object with a different
// name.
struct ManagerCase {
    const char* name;
    const char* objectName;
    hw::Behaviour* (*instance)();
    hw::Behaviour* (*findInScene)();
    friend void PrintTo(const ManagerCase& c, std::ostream* os) { *os << c.name; }
};

class ManagerAccess : public SoundTest, public ::testing::WithParamInterface<ManagerCase> {};

TEST_P(ManagerAccess, MadeOnceOnFirstAccessAndKeptAcrossLoads) {
    const ManagerCase& c = GetParam();
    hw::Behaviour* first = c.instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name, c.objectName);
    EXPECT_EQ(c.instance(), first);

    // The load is requested here and takes place during the frames that follow, hence the wait
    // before looking for the second scene's object.
    hw::Engine::get().loadScene("Two");
    hw::Engine::get().frame(kFrame);
    hw::Engine::get().frame(kFrame);
    ASSERT_NE(hw::findObject("InTwo"), nullptr);
    EXPECT_EQ(c.instance(), first);
    EXPECT_EQ(hw::findObject(c.objectName), &first->gameObject());
}

TEST_P(ManagerAccess, AManagerAlreadyInTheSceneIsTheOneRegistered) {
    const ManagerCase& c = GetParam();
    hw::Behaviour* placed = c.findInScene();
    // The placed manager gets a frame before it is asked for. Its object is called "Sfx" or
    // "Music", so any object bearing objectName would be an extra one made by Instance.
    hw::Engine::get().frame(kFrame);
    EXPECT_EQ(c.instance(), placed);
    int count = 0;
    hw::Engine::get().forEachLiveObject([&](hw::GameObject& o) { count += o.name == c.objectName ? 1 : 0; });
    EXPECT_EQ(count, 0) << "no second manager object made";
}

INSTANTIATE_TEST_SUITE_P(
    Managers, ManagerAccess,
    ::testing::Values(
        ManagerCase{"Effects", "SoundManager", [] { return static_cast<hw::Behaviour*>(SoundManager::Instance()); },
                    [] {
                        return static_cast<hw::Behaviour*>(hw::createObject("Sfx")->addComponent<SoundManager>());
                    }},
        ManagerCase{"Music", "BGSoundManager", [] { return static_cast<hw::Behaviour*>(BGSoundManager::Instance()); },
                    [] {
                        return static_cast<hw::Behaviour*>(hw::createObject("Music")->addComponent<BGSoundManager>());
                    }}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(SoundTest, MusicLoopsOneClipAtHalfVolumeUntilStopped) {
    BGSoundManager* bg = BGSoundManager::Instance();
    auto* source = bg->gameObject().getComponent<hw::AudioSource>();
    ASSERT_NE(source, nullptr);
    // Half volume is set on the source the manager adds for itself; MusicKeepsTheSourceItWasGiven
    // covers the other case.
    EXPECT_FLOAT_EQ(source->volume, 0.5f);

    bg->PlayAudioClip(clipOf(0.5, "menu"));
    // 1.2 s is more than two lengths of the half-second clip, so only a looping source can still
    // be playing.
    run(1.2f);
    EXPECT_TRUE(source->isPlaying()) << "loops past the clip's end";
    bg->PlayAudioClip(clipOf(0.5, "level"));
    EXPECT_EQ(source->clip->name(), "level");
    EXPECT_TRUE(source->loop);
    std::vector<hw::AudioVoice> voices;
    source->collectVoices(voices);
    EXPECT_EQ(voices.size(), 1u) << "the old music is stopped, not mixed";

    bg->SetVolume(30.f);
    EXPECT_FLOAT_EQ(source->volume, 0.3f);
    bg->IsMute(true);
    EXPECT_TRUE(bg->IsMute());
    EXPECT_TRUE(source->mute);
    bg->StopPlaying();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(SoundTest, MusicKeepsTheSourceItWasGiven) {
    hw::GameObject* go = hw::createObject("Music");
    auto* own = go->addComponent<hw::AudioSource>();
    // 0.9 differs from the manager's own 0.5, so the last check shows that a source already on the
    // object is adopted without its settings being touched.
    own->volume = 0.9f;
    go->addComponent<BGSoundManager>();
    hw::Engine::get().frame(kFrame);
    EXPECT_EQ(go->getComponents<hw::AudioSource>().size(), 1u);
    EXPECT_FLOAT_EQ(own->volume, 0.9f);
}

} // namespace
