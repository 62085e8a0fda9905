#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {
int validRate(int rate) { return rate > 0 ? rate : 1; }

int16_t toInt16Sample(float v) {
    if (!(v == v)) return 0;  // NaN reads as silence
    return static_cast<int16_t>(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f));
}
} // namespace

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)), sampleRate_(validRate(sampleRate)), floats_(std::move(samples)) {}

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<int16_t> samples)
    : name_(std::move(name)), sampleRate_(validRate(sampleRate)), ints_(std::move(samples)) {}

int64_t AudioClip::sampleCount() const {
    return static_cast<int64_t>(floats_.empty() ? ints_.size() : floats_.size());
}

float AudioClip::sample(int64_t i) const {
    if (!floats_.empty()) {
        const float v = floats_[static_cast<size_t>(i)];
        return v == v ? std::clamp(v, -1.f, 1.f) : 0.f;
    }
    return std::max(-1.f, static_cast<float>(ints_[static_cast<size_t>(i)]) / 32767.f);
}

std::vector<int16_t> AudioClip::toInt16() const {
    if (floats_.empty()) return ints_;
    std::vector<int16_t> out(floats_.size());
    std::transform(floats_.begin(), floats_.end(), out.begin(), toInt16Sample);
    return out;
}

} // namespace hw
