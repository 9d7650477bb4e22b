#pragma once

#include "pedal/dsp/DelayLine.h"
#include "ModeSettings.h"

#include <array>

namespace vornhale
{
// The Earth-ionosphere cavity's first five Schumann resonances, in Hz, and the quality factor
// each comb loop is given.
inline constexpr std::array<double, 5> resonatorFrequencies { 7.83, 14.3, 20.8, 27.3, 33.8 };
inline constexpr std::array<double, 5> resonatorQ { 4.0, 4.5, 5.0, 5.5, 6.0 };

// Five feedback comb resonators, one period of their frequency long, each with a one-pole
// low-pass and a saturation inside its loop.
struct ResonatorBank
{
    static constexpr int count = 5;

    pedal::DelayLine<pedal::DelayInterpolation::linear> lines[count];
    float dampState[count] = {};
    float dampCoeff = 0.1f;
    float feedback[count] = {};
    double sampleRate = 44100.0;

    // Sizes and clears the lines for a sample rate.
    void prepare (double newSampleRate);

    // Silences every line and the damping filters, without changing their sizes.
    void clear();

    // The loop lengths in samples at the prepared rate: one period of each resonance.
    std::array<float, count> loopDelays() const;

    // Feeds x to every resonator and returns their weighted sum. The resonators all hear x,
    // never one another.
    float process (float x, const std::array<float, count>& delays);

    // Adds the bank's ringing to each sample, at 0.3 times the sample's level (0..1), in the modes
    // whose resonators sound; in the others the bank holds where it was and the samples pass.
    void processBlock (float* samples, const float* levels, int numSamples, const ModeSettings& mode);

private:
    // Runs the resonators over a run of samples, writing their weighted sums. The run must be
    // shorter than every loop, so that no read reaches a sample written in the same run: the
    // loops' saturations then wait for its end.
    void runTile (const float* input, float* sums, int numSamples, const std::array<float, count>& delays);
};
} // namespace vornhale
