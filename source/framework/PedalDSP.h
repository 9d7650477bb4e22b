#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The effect engine behind a pedal. The processor feeds it every parameter by its position in the
// definition's parameter list at the start of each block, then lets it process the block in place.
class PedalDSP
{
public:
    virtual ~PedalDSP() = default;

    // Everything the engine will use while processing is obtained here; hosts may call it again
    // with another rate or block size, and the engine then starts over from rest.
    virtual void prepare (double sampleRate, int maxBlockSize) = 0;

    // Unknown indices are ignored. Values are plain (denormalised) parameter values.
    virtual void setParameter (int index, float value) = 0;

    virtual void process (juce::AudioBuffer<float>& buffer) = 0;

    // Must hold for every block until the next prepare: the host is told it once.
    virtual int getLatencySamples() const = 0;
};
