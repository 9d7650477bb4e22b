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
        // A comb of quality Q loses e^(-π/Q) of its amplitude per round trip.
        feedback[k] = (float) std::exp (-juce::MathConstants<double>::pi / resonatorQ[(std::size_t) k]);
    }

    dampCoeff = 1.0f - (float) std::exp (-juce::MathConstants<double>::twoPi * dampingCutoffHz / sampleRate);
    clear();
}

void ResonatorBank::clear()
{
    for (int k = 0; k < count; ++k)
    {
        std::fill (lines[k].begin(), lines[k].end(), 0.0f);
        writePos[k] = 0;
        dampState[k] = 0.0f;
    }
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

    // Tiles that the shortest loop outlasts, so that no read in a tile reaches a sample written
    // in it: the loops' saturations can then wait for the end of the tile and run as one batch.
    const int tile = std::clamp ((int) *std::min_element (delays.begin(), delays.end()) - 1, 1, maxTile);

    for (int start = 0; start < numSamples; start += tile)
    {
        const int length = std::min (tile, numSamples - start);
        float* const x = samples + start;
        float sums[maxTile];

        runTile (x, sums, length, delays);

        for (int j = 0; j < length; ++j)
            x[j] = x[j] + levels[start + j] * 0.3f * sums[j];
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
    // The five loops' damping recursions are independent: run side by side, sample by sample,
    // the processor overlaps them. Their state stays in locals over the tile.
    float* lineData[count];
    int lengths[count];
    int firstWrite[count];
    int w[count];
    float z[count];

    for (int k = 0; k < count; ++k)
    {
        lineData[k] = lines[k].data();
        lengths[k] = (int) lines[k].size();
        firstWrite[k] = writePos[k];
        w[k] = writePos[k];
        z[k] = dampState[k];
    }

    for (int j = 0; j < numSamples; ++j)
    {
        float sum = 0.0f;

        for (int k = 0; k < count; ++k)
        {
            damp (lineData[k], lengths[k], w[k], delays[(std::size_t) k], z[k], dampCoeff);
            lineData[k][w[k]] = z[k] * feedback[k] + input[j];
            w[k] = advanced (w[k], lengths[k]);
            sum += resonatorWeights[k] * z[k];
        }

        sums[j] = sum;
    }

    for (int k = 0; k < count; ++k)
    {
        writePos[k] = w[k];
        dampState[k] = z[k];

        // The loop's saturation, over the stretch just written, which may wrap round the line's end.
        const int beforeEnd = std::min (numSamples, lengths[k] - firstWrite[k]);
        saturateInPlace (lineData[k] + firstWrite[k], beforeEnd);
        saturateInPlace (lineData[k], numSamples - beforeEnd);
    }
}
