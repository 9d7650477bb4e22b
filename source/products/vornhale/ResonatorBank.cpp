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

// One step of a write position round a line of the given length.
int advanced (int writePos, int length)
{
    return writePos + 1 == length ? 0 : writePos + 1;
}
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

float ResonatorBank::damp (const float* line, int length, int writePos, float delay, float& state, float coeff)
{
    float readPos = (float) writePos - delay;
    while (readPos < 0.0f)
        readPos += (float) length;

    const int index = (int) readPos;
    const int nextIndex = index + 1 == length ? 0 : index + 1;
    const float tap = line[index] + (line[nextIndex] - line[index]) * (readPos - (float) index);

    state += (tap - state) * coeff;
    return state;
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
        float* const line = lines[k].data();
        const int length = (int) lines[k].size();
        const float z = damp (line, length, writePos[k], delays[(std::size_t) k], dampState[k], dampCoeff);
        line[writePos[k]] = saturate (z * feedback[k] + x);
        writePos[k] = advanced (writePos[k], length);
        sum += resonatorWeights[k] * z;
    }

    return sum;
}

void ResonatorBank::runTile (int k, const float* input, float* sums, int numSamples, float delay)
{
    float* const line = lines[k].data();
    const int length = (int) lines[k].size();
    const float gain = feedback[k];
    const float weight = resonatorWeights[k];
    const float coeff = dampCoeff;
    const int firstWrite = writePos[k];
    int w = firstWrite;
    float z = dampState[k];

    for (int j = 0; j < numSamples; ++j)
    {
        damp (line, length, w, delay, z, coeff);
        line[w] = z * gain + input[j];
        w = advanced (w, length);
        sums[j] += weight * z;
    }

    writePos[k] = w;
    dampState[k] = z;

    // The loop's saturation, over the stretch just written, which may wrap round the line's end.
    const int beforeEnd = std::min (numSamples, length - firstWrite);
    saturateInPlace (line + firstWrite, beforeEnd);
    saturateInPlace (line, numSamples - beforeEnd);
}
