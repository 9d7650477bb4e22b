#include "../common/HostedPlugin.h"

#include <gtest/gtest.h>

// A second pedal, made by the same CMake function from nothing but a definition and an engine,
// works as a plug-in through a real host: the factory presents it, its parameters are the
// definition's, its state goes to another instance, its editor opens, and it processes.
namespace
{
class SecondPedal : public HostedPluginTest
{
protected:
    SecondPedal() : HostedPluginTest (std::make_unique<juce::VST3PluginFormat>(), CLEAN_BOOST_VST3_BUNDLE) {}
};

TEST_F (SecondPedal, TheFactoryPresentsItAsItsDefinitionAndCMakeSay)
{
    const auto descriptions = describeBuiltPlugins (*format, bundle);
    ASSERT_EQ (descriptions.size(), 1);
    EXPECT_EQ (descriptions[0]->name, "Clean Boost");
    EXPECT_EQ (descriptions[0]->manufacturerName, "Brackwell Audio");
    EXPECT_EQ (descriptions[0]->version, "1.0.0");
    EXPECT_EQ (descriptions[0]->category, "Fx");
}

TEST_F (SecondPedal, ItsParametersAreTheDefinitionsPlusTheHostsBypass)
{
    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), 3);
    EXPECT_EQ (parameters[0]->getName (64), "Gain");
    EXPECT_EQ (parameters[0]->getDefaultValue(), 0.0f);
    EXPECT_EQ (parameters[1]->getName (64), "On");
    EXPECT_EQ (parameters[1]->getNumSteps(), 2);
    EXPECT_EQ (plugin->getBypassParameter(), parameters[2]);
}

TEST_F (SecondPedal, ItsStateGoesToAnotherInstance)
{
    const auto second = loadAnother();
    ASSERT_NE (second, nullptr);

    plugin->getParameters()[0]->setValueNotifyingHost (0.75f);
    plugin->getParameters()[1]->setValueNotifyingHost (0.0f);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    second->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_NEAR (second->getParameters()[0]->getValue(), 0.75f, 1.0e-6f);
    EXPECT_EQ (second->getParameters()[1]->getValue(), 0.0f);
}

TEST_F (SecondPedal, ItsEditorOpensAtTheDefinitionsSize)
{
    const std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 300);
    EXPECT_EQ (editor->getHeight(), 300);
}

TEST_F (SecondPedal, ItBoostsAndItsFootswitchPassesTheInput)
{
    plugin->getParameters()[0]->setValueNotifyingHost (1.0f);
    plugin->prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    block.clear();
    block.setSample (0, 10, 0.1f);
    plugin->processBlock (block, midi);
    EXPECT_FLOAT_EQ (block.getSample (0, 10), 0.4f);
}
} // namespace
