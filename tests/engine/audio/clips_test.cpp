/*
 * Tests the clip types and the synthesis behind them without playing a sound. The library test
 * covers lookup and replacement by name. The synth tests measure generated noise, notes, filters
 * and scaling through their sample values, often as peaks. The clip tests cover conversion to and
 * from 16-bit samples, and clips whose samples are made on first use.
 */
#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_library.h"
#include "engine/audio/clip_synth.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

using namespace hw;

namespace {

float peakOf(std::span<const float> s) {
    float m = 0.f;
    for (float v : s) m = std::max(m, std::abs(v));
    return m;
}

TEST(ClipLibrary, ReportsMissingClipsAndKeepsTheLatestClipOfAName) {
    // The library is one shared object, so what is added here can stay for later tests in the same
    // run; the "test/" prefix marks these names as the test's own.
    ClipLibrary& library = ClipLibrary::get();
    {
        LogCapture log;
        EXPECT_EQ(findClip("test/missing"), nullptr);
        EXPECT_TRUE(log.contains("test/missing"));
    }
    int makes = 0;
    auto first = std::make_shared<AudioClip>("test/clip", 100, 10, [&makes] {
        ++makes;
        return std::vector<float>(10, 0.1f);
    });
    library.add(first);
    EXPECT_EQ(findClip("test/clip"), first);
    EXPECT_EQ(findClip("test/clip")->sampleCount(), 10);
    EXPECT_EQ(makes, 0) << "registering and looking up make no samples";

    auto second = std::make_shared<AudioClip>("test/clip", 100, std::vector<float>{0.2f});
    library.add(second);
    // A null clip must be ignored and must not disturb the entry just added.
    library.add(nullptr);
    EXPECT_EQ(findClip("test/clip"), second);
    const std::vector<std::string> names = library.names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::count(names.begin(), names.end(), "test/clip"), 1);
}

TEST(Synth, NoiseIsRepeatableInRangeAndNeverStuck) {
    // Seed 0 is in the list because some generators stay at zero when started from it.
    for (uint32_t seed : {0u, 1u, 0xd21feu}) {
        // Two generators on one seed must agree sample by sample. The range checked below is half
        // open: -1 is allowed, 1 is not.
        synth::Noise a(seed), b(seed);
        float lo = 1.f, hi = -1.f;
        for (int i = 0; i < 10000; ++i) {
            const float v = a.next();
            ASSERT_EQ(v, b.next()) << seed;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_GE(lo, -1.f) << seed;
        EXPECT_LT(hi, 1.f) << seed;
        EXPECT_GT(hi - lo, 1.9f) << "seed " << seed << " spans the range";
    }
}

TEST(Synth, LoopingTrackCarriesWhatCrossesItsSeamToItsStartAndAOneShotDropsIt) {
    const synth::Wave sine{1.f};
    const synth::Instrument held{&sine, {0.005, 0.4, 0.5f, 0.02}};
    struct Sound {
        const char* label;
        std::function<void(synth::Track&)> put;  // starts 10 samples before the end of 100
    };
    const std::vector<Sound> sounds{
        {"ring", [](synth::Track& t) { synth::ring(t, 0.09, 100.0, 1.f, 0.02); }},
        {"note", [&](synth::Track& t) { synth::play(t, held, 0.09, 0.05, 50.0, 1.f); }},
    };
    for (const Sound& sound : sounds)
        for (bool loop : {true, false}) {
            SCOPED_TRACE(std::string(sound.label) + (loop ? ", looping" : ", one-shot"));
            // 100 samples at 1000 a second last 0.1 s, so a start at 0.09 s falls on sample 90.
            // What runs past sample 99 must come back at sample 0 in a loop and vanish otherwise.
            synth::Track t(1000, 100, loop);
            sound.put(t);
            EXPECT_GT(peakOf(std::span<const float>(t.s).subspan(90)), 0.1f);
            const float head = peakOf(std::span<const float>(t.s).first(30));
            if (loop) {
                EXPECT_GT(head, 0.1f) << "the tail goes on at the start";
            } else {
                EXPECT_EQ(head, 0.f) << "nothing wraps";
            }
        }
}

TEST(Synth, FiltersPassTheirBandAndStopTheRest) {
    constexpr int kRate = 44100;
    struct Case {
        const char* label;
        // Holds its own copy of the filter with its running state; a call through a const Case
        // still advances that state.
        std::function<float(float)> filter;
        double hz;
        float minGain, maxGain;
    };
    const std::vector<Case> cases{
        {"low pass, below", synth::LowPass(500.0, kRate), 50.0, 0.95f, 1.01f},
        {"low pass, above", synth::LowPass(500.0, kRate), 10000.0, 0.f, 0.1f},
        {"high pass, below", synth::HighPass(500.0, kRate), 50.0, 0.f, 0.15f},
        {"high pass, above", synth::HighPass(500.0, kRate), 10000.0, 0.9f, 1.05f},
        {"band pass, centre", synth::BandPass(1000.0, 1.0, kRate), 1000.0, 0.97f, 1.01f},
        {"band pass, below", synth::BandPass(1000.0, 1.0, kRate), 100.0, 0.f, 0.15f},
        {"band pass, above", synth::BandPass(1000.0, 1.0, kRate), 10000.0, 0.f, 0.15f},
    };
    for (const Case& c : cases) {
        // One second of a sine of amplitude 1, so the peak of the output is the gain itself. Even
        // at 50 Hz the last quarter holds more than 12 cycles, enough to catch the peak.
        std::vector<float> out(kRate);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = c.filter(static_cast<float>(std::sin(synth::kTwoPi * c.hz * static_cast<double>(i) / kRate)));
        // The last quarter, once the filter has settled.
        const float gain = peakOf(std::span<const float>(out).last(out.size() / 4));
        EXPECT_GE(gain, c.minGain) << c.label;
        EXPECT_LE(gain, c.maxGain) << c.label;
    }
}

TEST(Synth, NormalisedScalesToThePeakAndLeavesSilenceSilent) {
    // The peak is 2, so everything is scaled by 0.8 / 2 = 0.4.
    EXPECT_EQ(synth::normalised({0.5f, -2.f}, 0.8f), (std::vector<float>{0.2f, -0.8f}));
    const std::vector<float> silent = synth::normalised(std::vector<float>(4, 0.f), 0.8f);
    EXPECT_EQ(silent, std::vector<float>(4, 0.f)) << "no division by a zero peak";
}

TEST(AudioClip, ReadsAndUploadsOutOfRangeSamplesSafely) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AudioClip floats("f", 100, std::vector<float>{0.5f, 2.f, -3.f, nan});
    const std::vector<int16_t> pcm = floats.toInt16();
    // 0.5 x 32767 = 16383.5 rounds up to 16384; 2 and -3 are limited to full scale on their own
    // side; NaN becomes 0.
    const std::vector<int16_t> expected{16384, 32767, -32767, 0};
    EXPECT_EQ(pcm, expected);
    EXPECT_FLOAT_EQ(floats.sample(1), 1.f);
    EXPECT_FLOAT_EQ(floats.sample(3), 0.f);
    EXPECT_DOUBLE_EQ(floats.length(), 0.04);

    AudioClip ints("i", 0, std::vector<int16_t>{-32768, 32767});
    // -32768 has no positive twin in 16 bits, so dividing it by 32767 with no limit would give
    // slightly less than -1.
    EXPECT_FLOAT_EQ(ints.sample(0), -1.f);
    EXPECT_GT(ints.sampleRate(), 0) << "a bad rate must not divide by zero";
}

TEST(AudioClip, DeferredClipMakesItsSamplesOnceAndKeepsItsPromisedLength) {
    // promised is the length given to the constructor, made is what the maker returns, and read is
    // what must come out: the promise decides the length. A promise of 3 with one sample made
    // reads as that sample and two zeros; -4 counts as 0.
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
        // This call sets off the maker and toInt16() must reuse its result, so the count ends at
        // 1, even for the clip of no length.
        const std::span<const float> f = clip.floatSamples();
        EXPECT_EQ(std::vector<float>(f.begin(), f.end()), c.read) << c.label;
        EXPECT_EQ(clip.toInt16().size(), c.read.size()) << c.label;
        EXPECT_EQ(calls, 1) << c.label;
    }
}

} // namespace
