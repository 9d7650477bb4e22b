#include "DemoPhrase.h"

#include "PluckedString.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pedal
{
namespace
{
constexpr juce::int64 demoPhraseSeed = 0x566f726e68616c65; // fixed, so the phrase never changes
constexpr double demoPhraseSeconds = 7.0;
constexpr float demoPhrasePeakLevel = 0.5f; // -6 dBFS, a healthy pickup level into a pedal

const std::vector<PluckedNote>& phrase()
{
    // E minor pentatonic run, then the open E minor chord strummed downwards.
    static const std::vector<PluckedNote> notes {
        { 0.00, 164.81, 0.33, 0.9f, 2.0 }, { 0.35, 196.00, 0.33, 0.8f, 2.0 }, { 0.70, 220.00, 0.33, 0.85f, 2.0 },
        { 1.05, 246.94, 0.52, 0.9f, 2.2 }, { 1.60, 293.66, 0.33, 0.8f, 2.0 }, { 1.95, 329.63, 0.95, 1.0f, 2.4 },
        { 3.00, 82.41, 3.6, 1.0f, 4.0 },   { 3.012, 123.47, 3.6, 0.9f, 3.6 }, { 3.024, 164.81, 3.6, 0.85f, 3.4 },
        { 3.036, 196.00, 3.6, 0.8f, 3.2 }, { 3.048, 246.94, 3.6, 0.8f, 3.0 }, { 3.060, 329.63, 3.6, 0.75f, 2.8 },
    };
    return notes;
}

// A pickup into an amplifier input: no deep lows, a soft treble roll-off.
void colourLikeAPickup (float* samples, int numSamples, double sampleRate)
{
    const auto highPass = (float) std::exp (-juce::MathConstants<double>::twoPi * 70.0 / sampleRate);
    const auto lowPass = (float) std::exp (-juce::MathConstants<double>::twoPi * 4500.0 / sampleRate);
    float lastInput = 0.0f;
    float highPassed = 0.0f;
    float lowPassed = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        highPassed = highPass * (highPassed + samples[i] - lastInput);
        lastInput = samples[i];
        lowPassed = highPassed + lowPass * (lowPassed - highPassed);
        samples[i] = lowPassed;
    }
}
} // namespace

juce::AudioBuffer<float> synthesiseDemoPhrase (double sampleRate)
{
    const auto numSamples = (int) std::lround (demoPhraseSeconds * sampleRate);
    juce::AudioBuffer<float> audio (1, numSamples);
    audio.clear();
    auto* samples = audio.getWritePointer (0);
    juce::Random random (demoPhraseSeed);
    pluckPhrase (phrase(), samples, numSamples, sampleRate, random);

    colourLikeAPickup (samples, numSamples, sampleRate);

    // A short fade at the end keeps the last ring from stopping with a click.
    const auto fadeLength = (int) (0.05 * sampleRate);
    audio.applyGainRamp (numSamples - fadeLength, fadeLength, 1.0f, 0.0f);
    audio.applyGain (demoPhrasePeakLevel / std::max (audio.getMagnitude (0, numSamples), 1.0e-9f));
    return audio;
}
} // namespace pedal
