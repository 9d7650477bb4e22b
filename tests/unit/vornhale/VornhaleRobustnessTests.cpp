#include "VornhaleTestSupport.h"
#include "../../common/AudioAssertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

using namespace vornhale;
using namespace vornhale_test;

namespace
{
// Input that alternates full-scale noise, loud sines and silence, one kind per stretch.
class TestSignal
{
public:
    explicit TestSignal (int seed) : random (seed) {}

    float next (double sampleRate)
    {
        if (--remaining <= 0)
        {
            kind = random.nextInt (3);
            remaining = random.nextInt ({ 100, 20000 });
            frequency = 20.0 + 8000.0 * random.nextDouble();
        }

        phase += frequency / sampleRate;
        switch (kind)
        {
            case 0: return noiseSample (random);
            case 1: return (float) std::sin (juce::MathConstants<double>::twoPi * phase);
            default: return 0.0f;
        }
    }

private:
    juce::Random random;
    int kind = 0;
    int remaining = 0;
    double frequency = 100.0;
    double phase = 0.0;
};

// Runs the engine on `seconds` of the test signal with every control jumping at random each
// block, and checks every output sample against the mix law's bound: the delayed dry sample
// weighted by cos and the saturated wet (at most 1 per wet channel) weighted by sin.
void runRandomSession (int numChannels, double sampleRate, int blockSize, double seconds, int seed)
{
    const juce::ScopedNoDenormals noDenormals;
    auto engine = makePreparedEngine (sampleRate, blockSize, VornhaleMode::coil);
    const int latency = engine->getLatencySamples();

    juce::Random random (seed);
    TestSignal signal (seed + 1);
    std::deque<float> dryHistory (latency, 0.0f);
    const double wetReach = numChannels == 2 ? 1.0 : 2.0 * 0.7071;

    juce::AudioBuffer<float> block (numChannels, 2 * blockSize + 3);
    const auto totalSamples = (long long) (seconds * sampleRate);

    for (long long done = 0; done < totalSamples;)
    {
        for (int slot = field; slot <= mix; ++slot)
            engine->setParameter (slot, random.nextFloat());
        engine->setParameter (mode, (float) random.nextInt (3));
        engine->setParameter (active, 1.0f);

        const int length = 1 + random.nextInt (block.getNumSamples());
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), numChannels, length);
        std::vector<float> dry ((size_t) length);
        for (int i = 0; i < length; ++i)
        {
            const float x = signal.next (sampleRate);
            for (int c = 0; c < numChannels; ++c)
                view.setSample (c, i, x);
            dry[(size_t) i] = x;
        }

        engine->process (view);
        ASSERT_TRUE (everySampleIsFinite (view)) << "from sample " << done;

        for (int i = 0; i < length; ++i)
        {
            dryHistory.push_back (dry[(size_t) i]);
            const double delayedDry = dryHistory.front();
            dryHistory.pop_front();

            // |cos·d + sin·w| ≤ √(d² + w²) for any mix angle.
            const double bound = std::sqrt (delayedDry * delayedDry + wetReach * wetReach) + 1e-5;
            for (int c = 0; c < numChannels; ++c)
                ASSERT_LE (std::abs (view.getSample (c, i)), bound) << "sample " << done + i;
        }

        done += length;
    }
}
} // namespace

TEST (VornhaleRobustness, MinutesOfRandomAudioAndControlJumpsStayFiniteAndBounded)
{
    runRandomSession (2, 48000.0, 256, 120.0, 21);
}

TEST (VornhaleRobustness, MonoAtOtherRatesStaysFiniteAndBounded)
{
    runRandomSession (1, 44100.0, 64, 20.0, 22);
    runRandomSession (1, 96000.0, 1024, 20.0, 23);
}

// An input no instrument could give (ten billion times full scale) drives the primary past a
// gigavolt: the coil goes back to rest rather than overflow, and the output stays finite.
TEST (VornhaleRobustness, RunawayCoilIsResetToRestSilently)
{
    const auto roundInput = [] (int round, int i) { return round == 1 ? ((i % 2 == 0) ? 1.0e10f : -1.0e10f) : 0.1f; };

    for (const int modeIndex : { VornhaleMode::coil, VornhaleMode::tower, VornhaleMode::wardenclyffe })
    {
        auto engine = makePreparedEngine (48000.0, 128, modeIndex);
        engine->setParameter (mix, 1.0f);
        juce::AudioBuffer<float> block (2, 128);

        auto coil = resetCoilStage (modeIndex, 0.5f, 0.5f, 48000.0);
        const vornhale_test::SteadyCoilControls controls (128, 0.5f);
        std::vector<float> upsampled (128 * coilOversamplingFactor);

        for (int round = 0; round < 4; ++round)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 128; ++i)
                    block.setSample (c, i, roundInput (round, i));
            engine->process (block);

            for (size_t j = 0; j < upsampled.size(); ++j)
                upsampled[j] = roundInput (round, (int) j);
            coil.process (upsampled.data(), 128, controls.controls(), modeTable[(size_t) modeIndex]);

            for (double value : coil.circuit().state)
                ASSERT_TRUE (std::isfinite (value)) << "mode " << modeIndex << ", round " << round;
            EXPECT_LE (std::abs (coil.circuit().state[0]), 1e9);
            ASSERT_TRUE (everySampleIsFinite (block)) << "mode " << modeIndex << ", round " << round;
        }
    }
}
