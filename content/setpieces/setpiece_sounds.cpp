/*
 * Makes the set pieces' sounds from filtered noise and decaying tones, each written into a Track
 * by its own function; registering gives the clip library a callback that makes the samples, not
 * the samples themselves.
 */
#include "content/setpieces/setpiece_sounds.h"

#include "engine/audio/clip_library.h"
#include "engine/audio/clip_synth.h"

using namespace hw::synth;

namespace {

constexpr int kRate = 22050;

std::vector<float> thunder(Track& t) {
    Noise rng(0x7d3bu);
    // The crack: bright noise dying in a fraction of a second.
    noiseBurst(t, rng, 0.0, 0.9f, 0.004, 0.09, BandPass(1800.0, 0.6, t.rate));
    // The roll: low noise in a few swells, each softer and later than the one before.
    LowPass low(180.0, t.rate), lower(90.0, t.rate);
    // Each row is a start in seconds, a loudness and the time in which the swell falls to 1/e. All
    // the rows run through the same two filters.
    const double swells[][3] = {{0.05, 1.0, 0.7}, {0.6, 0.8, 0.9}, {1.5, 0.6, 1.1}, {2.6, 0.4, 1.3}};
    for (const auto& [start, amp, tau] : swells) {
        const int64_t i0 = t.index(start), n = t.size() - i0;
        const double fall = std::exp(-1.0 / (tau * t.rate));
        double level = amp;
        for (int64_t k = 0; k < n; ++k) {
            // Fades each swell in over 0.12 s, so that it rolls in without a click.
            const double rise = std::min(1.0, static_cast<double>(k) / (0.12 * t.rate));
            t.add(i0 + k, static_cast<float>(3.0 * level * rise) * lower(low(rng.next())));
            level *= fall;
        }
    }
    return oneShotFinished(t, 0.95f);
}

std::vector<float> containerSlide(Track& t) {
    Noise rng(0x51dau);
    BandPass scrape(700.0, 3.0, t.rate);
    const int64_t slide = t.index(1.8);
    for (int64_t n = 0; n < slide; ++n) {
        const double x = static_cast<double>(n) / slide;
        // The pitch of the scrape climbs as the container gathers speed.
        if (n % 64 == 0) scrape.tune(600.0 + 900.0 * x, 3.0, t.rate);
        t.add(n, static_cast<float>(0.3 + 0.7 * x) * scrape(rng.next()));
    }
    // The thud falls at 1.8 s, just where the scrape stops; the clip's 2.2 s leave it 0.4 s to die
    // away.
    ring(t, 1.8, 52.0, 1.f, 0.3);
    ring(t, 1.8, 130.0, 0.5f, 0.2);
    noiseBurst(t, rng, 1.8, 0.6f, 0.001, 0.06, LowPass(900.0, t.rate));
    return oneShotFinished(t, 0.9f);
}

void add(const char* name, double seconds, std::vector<float> (*fill)(Track&)) {
    // The clip and the Track inside the callback must agree on this count, so it is worked out
    // once and captured.
    const int64_t samples = samplesOf(seconds, kRate);
    hw::ClipLibrary::get().add(std::make_shared<hw::AudioClip>(name, kRate, samples, [samples, fill] {
        Track t(kRate, samples, false);
        return fill(t);
    }));
}

} // namespace

void registerSetPieceSounds() {
    static const bool done = [] {
        add("thunder", 4.5, thunder);
        add("container_slide", 2.2, containerSlide);
        return true;
    }();
    (void)done;
}
