#pragma once
// A sound clip: one channel of samples at a sample rate, stored as floats or as 16-bit ints.
// Clips are immutable once made and shared by pointer: sources, the clip library and the
// audio device hold them as AudioClipPtr, so a clip lives as long as anything plays it.
// A clip may be deferred: its length is known at once and its samples are made the first time
// anything reads them, so code that only times a clip never pays for making it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace hw {

class AudioClip {
public:
    // Float samples are expected in [-1, 1]; values outside are clamped when read.
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);
    AudioClip(std::string name, int sampleRate, std::vector<int16_t> samples);
    // A deferred clip of `sampleCount` samples (negative reads 0): `make` runs once, on the first
    // read of a sample, from whichever thread reads first; what it returns is cut or padded
    // with silence to `sampleCount`.
    AudioClip(std::string name, int sampleRate, int64_t sampleCount, std::function<std::vector<float>()> make);

    const std::string& name() const { return name_; }
    // Samples per second (> 0).
    int sampleRate() const { return sampleRate_; }
    // Known without making the samples.
    int64_t sampleCount() const { return count_; }
    // Duration in seconds: sampleCount / sampleRate.
    double length() const { return static_cast<double>(sampleCount()) / sampleRate_; }
    // True once the samples exist: always for a clip made from samples, after the first read
    // for a deferred one.
    bool hasSamples() const { return made_.load(std::memory_order_acquire); }
    // The reads below make a deferred clip's samples first.
    // Sample i (0 <= i < sampleCount) as a float in [-1, 1], whatever the storage.
    float sample(int64_t i) const;
    // The stored form: exactly one of these is non-empty for a clip with samples.
    std::span<const float> floatSamples() const;
    std::span<const int16_t> int16Samples() const;
    // The samples as 16-bit ints (a copy for float clips), for uploading to a device.
    std::vector<int16_t> toInt16() const;

private:
    void makeSamples() const;

    std::string name_;
    int sampleRate_;
    int64_t count_;
    // Set once by makeSamples for a deferred clip; read-only afterwards.
    mutable std::vector<float> floats_;
    std::vector<int16_t> ints_;
    std::function<std::vector<float>()> make_;
    mutable std::once_flag once_;
    mutable std::atomic<bool> made_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

} // namespace hw
