/*
 * Mixes notes and struck tones into a Track, then turns it into a finished sample buffer. playLine
 * and playPads convert grid positions to start times and pitches and call play, which reads a Wave
 * table by phase. Mixing only adds, so levels can pass 1 until finished or oneShotFinished scales
 * the sum; both move the samples out, so they come last.
 */
#include "engine/audio/clip_synth.h"

#include <utility>

namespace hw::synth {

Wave::Wave(std::initializer_list<float> harmonics) {
    float peak = 0.f;
    for (size_t i = 0; i < kSize; ++i) {
        double v = 0.0;
        int k = 1;
        for (float a : harmonics) v += a * std::sin(kTwoPi * k++ * static_cast<double>(i) / kSize);
        table_[i] = static_cast<float>(v);
        peak = std::max(peak, std::abs(table_[i]));
    }
    // At least one harmonic must be non-zero, as the table is divided by its own peak.
    for (float& v : table_) v /= peak;
}

double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

void play(Track& t, const Instrument& in, double start, double length, double hz, float amp) {
    const double dt = 1.0 / t.rate;
    const Envelope& e = in.env;
    const int64_t attackN = std::max<int64_t>(1, roundi(e.attack * t.rate));
    const int64_t noteN = std::max(attackN, roundi(length * t.rate));
    int64_t endN = noteN + roundi(5.0 * e.release * t.rate);
    // Without sustain the decay can end the note early: with the default envelope a 5 s note stops
    // after 0.005 + 7 x 0.4 = 2.805 s, not 5.4 s.
    if (e.sustain <= 0.f) endN = std::min(endN, attackN + roundi(7.0 * e.decay * t.rate));
    const double decayMul = std::exp(-dt / e.decay);
    const double releaseMul = std::exp(-dt / e.release);
    int64_t at = t.place(t.index(start));
    const int64_t size = t.size();
    double decayLevel = 1.0, releaseLevel = 1.0, held = 0.0, phase = 0.0;
    for (int64_t n = 0; n < endN; ++n, ++at) {
        if (at >= size) {
            if (!t.wrap) return;
            at = 0;
        }
        double env;
        if (n < attackN) {
            env = static_cast<double>(n) / attackN;
        } else if (n < noteN) {
            env = e.sustain + (1.0 - e.sustain) * decayLevel;
            decayLevel *= decayMul;
            // The release falls from this last level, so the note's end makes no jump.
            held = env;
        } else {
            env = held * releaseLevel;
            releaseLevel *= releaseMul;
        }
        const double time = n * dt;
        double f = hz;
        if (in.bend != 0.f) f *= std::exp2(in.bend / 12.0 * std::min(time / length, 1.0));
        if (in.vibratoDepth > 0.f) f *= 1.0 + in.vibratoDepth * std::sin(kTwoPi * in.vibratoHz * time);
        phase += f * dt;
        // One subtraction keeps the phase in [0, 1), as atWrapped requires, while f stays below
        // the sample rate.
        if (phase >= 1.0) phase -= 1.0;
        // A one-shot note starting before the track is skipped up to index 0, but its envelope and
        // phase still advance.
        if (at >= 0) t.s[static_cast<size_t>(at)] += static_cast<float>(amp * env) * in.wave->atWrapped(phase);
    }
}

void ring(Track& t, double start, double hz, float amp, double tau) {
    const double w = kTwoPi * hz / t.rate;
    const double c = std::cos(w), s = std::sin(w), fall = std::exp(-1.0 / (tau * t.rate));
    // A rotating phasor costs a multiply per sample instead of a sine.
    double re = 0.0, im = amp;
    const int64_t i0 = t.index(start), n = roundi(7.0 * tau * t.rate);
    const int64_t rise = std::max<int64_t>(1, t.rate / 2000);
    for (int64_t k = 0; k < n; ++k) {
        // The phasor starts at full level (im = amp), so a short ramp, 22 samples at 44100 Hz,
        // softens the onset.
        const double ramp = k < rise ? static_cast<double>(k) / rise : 1.0;
        t.add(i0 + k, static_cast<float>(im * ramp));
        const double r = re * c - im * s;
        im = (re * s + im * c) * fall;
        re = r * fall;
    }
}

std::vector<float> normalised(std::vector<float> s, float peak) {
    float m = 0.f;
    for (float v : s) m = std::max(m, std::abs(v));
    if (m > 0.f)
        for (float& v : s) v *= peak / m;
    return s;
}

void fadeEnds(Track& t, double in, double out) {
    const int64_t n = t.size(), inN = std::min(n, roundi(in * t.rate)), outN = std::min(n, roundi(out * t.rate));
    for (int64_t k = 0; k < inN; ++k) t.s[static_cast<size_t>(k)] *= static_cast<float>(k) / inN;
    for (int64_t k = 0; k < outN; ++k) t.s[static_cast<size_t>(n - 1 - k)] *= static_cast<float>(k) / outN;
}

std::vector<float> finished(Track& t, float peak) { return normalised(std::move(t.s), peak); }

std::vector<float> oneShotFinished(Track& t, float peak) {
    // Fading comes before scaling, so the peak is measured on the faded samples.
    fadeEnds(t, 0.0005, 0.01);
    return finished(t, peak);
}

void playLine(Track& t, const Instrument& in, const Tempo& tempo, const std::vector<Bar>& line, float amp,
              double echoDelay, float echoAmp) {
    const double eighth = tempo.beat() / 2.0;
    std::vector<int> slots;
    for (const Bar& b : line) slots.insert(slots.end(), b.begin(), b.end());
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i] <= 0) continue;
        size_t end = i + 1;
        while (end < slots.size() && slots[end] == kTie) ++end;
        // At 120 bpm an eighth is 0.25 s: a note in slot 4 with two ties starts at 1 s and lasts 3
        // x 0.25 x 0.95 = 0.7125 s.
        const double start = i * eighth, length = (end - i) * eighth * 0.95;
        play(t, in, start, length, midiHz(slots[i]), amp);
        if (echoAmp > 0.f) play(t, in, start + echoDelay, length, midiHz(slots[i]), amp * echoAmp);
    }
}

void playPads(Track& t, const Instrument& pad, const Tempo& tempo, const std::vector<Chord>& chords, float amp) {
    // Releases ring on into the next bar; the chord's bass is not played here.
    for (size_t b = 0; b < chords.size(); ++b)
        for (int n : chords[b].notes) play(t, pad, b * tempo.bar(), tempo.bar(), midiHz(n), amp);
}

} // namespace hw::synth
