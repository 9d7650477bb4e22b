#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads a built plug-in the way a host does, through JUCE's hosting of its format.
inline std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (juce::AudioPluginFormat& format, const juce::String& bundle,
                                                                 double sampleRate = 48000.0, int blockSize = 512)
{
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, bundle);

    if (descriptions.isEmpty())
        return nullptr;

    juce::String error;
    return format.createInstanceFromDescription (*descriptions.getFirst(), sampleRate, blockSize, error);
}

inline std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::VST3PluginFormat format;
    return loadBuiltPlugin (format, VORNHALE_VST3_BUNDLE, sampleRate, blockSize);
}
