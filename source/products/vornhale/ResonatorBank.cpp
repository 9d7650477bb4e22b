#include "ResonatorBank.h"
#include "Saturation.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
// Lower modes sound louder, as the cavity's spectrum falls with frequency.
constexpr float resonatorWeights[ResonatorBank::count] = { 1.0f, 0.8f, 0.65f, 0.55f, 0.45f };
constexpr double dampingCutoffHz = 1200.0;

// Longest run of samples a resonator is taken through at a time (processBlock).
constexpr int maxTile = 64;
} // namespace

void ResonatorBank::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    for (int k = 0; k < count; ++k)
    {
        // One period of the resonance plus room for the interpolating read.
        lines[k].assign ((std::size_t) (sampleRate / resonatorFrequencies[(std::size_t) k]) + 8, 0.0f);
        writePos[k] = 0;
        dampState[k] = 0.0f;
        // A comb of quality Q loses e^(-π/Q) of its amplitude per round trip.
        feedback[k] = (float) std::exp (-juce::MathConstants<double>::pi / resonatorQ[(std::size_t) k]);
    }

    dampCoeff = 1.0f - (float) std::exp (-juce::MathConstants<double>::twoPi * dampingCutoffHz / sampleRate);
}

std::array<float, ResonatorBank::count> ResonatorBank::loopDelays() const
{
    std::array<float, count> delays;
    for (std::size_t k = 0; k < delays.size(); ++k)
        delays[k] = (float) (sampleRate / resonatorFrequencies[k]);
    return delays;
}

float ResonatorBank::damp (int k, float delay)
{
    const auto& line = lines[k];
    const int length = (int) line.size();

    float readPos = (float) writePos[k] - delay;
    while (readPos < 0.0f)
        readPos += (float) length;

    const int index = (int) readPos;
    const int nextIndex = index + 1 == length ? 0 : index + 1;
    const float tap = line[(std::size_t) index] + (line[(std::size_t) nextIndex] - line[(std::size_t) index]) * (readPos - (float) index);

    dampState[k] += (tap - dampState[k]) * dampCoeff;
    return dampState[k];
}

void ResonatorBank::advance (int k)
{
    if (++writePos[k] == (int) lines[k].size())
        writePos[k] = 0;
}

void ResonatorBank::processBlock (float* samples, const float* levels, int numSamples)
{
    const auto delays = loopDelays();

    // Resonator by resonator over tiles that the shortest loop outlasts: each loop's damping then
    // runs as one short recursion and its saturations as one batch, while the weighted sum still
    // adds the resonators in their order.
    const int tile = std::clamp ((int) *std::min_element (delays.begin(), delays.end()) - 1, 1, maxTile);

    for (int start = 0; start < numSamples; start += tile)
    {
        const int length = std::min (tile, numSamples - start);
        float* const x = samples + start;
        float sums[maxTile] = {};

        for (int k = 0; k < count; ++k)
            runTile (k, x, sums, length, delays[(std::size_t) k]);

        for (int j = 0; j < length; ++j)
            x[j] = x[j] + levels[start + j] * 0.3f * sums[j];
    }
}

float ResonatorBank::process (float x, const std::array<float, count>& delays)
{
    float sum = 0.0f;

    for (int k = 0; k < count; ++k)
    {
        const float z = damp (k, delays[(std::size_t) k]);
        lines[k][(std::size_t) writePos[k]] = saturate (z * feedback[k] + x);
        advance (k);
        sum += resonatorWeights[k] * z;
    }

    return sum;
}

void ResonatorBank::runTile (int k, const float* input, float* sums, int numSamples, float delay)
{
    float* const line = lines[k].data();
    const int firstWrite = writePos[k];

    for (int j = 0; j < numSamples; ++j)
    {
        const float z = damp (k, delay);
        line[writePos[k]] = z * feedback[k] + input[j];
        advance (k);
        sums[j] += resonatorWeights[k] * z;
    }

    // The loop's saturation, over the stretch just written, which may wrap round the line's end.
    const int beforeEnd = std::min (numSamples, (int) lines[k].size() - firstWrite);
    saturateInPlace (line + firstWrite, beforeEnd);
    saturateInPlace (line, numSamples - beforeEnd);
}
