#pragma once
// Building blocks for sounds made in code: noise, a sample buffer that can loop, wavetable
// oscillators, notes with envelopes, struck resonances, filters and notes on a beat grid.
// Everything here is deterministic (fixed seeds, no global state), so a sound built from it is
// the same on every call and every machine. Times are seconds, frequencies Hz, samples floats
// meant to end up in [-1, 1].
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace hw::synth {

inline constexpr double kTwoPi = 6.283185307179586;

inline int64_t roundi(double x) { return static_cast<int64_t>(std::llround(x)); }
// The number of samples `seconds` lasts at `rate`, rounded.
inline int64_t samplesOf(double seconds, int rate) { return roundi(seconds * rate); }

// xorshift32: small, fast and the same on every machine. A seed of 0 is taken as 1.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
    // Uniform in [-1, 1).
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ >> 8) / 8388608.f - 1.f;
    }
    // Uniform in [lo, hi).
    float range(float lo, float hi) { return lo + (next() + 1.f) * 0.5f * (hi - lo); }

private:
    uint32_t state_;
};

// Samples being built. A looping track wraps: what runs past its end sounds at its start, so a
// note or a ring that crosses the seam continues across it. A one-shot drops what falls
// outside it.
struct Track {
    int rate;
    std::vector<float> s;
    bool wrap;

    Track(int rate_, int64_t samples, bool wrap_) : rate(rate_), s(static_cast<size_t>(samples)), wrap(wrap_) {}
    int64_t size() const { return static_cast<int64_t>(s.size()); }
    // The sample at `seconds`, rounded; not folded into the loop.
    int64_t index(double seconds) const { return roundi(seconds * rate); }
    double seconds() const { return static_cast<double>(s.size()) / rate; }
    // Where index `i` sounds: folded into the loop, or as it is (maybe outside) for a one-shot.
    int64_t place(int64_t i) const {
        const int64_t n = size();
        return wrap ? ((i % n) + n) % n : i;
    }
    // Mixes `v` into the sample at `i` (placed as above).
    void add(int64_t i, float v) {
        i = place(i);
        if (i >= 0 && i < size()) s[static_cast<size_t>(i)] += v;
    }
};

// One cycle of a waveform from its harmonic amplitudes (the first is the fundamental),
// normalised to a peak of 1 and read with linear interpolation.
class Wave {
public:
    Wave(std::initializer_list<float> harmonics);
    // `phase` in cycles.
    float at(double phase) const { return atWrapped(phase - std::floor(phase)); }
    // `phase` in cycles, already in [0, 1).
    float atWrapped(double phase) const {
        const double p = phase * kSize;
        const size_t i = static_cast<size_t>(p);
        const float f = static_cast<float>(p - static_cast<double>(i));
        return table_[i & (kSize - 1)] + f * (table_[(i + 1) & (kSize - 1)] - table_[i & (kSize - 1)]);
    }

private:
    static constexpr size_t kSize = 2048;
    std::array<float, kSize> table_{};
};

struct Envelope {
    double attack = 0.005;  // seconds of linear rise
    double decay = 0.4;     // time constant (s) of the fall from 1 towards sustain
    float sustain = 0.f;    // level held until the note's end
    double release = 0.08;  // time constant (s) of the fall after the end
};

struct Instrument {
    const Wave* wave;  // not owned; must outlive every note played with it
    Envelope env;
    float vibratoDepth = 0.f;  // fraction of the frequency
    float vibratoHz = 5.f;
    float bend = 0.f;  // semitones reached, linearly, by the note's end
};

// The frequency of MIDI note `note` (69 is A 440 Hz).
double midiHz(int note);

// Mixes one note of `length` seconds from `start` into the track at peak `amp`; its release
// rings on past the length (a note without sustain stops once its decay has died away).
void play(Track& t, const Instrument& in, double start, double length, double hz, float amp);

// A struck resonance: a sine at `hz` dying away with time constant `tau` (s).
void ring(Track& t, double start, double hz, float amp, double tau);

// One-pole low pass at `hz`.
struct LowPass {
    float a, y = 0.f;
    LowPass(double hz, int rate) : a(static_cast<float>(1.0 - std::exp(-kTwoPi * hz / rate))) {}
    float operator()(float x) { return y += a * (x - y); }
};

// What the one-pole low pass at `hz` leaves out.
struct HighPass {
    LowPass lp;
    HighPass(double hz, int rate) : lp(hz, rate) {}
    float operator()(float x) { return x - lp(x); }
};

// Band pass with a peak gain of 1; the centre can move while it runs.
struct BandPass {
    double b0 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    BandPass(double hz, double q, int rate) { tune(hz, q, rate); }
    // Moves the centre to `hz` with quality `q`, keeping what the filter holds.
    void tune(double hz, double q, int rate) {
        const double w = kTwoPi * hz / rate, alpha = std::sin(w) / (2.0 * q), a0 = 1.0 + alpha;
        b0 = alpha / a0;
        a1 = -2.0 * std::cos(w) / a0;
        a2 = (1.0 - alpha) / a0;
    }
    float operator()(float x) {
        const double y = b0 * (x - x2) - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return static_cast<float>(y);
    }
};

// Filters a loop as if it had always been looping: one pass to settle the filter on the loop's
// own end, then the pass that is kept, so its first sample follows on from its last.
template <class F>
void filterLoop(std::vector<float>& s, F f) {
    for (float x : s) f(x);
    for (float& x : s) x = f(x);
}

// A burst of noise through `shape` (a filter, or any float -> float): level 1 falling with
// time constant `tau`, after a linear rise of `attack` seconds.
template <class F>
void noiseBurst(Track& t, Noise& rng, double start, float amp, double attack, double tau, F shape) {
    const int64_t i0 = t.index(start), attackN = std::max<int64_t>(1, roundi(attack * t.rate));
    const int64_t n = attackN + roundi(7.0 * tau * t.rate);
    const double fall = std::exp(-1.0 / (tau * t.rate));
    double level = 1.0;
    for (int64_t k = 0; k < n; ++k) {
        double env = 1.0;
        if (k < attackN) {
            env = static_cast<double>(k) / attackN;
        } else {
            env = level;
            level *= fall;
        }
        t.add(i0 + k, amp * static_cast<float>(env) * shape(rng.next()));
    }
}

// Scales to the given peak; a silent buffer stays silent.
std::vector<float> normalised(std::vector<float> s, float peak);
// Linear fades of `in` and `out` seconds at the two ends, so a clip that is cut or ends never
// clicks.
void fadeEnds(Track& t, double in, double out);
// The track's samples scaled to `peak`; the track is left empty.
std::vector<float> finished(Track& t, float peak);
// As finished, after short fades at both ends: the ending of a one-shot.
std::vector<float> oneShotFinished(Track& t, float peak);

// Notes on a beat grid, four beats to the bar.
struct Tempo {
    double bpm;
    int bars;
    constexpr double beat() const { return 60.0 / bpm; }
    constexpr double bar() const { return 4.0 * beat(); }
    constexpr double length() const { return bars * bar(); }
};

inline constexpr int kRest = 0;
inline constexpr int kTie = -1;
using Bar = std::array<int, 8>;  // eighth notes: a MIDI note, kRest, or kTie to hold the one before

// Plays a line of bars from the track's start, each note held through its ties; with
// `echoAmp` > 0 each note sounds again `echoDelay` seconds later at that fraction.
void playLine(Track& t, const Instrument& in, const Tempo& tempo, const std::vector<Bar>& line, float amp,
              double echoDelay = 0.0, float echoAmp = 0.f);

struct Chord {
    int bass;
    std::array<int, 3> notes;
};

// Holds the notes of chord b through bar b, from the track's start.
void playPads(Track& t, const Instrument& pad, const Tempo& tempo, const std::vector<Chord>& chords, float amp);

} // namespace hw::synth
