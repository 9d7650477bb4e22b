#include "ResonatorBank.h"
#include "Saturation.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstddef>

namespace
{
// Lower modes sound louder, as the cavity's spectrum falls with frequency.
constexpr float resonatorWeights[ResonatorBank::count] = { 1.0f, 0.8f, 0.65f, 0.55f, 0.45f };
constexpr double dampingCutoffHz = 1200.0;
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

void ResonatorBank::processBlock (float* samples, const float* levels, int numSamples)
{
    const auto delays = loopDelays();

    for (int j = 0; j < numSamples; ++j)
        samples[j] = samples[j] + levels[j] * 0.3f * process (samples[j], delays);
}

float ResonatorBank::process (float x, const std::array<float, count>& delays)
{
    float sum = 0.0f;

    for (int k = 0; k < count; ++k)
    {
        auto& line = lines[k];
        const int length = (int) line.size();

        float readPos = (float) writePos[k] - delays[(std::size_t) k];
        while (readPos < 0.0f)
            readPos += (float) length;

        const int index = (int) readPos;
        const int nextIndex = index + 1 == length ? 0 : index + 1;
        const float tap = line[(std::size_t) index] + (line[(std::size_t) nextIndex] - line[(std::size_t) index]) * (readPos - (float) index);

        dampState[k] += (tap - dampState[k]) * dampCoeff;

        line[(std::size_t) writePos[k]] = saturate (dampState[k] * feedback[k] + x);
        if (++writePos[k] == length)
            writePos[k] = 0;

        sum += resonatorWeights[k] * dampState[k];
    }

    return sum;
}
