#pragma once

#include "BundleUnderTest.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// What a host learns of a built plug-in from its bundle before making an instance: every plug-in
// the bundle offers.
inline juce::OwnedArray<juce::PluginDescription> describeBuiltPlugins (juce::AudioPluginFormat& format, const juce::String& bundle)
{
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, bundle);
    return descriptions;
}

// Loads a built plug-in the way a host does, through JUCE's hosting of its format.
inline std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (juce::AudioPluginFormat& format, const juce::String& bundle,
                                                                 double sampleRate = 48000.0, int blockSize = 512)
{
    const auto descriptions = describeBuiltPlugins (format, bundle);

    if (descriptions.isEmpty())
        return nullptr;

    juce::String error;
    return format.createInstanceFromDescription (*descriptions.getFirst(), sampleRate, blockSize, error);
}

#ifdef VORNHALE_BUILT_VST3
// The Vornhale VST3 under test: the one this build made, unless told otherwise.
inline std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::VST3PluginFormat format;
    return loadBuiltPlugin (format, VORNHALE_UNDER_TEST (VST3), sampleRate, blockSize);
}
#endif

// Plays audio through a plug-in in blocks, as a host streams it; beforeBlock may change things at
// a block's first sample.
inline juce::AudioBuffer<float> renderInBlocks (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, int blockSize,
                                                const std::function<void (int start)>& beforeBlock = {})
{
    auto output = input;
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        if (beforeBlock)
            beforeBlock (start);

        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start,
                                        std::min (blockSize, output.getNumSamples() - start));
        plugin.processBlock (block, midi);
    }
    return output;
}

// A test that begins with a fresh instance of a built plug-in, loaded as a host loads it: the
// Vornhale VST3, unless the test names another format and file.
class HostedPluginTest : public testing::Test
{
protected:
#ifdef VORNHALE_BUILT_VST3
    HostedPluginTest() : HostedPluginTest (std::make_unique<juce::VST3PluginFormat>(), VORNHALE_UNDER_TEST (VST3)) {}
#endif

    HostedPluginTest (std::unique_ptr<juce::AudioPluginFormat> formatToUse, juce::String bundleToLoad)
        : format (std::move (formatToUse)), bundle (std::move (bundleToLoad))
    {
    }

    void SetUp() override { reload(); }

    // In place of the instance the test holds, a fresh one.
    void reload()
    {
        plugin = loadAnother();
        ASSERT_NE (plugin, nullptr) << bundle << " did not load";
    }

    // A second instance of the same plug-in, as another track would hold it.
    std::unique_ptr<juce::AudioPluginInstance> loadAnother() const { return loadBuiltPlugin (*format, bundle); }

    const std::unique_ptr<juce::AudioPluginFormat> format;
    const juce::String bundle;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
