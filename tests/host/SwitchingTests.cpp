#include "HostedPlugin.h"
#include "../common/TestSignals.h"
#include "products/vornhale/VornhaleParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// Switching the pedal off, by its footswitch or by the host's bypass, keeps the plug-in's timing:
// the input comes out delayed by the latency the host compensates, and every switch is a fade.
namespace
{
constexpr int fieldIndex = VornhaleParameter::field, arcIndex = VornhaleParameter::arc, mixIndex = VornhaleParameter::mix,
              modeIndex = VornhaleParameter::mode, activeIndex = VornhaleParameter::active;

class PedalSwitching : public testing::Test
{
protected:
    void SetUp() override
    {
        plugin = loadBuiltPlugin();
        ASSERT_NE (plugin, nullptr);
    }

    void setLayout (int numChannels)
    {
        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (plugin->setBusesLayout (layout));
    }

    void set (int index, float normalised) { plugin->getParameters()[index]->setValueNotifyingHost (normalised); }
    void setHostBypass (bool bypassed) { plugin->getBypassParameter()->setValueNotifyingHost (bypassed ? 1.0f : 0.0f); }

    // Streams the input through the plug-in in blocks; beforeBlock may switch things at a block's
    // first sample.
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, int blockSize,
                                     const std::function<void (int)>& beforeBlock = {})
    {
        juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
        juce::MidiBuffer midi;
        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            if (beforeBlock)
                beforeBlock (start);

            const auto length = std::min (blockSize, input.getNumSamples() - start);
            juce::AudioBuffer<float> block (input.getNumChannels(), length);
            for (int channel = 0; channel < input.getNumChannels(); ++channel)
                block.copyFrom (channel, 0, input, channel, start, length);

            plugin->processBlock (block, midi);

            for (int channel = 0; channel < input.getNumChannels(); ++channel)
                output.copyFrom (channel, start, block, channel, 0, length);
        }
        return output;
    }

    static void expectDelayedCopy (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input, int delay)
    {
        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            for (int sample = 0; sample < input.getNumSamples(); ++sample)
            {
                const auto expected = sample < delay ? 0.0f : input.getSample (channel, sample - delay);
                ASSERT_EQ (output.getSample (channel, sample), expected) << "channel " << channel << ", sample " << sample;
            }
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_F (PedalSwitching, OffTheOutputIsTheInputDelayedByTheReportedLatency)
{
    for (const bool byHost : { false, true })
        for (const int numChannels : { 1, 2 })
            for (const int blockSize : { 1, 15, 64, 4096 })
            {
                SCOPED_TRACE (juce::String (byHost ? "host bypass, " : "footswitch, ") + juce::String (numChannels)
                              + " channels, blocks of " + juce::String (blockSize));
                plugin = loadBuiltPlugin();
                setLayout (numChannels);
                set (activeIndex, byHost ? 1.0f : 0.0f);
                setHostBypass (byHost);

                // Re-prepared at another rate, the delay follows the new latency.
                for (const double rate : { 48000.0, 96000.0 })
                {
                    plugin->prepareToPlay (rate, blockSize);
                    const auto input = pluckedTone (numChannels, (int) (rate * 0.05), rate);
                    expectDelayedCopy (render (input, blockSize), input, plugin->getLatencySamples());
                    EXPECT_EQ (plugin->getLatencySamples(), rate == 48000.0 ? 41 : 74);
                }
            }
}

// At mix 0 the effect is the delayed dry signal itself, so switching must not change one sample.
TEST_F (PedalSwitching, AtMixZeroSwitchingChangesNoSample)
{
    const double rate = 48000.0;
    const auto input = pluckedTone (2, (int) rate, rate);
    set (mixIndex, 0.0f);
    set (modeIndex, 1.0f);
    set (fieldIndex, 0.8f);

    plugin->prepareToPlay (rate, 64);
    const auto steady = render (input, 64);

    plugin = loadBuiltPlugin();
    set (mixIndex, 0.0f);
    set (modeIndex, 1.0f);
    set (fieldIndex, 0.8f);
    plugin->prepareToPlay (rate, 64);

    // Off and on by the footswitch, by the host, by both overlapping, and quicker than a fade.
    const auto toggled = render (input, 64, [&] (int start)
    {
        const auto block = start / 64;
        set (activeIndex, (block >= 40 && block < 120) || (block >= 300 && block < 302) || (block >= 500 && block < 600) ? 0.0f : 1.0f);
        setHostBypass ((block >= 200 && block < 280) || (block >= 550 && block < 650));
    });

    for (int channel = 0; channel < 2; ++channel)
        for (int sample = 0; sample < input.getNumSamples(); ++sample)
            ASSERT_EQ (toggled.getSample (channel, sample), steady.getSample (channel, sample))
                << "channel " << channel << ", sample " << sample;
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
        plugin = loadBuiltPlugin();
        set (mixIndex, 1.0f);
        set (arcIndex, 0.0f);   // the gap never fires: the effect itself is smooth
        set (activeIndex, active ? 1.0f : 0.0f);
        plugin->prepareToPlay (rate, blockSize);
    };

    configure (true);
    const auto effect = render (input, blockSize);
    configure (false);
    const auto dry = render (input, blockSize);
    configure (true);
    const auto switched = render (input, blockSize, [&] (int start)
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
