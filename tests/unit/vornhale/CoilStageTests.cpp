#include "VornhaleTestSupport.h"

#include "products/vornhale/model/Saturation.h"
#include "products/vornhale/engine/VoicingFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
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

namespace
{
// The coil stage's output for `blocks` blocks of noise at steady knobs.
std::vector<float> coilOutput (CoilStage& stage, const ModeSettings& mode, const SteadyCoilControls& knobs, int blockSize, int blocks,
                               juce::Random random)
{
    std::vector<float> output;
    for (int block = 0; block < blocks; ++block)
    {
        std::vector<float> samples ((size_t) (blockSize * coilOversamplingFactor));
        for (auto& x : samples)
            x = noiseSample (random, 0.9f);
        stage.process (samples.data(), blockSize, knobs.controls(), mode);
        output.insert (output.end(), samples.begin(), samples.end());
    }
    return output;
}

// The values of a tuning that move with the mode and the knobs.
void expectSameTuning (const CoilTuning& actual, const CoilTuning& expected)
{
    EXPECT_EQ (actual.coilFrequency, expected.coilFrequency);
    EXPECT_EQ (actual.hasTertiary, expected.hasTertiary);
    EXPECT_EQ (actual.primaryInductance, expected.primaryInductance);
    EXPECT_EQ (actual.primaryResistance, expected.primaryResistance);
    EXPECT_EQ (actual.secondaryInductance, expected.secondaryInductance);
    EXPECT_EQ (actual.tertiaryCapacitance, expected.tertiaryCapacitance);
    EXPECT_EQ (actual.tertiaryInductance, expected.tertiaryInductance);
    EXPECT_EQ (actual.primarySecondaryMutual, expected.primarySecondaryMutual);
}
} // namespace

// While the knobs stand still the stage keeps its tuning from one refresh to the next. A knob or
// the mode that moves after standing still must retune it, and the stage must then give what a
// stage retuned at every refresh gives: a knob at +0 and at -0 tunes the coil alike, but they are
// different bits, so a knob whose zero flips sign at every refresh retunes the stage each time.
TEST (CoilStage, RetunesForEveryKnobAndModeThatMoves)
{
    const int blockSize = 256;
    using Knob = std::vector<float> SteadyCoilControls::*;
    const struct
    {
        const char* what;
        SteadyCoilControls before;
        Knob movesToZero; // and flips sign at every refresh for the stage retuned each time
        int modeAfter;
    } cases[] = {
        { "arc", SteadyCoilControls (blockSize, 0.5f, 0.5f, 0.5f), &SteadyCoilControls::arc, VornhaleMode::tower },
        { "frequency", SteadyCoilControls (blockSize, 0.5f, 0.5f, 0.5f), &SteadyCoilControls::frequency, VornhaleMode::tower },
        { "resonance", SteadyCoilControls (blockSize, 0.5f, 0.5f, 0.5f), &SteadyCoilControls::resonance, VornhaleMode::tower },
        { "mode, the resonance at zero before and after", SteadyCoilControls (blockSize, 0.5f, 0.5f, 0.0f),
          &SteadyCoilControls::resonance, VornhaleMode::coil },
    };
    ASSERT_EQ (paschenBreakdownVoltage (0.0), paschenBreakdownVoltage (-0.0));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto after = c.before;
        std::fill ((after.*c.movesToZero).begin(), (after.*c.movesToZero).end(), 0.0f);
        auto flipping = after;
        for (int i = 0; i < blockSize; ++i)
            if ((i / 16) % 2 == 1) // a refresh reads the knobs every 16 host samples
                (flipping.*c.movesToZero)[(size_t) i] = -0.0f;

        const auto& tower = modeTable[(size_t) VornhaleMode::tower];
        const auto& modeAfter = modeTable[(size_t) c.modeAfter];
        auto moved = resetCoilStage (VornhaleMode::tower);
        auto retuned = resetCoilStage (VornhaleMode::tower);
        auto kept = resetCoilStage (VornhaleMode::tower);
        for (auto* stage : { &moved, &retuned, &kept })
            coilOutput (*stage, tower, c.before, blockSize, 4, juce::Random (3));

        const auto movedOutput = coilOutput (moved, modeAfter, after, blockSize, 2, juce::Random (4));
        EXPECT_EQ (movedOutput, coilOutput (retuned, modeAfter, flipping, blockSize, 2, juce::Random (4)));
        EXPECT_NE (movedOutput, coilOutput (kept, tower, c.before, blockSize, 2, juce::Random (4)));
        expectSameTuning (moved.circuit(), tuneCoil (modeAfter, after.frequency[0], after.resonance[0], 44100.0));
        EXPECT_EQ (moved.circuit().breakdownVoltage, paschenBreakdownVoltage (after.arc[0]));
    }
}

// The tuning kept while the knobs stand still must step the circuit exactly as the same tuning
// worked out afresh. Frequency and resonance at +0 and -0 tune the coil to the same values but are
// different bits, so a stage whose knobs flip sign at every refresh retunes each time, and must
// give the same samples as one whose knobs stay at +0.
TEST (CoilStage, KeptTuningStepsAsATuningWorkedOutAfresh)
{
    const int blockSize = 512;
    const auto& mode = modeTable[(size_t) VornhaleMode::wardenclyffe];
    const auto plusZero = tuneCoil (mode, 0.0f, 0.0f, 44100.0);
    const auto minusZero = tuneCoil (mode, -0.0f, -0.0f, 44100.0);
    ASSERT_EQ (plusZero.primaryInductance, minusZero.primaryInductance);
    ASSERT_EQ (plusZero.primaryResistance, minusZero.primaryResistance);

    SteadyCoilControls still (blockSize, 0.7f, 0.0f, 0.0f);
    SteadyCoilControls flipping (blockSize, 0.7f, 0.0f, 0.0f);
    for (int i = 0; i < blockSize; ++i)
        if ((i / 16) % 2 == 1) // a refresh reads the knobs every 16 host samples
            flipping.frequency[(size_t) i] = flipping.resonance[(size_t) i] = -0.0f;

    auto keeping = resetCoilStage (VornhaleMode::wardenclyffe, 0.0f, 0.0f);
    auto retuning = resetCoilStage (VornhaleMode::wardenclyffe, 0.0f, 0.0f);
    EXPECT_EQ (coilOutput (keeping, mode, still, blockSize, 8, juce::Random (6)),
               coilOutput (retuning, mode, flipping, blockSize, 8, juce::Random (6)));
    EXPECT_GT (keeping.sparkActivity(), 0.0f) << "the gap must have fired";
}

// A reset puts the coil at rest with the tuning it is given and the gap out of reach; the next
// refresh must tune it for the knobs again, even when they are where they were before the reset.
TEST (CoilStage, ResetForgetsTheKeptTuning)
{
    const int blockSize = 256;
    const auto& mode = modeTable[(size_t) VornhaleMode::tower];
    const SteadyCoilControls knobs (blockSize, 0.7f, 0.6f, 0.4f);

    auto used = resetCoilStage (VornhaleMode::tower);
    coilOutput (used, mode, knobs, blockSize, 3, juce::Random (8));
    used.reset (tuning (VornhaleMode::coil, 0.1f, 0.9f));
    auto fresh = resetCoilStage (VornhaleMode::coil, 0.1f, 0.9f);

    EXPECT_EQ (coilOutput (used, mode, knobs, blockSize, 3, juce::Random (9)), coilOutput (fresh, mode, knobs, blockSize, 3, juce::Random (9)));
    expectSameTuning (used.circuit(), tuning (VornhaleMode::tower, 0.6f, 0.4f));
    EXPECT_EQ (used.circuit().breakdownVoltage, paschenBreakdownVoltage (0.7f));
    EXPECT_GT (fresh.sparkActivity(), 0.0f) << "the gap must have fired";
}
