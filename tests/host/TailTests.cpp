#include "../common/HostedPlugin.h"
#include "../common/RingAfterABurst.h"
#include "products/vornhale/VornhaleParameters.h"

#include <gtest/gtest.h>

using namespace vornhale;

// The tail the plug-in reports is how long hosts keep processing after the input has gone silent.
// It must cover the longest ring of every mode, and not overstate it wildly.
namespace
{
// Seconds from the end of a loud burst until the output stays below −90 dBFS, at the knob
// settings that ring longest in the given mode (found by sweeping the knobs: the bottom of the
// frequency range, the top of the resonance range, full field and mix, the gap at mid arc).
double measuredTail (juce::AudioPluginInstance& plugin, float modeNormalised)
{
    const double rate = 48000.0;
    const int blockSize = 512;
    using namespace VornhaleParameter;
    float values[count];
    values[field] = 1.0f;
    values[arc] = 0.5f;
    values[frequency] = 0.0f;
    values[resonance] = 1.0f;
    values[mix] = 1.0f;
    values[mode] = modeNormalised;
    values[active] = 1.0f;
    for (int index = 0; index < count; ++index)
        plugin.getParameters()[index]->setValueNotifyingHost (values[index]);
    plugin.prepareToPlay (rate, blockSize);

    juce::MidiBuffer midi;
    return secondsOfRingAfterABurst (rate, blockSize, 5, [&] (juce::AudioBuffer<float>& block) { plugin.processBlock (block, midi); });
}

TEST (PluginTail, CoversTheLongestRingOfEveryModeAndOverstatesNone)
{
    double longest = 0.0;
    double reported = 0.0;

    for (const float mode : { 0.0f, 0.5f, 1.0f })
    {
        const auto plugin = loadBuiltPlugin();
        ASSERT_NE (plugin, nullptr);
        const auto tail = measuredTail (*plugin, mode);
        reported = plugin->getTailLengthSeconds();

        SCOPED_TRACE ("mode " + juce::String (mode));
        EXPECT_GT (tail, 0.05);
        EXPECT_LE (tail, reported);
        longest = std::max (longest, tail);
    }

    // One figure serves every mode, so it is held to the mode that rings longest.
    EXPECT_GE (longest, 0.5 * reported);
}
} // namespace
