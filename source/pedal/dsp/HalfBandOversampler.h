#pragma once

#include <vector>

namespace pedal
{
// Oversamples one channel by 2^numStages through cascaded half-band polyphase IIR stages: the
// filters that juce::dsp::Oversampling designs for filterHalfBandPolyphaseIIR at maximum quality,
// run with the same arithmetic in the same order, so that its output is JUCE's sample for sample.
// What differs is how the work is laid out: each filter's two allpass chains (the direct and the
// delayed path) are independent, and here they run side by side in two lanes of one register
// instead of one after the other, with their states held apart from the sample buffers.
class HalfBandOversampler
{
public:
    explicit HalfBandOversampler (int numStages);
    ~HalfBandOversampler();

    HalfBandOversampler (const HalfBandOversampler&) = delete;
    HalfBandOversampler& operator= (const HalfBandOversampler&) = delete;

    // Obtains the buffers for blocks of up to maxBlockSize samples at the base rate, and clears
    // the filters. Allocates.
    void prepare (int maxBlockSize);

    // Clears the filters' states and buffers.
    void reset();

    // Upsamples a block; the result, numSamples times the factor long, stays valid (and may be
    // processed in place) until processSamplesDown takes it back.
    float* processSamplesUp (const float* input, int numSamples);

    // Downsamples the upsampled block of numSamples times the factor into output.
    void processSamplesDown (float* output, int numSamples);

    int getFactor() const noexcept;

    // Latency of the round trip at the base rate, as JUCE's oversampler reports it for the same
    // filters (not rounded).
    float getLatencyInSamples() const noexcept { return latency; }

private:
    class Stage;

    std::vector<Stage> stages;
    float latency = 0.0f;
};
} // namespace pedal
