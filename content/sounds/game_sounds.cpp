/*
 * Synthesises the game's music, engine, weather and effect sounds in code. One table gives each
 * sound's name, rate, length and loop flag with the function that fills it; a lookup by name wraps
 * a row in a clip whose callback builds a Track of that size and runs the function. The fill
 * functions layer notes, rings and noise into the Track and return its finished samples. Lengths
 * are fixed before a sound is made, so a loop's tempo and slow movements must fit whole into the
 * length its row gives.
 */
#include "content/sounds/game_sounds.h"

#include "engine/audio/clip_library.h"
#include "engine/audio/clip_synth.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace hw::synth;

// A rate carries frequencies up to half of itself: 11025 Hz here, 22050 Hz for the effects. The
// long music loops get by with half the samples per second.
constexpr int kMusicRate = 22050;
constexpr int kEffectRate = 44100;

// --- Instruments ------------------------------------------------------------------------------

const Wave& padWave() {
    // Built on first use and kept for the whole run, because instruments hold a pointer to the
    // wave and not a copy.
    static const Wave w{1.f, 0.5f, 0.3f, 0.15f, 0.08f};
    return w;
}
const Wave& bassWave() {
    static const Wave w{1.f, 0.6f, 0.35f, 0.2f, 0.1f, 0.05f};
    return w;
}
const Wave& bellWave() {
    static const Wave w{1.f, 0.35f, 0.12f, 0.05f};
    return w;
}
const Wave& squareWave() {
    // Odd harmonics at 1/n (1, 1/3, 1/5, 1/7, 1/9), the start of a square wave's series.
    static const Wave w{1.f, 0.f, 0.33f, 0.f, 0.2f, 0.f, 0.14f, 0.f, 0.11f};
    return w;
}
const Wave& brassWave() {
    static const Wave w{1.f, 0.7f, 0.5f, 0.35f, 0.25f, 0.18f, 0.12f, 0.08f};
    return w;
}
const Wave& marimbaWave() {
    // Just the fundamental and a weak fourth harmonic, two octaves above it.
    static const Wave w{1.f, 0.f, 0.f, 0.2f};
    return w;
}
const Wave& fluteWave() {
    static const Wave w{1.f, 0.12f, 0.04f};
    return w;
}

void kick(Track& t, double start, float amp) {
    const int64_t i0 = t.index(start), n = roundi(0.35 * t.rate);
    // The pitch drops from 125 Hz towards 45 Hz, so the phase is summed sample by sample;
    // multiplying the current pitch by the time would bend it wrongly.
    double phase = 0.0;
    for (int64_t k = 0; k < n; ++k) {
        const double time = static_cast<double>(k) / t.rate;
        phase += (45.0 + 80.0 * std::exp(-time / 0.035)) / t.rate;
        t.add(i0 + k, static_cast<float>(amp * std::exp(-time / 0.13) * std::sin(kTwoPi * phase)));
    }
}

// Noise gives the rattle and a short 185 Hz ring the drum's body. The tune's one generator is
// passed in, so adding or moving a hit changes the noise of those after it.
void snare(Track& t, Noise& rng, double start, float amp) {
    noiseBurst(t, rng, start, amp * 0.8f, 0.001, 0.055, HighPass(900.0, t.rate));
    ring(t, start, 185.0, amp * 0.5f, 0.045);
}

void hat(Track& t, Noise& rng, double start, float amp) {
    noiseBurst(t, rng, start, amp, 0.0005, 0.014, HighPass(6000.0, t.rate));
}

// --- Music -----------------------------------------------------------------------------------

// Loop lengths are needed before a clip is made, so its tempo lives out here.
constexpr Tempo kMenuTempo{100.0, 8};
// The 8 is the bar count and must match the eight chords and eight melody bars the tune writes.
// With four beats to a bar, 112 a minute gives 32 * 60 / 112 = about 17.1 s.
constexpr Tempo kLevelPageTempo{112.0, 8};
constexpr Tempo kDriveTempo{126.0, 8};
// musicAmbience's gusts repeat every 6 s and its swell every 3 s, so this must stay a multiple of
// 6 or the loop jumps at its seam. The last chime starts at 10.5 s.
constexpr double kAmbienceLength = 12.0;
// A six-cylinder four-stroke diesel at idle fires 35 times a second. One firing is exactly
// 630 samples at the music rate and the loop is twelve engine cycles of six firings, so every
// harmonic of the firing rate and of the engine cycle closes on itself at the seam.
constexpr int kFiringSamples = 630, kCylinders = 6, kFirings = 12 * kCylinders;

std::vector<float> musicMenu(Track& t) {
    const Tempo& tempo = kMenuTempo;
    Noise rng(0x11e2u);
    // MIDI note numbers: the bass note first, then the three pad notes. The pad notes are ordered
    // so that each moves only a little from chord to chord, as 60, 64, 67 to 59, 62, 67.
    const Chord C{48, {60, 64, 67}}, G{43, {59, 62, 67}}, Am{45, {60, 64, 69}}, F{41, {60, 65, 69}};
    const std::vector<Chord> chords{C, G, Am, F, C, G, F, G};
    playPads(t, Instrument{&padWave(), {0.25, 1.0, 0.6f, 0.4}}, tempo, chords, 0.07f);

    const Instrument bass{&bassWave(), {0.005, 0.35, 0.35f, 0.08}};
    const double beat = tempo.beat();
    for (size_t b = 0; b < chords.size(); ++b) {
        const double bar = b * tempo.bar();
        const int root = chords[b].bass;
        play(t, bass, bar, 1.4 * beat, midiHz(root), 0.28f);
        // Seven semitones up is the fifth and twelve the octave, so a bar on C walks 48, 55, 60,
        // 55.
        play(t, bass, bar + 1.5 * beat, 0.45 * beat, midiHz(root + 7), 0.2f);
        play(t, bass, bar + 2.0 * beat, 0.9 * beat, midiHz(root + 12), 0.22f);
        play(t, bass, bar + 3.0 * beat, 0.9 * beat, midiHz(root + 7), 0.2f);
        // The half beat puts the hats between the bass notes' beats, at 0.5, 1.5, 2.5 and 3.5.
        for (int e = 0; e < 4; ++e) hat(t, rng, bar + (e + 0.5) * beat, 0.05f);
    }

    // One row to a bar, eight half-beat steps to a row. A tie holds the note before it: the first
    // bar is 76 and 79 for a beat each, 76 and 74 for half a beat, then 72 for a beat.
    const std::vector<Bar> melody{
        {76, kTie, 79, kTie, 76, 74, 72, kTie}, {74, kTie, 71, kTie, 74, kTie, 79, kTie},
        {72, kTie, 76, kTie, 81, kTie, 79, 76}, {77, kTie, 76, kTie, 72, kTie, 69, kTie},
        {76, 79, 84, kTie, 83, kTie, 79, kTie}, {74, kTie, 79, kTie, 83, kTie, 81, 79},
        {81, kTie, 79, kTie, 77, kTie, 76, kTie}, {74, kTie, kTie, kTie, 71, kTie, 74, kRest},
    };
    playLine(t, Instrument{&bellWave(), {0.004, 0.45, 0.15f, 0.15}}, tempo, melody, 0.2f, 0.75 * beat, 0.35f);
    return finished(t, 0.7f);
}

std::vector<float> musicLevelPage(Track& t) {
    const Tempo& tempo = kLevelPageTempo;
    Noise rng(0x1e7e1u);
    const Chord F{41, {53, 57, 60}}, Dm{38, {50, 53, 57}}, Bb{46, {50, 53, 58}}, C{48, {48, 52, 55}},
        Gm{43, {50, 55, 58}};
    const std::vector<Chord> chords{F, Dm, Bb, C, F, Dm, Gm, C};
    const Instrument marimba{&marimbaWave(), {0.002, 0.22, 0.f, 0.1}};
    const Instrument bass{&bassWave(), {0.005, 0.3, 0.2f, 0.08}};
    const double beat = tempo.beat();
    // Steps 0 to 2 pick a chord note an octave up, and 3 the lowest note two octaves up. Over F
    // (53, 57, 60) the bar runs 65, 69, 72, 77, 72, 69, 65, 69.
    constexpr std::array<int, 8> arpeggio{0, 1, 2, 3, 2, 1, 0, 1};
    for (size_t b = 0; b < chords.size(); ++b) {
        const double bar = b * tempo.bar();
        const Chord& ch = chords[b];
        for (int e = 0; e < 8; ++e) {
            const int k = arpeggio[static_cast<size_t>(e)];
            const int note = k < 3 ? ch.notes[static_cast<size_t>(k)] + 12 : ch.notes[0] + 24;
            // Steps on the beat are a little louder than those between, which keeps the pulse
            // clear.
            play(t, marimba, bar + e * beat / 2.0, beat / 2.0, midiHz(note), e % 2 ? 0.12f : 0.16f);
        }
        for (int q = 0; q < 4; ++q) {
            // The third beat goes to the fifth: a bar on F plays 41, 41, 48, 41.
            play(t, bass, bar + q * beat, 0.8 * beat, midiHz(ch.bass + (q == 2 ? 7 : 0)), 0.25f);
            hat(t, rng, bar + (q + 0.5) * beat, 0.05f);
        }
        kick(t, bar, 0.2f);
    }
    const std::vector<Bar> flute{
        {81, kTie, kTie, kTie, kTie, kTie, kTie, kTie}, {77, kTie, kTie, kTie, 81, kTie, kTie, kTie},
        {77, kTie, kTie, kTie, kTie, kTie, 74, kTie},   {76, kTie, kTie, kTie, 79, kTie, kTie, kTie},
        {84, kTie, kTie, kTie, 81, kTie, kTie, kTie},   {81, kTie, kTie, kTie, 77, kTie, kTie, kTie},
        {82, kTie, kTie, kTie, 79, kTie, kTie, kTie},   {76, kTie, kTie, kTie, kTie, kTie, kRest, kRest},
    };
    playLine(t, Instrument{&fluteWave(), {0.08, 0.6, 0.75f, 0.2}, 0.005f, 5.f}, tempo, flute, 0.12f);
    return finished(t, 0.7f);
}

std::vector<float> musicDrive(Track& t) {
    const Tempo& tempo = kDriveTempo;
    Noise rng(0xd21feu);
    const Chord Am{45, {57, 60, 64}}, F{41, {57, 60, 65}}, C{48, {55, 60, 64}}, G{43, {55, 59, 62}};
    const std::vector<Chord> chords{Am, F, C, G, Am, F, C, G};
    playPads(t, Instrument{&padWave(), {0.05, 0.5, 0.5f, 0.2}}, tempo, chords, 0.04f);
    const Instrument bass{&bassWave(), {0.004, 0.12, 0.2f, 0.04}};
    const double beat = tempo.beat();
    for (size_t b = 0; b < chords.size(); ++b) {
        const double bar = b * tempo.bar();
        for (int e = 0; e < 8; ++e) {
            const double at = bar + e * beat / 2.0;
            // Alternates the root and its octave, 45 and 57 over Am. Each note lasts 0.45 of a
            // beat in a half-beat step, so a small gap keeps them apart.
            play(t, bass, at, 0.45 * beat, midiHz(chords[b].bass + (e % 2 ? 12 : 0)), 0.22f);
            hat(t, rng, at, e % 2 ? 0.12f : 0.08f);
        }
        for (int q = 0; q < 4; ++q) {
            kick(t, bar + q * beat, 0.5f);
            // Odd counts are the second and fourth beats, the usual backbeat.
            if (q % 2) snare(t, rng, bar + q * beat, 0.3f);
        }
    }
    // In the first four bars the notes start on steps 0, 3 and 6, pulling against the kick on
    // steps 0, 2, 4 and 6. The last four add a note on step 5.
    const std::vector<Bar> riff{
        {69, kTie, kRest, 72, kTie, kRest, 76, kRest}, {69, kTie, kRest, 72, kTie, kRest, 77, kRest},
        {67, kTie, kRest, 72, kTie, kRest, 76, kRest}, {67, kTie, kRest, 71, kTie, kRest, 74, kRest},
        {76, kTie, kRest, 72, kRest, 74, 76, kRest},   {77, kTie, kRest, 76, kRest, 72, 69, kRest},
        {72, kTie, kRest, 76, kRest, 79, 76, kRest},   {74, kTie, kRest, 71, kRest, 67, 71, kRest},
    };
    playLine(t, Instrument{&squareWave(), {0.003, 0.15, 0.3f, 0.05}}, tempo, riff, 0.12f, 0.75 * beat, 0.3f);
    return finished(t, 0.7f);
}

std::vector<float> musicAmbience(Track& t) {
    Noise rng(0xa3b1eu);
    // This overwrites the buffer where the later steps add to it, so it has to come first.
    for (float& v : t.s) v = rng.next();
    filterLoop(t.s, BandPass(480.0, 0.6, t.rate));
    filterLoop(t.s, LowPass(1500.0, t.rate));
    const double dt = 1.0 / t.rate;
    // Frequencies rounded to whole cycles per loop, so held tones meet themselves at the seam.
    auto loopHz = [&](double hz) { return std::round(hz * kAmbienceLength) / kAmbienceLength; };
    // Over 12 s, 164.81 Hz would make 1977.72 cycles; rounded to 1978 it becomes about 164.83 Hz,
    // too small a change to hear. 110 Hz already fits, with 1320.
    const std::array<double, 3> drone{loopHz(110.0), loopHz(164.81), loopHz(246.94)};
    for (int64_t n = 0; n < t.size(); ++n) {
        const double time = n * dt;
        // Squared below, this gives two gusts a loop: the wind's level goes from 0.35 at the start
        // to 1 at 3 s, back to 0.35 at 6 s, and again.
        const double gust = std::sin(kTwoPi * time / 12.0);
        double v = t.s[static_cast<size_t>(n)] * (0.35 + 0.65 * gust * gust);
        const double swell = 0.8 + 0.2 * std::sin(kTwoPi * time / 3.0);
        // The drones join after the gust is applied, so they follow only the swell. Their
        // strengths are 0.06, 0.03 and 0.02, the lowest being the loudest.
        for (size_t k = 0; k < drone.size(); ++k) v += 0.06 / (k + 1) * swell * padWave().at(drone[k] * time);
        t.s[static_cast<size_t>(n)] = static_cast<float>(v);
    }
    // Played after the loop above, so that neither gust nor swell touches the chimes.
    const Instrument chime{&bellWave(), {0.003, 1.2, 0.f, 0.5}};
    constexpr std::array<std::pair<double, int>, 6> chimes{
        {{1.0, 81}, {3.0, 85}, {5.5, 88}, {7.0, 90}, {9.0, 83}, {10.5, 88}}};
    for (auto [at, note] : chimes) play(t, chime, at, 1.0, midiHz(note), 0.05f);
    return finished(t, 0.55f);
}

std::vector<float> musicLevelComplete(Track& t) {
    Noise rng(0xc0c0au);
    const Instrument brass{&brassWave(), {0.01, 0.3, 0.6f, 0.2}};
    const Instrument bell{&bellWave(), {0.003, 0.6, 0.f, 0.3}};
    // Each row is a start and a length in seconds, then a MIDI note. The note shares an array of
    // doubles with the times, hence the casts below.
    constexpr std::array<std::array<double, 3>, 6> fanfare{
        {{0.00, 0.12, 67}, {0.12, 0.12, 72}, {0.24, 0.12, 76}, {0.36, 0.28, 79}, {0.66, 0.12, 76}, {0.80, 1.6, 84}}};
    for (const auto& [at, length, note] : fanfare) {
        play(t, brass, at, length, midiHz(static_cast<int>(note)), 0.25f);
        play(t, bell, at, length, midiHz(static_cast<int>(note) + 12), 0.08f);
    }
    // Fills in the chord under the fanfare's last note, so the start must stay at that note's 0.80
    // s; the bass and the kick land there too.
    for (int note : {72, 76, 79}) play(t, brass, 0.8, 1.6, midiHz(note), 0.12f);
    play(t, Instrument{&bassWave(), {0.005, 0.5, 0.4f, 0.2}}, 0.8, 1.5, midiHz(48), 0.3f);
    kick(t, 0.8, 0.4f);
    // Eight hats 0.1 s apart fade in equal steps, from 0.1 down to 0.0125.
    for (int k = 0; k < 8; ++k) hat(t, rng, 0.8 + 0.1 * k, 0.1f * (1.f - k / 8.f));
    return oneShotFinished(t, 0.75f);
}

std::vector<float> musicLevelFailed(Track& t) {
    const Instrument wah{&brassWave(), {0.06, 0.5, 0.8f, 0.25}, 0.f, 5.f, -0.3f};
    const Instrument last{&brassWave(), {0.06, 0.8, 0.8f, 0.3}, 0.012f, 5.5f, -0.5f};
    const Instrument bass{&bassWave(), {0.02, 0.5, 0.6f, 0.2}};
    // Four notes, each a semitone lower. They start 0.48 s apart, and the last, from 1.44 s, is
    // held for 1.6 s to end at 3.04 s, inside the clip's 3.5 s.
    constexpr std::array<int, 4> fall{67, 66, 65, 64};
    for (size_t k = 0; k < fall.size(); ++k) {
        const bool end = k + 1 == fall.size();
        const double at = 0.48 * k, length = end ? 1.6 : 0.42;
        play(t, end ? last : wah, at, length, midiHz(fall[k]), 0.3f);
        // The bass shadows the tune two octaves down.
        play(t, bass, at, length, midiHz(fall[k] - 24), 0.25f);
    }
    return oneShotFinished(t, 0.75f);
}

// --- Engine, weather and effects -------------------------------------------------------------

std::vector<float> engineHum(Track& t) {
    Noise rng(0xd1e5e1u);
    // Uneven strengths repeat every six firings, which gives the idle its slow beat; equal ones
    // would leave a flat buzz.
    constexpr std::array<float, kCylinders> cylinder{1.f, 0.86f, 0.95f, 0.8f, 0.92f, 0.88f};
    // 630 / 22050 = 1/35 s. The loop holds 72 firings, 45360 samples or about 2.06 s.
    const double firing = static_cast<double>(kFiringSamples) / t.rate;
    for (int k = 0; k < kFirings; ++k) {
        const double at = k * firing;
        const float g = cylinder[static_cast<size_t>(k % kCylinders)] * (1.f + 0.06f * rng.next());
        ring(t, at, 75.0, 0.6f * g, 0.012);
        ring(t, at, 140.0, 0.5f * g, 0.006);
        ring(t, at, 310.0, 0.25f * g, 0.004);
        // The function passes the noise through unchanged, as the tick needs no filter of its own;
        // the whole track is filtered further down.
        noiseBurst(t, rng, at, 0.3f * g, 0.0005, 0.003, [](float x) { return x; });
    }
    const double f0 = 1.0 / firing, dt = 1.0 / t.rate;
    for (int64_t n = 0; n < t.size(); ++n) {
        const double time = n * dt;
        // One lope per engine cycle, about 5.8 Hz, so twelve fit the loop.
        const double lope = 1.0 + 0.15 * std::sin(kTwoPi * f0 / kCylinders * time);
        // The sines run at 35, 70, 105 and 17.5 Hz, which is 72, 144, 216 and 36 whole cycles a
        // loop. Another frequency must also come out whole, or the seam will click.
        const double body = 0.35 * std::sin(kTwoPi * f0 * time) + 0.2 * std::sin(kTwoPi * 2 * f0 * time + 0.7) +
                            0.12 * std::sin(kTwoPi * 3 * f0 * time + 1.3) + 0.15 * std::sin(kTwoPi * f0 / 2 * time);
        t.s[static_cast<size_t>(n)] = static_cast<float>((t.s[static_cast<size_t>(n)] + body) * lope);
    }
    filterLoop(t.s, LowPass(900.0, t.rate));
    filterLoop(t.s, LowPass(1400.0, t.rate));
    // Takes out what lies below hearing, including any constant offset, which would use up level
    // without being heard.
    filterLoop(t.s, HighPass(20.0, t.rate));
    return finished(t, 0.8f);
}

std::vector<float> rain(Track& t) {
    Noise rng(0x4a1au);
    for (float& v : t.s) v = 0.5f * rng.next();
    filterLoop(t.s, HighPass(400.0, t.rate));
    filterLoop(t.s, LowPass(5000.0, t.rate));
    const double dt = 1.0 / t.rate;
    // The level sways at 0.5 Hz, two whole cycles in the 4 s that sounds() gives. A new length
    // must be a multiple of 2 s.
    for (int64_t n = 0; n < t.size(); ++n)
        t.s[static_cast<size_t>(n)] *= static_cast<float>(1.0 + 0.15 * std::sin(kTwoPi * 0.5 * n * dt));
    // Single drops, about 75 a second, scattered over the loop. They are added after the filters
    // and the sway, so neither dulls them.
    for (int k = 0; k < 300; ++k)
        ring(t, rng.range(0.f, static_cast<float>(t.seconds())), rng.range(1800.f, 5200.f), rng.range(0.05f, 0.2f),
             rng.range(0.002f, 0.005f));
    return finished(t, 0.6f);
}

std::vector<float> hitDrum(Track& t) {
    Noise rng(0xd2a3u);
    ring(t, 0.0, 95.0, 0.9f, 0.18);
    ring(t, 0.0, 180.0, 0.5f, 0.12);
    // Each row is a frequency, a loudness and a decay time. Higher modes are weaker and die
    // sooner, so the blow starts bright and ends dull.
    constexpr std::array<std::array<double, 3>, 4> modes{
        {{410.0, 0.3, 0.25}, {655.0, 0.22, 0.18}, {980.0, 0.15, 0.14}, {1390.0, 0.1, 0.1}}};
    for (const auto& [hz, amp, tau] : modes) ring(t, 0.0, hz, static_cast<float>(amp), tau);
    noiseBurst(t, rng, 0.0, 0.6f, 0.0005, 0.02, LowPass(2500.0, t.rate));
    return oneShotFinished(t, 0.9f);
}

// Built like hitDrum, but from lower tones with longer decays, so that it sounds like a larger,
// heavier body; its clip is longer to match, 1.4 s against 0.9 s.
std::vector<float> hitContainer(Track& t) {
    Noise rng(0xc047u);
    ring(t, 0.0, 48.0, 1.f, 0.35);
    ring(t, 0.0, 75.0, 0.6f, 0.3);
    constexpr std::array<std::array<double, 3>, 5> modes{
        {{140.0, 0.35, 0.4}, {210.0, 0.3, 0.35}, {305.0, 0.22, 0.3}, {440.0, 0.15, 0.25}, {620.0, 0.1, 0.2}}};
    for (const auto& [hz, amp, tau] : modes) ring(t, 0.0, hz, static_cast<float>(amp), tau);
    noiseBurst(t, rng, 0.0, 0.7f, 0.001, 0.05, BandPass(900.0, 0.5, t.rate));
    return oneShotFinished(t, 0.9f);
}

std::vector<float> hitMetal(Track& t) {
    Noise rng(0x3e7au);
    ring(t, 0.0, 70.0, 0.7f, 0.08);
    // The frequencies are not multiples of one another (830 is about 1.6 times 520), so they clang
    // and do not blend into one note.
    constexpr std::array<std::array<double, 3>, 6> modes{{{520.0, 0.3, 0.35},
                                                          {830.0, 0.25, 0.3},
                                                          {1240.0, 0.2, 0.25},
                                                          {1870.0, 0.15, 0.22},
                                                          {2630.0, 0.1, 0.2},
                                                          {3550.0, 0.08, 0.15}}};
    for (const auto& [hz, amp, tau] : modes) ring(t, 0.0, hz, static_cast<float>(amp), tau);
    noiseBurst(t, rng, 0.0, 0.8f, 0.0005, 0.12, HighPass(300.0, t.rate));
    // Loose parts rattling just after the blow.
    for (int k = 0; k < 14; ++k)
        ring(t, rng.range(0.03f, 0.3f), rng.range(1500.f, 4500.f), rng.range(0.05f, 0.15f), 0.01);
    return oneShotFinished(t, 0.9f);
}

std::vector<float> hitBarrier(Track& t) {
    Noise rng(0xba77u);
    // The thump of the cab's weight, the crack of the boards, then the pieces landing.
    ring(t, 0.0, 52.0, 1.f, 0.22);
    ring(t, 0.0, 88.0, 0.6f, 0.14);
    noiseBurst(t, rng, 0.0, 0.9f, 0.0004, 0.09, BandPass(1700.0, 0.6, t.rate));
    noiseBurst(t, rng, 0.01, 0.5f, 0.001, 0.25, LowPass(700.0, t.rate));
    for (int k = 0; k < 18; ++k) {
        // Kept in a variable because the ring and the noise of one piece must start together.
        // Stopping at 0.9 s leaves the last piece 0.3 s to fade before the clip ends.
        const double at = rng.range(0.12f, 0.9f);
        ring(t, at, rng.range(600.f, 2600.f), rng.range(0.04f, 0.14f), 0.012);
        noiseBurst(t, rng, at, rng.range(0.05f, 0.15f), 0.0003, 0.01, HighPass(900.0, t.rate));
    }
    return oneShotFinished(t, 0.9f);
}

// Two tones an octave apart with decays of 8 and 4 ms, short enough to die well inside the 60 ms
// clip.
std::vector<float> uiClick(Track& t) {
    Noise rng(0xc11cu);
    ring(t, 0.0, 1800.0, 0.6f, 0.008);
    ring(t, 0.0, 3600.0, 0.3f, 0.004);
    noiseBurst(t, rng, 0.0, 0.3f, 0.0002, 0.001, [](float x) { return x; });
    return oneShotFinished(t, 0.7f);
}

std::vector<float> gearShift(Track& t) {
    Noise rng(0x6ea2u);
    for (double at : {0.0, 0.22}) {
        // Two clunks, the second lower. The exact comparison works because `at` comes straight
        // from the list above.
        ring(t, at, at == 0.0 ? 120.0 : 90.0, 0.7f, 0.03);
        noiseBurst(t, rng, at, 0.5f, 0.0005, 0.02, LowPass(1200.0, t.rate));
    }
    // A small metallic click follows each clunk, by 0.03 s and then 0.02 s; moving a clunk means
    // moving its click.
    ring(t, 0.03, 2200.0, 0.25f, 0.015);
    ring(t, 0.24, 1900.0, 0.15f, 0.012);
    return oneShotFinished(t, 0.85f);
}

std::vector<float> brake(Track& t) {
    Noise rng(0xb2a7u);
    ring(t, 0.0, 1400.0, 0.3f, 0.01);  // the valve opening
    const int64_t attack = t.index(0.015), hold = t.index(0.15);
    // Multiplying by this once a sample makes the level fall to 1/e in 0.32 s without an exp() for
    // each one. The fall starts at 0.15 s, so by the end of the 1.2 s clip about 4% is left.
    const double fall = std::exp(-1.0 / (0.32 * t.rate));
    BandPass band(4500.0, 0.7, t.rate);
    HighPass high(1500.0, t.rate);
    double level = 1.0;
    for (int64_t n = 0; n < t.size(); ++n) {
        double env = 1.0;
        // A ramp of 15 ms, then full level until `hold`, then the fall.
        if (n < attack) {
            env = static_cast<double>(n) / attack;
        } else if (n >= hold) {
            env = level;
            level *= fall;
        }
        t.add(n, static_cast<float>(env) * high(band(rng.next())));
    }
    return oneShotFinished(t, 0.8f);
}

std::vector<float> whoosh(Track& t) {
    Noise rng(0x3005u);
    BandPass band(300.0, 1.2, t.rate);
    for (int64_t n = 0; n < t.size(); ++n) {
        const double x = static_cast<double>(n) / t.size();
        // The centre sweeps up and back down as the swing passes.
        if (n % 32 == 0) band.tune(300.0 + 2200.0 * std::sin(3.14159265 * x), 1.2, t.rate);
        // The squared sine leaves and reaches zero gently, so the clip has no click at either end.
        // It peaks halfway, just when the band is at its highest, 2500 Hz.
        const double env = std::sin(3.14159265 * x);
        t.add(n, static_cast<float>(env * env) * band(rng.next()));
    }
    return oneShotFinished(t, 0.7f);
}

using Fill = std::vector<float> (*)(Track&);

// A game sound: what is known without making it, and how to make its samples.
struct Sound {
    // Views a string literal, so it stays valid for the whole run.
    std::string_view name;
    int rate;
    // Samples, not seconds; the Track is made with exactly this many.
    int64_t samples;
    // Has to agree with how `fill` ends: loops return through finished(), one-shots through
    // oneShotFinished().
    bool loop;
    Fill fill;
};

// The count appears again in gameSoundNames() and both must change with the rows. Too large a
// count here would leave rows with an empty name and a null fill.
const std::array<Sound, 16>& sounds() {
    static const std::array<Sound, 16> table{{
        {"engine_hum", kMusicRate, int64_t{kFiringSamples} * kFirings, true, engineHum},
        {"music_drive", kMusicRate, samplesOf(kDriveTempo.length(), kMusicRate), true, musicDrive},
        {"music_ambience", kMusicRate, samplesOf(kAmbienceLength, kMusicRate), true, musicAmbience},
        {"music_level_complete", kMusicRate, samplesOf(3.0, kMusicRate), false, musicLevelComplete},
        {"music_level_failed", kMusicRate, samplesOf(3.5, kMusicRate), false, musicLevelFailed},
        {"music_menu", kMusicRate, samplesOf(kMenuTempo.length(), kMusicRate), true, musicMenu},
        {"music_level_page", kMusicRate, samplesOf(kLevelPageTempo.length(), kMusicRate), true, musicLevelPage},
        {"hit_drum", kEffectRate, samplesOf(0.9, kEffectRate), false, hitDrum},
        {"hit_container", kEffectRate, samplesOf(1.4, kEffectRate), false, hitContainer},
        {"hit_metal", kEffectRate, samplesOf(1.0, kEffectRate), false, hitMetal},
        {"hit_barrier", kEffectRate, samplesOf(1.2, kEffectRate), false, hitBarrier},
        {"rain", kMusicRate, samplesOf(4.0, kMusicRate), true, rain},
        {"ui_click", kEffectRate, samplesOf(0.06, kEffectRate), false, uiClick},
        {"gear_shift", kEffectRate, samplesOf(0.45, kEffectRate), false, gearShift},
        {"brake", kEffectRate, samplesOf(1.2, kEffectRate), false, brake},
        {"whoosh", kEffectRate, samplesOf(0.7, kEffectRate), false, whoosh},
    }};
    return table;
}

} // namespace

// The span points at a static array in the table's order, so callers may keep it.
std::span<const std::string_view> gameSoundNames() {
    static const std::array<std::string_view, 16> names = [] {
        std::array<std::string_view, 16> out;
        for (size_t i = 0; i < out.size(); ++i) out[i] = sounds()[i].name;
        return out;
    }();
    return names;
}

// Makes a new clip at each call. The row's rate and length go to the clip at once, while the
// samples are left to the callback.
hw::AudioClipPtr makeGameSound(std::string_view name) {
    for (const Sound& b : sounds()) {
        if (b.name != name) continue;
        // The row is captured by copy, so the callback holds all it needs. Giving the Track the
        // same rate and length as the clip keeps the two in step.
        return std::make_shared<hw::AudioClip>(std::string(name), b.rate, b.samples, [b] {
            Track t(b.rate, b.samples, b.loop);
            return b.fill(t);
        });
    }
    // A name that is not in the table gives null, which the caller must check for.
    return nullptr;
}

void registerGameSounds() {
    // A static's initialiser runs once, so later calls add nothing. The names come from the same
    // table that makeGameSound searches, so no null clip reaches the library.
    static const bool done = [] {
        for (std::string_view name : gameSoundNames()) hw::ClipLibrary::get().add(makeGameSound(name));
        return true;
    }();
    (void)done;
}
