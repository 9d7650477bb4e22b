#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// The signals the tests play through the pedal, the same for every test program.

// A deterministic decaying tone under noise, different on every channel so that a swapped or
// copied channel shows.
inline juce::AudioBuffer<float> makeTestSignal (int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> audio (numChannels, numSamples);
    juce::Random random (1234);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto frequency = 220.0 * (channel + 1);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto tone = std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate) * std::exp (-2.0 * i / sampleRate);
            audio.setSample (channel, i, (float) (0.6 * tone) + 0.1f * (random.nextFloat() - 0.5f));
        }
    }

    return audio;
}

// A plucked low string, rich in harmonics, decaying over about a second; quieter on every channel
// after the first, so that a swapped channel shows.
inline juce::AudioBuffer<float> pluckedTone (int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> tone (numChannels, numSamples);
    for (int sample = 0; sample < numSamples; ++sample)
    {
        const auto t = sample / sampleRate;
        double value = 0.0;
        for (int harmonic = 1; harmonic <= 12; ++harmonic)
            value += std::sin (juce::MathConstants<double>::twoPi * 110.0 * harmonic * t) / harmonic;
        for (int channel = 0; channel < numChannels; ++channel)
            tone.setSample (channel, sample, (float) (0.4 * value * std::exp (-1.5 * t) * (channel == 0 ? 1.0 : 0.8)));
    }
    return tone;
}
