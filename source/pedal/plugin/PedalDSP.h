#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace pedal
{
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

    // Back to rest, as prepare leaves it, without obtaining memory: called on the audio thread
    // when a pedal that was switched off is switched back in, so that nothing it held from
    // before sounds again.
    virtual void reset() = 0;

    // How long the output can go on sounding after the input falls silent, in seconds, for any
    // setting of the controls at the prepared rate. Hosts that stop processing a silent track
    // keep processing this long, so it must not fall short of the real decay.
    virtual double getTailSeconds() const = 0;
};
} // namespace pedal
