#include "VornhaleTestSupport.h"

#include "products/vornhale/model/Saturation.h"
#include "products/vornhale/engine/VoicingFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vornhale;
using namespace vornhale_test;

namespace
{
// Knob ramps that move over the whole range within a few blocks, so the coil retunes at every
// refresh and the gap both fires and stays open.
struct SweptControls
{
    std::vector<float> arc, frequency, resonance;

    SweptControls (int numSamples, int block)
        : arc ((size_t) numSamples), frequency ((size_t) numSamples), resonance ((size_t) numSamples)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = (double) (block * numSamples + i) / 700.0;
            arc[(size_t) i] = (float) (0.5 + 0.5 * std::sin (t));
            frequency[(size_t) i] = (float) (0.5 + 0.5 * std::sin (1.7 * t));
            resonance[(size_t) i] = (float) (0.5 + 0.5 * std::cos (0.9 * t));
        }
    }

    CoilStage::Controls controls() const { return { .arc = arc.data(), .frequency = frequency.data(), .resonance = resonance.data() }; }
};
} // namespace

// The voiced pass interleaves the saturation and the voicing with the circuit's steps; each sample
// must still come out as the circuit, then the saturation, then the voicing give it one after another.
TEST (CoilStage, VoicedPassIsThePlainOrder)
{
    const struct
    {
        int mode;
        double sampleRate;
        int blockSize;
    } cases[] = {
        { VornhaleMode::coil, 44100.0, 512 },   { VornhaleMode::tower, 48000.0, 100 },
        { VornhaleMode::wardenclyffe, 48000.0, 16 }, { VornhaleMode::tower, 96000.0, 37 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("mode " + juce::String (c.mode) + ", " + juce::String (c.sampleRate) + " Hz, block " + juce::String (c.blockSize));
        const auto& mode = modeTable[(size_t) c.mode];
        auto interleaved = resetCoilStage (c.mode, 0.5f, 0.5f, c.sampleRate);
        auto plain = resetCoilStage (c.mode, 0.5f, 0.5f, c.sampleRate);
        VoicingFilters interleavedVoicing, plainVoicing;
        for (auto* voicing : { &interleavedVoicing, &plainVoicing })
            voicing->prepare (c.sampleRate * coilOversamplingFactor);

        const int numUpsampled = c.blockSize * coilOversamplingFactor;
        juce::Random random (5);
        for (int block = 0; 4000 > block * c.blockSize; ++block)
        {
            const SweptControls controls (c.blockSize, block);
            std::vector<float> input ((size_t) numUpsampled);
            for (auto& x : input)
                x = noiseSample (random, 0.9f);

            auto fromInterleaved = input;
            interleaved.process (fromInterleaved.data(), c.blockSize, controls.controls(), mode, interleavedVoicing);

            auto fromPlain = input;
            plain.process (fromPlain.data(), c.blockSize, controls.controls(), mode);
            saturateInPlace (fromPlain.data(), numUpsampled);
            plainVoicing.process (fromPlain.data(), numUpsampled);

            for (int j = 0; j < numUpsampled; ++j)
                ASSERT_EQ (fromInterleaved[(size_t) j], fromPlain[(size_t) j]) << "block " << block << ", sample " << j;
        }

        EXPECT_GT (interleaved.sparkActivity(), 0.0f) << "the gap must have fired";
        EXPECT_EQ (interleaved.sparkActivity(), plain.sparkActivity());
        for (int i = 0; i < CoilCircuit::stateSize; ++i)
            EXPECT_EQ (interleaved.circuit().state[i], plain.circuit().state[i]) << "state " << i;
    }
}
