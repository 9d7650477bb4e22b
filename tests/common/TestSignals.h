#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// The signals the tests play through the pedal, the same for every test program. The noise comes
// from a seeded juce::Random, so that a failing run plays the same again.

// One sample of white noise, evenly spread between -level and level.
inline float noiseSample (juce::Random& random, float level = 1.0f)
{
    return level * (random.nextFloat() * 2.0f - 1.0f);
}

// Fills every channel, one after the other, with white noise: random goes on where it stopped, so
// that each block of a stream differs.
inline void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float level = 1.0f)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, noiseSample (random, level));
}

// White noise at the given peak level, the same for the same seed.
inline juce::AudioBuffer<float> noiseBuffer (int numChannels, int numSamples, int seed, float level = 0.8f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (seed);
    fillWithNoise (buffer, random, level);
    return buffer;
}

// What makeTestSignal plays; the defaults are the signal most tests use.
struct TestSignalShape
{
    double frequency = 220.0; // of the first channel; the second plays twice it, and so on
    double decayPerSecond = 2.0;
    double toneLevel = 0.6;
    float noiseLevel = 0.05f;
    int seed = 1234;
};

// A deterministic decaying tone under noise, different on every channel so that a swapped or
// copied channel shows.
inline juce::AudioBuffer<float> makeTestSignal (int numChannels, int numSamples, double sampleRate, const TestSignalShape& shape = {})
{
    juce::AudioBuffer<float> audio (numChannels, numSamples);
    juce::Random random (shape.seed);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto frequency = shape.frequency * (channel + 1);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto tone = std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate)
                              * std::exp (-shape.decayPerSecond * i / sampleRate);
            audio.setSample (channel, i, (float) (shape.toneLevel * tone) + noiseSample (random, shape.noiseLevel));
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

// What a plain delay of whole samples makes of the input, as long as the input unless a length is
// given: silence first, then the input, then silence again.
inline juce::AudioBuffer<float> delayedCopy (const juce::AudioBuffer<float>& input, int delay, int length = -1)
{
    juce::AudioBuffer<float> delayed (input.getNumChannels(), length < 0 ? input.getNumSamples() : length);
    delayed.clear();
    const auto copied = std::min (input.getNumSamples(), delayed.getNumSamples() - delay);
    for (int channel = 0; channel < input.getNumChannels() && copied > 0; ++channel)
        delayed.copyFrom (channel, delay, input, channel, 0, copied);
    return delayed;
}
