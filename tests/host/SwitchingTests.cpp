#include "../common/AudioAssertions.h"
#include "../common/HostedPlugin.h"
#include "../common/PluginLayouts.h"
#include "../common/TestSignals.h"
#include "products/vornhale/VornhaleParameters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vornhale;

// Switching the pedal off, by its footswitch or by the host's bypass, keeps the plug-in's timing:
// the input comes out delayed by the latency the host compensates, and every switch is a fade.
namespace
{
constexpr int fieldIndex = VornhaleParameter::field, arcIndex = VornhaleParameter::arc, mixIndex = VornhaleParameter::mix,
              modeIndex = VornhaleParameter::mode, activeIndex = VornhaleParameter::active;

class PedalSwitching : public HostedPluginTest
{
protected:
    void set (int index, float normalised) { plugin->getParameters()[index]->setValueNotifyingHost (normalised); }
    void setHostBypass (bool bypassed) { plugin->getBypassParameter()->setValueNotifyingHost (bypassed ? 1.0f : 0.0f); }
};

TEST_F (PedalSwitching, OffTheOutputIsTheInputDelayedByTheReportedLatency)
{
    for (const bool byHost : { false, true })
        for (const int numChannels : { 1, 2 })
            for (const int blockSize : { 1, 15, 64, 4096 })
            {
                SCOPED_TRACE (juce::String (byHost ? "host bypass, " : "footswitch, ") + juce::String (numChannels)
                              + " channels, blocks of " + juce::String (blockSize));
                reload();
                ASSERT_TRUE (plugin->setBusesLayout (sameLayoutInAndOut (numChannels)));
                set (activeIndex, byHost ? 1.0f : 0.0f);
                setHostBypass (byHost);

                // Re-prepared at another rate, the delay follows the new latency.
                for (const double rate : { 48000.0, 96000.0 })
                {
                    plugin->prepareToPlay (rate, blockSize);
                    const auto input = pluckedTone (numChannels, (int) (rate * 0.05), rate);
                    ASSERT_TRUE (sameSamples (renderInBlocks (*plugin, input, blockSize), delayedCopy (input, plugin->getLatencySamples())));
                    EXPECT_EQ (plugin->getLatencySamples(), rate == 48000.0 ? 41 : 74);
                }
            }
}

// At mix 0 the effect is the delayed dry signal itself, so switching must not change one sample.
TEST_F (PedalSwitching, AtMixZeroSwitchingChangesNoSample)
{
    const double rate = 48000.0;
    const auto input = pluckedTone (2, (int) rate, rate);
    const auto configure = [&]
    {
        set (mixIndex, 0.0f);
        set (modeIndex, 1.0f);
        set (fieldIndex, 0.8f);
        plugin->prepareToPlay (rate, 64);
    };

    configure();
    const auto steady = renderInBlocks (*plugin, input, 64);

    reload();
    configure();

    // Off and on by the footswitch, by the host, by both overlapping, and quicker than a fade.
    const auto toggled = renderInBlocks (*plugin, input, 64, [&] (int start)
    {
        const auto block = start / 64;
        set (activeIndex, (block >= 40 && block < 120) || (block >= 300 && block < 302) || (block >= 500 && block < 600) ? 0.0f : 1.0f);
        setHostBypass ((block >= 200 && block < 280) || (block >= 550 && block < 650));
    });

    ASSERT_TRUE (sameSamples (toggled, steady));
}

// A switch at full mix fades: no step across it is larger than the steps of the steady signals on
// either side (the effect before and the dry signal after, or the other way round).
TEST_F (PedalSwitching, AtFullMixSwitchingDoesNotClick)
{
    const double rate = 48000.0;
    const int blockSize = 256;
    const auto input = pluckedTone (2, (int) (1.5 * rate), rate);
    const int switches[] = { 120 * blockSize, 240 * blockSize };   // off, then on again

    const auto configure = [&] (bool active)
    {
        reload();
        set (mixIndex, 1.0f);
        set (arcIndex, 0.0f);   // the gap never fires: the effect itself is smooth
        set (activeIndex, active ? 1.0f : 0.0f);
        plugin->prepareToPlay (rate, blockSize);
    };

    configure (true);
    const auto effect = renderInBlocks (*plugin, input, blockSize);
    configure (false);
    const auto dry = renderInBlocks (*plugin, input, blockSize);
    configure (true);
    const auto switched = renderInBlocks (*plugin, input, blockSize, [&] (int start)
    {
        set (activeIndex, start >= switches[0] && start < switches[1] ? 0.0f : 1.0f);
    });

    const auto largestStep = [] (const juce::AudioBuffer<float>& audio, int channel, int from, int to)
    {
        float largest = 0.0f;
        for (int sample = from + 1; sample < to; ++sample)
            largest = std::max (largest, std::abs (audio.getSample (channel, sample) - audio.getSample (channel, sample - 1)));
        return largest;
    };

    const int around = (int) (0.05 * rate);
    for (const int at : switches)
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto steady = std::max (largestStep (effect, channel, at - around, at + around),
                                          largestStep (dry, channel, at - around, at + around));
            EXPECT_LE (largestStep (switched, channel, at - around, at + around), steady)
                << "switch at sample " << at << ", channel " << channel;
        }
}
} // namespace
