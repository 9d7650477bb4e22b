#include "ResonatorBank.h"
#include "Saturation.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vornhale
{
namespace
{
// Lower modes sound louder, as the cavity's spectrum falls with frequency.
constexpr float resonatorWeights[ResonatorBank::count] = { 1.0f, 0.8f, 0.65f, 0.55f, 0.45f };
constexpr double dampingCutoffHz = 1200.0;

// The bank's ringing joins the signal at this level for a field of 1.
constexpr float ringLevel = 0.3f;

// Room in each line beyond one period, for the interpolating read.
constexpr int lineMargin = 8;

// Longest run of samples the resonators are taken through at a time (processBlock).
constexpr int maxTile = 64;
} // namespace

void ResonatorBank::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    for (std::size_t resonator = 0; resonator < count; ++resonator)
    {
        lines[resonator].setSize ((int) (sampleRate / resonatorFrequencies[resonator]) + lineMargin);

        // A comb of quality Q loses e^(-π/Q) of its amplitude per round trip.
        feedback[resonator] = (float) std::exp (-juce::MathConstants<double>::pi / resonatorQ[resonator]);
    }

    dampCoeff = 1.0f - (float) std::exp (-juce::MathConstants<double>::twoPi * dampingCutoffHz / sampleRate);
    clear();
}

void ResonatorBank::clear()
{
    for (std::size_t resonator = 0; resonator < count; ++resonator)
    {
        lines[resonator].clear();
        dampState[resonator] = 0.0f;
    }
}

std::array<float, ResonatorBank::count> ResonatorBank::loopDelays() const
{
    std::array<float, count> delays;
    for (std::size_t resonator = 0; resonator < delays.size(); ++resonator)
        delays[resonator] = (float) (sampleRate / resonatorFrequencies[resonator]);
    return delays;
}

void ResonatorBank::processBlock (float* samples, const float* levels, int numSamples, const ModeSettings& mode)
{
    if (! mode.resonatorsEnabled)
        return;

    const auto delays = loopDelays();
    const int tile = std::clamp ((int) *std::min_element (delays.begin(), delays.end()) - 1, 1, maxTile);

    for (int start = 0; start < numSamples; start += tile)
    {
        const int length = std::min (tile, numSamples - start);
        float* const x = samples + start;
        float sums[maxTile];

        runTile (x, sums, length, delays);

        for (int i = 0; i < length; ++i)
            x[i] = x[i] + levels[start + i] * ringLevel * sums[i];
    }
}

float ResonatorBank::process (float x, const std::array<float, count>& delays)
{
    float sum;
    runTile (&x, &sum, 1, delays);
    return sum;
}

void ResonatorBank::runTile (const float* input, float* sums, int numSamples, const std::array<float, count>& delays)
{
    // The taps one loop behind the writes. No read of the run reaches a sample written in it, so
    // they are all taken ahead of the loops' recursions.
    float taps[count][maxTile];
    for (std::size_t resonator = 0; resonator < count; ++resonator)
        lines[resonator].readAhead (delays[resonator], numSamples, taps[resonator]);

    float damped[count];
    std::copy (std::begin (dampState), std::end (dampState), damped);

    for (int i = 0; i < numSamples; ++i)
    {
        float sum = 0.0f;

        for (std::size_t resonator = 0; resonator < count; ++resonator)
        {
            // The tap through the loop's one-pole low-pass, fed back with the input.
            damped[resonator] += (taps[resonator][i] - damped[resonator]) * dampCoeff;
            lines[resonator].write (damped[resonator] * feedback[resonator] + input[i]);
            sum += resonatorWeights[resonator] * damped[resonator];
        }

        sums[i] = sum;
    }

    for (std::size_t resonator = 0; resonator < count; ++resonator)
    {
        dampState[resonator] = damped[resonator];

        // The loop's saturation, over what this run wrote.
        lines[resonator].processLastWritten (numSamples, saturateInPlace);
    }
}
} // namespace vornhale
