/*
 * Runs the effect in place on the host's buffer, in chunks of at most blockSize. Each chunk is
 * summed into mono, which the coil and the resonators rewrite in turn; the rotary stage then makes
 * a stereo pair from it that is mixed back over the buffer. Parameters are only stored when set,
 * and are read at the next process or reset. prepare must come first, since it sizes the working
 * buffers.
 */
#include "VornhaleDSP.h"

#include "products/vornhale/model/CoilTuning.h"
#include "TailEstimate.h"

#include <algorithm>
#include <cstddef>

namespace vornhale
{
VornhaleDSP::VornhaleDSP()
    : oversampling (coilOversamplingStages)
{
}

void VornhaleDSP::prepare (double newSampleRate, int maxBlockSize)
{
    sampleRate = newSampleRate;
    // At least 16, so the chunk loop in process steps forward even when the host announces a block
    // of 0.
    blockSize = std::max (16, maxBlockSize);

    knobs.prepare (sampleRate, blockSize);
    input.prepare (sampleRate);
    oversampling.prepare (blockSize);
    coil.prepare (sampleRate);
    voicing.prepare (sampleRate * coilOversamplingFactor);
    resonators.prepare (sampleRate);
    rotary.prepare (sampleRate);
    // Follows the oversampler and the rotary stage because the latency is the sum of theirs: at 48
    // kHz the rotary part is round (33.6) + 3 = 37 samples.
    dryWet.prepare (getLatencySamples(), blockSize);

    mono.assign ((std::size_t) blockSize, 0.0f);
    wet.setSize (2, wetTile, false, true, false);

    reset();
}

void VornhaleDSP::reset()
{
    knobs.reset();
    input.reset();
    oversampling.reset();
    coil.reset (tuneCoil (currentMode(), parameterValues[VornhaleParameter::frequency], parameterValues[VornhaleParameter::resonance], sampleRate));
    voicing.reset();
    resonators.clear();
    rotary.reset();
    dryWet.reset();
}

int VornhaleDSP::getLatencySamples() const
{
    return juce::roundToInt (oversampling.getLatencyInSamples()) + rotary.getLatencySamples();
}

double VornhaleDSP::getTailSeconds() const
{
    const double latencySeconds = getLatencySamples() / sampleRate;
    double longest = 0.0;
    for (const auto& mode : modeTable)
        longest = std::max (longest, tailSecondsInMode (mode, latencySeconds));
    return longest;
}

void VornhaleDSP::setParameter (int index, float value)
{
    // As unsigned, -1 becomes a huge number, so one comparison turns away indices on both sides of
    // the array.
    if ((unsigned int) index < (unsigned int) std::size (parameterValues))
        parameterValues[index] = value;
}

const ModeSettings& VornhaleDSP::currentMode() const
{
    return modeTable[(std::size_t) resolveModeIndex (parameterValues[VornhaleParameter::mode])];
}

void VornhaleDSP::process (juce::AudioBuffer<float>& buffer)
{
    const int numChannels = std::min (buffer.getNumChannels(), 2);
    const int numSamples = buffer.getNumSamples();

    if (numChannels == 0 || numSamples == 0)
        return;

    // Once per host buffer, not per chunk: with a blockSize of 512, 1000 samples run as 512 and
    // 488 toward the same targets.
    knobs.setTargets (parameterValues);

    for (int start = 0; start < numSamples; start += blockSize)
        processChunk (buffer, numChannels, start, std::min (blockSize, numSamples - start));
}

// Input (with the knobs' ramps advancing in its loop), coil (with its saturation and voicing),
// resonators, rotary speaker, mix: each stage over the whole chunk in turn.
void VornhaleDSP::processChunk (juce::AudioBuffer<float>& buffer, int numChannels, int start, int numSamples)
{
    const auto& mode = currentMode();
    const std::array<float*, 2> channels { buffer.getWritePointer (0, start),
                                           numChannels == 2 ? buffer.getWritePointer (1, start) : nullptr };

    // Fills mono and the knobs' ramps before the later stages read them. The temporary Advancing
    // is destroyed as this statement ends and hands the glides back, so the next chunk carries on
    // from there.
    input.process (channels, numChannels, numSamples, mono.data(), KnobRamps::Advancing (knobs));
    // Must follow the input stage, which has silenced non-finite samples in this same buffer, and
    // precede the mix, which overwrites it.
    dryWet.takeDry (buffer, start, numSamples);

    float* const upsampled = oversampling.processSamplesUp (mono.data(), numSamples);
    coil.process (upsampled, numSamples, { .arc = knobs.ramp (VornhaleParameter::arc),
                                             .frequency = knobs.ramp (VornhaleParameter::frequency),
                                             .resonance = knobs.ramp (VornhaleParameter::resonance) },
                  mode, voicing);
    oversampling.processSamplesDown (mono.data(), numSamples);

    resonators.processBlock (mono.data(), knobs.ramp (VornhaleParameter::field), numSamples, mode);

    // The wet pair goes from the rotary stage to the mix a tile at a time, while it is in the cache.
    float* const left = wet.getWritePointer (0);
    float* const right = wet.getWritePointer (1);
    for (int tileStart = 0; tileStart < numSamples; tileStart += wetTile)
    {
        const int length = std::min (wetTile, numSamples - tileStart);
        // Each tile writes left and right from their start again, so a pair has to be mixed before
        // the next one is made.
        rotary.process (mono.data() + tileStart, knobs.ramp (VornhaleParameter::field) + tileStart, left, right, length, mode,
                        coil.circuit().coilFrequency);
        dryWet.process (channels, numChannels, tileStart, left, right, knobs.ramp (VornhaleParameter::mix), length);
    }
}
} // namespace vornhale
