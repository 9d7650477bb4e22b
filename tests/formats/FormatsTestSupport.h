#pragma once

#include "../common/BundleUnderTest.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cmath>

// Runs a short command and gives back its output, standard error included.
inline juce::String outputOf (const juce::StringArray& command, int* exitCode = nullptr)
{
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};

    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    if (exitCode != nullptr)
        *exitCode = (int) process.getExitCode();
    return output;
}

// A plucked string, rich in harmonics, on both sides of a stereo pair.
inline juce::AudioBuffer<float> pluckedTone (int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> tone (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = i / sampleRate;
        double value = 0.0;
        for (int harmonic = 1; harmonic <= 10; ++harmonic)
            value += std::sin (juce::MathConstants<double>::twoPi * 110.0 * harmonic * t) / harmonic;
        for (int channel = 0; channel < 2; ++channel)
            tone.setSample (channel, i, (float) (0.3 * value * std::exp (-2.0 * t)));
    }
    return tone;
}
