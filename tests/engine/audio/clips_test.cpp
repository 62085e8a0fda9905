#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_library.h"
#include "engine/audio/clip_synth.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace hw;

namespace {

struct ClipCase {
    const char* name;
    double minSeconds;
    double maxSeconds;
    bool loopable;
};

std::ostream& operator<<(std::ostream& os, const ClipCase& c) { return os << c.name; }

class BuiltinClip : public ::testing::TestWithParam<ClipCase> {};

double rms(const AudioClip& clip) {
    double sum = 0.0;
    for (int64_t i = 0; i < clip.sampleCount(); ++i) sum += double(clip.sample(i)) * clip.sample(i);
    return std::sqrt(sum / clip.sampleCount());
}

TEST_P(BuiltinClip, IsFiniteInRangeAudibleAndOfItsLength) {
    const ClipCase& c = GetParam();
    AudioClipPtr clip = synthesiseClip(c.name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), c.name);
    EXPECT_GE(clip->length(), c.minSeconds);
    EXPECT_LE(clip->length(), c.maxSeconds);
    const int64_t promised = clip->sampleCount();
    EXPECT_FALSE(clip->hasSamples()) << "the length is known before synthesis";
    const std::span<const float> f = clip->floatSamples();
    EXPECT_TRUE(clip->hasSamples());
    EXPECT_EQ(clip->sampleCount(), promised);
    const std::span<const int16_t> s = clip->int16Samples();
    ASSERT_EQ(int64_t(f.size() + s.size()), clip->sampleCount());
    for (float v : f) {
        ASSERT_TRUE(std::isfinite(v));
        ASSERT_LE(std::abs(v), 1.f);
    }
    EXPECT_GT(rms(*clip), 0.02) << "audible";
}

TEST_P(BuiltinClip, LoopsJoinWithoutAJumpAndOneShotsEndInSilence) {
    const ClipCase& c = GetParam();
    AudioClipPtr clip = findClip(c.name);
    ASSERT_TRUE(clip);
    const int64_t n = clip->sampleCount();
    if (!c.loopable) {
        EXPECT_LT(std::abs(clip->sample(0)), 0.02f);
        EXPECT_LT(std::abs(clip->sample(n - 1)), 0.02f);
        return;
    }
    // Across the seam the wave must step no further than it typically steps between samples.
    double sum = 0.0;
    for (int64_t i = 1; i < n; ++i) {
        const double d = clip->sample(i) - clip->sample(i - 1);
        sum += d * d;
    }
    const double typicalStep = std::sqrt(sum / (n - 1));
    const double seam = std::abs(clip->sample(0) - clip->sample(n - 1));
    EXPECT_LE(seam, 2.0 * typicalStep) << "typical step " << typicalStep;
}

INSTANTIATE_TEST_SUITE_P(AllClips, BuiltinClip,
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
                                           ClipCase{"rain", 2.0, 10.0, true},
                                           ClipCase{"ui_click", 0.02, 0.2, false},
                                           ClipCase{"gear_shift", 0.1, 1.0, false},
                                           ClipCase{"brake", 0.4, 2.0, false},
                                           ClipCase{"whoosh", 0.3, 1.5, false}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(ClipLibrary, HoldsEveryBuiltinClipAndReportsMissingOnes) {
    for (std::string_view name : builtinClipNames()) EXPECT_TRUE(ClipLibrary::get().contains(name)) << name;
    LogCapture log;
    EXPECT_EQ(findClip("no_such_clip"), nullptr);
    EXPECT_TRUE(log.contains("no_such_clip"));
    EXPECT_EQ(synthesiseClip("no_such_clip"), nullptr);
}

TEST(ClipLibrary, KeepsEachMadeClipAndLetsTheGameReplaceABuiltinOne) {
    ClipLibrary& library = ClipLibrary::get();
    EXPECT_EQ(library.find("gear_shift"), library.find("gear_shift"));
    // A fresh copy keeps the samples that other cases read from the shared library.
    AudioClipPtr own = synthesiseClip("brake");
    library.add(own);
    EXPECT_EQ(library.find("brake"), own);
    const std::vector<std::string> names = library.names();
    for (std::string_view name : builtinClipNames())
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

TEST(ClipSynth, IsDeterministic) {
    for (const char* name : {"engine_hum", "rain", "hit_metal"}) {
        AudioClipPtr again = synthesiseClip(name);
        AudioClipPtr kept = findClip(name);
        ASSERT_EQ(again->sampleCount(), kept->sampleCount()) << name;
        for (int64_t i = 0; i < again->sampleCount(); ++i) ASSERT_EQ(again->sample(i), kept->sample(i)) << name << " at " << i;
    }
}

TEST(ClipSynth, EngineHumIsALowRichDrone) {
    AudioClipPtr hum = findClip("engine_hum");
    // A signal's "mean frequency" from how fast it changes: rms(difference) ~ 2 pi f / rate x rms.
    double sum = 0.0, diff = 0.0;
    for (int64_t i = 1; i < hum->sampleCount(); ++i) {
        sum += double(hum->sample(i)) * hum->sample(i);
        const double d = hum->sample(i) - hum->sample(i - 1);
        diff += d * d;
    }
    const double meanHz = std::sqrt(diff / sum) * hum->sampleRate() / (2.0 * 3.14159265358979);
    EXPECT_GT(meanHz, 50.0) << "more than a bare fundamental";
    EXPECT_LT(meanHz, 300.0) << "a low rumble";
}

TEST(AudioClip, ReadsAndUploadsOutOfRangeSamplesSafely) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AudioClip floats("f", 100, std::vector<float>{0.5f, 2.f, -3.f, nan});
    const std::vector<int16_t> pcm = floats.toInt16();
    const std::vector<int16_t> expected{16384, 32767, -32767, 0};
    EXPECT_EQ(pcm, expected);
    EXPECT_FLOAT_EQ(floats.sample(1), 1.f);
    EXPECT_FLOAT_EQ(floats.sample(3), 0.f);
    EXPECT_DOUBLE_EQ(floats.length(), 0.04);

    AudioClip ints("i", 0, std::vector<int16_t>{-32768, 32767});
    EXPECT_FLOAT_EQ(ints.sample(0), -1.f);
    EXPECT_GT(ints.sampleRate(), 0) << "a bad rate must not divide by zero";
}

TEST(AudioClip, DeferredClipMakesItsSamplesOnceAndKeepsItsPromisedLength) {
    struct Case {
        const char* label;
        int64_t promised;
        std::vector<float> made;
        std::vector<float> read;
    };
    const std::vector<Case> cases{
        {"exact", 3, {0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}},
        {"short maker padded with silence", 3, {0.5f}, {0.5f, 0.f, 0.f}},
        {"long maker cut", 2, {0.1f, 0.2f, 0.3f}, {0.1f, 0.2f}},
        {"negative length", -4, {0.1f}, {}},
    };
    for (const Case& c : cases) {
        int calls = 0;
        AudioClip clip("d", 10, c.promised, [&] {
            ++calls;
            return c.made;
        });
        EXPECT_EQ(clip.sampleCount(), int64_t(c.read.size())) << c.label;
        EXPECT_EQ(calls, 0) << c.label;
        const std::span<const float> f = clip.floatSamples();
        EXPECT_EQ(std::vector<float>(f.begin(), f.end()), c.read) << c.label;
        EXPECT_EQ(clip.toInt16().size(), c.read.size()) << c.label;
        EXPECT_EQ(calls, 1) << c.label;
    }
}

} // namespace
