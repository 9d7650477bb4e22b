#pragma once

#include "TestSignals.h"

#include <functional>

// Seconds from the end of a loud burst of noise, 0.3 s of it the same on both channels, until the
// output stays below -90 dBFS (looked for over six seconds); process plays one stereo block in
// place, as the engine or a hosted plug-in does.
inline double secondsOfRingAfterABurst (double sampleRate, int blockSize, int seed,
                                        const std::function<void (juce::AudioBuffer<float>&)>& process)
{
    const int burstLength = (int) (0.3 * sampleRate);
    const int totalLength = burstLength + (int) (6.0 * sampleRate);
    const auto floor = juce::Decibels::decibelsToGain (-90.0f);
    juce::Random random (seed);
    juce::AudioBuffer<float> block (2, blockSize);
    int lastAudible = 0;

    for (int start = 0; start < totalLength; start += blockSize)
    {
        for (int sample = 0; sample < blockSize; ++sample)
        {
            const auto x = start + sample < burstLength ? noiseSample (random) : 0.0f;
            block.setSample (0, sample, x);
            block.setSample (1, sample, x);
        }

        process (block);

        for (int channel = 0; channel < 2; ++channel)
            for (int sample = 0; sample < blockSize; ++sample)
                if (std::abs (block.getSample (channel, sample)) > floor)
                    lastAudible = std::max (lastAudible, start + sample);
    }

    return (lastAudible - burstLength) / sampleRate;
}
