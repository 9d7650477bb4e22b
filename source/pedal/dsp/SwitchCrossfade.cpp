/*
 * Blends each block of effect output with the dry signal, weighted by a position that moves one
 * step per sample towards whichever end the switch asks for. beginBlock sets the direction and
 * wakes a stopped engine; apply, called after it, blends the samples and carries the position over
 * to the next block.
 */
#include "SwitchCrossfade.h"

#include <algorithm>
#include <cmath>

namespace pedal
{
void SwitchCrossfade::prepare (int fadeSamples, int warmUpSamples)
{
    // At least 1, because apply divides by it and the dry and effect ends must differ.
    fadeLength = std::max (1, fadeSamples);
    warmUpLength = std::max (0, warmUpSamples);
    snapAtNextBlock = true;
}

bool SwitchCrossfade::beginBlock (bool switchedIn)
{
    target = switchedIn;

    if (snapAtNextBlock)
    {
        snapAtNextBlock = false;
        fadePosition = switchedIn ? fadeLength : 0;
        warmUpRemaining = 0;
        running = switchedIn;
        return false;
    }

    // A switch reversed mid-fade returns here, so the fade turns back from its current position
    // without a restart or second warm-up.
    if (running || ! switchedIn)
        return false;

    running = true;
    fadePosition = 0;
    warmUpRemaining = warmUpLength;
    return true;
}

void SwitchCrossfade::apply (juce::AudioBuffer<float>& wet, int startSample, const juce::AudioBuffer<float>& dry,
                             int numSamples, int numChannels)
{
    if (! running)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            wet.copyFrom (channel, startSample, dry, channel, 0, numSamples);
        return;
    }

    if (target && fadePosition == fadeLength)
        return;

    const auto step = target ? 1 : -1;
    const auto inverseLength = 1.0f / (float) fadeLength;

    // Every channel follows the same course of the fade from the block's starting point.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* out = wet.getWritePointer (channel, startSample);
        const auto* in = dry.getReadPointer (channel);
        int position = fadePosition;
        int warmUp = warmUpRemaining;

        for (int sample = 0; sample < numSamples; ++sample)
        {
            if (warmUp > 0)
                --warmUp;
            else
                position = std::clamp (position + step, 0, fadeLength);

            // NaN times a zero gain is still NaN: a non-finite dry sample blends as silence.
            const auto dry = std::isfinite (in[sample]) ? in[sample] : 0.0f;

            if (position == 0)
                out[sample] = dry;
            else if (position < fadeLength)
                out[sample] = dry + (float) position * inverseLength * (out[sample] - dry);
        }
    }

    // Advances the members as the loop advanced its copies: with 10 warm-up samples left and a
    // block of 64, the position moves 54 steps.
    const auto warmed = std::min (warmUpRemaining, numSamples);
    warmUpRemaining -= warmed;
    fadePosition = std::clamp (fadePosition + step * (numSamples - warmed), 0, fadeLength);

    // Stopping only at full dry lets the fade-out finish, and makes the next switch-in start from
    // rest.
    if (! target && fadePosition == 0)
        running = false;
}
} // namespace pedal
