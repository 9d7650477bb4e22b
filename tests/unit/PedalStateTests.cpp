/*
 * Checks how the plug-in's processor saves its parameters to a binary block and restores them, and
 * which blocks it must refuse. Most tests set parameters through the fixture, take or build a
 * block, and read the values after restoring it into the same processor or a second one. Before a
 * restore, values are moved away from the expected result or from the defaults, so that a restore
 * that does nothing, or one that resets, cannot pass.
 */
#include "framework/PedalPluginProcessor.h"
#include "products/vornhale/VornhaleDefinition.h"

#include <gtest/gtest.h>

namespace
{
class PedalState : public testing::Test
{
protected:
    PedalPluginProcessor processor { makeVornhaleDefinition() };

    // Reads the value in the parameter's own range, such as a mode index of 2, not the 0 to 1
    // value a host sees. An unknown id gives a null pointer, which is dereferenced here.
    float plain (const char* id) { return processor.getParameterState().getRawParameterValue (id)->load(); }

    void setNormalised (const char* id, float normalised)
    {
        processor.getParameterState().getParameter (id)->setValueNotifyingHost (normalised);
    }

    // Converts to the host's 0 to 1 range first: mode 1 of the three choices is sent as 0.5.
    void setPlain (const char* id, float value)
    {
        auto* parameter = processor.getParameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Builds a block whose framing is valid and whose only parameter is field at 0.9, so that the
    // root name alone decides whether it is accepted.
    juce::MemoryBlock stateBlockWithRoot (const juce::String& rootName)
    {
        juce::XmlElement root (rootName);
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", "field");
        param->setAttribute ("value", 0.9);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (root, block);
        return block;
    }

    // Both values differ from their defaults of 0.5 and 0, so a refused block that still reset the
    // parameters would show, as would one applied in part.
    void expectUnchangedAfterRestoring (const juce::MemoryBlock& block)
    {
        setPlain ("field", 0.3f);
        setPlain ("mode", 2.0f);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_FLOAT_EQ (plain ("field"), 0.3f);
        EXPECT_FLOAT_EQ (plain ("mode"), 2.0f);
    }
};

TEST_F (PedalState, DefaultsRoundTripIntoASecondInstance)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    PedalPluginProcessor second { makeVornhaleDefinition() };
    // Move the second instance off its defaults, or the checks below would hold even if nothing
    // were restored.
    second.getParameterState().getParameter ("field")->setValueNotifyingHost (0.9f);
    second.getParameterState().getParameter ("active")->setValueNotifyingHost (0.0f);
    second.setStateInformation (block.getData(), (int) block.getSize());

    for (auto* id : { "field", "arc", "frequency", "resonance", "mix" })
        EXPECT_FLOAT_EQ (*second.getParameterState().getRawParameterValue (id), 0.5f) << id;
    EXPECT_FLOAT_EQ (*second.getParameterState().getRawParameterValue ("mode"), 0.0f);
    EXPECT_FLOAT_EQ (*second.getParameterState().getRawParameterValue ("active"), 1.0f);
}

TEST_F (PedalState, ChangedValuesRoundTrip)
{
    setPlain ("field", 0.8f);
    setPlain ("mode", 1.0f);
    setPlain ("active", 0.0f);
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "STATE");
    // One child for each parameter: the five knobs, mode and active.
    EXPECT_EQ (xml->getNumChildElements(), 7);

    PedalPluginProcessor second { makeVornhaleDefinition() };
    second.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (*second.getParameterState().getRawParameterValue ("field"), 0.8f);
    EXPECT_FLOAT_EQ (*second.getParameterState().getRawParameterValue ("mode"), 1.0f);
    EXPECT_FLOAT_EQ (*second.getParameterState().getRawParameterValue ("active"), 0.0f);
}

TEST_F (PedalState, RootNameIsMatchedWithoutRegardToCase)
{
    const auto block = stateBlockWithRoot ("state");
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (plain ("field"), 0.9f);
}

TEST_F (PedalState, ForeignRootIsIgnored)
{
    expectUnchangedAfterRestoring (stateBlockWithRoot ("OTHERPLUGIN"));
}

TEST_F (PedalState, DamagedBlocksAreIgnored)
{
    juce::MemoryBlock valid;
    processor.getStateInformation (valid);

    // JUCE's binary XML begins with a four-byte magic number and a four-byte length, so eight
    // bytes hold a header and no text.
    juce::MemoryBlock eightBytes (valid.getData(), 8);
    juce::MemoryBlock noMagic (valid);
    static_cast<char*> (noMagic.getData())[0] ^= 0x5a;
    juce::MemoryBlock garbage (64);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) (i * 37 + 11);
    // The header survives here, so the refusal has to come from parsing XML that breaks off
    // midway.
    juce::MemoryBlock truncatedXml (valid.getData(), valid.getSize() / 2);

    for (const auto* block : { &eightBytes, &noMagic, &garbage, &truncatedXml })
        expectUnchangedAfterRestoring (*block);

    setPlain ("field", 0.3f);
    processor.setStateInformation (nullptr, 0);
    EXPECT_FLOAT_EQ (plain ("field"), 0.3f);
}

TEST_F (PedalState, KnobValuesSnapToTheStep)
{
    setPlain ("field", 0.12345f);
    // 0.12345 goes to the nearest thousandth. The tolerance allows for rounding on the way through
    // the normalised value.
    EXPECT_NEAR (plain ("field"), 0.123f, 1.0e-6f);
}

TEST_F (PedalState, NormalisedModeSelectsTheNearestChoice)
{
    // Three choices share the 0 to 1 range, so 0.5 × 2 gives index 1.
    setNormalised ("mode", 0.5f);
    EXPECT_FLOAT_EQ (plain ("mode"), 1.0f);
    setNormalised ("mode", 1.0f);
    EXPECT_FLOAT_EQ (plain ("mode"), 2.0f);
    setNormalised ("mode", 0.0f);
    EXPECT_FLOAT_EQ (plain ("mode"), 0.0f);
}

TEST_F (PedalState, ProgramStateIsTheWholeState)
{
    setPlain ("arc", 0.7f);
    juce::MemoryBlock program;
    processor.getCurrentProgramStateInformation (program);
    // Changed after saving, so 0.7 can only come back from the block.
    setPlain ("arc", 0.1f);
    processor.setCurrentProgramStateInformation (program.getData(), (int) program.getSize());
    EXPECT_FLOAT_EQ (plain ("arc"), 0.7f);
}
} // namespace
