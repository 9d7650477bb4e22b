/*
 * Drives the hosted plug-in through preparations, blocks, layout changes and releases in varied
 * orders. Each test sets up its own sequence and sends its audio through processMovingBlock, which
 * moves the parameters, processes noise and asserts on the output. The latency checks read the
 * value just after prepareToPlay and compare it with a later reading. The fixture's random
 * generator runs on from block to block, so a block's values depend on the blocks before it.
 */
#include "../common/AudioAssertions.h"
#include "../common/HostedPlugin.h"
#include "../common/PluginLayouts.h"
#include "../common/TestSignals.h"
#include "products/vornhale/VornhaleParameters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vornhale;

// Hosts call in odd orders and with odd sizes. Through the real VST3 path, every such sequence must
// give finite audio and a latency that is the one the host was told.
namespace
{

class HostConformance : public HostedPluginTest
{
protected:
    // Moves every parameter, as automation would, then processes one block of a noisy signal.
    void processMovingBlock (int numSamples)
    {
        auto& parameters = plugin->getParameters();
        // Stops before index count, where the wrapper's bypass sits, so bypass is never moved.
        // Active is on in about nine blocks of ten, which keeps the effect running yet still
        // switches it.
        for (int index = 0; index < VornhaleParameter::count; ++index)
            parameters[index]->setValueNotifyingHost (index == VornhaleParameter::active ? (random.nextFloat() < 0.9f ? 1.0f : 0.0f)
                                                                  : random.nextFloat());

        juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), numSamples);
        fillWithNoise (buffer, random);

        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);

        ASSERT_TRUE (everySampleIsFinite (buffer)) << "in a block of " << numSamples;
    }

    // GoogleTest builds a new fixture for each test, so the fixed seed gives each test the same
    // sequence on every run.
    juce::Random random { 99 };
};

TEST_F (HostConformance, OddRatesAndBlockSizes)
{
    const double rates[] { 22050.0, 32000.0, 44100.0, 88200.0, 176400.0, 192000.0 };
    const int blockSizes[] { 1, 15, 16, 17, 4096 };

    for (const auto rate : rates)
        for (const auto blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));
            plugin->prepareToPlay (rate, blockSize);
            const auto latency = plugin->getLatencySamples();
            EXPECT_GT (latency, 0);

            // At 22050 Hz with blocks of 4096, 2205 / 4096 is 0 and is raised to 2 blocks; at
            // 192000 Hz with blocks of 1, 19200 is cut to 200.
            const auto blocksForATenthOfASecond = juce::jmax (2, (int) (rate * 0.1) / blockSize);
            for (int block = 0; block < juce::jmin (blocksForATenthOfASecond, 200); ++block)
                processMovingBlock (blockSize);

            processMovingBlock (0);
            EXPECT_EQ (plugin->getLatencySamples(), latency) << "latency must hold until the next preparation";
            plugin->releaseResources();
        }
}

TEST_F (HostConformance, BlocksLongerOrShorterThanAnnounced)
{
    plugin->prepareToPlay (48000.0, 64);
    // Only 64 matches the preparation; the other lengths follow without a new one.
    for (const auto length : { 64, 65, 128, 1000, 1, 0, 4096 })
        processMovingBlock (length);
}

TEST_F (HostConformance, RepreparingWhileValuesMoveKeepsTheLatencyOfEachRate)
{
    for (int round = 0; round < 6; ++round)
    {
        const auto rate = (round % 2 == 0) ? 44100.0 : 96000.0;
        plugin->prepareToPlay (rate, 256);
        const auto latency = plugin->getLatencySamples();

        for (int block = 0; block < 20; ++block)
            processMovingBlock (256);

        // The parameters have moved for 20 blocks since the first reading, so a latency that
        // depended on their values would show here.
        plugin->prepareToPlay (rate, 256);
        EXPECT_EQ (plugin->getLatencySamples(), latency) << "the same preparation gives the same latency";
    }
}

TEST_F (HostConformance, SwitchingBetweenMonoAndStereo)
{
    // Mono comes twice so that the switch is made in both directions.
    for (const auto& set : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(),
                             juce::AudioChannelSet::mono() })
    {
        SCOPED_TRACE (set.getDescription());
        // A VST3 component takes new bus arrangements only while inactive, so this must precede
        // setBusesLayout.
        plugin->releaseResources();
        ASSERT_TRUE (plugin->setBusesLayout (sameLayoutInAndOut (set)));
        plugin->prepareToPlay (48000.0, 512);
        EXPECT_EQ (plugin->getTotalNumOutputChannels(), set.size());

        for (int block = 0; block < 30; ++block)
            processMovingBlock (512);
    }
}

TEST_F (HostConformance, ProcessingAfterReleaseResources)
{
    plugin->prepareToPlay (48000.0, 512);
    processMovingBlock (512);
    plugin->releaseResources();
    processMovingBlock (512);
    processMovingBlock (0);
}
} // namespace
