/*
 * Compares what a host can ask of the built plug-in with fixed expectations: its description,
 * parameters, channel layouts and stored state. No test here processes audio. Parameters are
 * reached by their VornhaleParameter index, so a change in that order, in a default or in a
 * displayed text has to be matched here.
 */
#include "../common/HostedPlugin.h"
#include "../common/PluginLayouts.h"
#include "products/vornhale/VornhaleParameters.h"

#include <gtest/gtest.h>

using namespace vornhale;

namespace
{
using HostedPlugin = HostedPluginTest;

TEST_F (HostedPlugin, DescribesItselfToTheHost)
{
    const auto descriptions = describeBuiltPlugins (*format, bundle);
    // The size must be asserted first, since getFirst gives null for an empty array.
    ASSERT_EQ (descriptions.size(), 1);

    const auto& description = *descriptions.getFirst();
    EXPECT_EQ (description.name, "Vornhale");
    EXPECT_EQ (description.manufacturerName, "Brackwell Audio");
    EXPECT_EQ (description.version, "0.3.0");
    EXPECT_EQ (description.category, "Fx|Distortion");
    EXPECT_FALSE (description.isInstrument);

    // From here on the answers come from the loaded instance instead of the bundle's description.
    EXPECT_EQ (plugin->getName(), "Vornhale");
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_GT (plugin->getTailLengthSeconds(), 0.0) << "the effect rings on after its input stops";
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());
}

TEST_F (HostedPlugin, ShowsSevenParametersAndTheWrappersBypass)
{
    // VST3 describes the knobs as continuous, so only the text shows their 0.001 step.
    struct Expected { const char* name; float defaultNormalised; bool discrete; };
    // Rows stand in VornhaleParameter order, because the loop below uses one index for both this
    // table and the plug-in's list.
    const Expected expected[] { { "Field", 0.5f, false },     { "Arc", 0.5f, false }, { "Frequency", 0.5f, false },
                                { "Resonance", 0.5f, false }, { "Mix", 0.5f, false }, { "Mode", 0.0f, true },
                                { "Active", 1.0f, true } };

    const auto& parameters = plugin->getParameters();
    // The one extra parameter is the wrapper's bypass, which follows the plug-in's own at index
    // count. Asserting the size keeps the indexing below within the list.
    ASSERT_EQ (parameters.size(), VornhaleParameter::count + 1);

    for (int index = 0; index < VornhaleParameter::count; ++index)
    {
        SCOPED_TRACE (expected[index].name);
        auto* parameter = parameters[index];
        EXPECT_EQ (parameter->getName (64), expected[index].name);
        EXPECT_NEAR (parameter->getDefaultValue(), expected[index].defaultNormalised, 1.0e-6f);
        // A newly loaded instance must also hold its defaults, not merely report them.
        EXPECT_NEAR (parameter->getValue(), expected[index].defaultNormalised, 1.0e-6f);
        EXPECT_EQ (parameter->isDiscrete(), expected[index].discrete);
    }

    EXPECT_EQ (parameters[VornhaleParameter::field]->getText (0.12345f, 64), "0.123");
    EXPECT_EQ (parameters[VornhaleParameter::mode]->getNumSteps(), 3);
    EXPECT_EQ (parameters[VornhaleParameter::active]->getNumSteps(), 2);

    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, parameters[VornhaleParameter::count]);
    // Three steps spread over 0 to 1 lie at 0, 0.5 and 1, so 0.5 is the middle mode.
    EXPECT_EQ (parameters[VornhaleParameter::mode]->getText (0.5f, 64), "Tower");
}

TEST_F (HostedPlugin, AcceptsMonoAndStereoOnly)
{
    for (const auto& set : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() })
        EXPECT_TRUE (plugin->checkBusesLayoutSupported (sameLayoutInAndOut (set))) << set.getDescription();

    // Each set is accepted when used on both sides, so a refusal here is due to the mismatch
    // alone.
    juce::AudioProcessor::BusesLayout monoToStereo;
    monoToStereo.inputBuses.add (juce::AudioChannelSet::mono());
    monoToStereo.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (monoToStereo));
}

TEST_F (HostedPlugin, StateRoundTripsThroughTheHost)
{
    const auto second = loadAnother();
    ASSERT_NE (second, nullptr);

    // Both values differ from the defaults, 0.5 and 0, that the second instance starts with, so a
    // restore that did nothing would fail the checks below.
    plugin->getParameters()[VornhaleParameter::field]->setValueNotifyingHost (0.8f);
    plugin->getParameters()[VornhaleParameter::mode]->setValueNotifyingHost (1.0f);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    second->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (second->getParameters()[VornhaleParameter::field]->getValue(), 0.8f, 1.0e-6f);
    EXPECT_NEAR (second->getParameters()[VornhaleParameter::mode]->getValue(), 1.0f, 1.0e-6f);
}
} // namespace
