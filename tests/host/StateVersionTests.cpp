#include "ComponentState.h"
#include "../common/HostedPlugin.h"
#include "products/vornhale/VornhaleParameters.h"

#include <gtest/gtest.h>

using namespace vornhale;

// Projects outlive plug-in versions: a state saved by a build with one control fewer, or by a
// later build with one more, loads through a host. The controls it names take their stored values,
// the others their defaults; what this build does not know is passed over.
namespace
{
// The plug-in's own state block, as the component state begins with it, and what follows it
// there (the wrapper's private data).
struct SplitComponentState
{
    std::unique_ptr<juce::XmlElement> pedalState;
    juce::MemoryBlock rest;
};

SplitComponentState split (const juce::MemoryBlock& componentState)
{
    const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (componentState.getData()) + 4);
    const auto blockSize = 8 + textLength + 1;
    return { juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) blockSize),
             juce::MemoryBlock (static_cast<const char*> (componentState.getData()) + blockSize, componentState.getSize() - blockSize) };
}

juce::MemoryBlock join (const juce::XmlElement& pedalState, const juce::MemoryBlock& rest)
{
    juce::MemoryBlock joined;
    juce::AudioProcessor::copyXmlToBinary (pedalState, joined);
    joined.append (rest.getData(), rest.getSize());
    return joined;
}

class StateFromAnotherVersion : public HostedPluginTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE (HostedPluginTest::SetUp());
        source = loadAnother();
        ASSERT_NE (source, nullptr);

        // Saved with every knob away from its default, the mode on Wardenclyffe, the footswitch off.
        for (int knob = 0; knob < VornhaleParameter::knobCount; ++knob)
            source->getParameters()[knob]->setValueNotifyingHost (0.1f * (float) (knob + 1));
        source->getParameters()[VornhaleParameter::mode]->setValueNotifyingHost (1.0f);
        source->getParameters()[VornhaleParameter::active]->setValueNotifyingHost (0.0f);

        hostXml = component_state::hostStateOf (*source);
        ASSERT_NE (hostXml, nullptr);
        saved = split (component_state::componentStateIn (*hostXml));
        ASSERT_NE (saved.pedalState, nullptr);

        // The target, the instance the test holds, starts from other values, so that a control left
        // as it was shows.
        for (int index = 0; index < VornhaleParameter::count; ++index)
            plugin->getParameters()[index]->setValueNotifyingHost (index == VornhaleParameter::active ? 1.0f : 0.95f);
    }

    float targetValue (int index) const { return plugin->getParameters()[index]->getValue(); }

    std::unique_ptr<juce::AudioPluginInstance> source;
    std::unique_ptr<juce::XmlElement> hostXml;
    SplitComponentState saved;
};

TEST_F (StateFromAnotherVersion, OneControlFewerLoadsWithThatControlAtItsDefault)
{
    auto older = std::make_unique<juce::XmlElement> (*saved.pedalState);
    older->removeChildElement (older->getChildByAttribute ("id", "resonance"), true);

    component_state::restore (*plugin, *hostXml, join (*older, saved.rest));

    using namespace VornhaleParameter;
    for (const int index : { field, arc, frequency, mix })
        EXPECT_NEAR (targetValue (index), 0.1f * (float) (index + 1), 1.0e-6f) << "parameter " << index;
    EXPECT_NEAR (targetValue (resonance), 0.5f, 1.0e-6f) << "resonance takes its default";
    EXPECT_EQ (targetValue (mode), 1.0f);
    EXPECT_EQ (targetValue (active), 0.0f);
}

TEST_F (StateFromAnotherVersion, OneControlMoreLoadsWithoutIt)
{
    auto newer = std::make_unique<juce::XmlElement> (*saved.pedalState);
    auto* extra = newer->createNewChildElement ("PARAM");
    extra->setAttribute ("id", "storm");
    extra->setAttribute ("value", 0.7);

    component_state::restore (*plugin, *hostXml, join (*newer, saved.rest));

    for (int knob = 0; knob < VornhaleParameter::knobCount; ++knob)
        EXPECT_NEAR (targetValue (knob), 0.1f * (float) (knob + 1), 1.0e-6f) << "parameter " << knob;
    EXPECT_EQ (targetValue (VornhaleParameter::mode), 1.0f);
    EXPECT_EQ (targetValue (VornhaleParameter::active), 0.0f);
}
} // namespace
