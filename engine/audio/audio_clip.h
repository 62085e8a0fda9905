#pragma once
// A sound clip: one channel of samples at a sample rate, stored as floats or as 16-bit ints.
// Clips are immutable once made and shared by pointer: sources, the clip library and the
// audio device hold them as AudioClipPtr, so a clip lives as long as anything plays it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace hw {

class AudioClip {
public:
    // Float samples are expected in [-1, 1]; values outside are clamped when read.
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);
    AudioClip(std::string name, int sampleRate, std::vector<int16_t> samples);

    const std::string& name() const { return name_; }
    // Samples per second (> 0).
    int sampleRate() const { return sampleRate_; }
    int64_t sampleCount() const;
    // Duration in seconds: sampleCount / sampleRate.
    double length() const { return static_cast<double>(sampleCount()) / sampleRate_; }
    // Sample i (0 <= i < sampleCount) as a float in [-1, 1], whatever the storage.
    float sample(int64_t i) const;
    // The stored form: exactly one of these is non-empty for a clip with samples.
    std::span<const float> floatSamples() const { return floats_; }
    std::span<const int16_t> int16Samples() const { return ints_; }
    // The samples as 16-bit ints (a copy for float clips), for uploading to a device.
    std::vector<int16_t> toInt16() const;

private:
    std::string name_;
    int sampleRate_;
    std::vector<float> floats_;
    std::vector<int16_t> ints_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

} // namespace hw
