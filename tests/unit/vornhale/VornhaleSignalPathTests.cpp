/*
 * Runs the engine and its separate stages on seeded noise, sines and impulses, and checks the
 * results against a reference: a second engine, a delayed copy of the input, a snapshot or a
 * formula. The engine tests go through engineWith and processed, so two engines can be compared
 * because they start from the same state and receive the same samples. Other tests drive
 * KnobRamps, InputStage, CoilStage and ResonatorBank directly, to reach state that the engine's
 * output does not show. These stages keep their state from block to block, so the order and number
 * of calls before a check are part of what is tested.
 */
#include "VornhaleTestSupport.h"
#include "../../common/AudioAssertions.h"

#include "products/vornhale/engine/InputStage.h"
#include "products/vornhale/engine/KnobRamps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

using namespace vornhale;
using namespace vornhale_test;

namespace
{
using std::numbers::pi;

// An engine with every knob set as given, prepared and ready for its first block.
std::unique_ptr<VornhaleDSP> engineWith (int modeIndex, float mixValue, float fieldValue = 0.5f, float arcValue = 0.6f,
                                         double sampleRate = 48000.0, int blockSize = 512)
{
    // Mode, frequency and resonance are stored before prepare, the other knobs after it. No block
    // has run yet, so these later values are still the ones the first block starts from, with no
    // glide.
    auto engine = makePreparedEngine (sampleRate, blockSize, modeIndex);
    engine->setParameter (mix, mixValue);
    engine->setParameter (field, fieldValue);
    engine->setParameter (arc, arcValue);
    return engine;
}

juce::AudioBuffer<float> processed (VornhaleDSP& engine, const juce::AudioBuffer<float>& input)
{
    // The engine writes over the buffer it is given, so it works on a copy and the caller keeps
    // the input for its comparison. The engine's own state does move on: a second call continues
    // from where the first one ended.
    juce::AudioBuffer<float> output (input);
    engine.process (output);
    return output;
}

} // namespace

TEST (VornhaleBlockDriver, LongBlocksAreCutIntoChunksOfTheBlockSize)
{
    // 1000 samples are more than the 512 the engine was prepared for, which forces the driver to
    // cut.
    const auto input = noiseBuffer (2, 1000, 1);

    auto whole = engineWith (VornhaleMode::tower, 0.7f);
    const auto wholeOutput = processed (*whole, input);

    // The same audio handed over as the two chunks the driver must cut: 512 + 488.
    auto split = engineWith (VornhaleMode::tower, 0.7f);
    juce::AudioBuffer<float> splitOutput (input);
    for (auto [start, length] : { std::pair { 0, 512 }, std::pair { 512, 488 } })
    {
        // The chunk refers to splitOutput's own memory from the start offset, so both passes write
        // in place and splitOutput ends up holding the complete result.
        juce::AudioBuffer<float> chunk (splitOutput.getArrayOfWritePointers(), 2, start, length);
        split->process (chunk);
    }

    ASSERT_TRUE (sameSamples (splitOutput, wholeOutput));
}

TEST (VornhaleBlockDriver, EmptyBuffersLeaveTheEngineUntouched)
{
    auto engine = engineWith (VornhaleMode::coil, 0.5f);
    // Each buffer is empty in one dimension only: this one has a length but no channels, the next
    // has channels but no length. A check of just one of the two would let the other through.
    juce::AudioBuffer<float> noChannels (0, 64);
    juce::AudioBuffer<float> noSamples (2, 0);

    engine->process (noChannels);
    engine->process (noSamples);

    // The next real block sounds as if they had not come.
    const auto input = noiseBuffer (2, 700, 5);
    // The reference engine never sees the empty buffers. A moved delay line, an advanced ramp or a
    // used-up first block in the other engine would show as differing samples.
    auto untouched = engineWith (VornhaleMode::coil, 0.5f);
    ASSERT_TRUE (sameSamples (processed (*engine, input), processed (*untouched, input)));
}

TEST (VornhaleBlockDriver, OnlyTheFirstTwoChannelsOfAWideBufferChange)
{
    const auto stereo = noiseBuffer (2, 300, 2);
    auto wide = noiseBuffer (4, 300, 3);
    // The wide buffer's first pair gets the stereo signal so that both engines hear the same
    // input, while channels 2 and 3 keep noise of their own.
    for (int c = 0; c < 2; ++c)
        wide.copyFrom (c, 0, stereo, c, 0, 300);
    // Taken before processing, since the engine works in place and the original channels 2 and 3
    // would otherwise have nothing to be compared with.
    const juce::AudioBuffer<float> wideInput (wide);

    auto stereoEngine = engineWith (VornhaleMode::wardenclyffe, 0.6f);
    auto wideEngine = engineWith (VornhaleMode::wardenclyffe, 0.6f);
    const auto stereoOutput = processed (*stereoEngine, stereo);
    wideEngine->process (wide);

    for (int i = 0; i < 300; ++i)
    {
        ASSERT_EQ (wide.getSample (0, i), stereoOutput.getSample (0, i));
        ASSERT_EQ (wide.getSample (1, i), stereoOutput.getSample (1, i));
        ASSERT_EQ (wide.getSample (2, i), wideInput.getSample (2, i));
        ASSERT_EQ (wide.getSample (3, i), wideInput.getSample (3, i));
    }
}

// Values set before the first block are where the first block starts, with no glide from the
// values before them; the coil shows it in its tuning.
TEST (VornhaleBlockDriver, TheFirstBlockStartsAtTheControlsValues)
{
    KnobRamps knobs;
    knobs.prepare (44100.0, 64);
    float values[count] = { 0.5f, 0.6f, 0.5f, 0.5f, 0.5f, 0.0f, 1.0f };
    knobs.setTargets (values);
    advanceKnobs (knobs, 64);

    // The first block after a reset starts at the values; later ones glide.
    knobs.reset();
    // The ramps have settled on a frequency of 0.5 by way of a first block. If reset did not make
    // the next block start at its targets, the ramp would begin near 0.5 and the check at sample 0
    // would fail.
    values[frequency] = 1.0f;
    knobs.setTargets (values);
    advanceKnobs (knobs, 64);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (knobs.ramp (frequency)[i], 1.0f) << "sample " << i;

    // The coil is reset at a frequency of 0.5 although the ramp holds 1.0, so it reaches the
    // expected 120 · 33 = 3960 Hz only by following the ramp during process. The silent input does
    // not matter for the tuning.
    auto coil = resetCoilStage (VornhaleMode::coil, 0.5f, 0.5f, 44100.0);
    std::vector<float> upsampled (64 * coilOversamplingFactor, 0.0f);
    coil.process (upsampled.data(), 64, { .arc = knobs.ramp (arc), .frequency = knobs.ramp (frequency), .resonance = knobs.ramp (resonance) },
                  modeTable[VornhaleMode::coil]);
    EXPECT_NEAR (coil.circuit().coilFrequency, 120.0 * 33.0, 1e-9);
}

// The engine advances the knobs' ramps inside the input stage's loop; the cleaned channels, the
// mono signal and every ramp are the same bits as with the two loops apart, block after block, while
// the knobs glide.
TEST (VornhaleInput, KnobRampsAdvancedInTheInputLoopAreThoseAdvancedApart)
{
    constexpr int blockSize = 64;
    // Two complete sets that get the same calls in the same order; the sole difference is where
    // the ramps advance.
    KnobRamps apartKnobs, alongsideKnobs;
    InputStage apartInput, alongsideInput;
    for (auto* knobs : { &apartKnobs, &alongsideKnobs })
        knobs->prepare (48000.0, blockSize);
    for (auto* input : { &apartInput, &alongsideInput })
        input->prepare (48000.0);

    juce::Random random (7);
    float values[count] = { 0.2f, 0.9f, 0.1f, 0.7f, 0.4f, 0.0f, 1.0f };
    for (int block = 0; block < 6; ++block)
    {
        // Reversing the knob values moves the targets at block 1 and puts them back at block 3.
        // Block 0 starts at its values without a glide, so without these changes the ramps would
        // be flat and the comparison would prove little.
        if (block == 1 || block == 3)
            std::reverse (values, values + knobCount);
        for (auto* knobs : { &apartKnobs, &alongsideKnobs })
            knobs->setTargets (values);

        auto apart = noiseBuffer (2, blockSize, block);
        // One NaN in the right channel, one sample later in each block, makes the cleaning part of
        // the loop do its work. The copy for the other input stage is made after this, so both
        // receive it.
        apart.setSample (1, block, std::numeric_limits<float>::quiet_NaN());
        auto alongside = apart;
        std::vector<float> apartMono (blockSize), alongsideMono (blockSize);

        // The empty callback leaves the input loop to itself; the ramps advance afterwards in
        // advanceKnobs. The second call passes KnobRamps::Advancing as the callback, so the same
        // step runs once per sample inside the input loop.
        apartInput.process ({ apart.getWritePointer (0), apart.getWritePointer (1) }, 2, blockSize, apartMono.data(), [] (int) {});
        advanceKnobs (apartKnobs, blockSize);
        alongsideInput.process ({ alongside.getWritePointer (0), alongside.getWritePointer (1) }, 2, blockSize, alongsideMono.data(),
                                KnobRamps::Advancing (alongsideKnobs));

        ASSERT_TRUE (sameSamples (alongside, apart)) << "block " << block;
        ASSERT_EQ (alongsideMono, apartMono) << "block " << block;
        for (int knob = 0; knob < knobCount; ++knob)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (alongsideKnobs.ramp ((Slot) knob)[i], apartKnobs.ramp ((Slot) knob)[i]) << "block " << block << ", knob " << knob;
    }

    // The knobs were still gliding in the last block compared.
    EXPECT_NE (apartKnobs.ramp (arc)[0], apartKnobs.ramp (arc)[blockSize - 1]);
}

TEST (VornhaleMix, MixZeroIsExactlyTheDryInputDelayedByTheLatency)
{
    for (int channels : { 1, 2 })
    {
        // Field and arc are at full so that a wet signal leaking through at mix 0 has every chance
        // to show. The gains there are cos 0 = 1 and sin 0 = 0, which is why the comparison can be
        // exact.
        auto engine = engineWith (VornhaleMode::wardenclyffe, 0.0f, 1.0f, 1.0f);
        const int latency = engine->getLatencySamples();
        // At a block size of 512 this runs as 512 + 512 + 476 samples, so the dry delay also has
        // to carry over from chunk to chunk.
        const auto input = noiseBuffer (channels, 1500, 4);
        const auto output = processed (*engine, input);

        ASSERT_TRUE (sameSamples (output, delayedCopy (input, latency))) << "channels " << channels;
    }
}

TEST (VornhaleMix, DryAndWetCrossfadeWithEqualPower)
{
    const auto input = noiseBuffer (2, 2000, 5);
    // At mix 1 the output is the wet signal alone, apart from a negligible dry rest. Mix does not
    // affect how the wet signal is made, so this one recording serves for all the mixes below.
    auto wetEngine = engineWith (VornhaleMode::tower, 1.0f);
    const auto wet = processed (*wetEngine, input);
    const int latency = wetEngine->getLatencySamples();

    // cos(π/2) in single precision leaves a dry gain far below anything audible.
    EXPECT_LT (std::abs (std::cos (juce::MathConstants<float>::halfPi)), 1e-7f);

    for (float mixValue : { 0.25f, 0.5f, 0.75f })
    {
        auto engine = engineWith (VornhaleMode::tower, mixValue);
        const auto output = processed (*engine, input);
        // Mix 0.25 gives an angle of π/8, with a dry gain of 0.924 and a wet gain of 0.383; their
        // squares add up to 1.
        const double angle = mixValue * pi / 2.0;

        // Starts at the latency because the dry sample is read at i - latency, which would be
        // negative before that.
        for (int c = 0; c < 2; ++c)
            for (int i = latency; i < 2000; ++i)
            {
                const double expected = std::cos (angle) * input.getSample (c, i - latency) + std::sin (angle) * wet.getSample (c, i);
                ASSERT_NEAR (output.getSample (c, i), expected, 1e-5) << "mix " << mixValue << ", channel " << c << ", sample " << i;
            }
    }
}

TEST (VornhaleMix, MonoBufferHearsBothWetChannelsSummedAndScaled)
{
    const auto mono = noiseBuffer (1, 1500, 6);
    juce::AudioBuffer<float> stereo (2, 1500);
    // Both stereo channels carry the mono signal, so the two engines make the same wet pair and
    // differ only in how they put it out.
    stereo.copyFrom (0, 0, mono, 0, 0, 1500);
    stereo.copyFrom (1, 0, mono, 0, 0, 1500);

    auto stereoEngine = engineWith (VornhaleMode::wardenclyffe, 1.0f, 1.0f);
    auto monoEngine = engineWith (VornhaleMode::wardenclyffe, 1.0f, 1.0f);
    const auto stereoWet = processed (*stereoEngine, stereo);
    const auto monoOutput = processed (*monoEngine, mono);

    double leftRightDifference = 0.0;
    for (int i = 0; i < 1500; ++i)
    {
        // Wet samples of 0.4 and 0.2 must come out as 0.7071 · 0.6 = 0.424.
        ASSERT_NEAR (monoOutput.getSample (0, i), 0.7071 * (stereoWet.getSample (0, i) + stereoWet.getSample (1, i)), 1e-5) << "sample " << i;
        leftRightDifference += std::abs (stereoWet.getSample (0, i) - stereoWet.getSample (1, i));
    }
    // With equal wet channels, an engine that used just one of them twice would pass the loop
    // above as well.
    EXPECT_GT (leftRightDifference, 0.0) << "the mono sum must hold two different wet channels";
}

namespace
{
// Block n of a sine at the oversampled rate of 48 kHz through the coil stage, blockSize host
// samples long.
void driveCoilWithSine (CoilStage& coil, const SteadyCoilControls& controls, int modeIndex, float amplitude, double hz, int blockSize, int n)
{
    std::vector<float> upsampled ((size_t) (blockSize * coilOversamplingFactor));
    const double oversampledRate = 48000.0 * coilOversamplingFactor;

    // The phase comes from the sample's index since block 0, so successive blocks join without a
    // jump. That holds as long as the caller counts n up by one and keeps blockSize the same.
    for (size_t j = 0; j < upsampled.size(); ++j)
        upsampled[j] = amplitude * (float) std::sin (2.0 * pi * hz * ((double) n * (double) upsampled.size() + (double) j) / oversampledRate);
    coil.process (upsampled.data(), blockSize, controls.controls(), modeTable[(size_t) modeIndex]);
}
} // namespace

TEST (VornhaleCoilPass, ArcBelowOnePercentNeverFiresTheGap)
{
    auto coil = resetCoilStage (VornhaleMode::tower, 0.5f, 0.5f, 48000.0);
    const SteadyCoilControls controls (256, 0.009f);

    // 200 blocks of 256 samples are 51200 host samples, a little over one second of full-scale
    // sine. The circuit is looked at after each block.
    for (int n = 0; n < 200; ++n)
    {
        driveCoilWithSine (coil, controls, VornhaleMode::tower, 1.0f, 80.0, 256, n);
        ASSERT_FALSE (coil.circuit().gapConducting);
        ASSERT_EQ (coil.circuit().state[1], 0.0);
        ASSERT_EQ (coil.sparkActivity(), 0.0f);
    }
    // Below one percent arc the threshold is set to a gigavolt, which keeps the gap shut however
    // loud the input is.
    EXPECT_EQ (coil.circuit().breakdownVoltage, 1e9);
}

TEST (VornhaleCoilPass, LoudInputWithHighArcFiresTheGapAndCrackles)
{
    auto coil = resetCoilStage (VornhaleMode::coil, 0.5f, 0.5f, 48000.0);
    const SteadyCoilControls controls (512, 1.0f);
    // 20 blocks of 512 samples last about 0.21 s, or some 23 cycles of 110 Hz. Spark activity is
    // read once, after the last of them.
    for (int n = 0; n < 20; ++n)
        driveCoilWithSine (coil, controls, VornhaleMode::coil, 0.9f, 110.0, 512, n);

    // 865 V breakdown against a 27 kV swing: the gap fires over and over.
    EXPECT_NEAR (coil.circuit().breakdownVoltage, paschenBreakdownVoltage (1.0), 1e-9);
    EXPECT_GT (coil.sparkActivity(), 0.0f);
}

TEST (VornhaleResonators, RingOnlyInTheWardenclyffeMode)
{
    // Longer than the shortest comb, so that at least one loop has come round.
    const auto noise = noiseBuffer (1, 1500, 8);
    const std::vector<float> fullField (1500, 1.0f);
    const auto run = [&] (ResonatorBank& bank, int modeIndex)
    {
        // The bank works in place, so each run gets a fresh copy of the same noise.
        juce::AudioBuffer<float> block (noise);
        bank.processBlock (block.getWritePointer (0), fullField.data(), 1500, modeTable[(size_t) modeIndex]);
    };

    for (int modeIndex : { VornhaleMode::coil, VornhaleMode::tower })
    {
        ResonatorBank resonators;
        resonators.prepare (48000.0);
        run (resonators, modeIndex);
        for (int resonator = 0; resonator < ResonatorBank::count; ++resonator)
        {
            EXPECT_EQ (resonators.lines[resonator].getWritePosition(), 0) << "mode " << modeIndex;
            EXPECT_EQ (resonators.dampState[resonator], 0.0f) << "mode " << modeIndex;
            const auto& samples = resonators.lines[resonator].getSamples();
            EXPECT_TRUE (std::all_of (samples.begin(), samples.end(), [] (float v) { return v == 0.0f; }));
        }
    }

    // Leaving the Wardenclyffe mode freezes the bank where it was.
    ResonatorBank resonators;
    resonators.prepare (48000.0);
    run (resonators, VornhaleMode::wardenclyffe);
    // A copy by value, taken before the mode changes, to hold the lines and damping states the
    // frozen bank must still have.
    const ResonatorBank rung = resonators;
    EXPECT_EQ (rung.lines[0].getWritePosition(), 1500);
    EXPECT_NE (rung.dampState[4], 0.0f);

    run (resonators, VornhaleMode::tower);
    for (int resonator = 0; resonator < ResonatorBank::count; ++resonator)
    {
        EXPECT_EQ (resonators.lines[resonator].getWritePosition(), rung.lines[resonator].getWritePosition());
        EXPECT_EQ (resonators.dampState[resonator], rung.dampState[resonator]);
        EXPECT_EQ (resonators.lines[resonator].getSamples(), rung.lines[resonator].getSamples());
    }
}

TEST (VornhaleResonators, AnImpulseComesBackAfterOnePeriodOfTheHighestResonance)
{
    // Each comb is one period of its resonance long, so nothing returns before fs / 33.8 Hz
    // samples have passed, and the 33.8 Hz line brings the impulse back right then.
    ResonatorBank bank;
    bank.prepare (48000.0);
    const auto delays = bank.loopDelays();
    // 48000 / 33.8 is 1420.1, rounded down to 1420. The impulse goes in as sample 0, the loop
    // checks samples 1 to 1419 for exact silence, and the last call is sample 1420.
    const int shortestPeriod = (int) std::floor (48000.0 / resonatorFrequencies[4]);

    EXPECT_EQ (bank.process (1.0f, delays), 0.0f);
    for (int n = 1; n < shortestPeriod; ++n)
        ASSERT_EQ (bank.process (0.0f, delays), 0.0f) << "sample " << n;

    EXPECT_GT (bank.process (0.0f, delays), 0.0f);
}
