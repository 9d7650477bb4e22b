#include "BassPhrase.h"

#include "PluckedString.h"

#include <algorithm>
#include <cmath>

namespace pedal
{
namespace
{
constexpr juce::int64 bassLineSeed = 0x42617373; // fixed, so the line never changes
constexpr double bassLineSeconds = 7.0;
constexpr float bassLinePeakLevel = 0.5f; // -6 dBFS
constexpr double beatSeconds = 60.0 / 100.0;

std::vector<PluckedNote> bassLine()
{
    // Two bars of eighth notes, twice: E1 E1 G1 E1 A1 A1 B1 D2, then D2 D2 B1 A1 G1 A1 B1 E1.
    const double pitches[] { 41.20, 41.20, 49.00, 41.20, 55.00, 55.00, 61.74, 73.42,
                             73.42, 73.42, 61.74, 55.00, 49.00, 55.00, 61.74, 41.20 };
    std::vector<PluckedNote> notes;
    const auto eighth = beatSeconds / 2.0;

    for (int repeat = 0; repeat < 2; ++repeat)
        for (int step = 0; step < 16; ++step)
        {
            const auto start = (repeat * 16 + step) * eighth;
            const auto accent = step % 4 == 0 ? 1.0f : 0.8f;
            notes.push_back ({ start, pitches[step], eighth * 0.9, accent, 2.5 });
        }

    return notes;
}

// A bass pickup into a DI: the string's own lows, a gentle treble roll-off.
void roundOffTheTop (float* samples, int numSamples, double sampleRate)
{
    const auto lowPass = (float) std::exp (-juce::MathConstants<double>::twoPi * 2500.0 / sampleRate);
    float lowPassed = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        lowPassed = samples[i] + lowPass * (lowPassed - samples[i]);
        samples[i] = lowPassed;
    }
}
} // namespace

juce::AudioBuffer<float> synthesiseBassPhrase (double sampleRate)
{
    const auto numSamples = (int) std::lround (bassLineSeconds * sampleRate);
    juce::AudioBuffer<float> audio (1, numSamples);
    audio.clear();
    auto* samples = audio.getWritePointer (0);

    // Plucked nearer the bridge than a guitar, for a bass's brighter attack over its low partials.
    juce::Random random (bassLineSeed);
    pluckPhrase (bassLine(), samples, numSamples, sampleRate, random, 0.12);
    roundOffTheTop (samples, numSamples, sampleRate);

    const auto fadeLength = (int) (0.05 * sampleRate);
    audio.applyGainRamp (numSamples - fadeLength, fadeLength, 1.0f, 0.0f);
    audio.applyGain (bassLinePeakLevel / std::max (audio.getMagnitude (0, numSamples), 1.0e-9f));
    return audio;
}
} // namespace pedal
