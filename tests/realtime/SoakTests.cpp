#include "AllocationCounter.h"
#include "../common/AudioChecks.h"
#include "../common/TestSignals.h"

#include "pedal/plugin/PedalPluginProcessor.h"
#include "products/vornhale/VornhaleDefinition.h"
#include "products/vornhale/VornhaleParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

using namespace pedal;
using namespace vornhale;

// Half an hour of audio at 48 kHz stereo, faster than real time, under random automation of every
// parameter: the output stays finite, the audio path never allocates, and the process does not
// grow. VORNHALE_SOAK_SECONDS shortens or lengthens the run.
namespace
{
long residentKilobytes()
{
    std::ifstream statm ("/proc/self/statm");
    long totalPages = 0, residentPages = 0;
    statm >> totalPages >> residentPages;
    return residentPages * (sysconf (_SC_PAGESIZE) / 1024);
}

double soakSeconds()
{
    if (const char* text = std::getenv ("VORNHALE_SOAK_SECONDS"))
        return std::atof (text);
    return 30.0 * 60.0;
}

TEST (VornhaleSoak, RandomAutomationOfEveryParameter)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    PedalPluginProcessor processor { makeVornhaleDefinition() };
    processor.prepareToPlay (sampleRate, blockSize);
    auto& parameters = processor.getParameters();

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (2026);
    float phase = 0.0f;

    const auto totalBlocks = (long long) (soakSeconds() * sampleRate / blockSize);
    const auto warmUpBlocks = totalBlocks / 20;
    long residentAfterWarmUp = 0;
    long long allocationsOnTheAudioPath = 0, nonFiniteBlocks = 0;

    for (long long block = 0; block < totalBlocks; ++block)
    {
        // Automation as a host sends it: a few parameters move each block, now and then a jump.
        for (int change = random.nextInt (4); change > 0; --change)
        {
            auto* parameter = parameters[random.nextInt (parameters.size())];
            const auto target = parameter == parameters[VornhaleParameter::active] ? (random.nextFloat() < 0.95f ? 1.0f : 0.0f)
                                                           : random.nextFloat();
            parameter->setValueNotifyingHost (target);
        }

        // A plucked tone with noise, now and then silence or a full-scale burst.
        const auto kind = block % 97;
        for (int sample = 0; sample < blockSize; ++sample)
        {
            phase += 0.0287f;
            const auto tone = kind < 80 ? 0.6f * std::sin (phase) + noiseSample (random, 0.025f)
                            : kind < 90 ? 0.0f
                                        : noiseSample (random);
            buffer.setSample (0, sample, tone);
            buffer.setSample (1, sample, -tone);
        }

        const auto before = allocationCount();
        processor.processBlock (buffer, midi);
        allocationsOnTheAudioPath += allocationCount() - before;

        if (firstNonFiniteSample (buffer))
            ++nonFiniteBlocks;

        if (block == warmUpBlocks)
            residentAfterWarmUp = residentKilobytes();
    }

    EXPECT_EQ (nonFiniteBlocks, 0);
    EXPECT_EQ (allocationsOnTheAudioPath, 0);
    EXPECT_LT (residentKilobytes() - residentAfterWarmUp, 1024) << "kilobytes gained after warming up";
}
} // namespace
