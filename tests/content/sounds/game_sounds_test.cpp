/*
 * Checks the game's synthesised sounds one by one against a table of length ranges and loop flags,
 * then as a set for registration, replacement, repeatability and pitch. The table's tests get a
 * clip in two ways: makeGameSound gives a fresh one whose samples do not exist yet, while findClip
 * gives the one shared through the clip library. Registration has to come before the library is
 * read. The library lives as long as the process, so a clip replaced in one test is what later
 * tests find.
 */
#include "content/sounds/game_sounds.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace hw;

namespace {

// One row of the table. The name also becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct ClipCase {
    const char* name;
    double minSeconds;
    double maxSeconds;
    bool loopable;
};

// Lets GoogleTest print a case by its clip name instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& os, const ClipCase& c) { return os << c.name; }

class GameSound : public ::testing::TestWithParam<ClipCase> {
protected:
    // Runs before each case, which is harmless because registering again keeps the clips already
    // in the library.
    void SetUp() override { registerGameSounds(); }
};

// Root mean square over the whole clip: samples alternating between 0.5 and -0.5 give 0.5. An
// empty clip divides zero by zero, and the resulting NaN fails the comparison that uses it.
double rms(const AudioClip& clip) {
    double sum = 0.0;
    for (int64_t i = 0; i < clip.sampleCount(); ++i) sum += double(clip.sample(i)) * clip.sample(i);
    return std::sqrt(sum / clip.sampleCount());
}

TEST_P(GameSound, IsFiniteInRangeAudibleAndOfItsLength) {
    const ClipCase& c = GetParam();
    // A fresh clip is needed here, since the shared one may already have been synthesised by
    // another test and would fail the check for missing samples.
    AudioClipPtr clip = makeGameSound(c.name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), c.name);
    EXPECT_GE(clip->length(), c.minSeconds);
    EXPECT_LE(clip->length(), c.maxSeconds);
    // The count read before synthesis must still hold afterwards, since the length is announced
    // from it.
    const int64_t promised = clip->sampleCount();
    EXPECT_FALSE(clip->hasSamples()) << "the length is known before synthesis";
    // Asking for the samples is what sets off the synthesis.
    const std::span<const float> f = clip->floatSamples();
    EXPECT_TRUE(clip->hasSamples());
    EXPECT_EQ(clip->sampleCount(), promised);
    // A clip may hold its samples as floats or as 16-bit integers, so the two spans together must
    // cover it. Only the floats are examined below, because an integer sample cannot be infinite
    // or NaN.
    const std::span<const int16_t> s = clip->int16Samples();
    ASSERT_EQ(int64_t(f.size() + s.size()), clip->sampleCount());
    for (float v : f) {
        ASSERT_TRUE(std::isfinite(v));
        ASSERT_LE(std::abs(v), 1.f);
    }
    EXPECT_GT(rms(*clip), 0.02) << "audible";
}

TEST_P(GameSound, LoopsJoinWithoutAJumpAndOneShotsEndInSilence) {
    const ClipCase& c = GetParam();
    AudioClipPtr clip = findClip(c.name);
    ASSERT_TRUE(clip);
    const int64_t n = clip->sampleCount();
    // A one-shot must begin and end near zero, or starting and stopping it would click. It never
    // wraps round, so the seam test does not apply.
    if (!c.loopable) {
        EXPECT_LT(std::abs(clip->sample(0)), 0.02f);
        EXPECT_LT(std::abs(clip->sample(n - 1)), 0.02f);
        return;
    }
    // Across the seam the wave must step no further than it typically steps between samples.
    double sum = 0.0;
    // Starts at 1 because each step needs the sample before it, which gives n - 1 steps.
    for (int64_t i = 1; i < n; ++i) {
        const double d = clip->sample(i) - clip->sample(i - 1);
        sum += d * d;
    }
    // The root mean square step sets the scale, so loud or bright clips may have a larger seam
    // than quiet ones: with a typical step of 0.01, the jump from the last sample back to the
    // first may be at most 0.02.
    const double typicalStep = std::sqrt(sum / (n - 1));
    const double seam = std::abs(clip->sample(0) - clip->sample(n - 1));
    EXPECT_LE(seam, 2.0 * typicalStep) << "typical step " << typicalStep;
}

INSTANTIATE_TEST_SUITE_P(AllClips, GameSound,
                         ::testing::Values(ClipCase{"engine_hum", 1.0, 4.0, true},
                                           ClipCase{"music_drive", 10.0, 20.0, true},
                                           ClipCase{"music_ambience", 8.0, 20.0, true},
                                           ClipCase{"music_level_complete", 1.5, 5.0, false},
                                           ClipCase{"music_level_failed", 1.5, 5.0, false},
                                           ClipCase{"music_menu", 10.0, 20.0, true},
                                           ClipCase{"music_level_page", 10.0, 20.0, true},
                                           ClipCase{"hit_drum", 0.3, 2.0, false},
                                           ClipCase{"hit_container", 0.3, 2.0, false},
                                           ClipCase{"hit_metal", 0.3, 2.0, false},
                                           ClipCase{"hit_barrier", 0.3, 2.0, false},
                                           ClipCase{"rain", 2.0, 10.0, true},
                                           ClipCase{"ui_click", 0.02, 0.2, false},
                                           ClipCase{"gear_shift", 0.1, 1.0, false},
                                           ClipCase{"brake", 0.4, 2.0, false},
                                           ClipCase{"whoosh", 0.3, 1.5, false}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(GameSounds, AreAllInTheClipLibraryAndNoOtherNameIsMade) {
    registerGameSounds();
    // The count is fixed by hand and matches the 16 rows of the table above. A new sound needs
    // this number changed and a row added, as nothing else ties the table to the list of names.
    EXPECT_EQ(gameSoundNames().size(), 16u);
    for (std::string_view name : gameSoundNames()) EXPECT_TRUE(ClipLibrary::get().contains(name)) << name;
    EXPECT_EQ(makeGameSound("no_such_clip"), nullptr);
}

TEST(GameSounds, KeepEachMadeClipAndLetTheGameReplaceOne) {
    registerGameSounds();
    ClipLibrary& library = ClipLibrary::get();
    // Compares pointers, not samples: the second lookup must hand back the clip already made
    // rather than synthesise another.
    EXPECT_EQ(library.find("gear_shift"), library.find("gear_shift"));
    // A fresh copy keeps the samples that other cases read from the shared library.
    AudioClipPtr own = makeGameSound("brake");
    library.add(own);
    EXPECT_EQ(library.find("brake"), own);
    registerGameSounds();
    EXPECT_EQ(library.find("brake"), own) << "registering again leaves the replacement in place";
    const std::vector<std::string> names = library.names();
    for (std::string_view name : gameSoundNames())
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

TEST(GameSounds, AreDeterministic) {
    registerGameSounds();
    for (const char* name : {"engine_hum", "rain", "hit_metal"}) {
        // One clip is made now and the other comes from the library, so the exact comparison fails
        // if synthesis depends on an unseeded random source or on state left by earlier clips.
        AudioClipPtr again = makeGameSound(name);
        AudioClipPtr kept = findClip(name);
        ASSERT_EQ(again->sampleCount(), kept->sampleCount()) << name;
        for (int64_t i = 0; i < again->sampleCount(); ++i) ASSERT_EQ(again->sample(i), kept->sample(i)) << name << " at " << i;
    }
}

TEST(GameSounds, EngineHumIsALowRichDrone) {
    registerGameSounds();
    AudioClipPtr hum = findClip("engine_hum");
    // A signal's "mean frequency" from how fast it changes: rms(difference) ~ 2 pi f / rate x rms.
    double sum = 0.0, diff = 0.0;
    // Leaving out sample 0 gives both sums the same number of terms, so their ratio needs no
    // further scaling.
    for (int64_t i = 1; i < hum->sampleCount(); ++i) {
        sum += double(hum->sample(i)) * hum->sample(i);
        const double d = hum->sample(i) - hum->sample(i - 1);
        diff += d * d;
    }
    // Undoes the relation above: at 48000 samples a second, a 100 Hz sine has a ratio of about
    // 0.0131, which gives back 100. Overtones count by the square of their frequency, so a rich
    // sound lands above its fundamental.
    const double meanHz = std::sqrt(diff / sum) * hum->sampleRate() / (2.0 * 3.14159265358979);
    EXPECT_GT(meanHz, 50.0) << "more than a bare fundamental";
    EXPECT_LT(meanHz, 300.0) << "a low rumble";
}

} // namespace
