#pragma once

#include <vector>

namespace pedal
{
// Short-time spectrum of a signal: power in decibels per frame and frequency bin, from
// Hann-windowed frames of 2^fftOrder samples taken every `hop` samples.
struct Spectrogram
{
    int numFrames = 0;
    int numBins = 0;
    double binHz = 0.0;
    std::vector<float> decibels; // frame-major

    float at (int frame, int bin) const { return decibels[(std::size_t) (frame * numBins + bin)]; }
    float loudest() const;
};

// Sums the power of every channel, so that a stereo file shows both sides at once.
Spectrogram computeSpectrogram (const std::vector<const float*>& channels, int numSamples, double sampleRate,
                                int fftOrder, int hop);
} // namespace pedal
