#pragma once

#include "../common/BundleUnderTest.h"

#include <juce_audio_processors/juce_audio_processors.h>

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

#ifdef VORNHALE_VST3_BUNDLE
// The Vornhale VST3 under test: the one this build made, unless told otherwise.
inline std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::VST3PluginFormat format;
    return loadBuiltPlugin (format, vst3UnderTest(), sampleRate, blockSize);
}
#endif
