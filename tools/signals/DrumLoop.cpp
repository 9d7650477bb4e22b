#include "DrumLoop.h"

#include <algorithm>
#include <cmath>

namespace pedal
{
namespace
{
constexpr juce::int64 drumLoopSeed = 0x4472756d; // fixed, so the loop never changes
constexpr double loopSeconds = 7.0;
constexpr float drumLoopPeakLevel = 0.5f; // -6 dBFS
constexpr double sixteenthSeconds = 60.0 / 100.0 / 4.0;

enum class Drum { kick, snare, hat };

// A kick: a sine whose pitch falls from 140 to 50 Hz as it decays, with a click on the beater.
void addKick (float* samples, int numSamples, double sampleRate, float velocity)
{
    double phase = 0.0;
    const auto length = std::min (numSamples, (int) (0.5 * sampleRate));

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;
        const auto frequency = 50.0 + 90.0 * std::exp (-t / 0.04);
        phase += juce::MathConstants<double>::twoPi * frequency / sampleRate;
        const auto click = i < (int) (0.002 * sampleRate) ? 0.3 * (1.0 - i / (0.002 * sampleRate)) : 0.0;
        samples[i] += velocity * (float) (std::sin (phase) * std::exp (-t / 0.18) + click);
    }
}

// A snare: a 190 Hz body under a burst of noise through a one-pole band of the wires' rattle.
void addSnare (float* samples, int numSamples, double sampleRate, float velocity, juce::Random& random)
{
    const auto length = std::min (numSamples, (int) (0.35 * sampleRate));
    const auto smoothing = (float) std::exp (-juce::MathConstants<double>::twoPi * 6000.0 / sampleRate);
    float lowPassed = 0.0f, previous = 0.0f;

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;
        const auto noise = random.nextFloat() * 2.0f - 1.0f;
        lowPassed = noise + smoothing * (lowPassed - noise);
        const auto wires = lowPassed - previous;   // above the body
        previous = lowPassed;
        const auto body = std::sin (juce::MathConstants<double>::twoPi * 190.0 * t) * std::exp (-t / 0.06);
        samples[i] += velocity * (float) (0.6 * body + 1.6 * wires * std::exp (-t / 0.09));
    }
}

// A closed hi-hat: a short burst of bright noise.
void addHat (float* samples, int numSamples, double sampleRate, float velocity, juce::Random& random)
{
    const auto length = std::min (numSamples, (int) (0.06 * sampleRate));
    float previous = 0.0f;

    for (int i = 0; i < length; ++i)
    {
        const auto noise = random.nextFloat() * 2.0f - 1.0f;
        const auto bright = noise - previous;
        previous = noise;
        samples[i] += velocity * 0.35f * bright * (float) std::exp (-(i / sampleRate) / 0.015);
    }
}
} // namespace

juce::AudioBuffer<float> synthesiseDrumLoop (double sampleRate)
{
    const auto numSamples = (int) std::lround (loopSeconds * sampleRate);
    juce::AudioBuffer<float> audio (1, numSamples);
    audio.clear();
    auto* samples = audio.getWritePointer (0);
    juce::Random random (drumLoopSeed);

    // One bar in sixteenths: kick on 1 and the "and" of 3, snare on 2 and 4, hats on every eighth.
    const char* pattern[] { "k h", "", "h", "", "s h", "", "h", "", "h", "", "k h", "", "s h", "", "h", "k" };
    const auto bars = (int) std::ceil (loopSeconds / (16 * sixteenthSeconds));

    for (int bar = 0; bar < bars; ++bar)
        for (int step = 0; step < 16; ++step)
        {
            const auto start = (int) std::lround ((bar * 16 + step) * sixteenthSeconds * sampleRate);
            if (start >= numSamples)
                continue;

            const juce::String hits (pattern[step]);
            const auto velocity = step % 4 == 0 ? 1.0f : 0.85f;
            if (hits.containsChar ('k'))
                addKick (samples + start, numSamples - start, sampleRate, velocity);
            if (hits.containsChar ('s'))
                addSnare (samples + start, numSamples - start, sampleRate, velocity, random);
            if (hits.containsChar ('h'))
                addHat (samples + start, numSamples - start, sampleRate, velocity, random);
        }

    const auto fadeLength = (int) (0.05 * sampleRate);
    audio.applyGainRamp (numSamples - fadeLength, fadeLength, 1.0f, 0.0f);
    audio.applyGain (drumLoopPeakLevel / std::max (audio.getMagnitude (0, numSamples), 1.0e-9f));
    return audio;
}
} // namespace pedal
