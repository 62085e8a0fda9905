/*
 * Holds one channel of samples in whichever form it was given and converts on read. The sample
 * reads all go through makeSamples first, which for a deferred clip runs the maker once and
 * publishes the result through made_. Name, rate and length are fixed at construction and never
 * trigger it.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {
int validRate(int rate) { return rate > 0 ? rate : 1; }

int16_t toInt16Sample(float v) {
    if (!(v == v)) return 0;  // NaN reads as silence
    // Scaling by 32767 on both sides keeps the range symmetric: 0.5 becomes 16383.5 and rounds to
    // 16384, and -1 gives -32767, so -32768 is never produced.
    return static_cast<int16_t>(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f));
}
} // namespace

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)),
      sampleRate_(validRate(sampleRate)),
      count_(static_cast<int64_t>(samples.size())),
      floats_(std::move(samples)),
      made_(true) {}

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<int16_t> samples)
    : name_(std::move(name)),
      sampleRate_(validRate(sampleRate)),
      count_(static_cast<int64_t>(samples.size())),
      ints_(std::move(samples)),
      made_(true) {}

// made_ is declared after make_, so its initialiser tests the maker already moved into the member.
AudioClip::AudioClip(std::string name, int sampleRate, int64_t sampleCount, std::function<std::vector<float>()> make)
    : name_(std::move(name)),
      sampleRate_(validRate(sampleRate)),
      count_(std::max<int64_t>(sampleCount, 0)),
      make_(std::move(make)),
      made_(!make_) {
    // Without a maker the clip is silence of the given length, made now.
    if (!make_) floats_.assign(static_cast<size_t>(count_), 0.f);
}

void AudioClip::makeSamples() const {
    // This acquire pairs with the release store below: a thread that sees true also sees the
    // filled floats_ and can skip the once_flag.
    if (made_.load(std::memory_order_acquire)) return;
    std::call_once(once_, [this] {
        floats_ = make_();
        // The length was promised before the samples existed, so it wins over the maker.
        floats_.resize(static_cast<size_t>(count_), 0.f);
        made_.store(true, std::memory_order_release);
    });
}

std::span<const float> AudioClip::floatSamples() const {
    makeSamples();
    return floats_;
}

std::span<const int16_t> AudioClip::int16Samples() const {
    makeSamples();
    return ints_;
}

float AudioClip::sample(int64_t i) const {
    makeSamples();
    if (!floats_.empty()) {
        const float v = floats_[static_cast<size_t>(i)];
        return v == v ? std::clamp(v, -1.f, 1.f) : 0.f;
    }
    // A stored -32768 would read slightly below -1, hence the floor.
    return std::max(-1.f, static_cast<float>(ints_[static_cast<size_t>(i)]) / 32767.f);
}

std::vector<int16_t> AudioClip::toInt16() const {
    makeSamples();
    if (floats_.empty()) return ints_;
    std::vector<int16_t> out(floats_.size());
    std::transform(floats_.begin(), floats_.end(), out.begin(), toInt16Sample);
    return out;
}

} // namespace hw
