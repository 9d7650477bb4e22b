#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads the built module the way a host does, through JUCE's VST3 hosting.
inline std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, VORNHALE_VST3_BUNDLE);

    if (descriptions.isEmpty())
        return nullptr;

    juce::String error;
    juce::AudioPluginFormatManager manager;
    manager.addFormat (new juce::VST3PluginFormat());
    return manager.createPluginInstance (*descriptions.getFirst(), sampleRate, blockSize, error);
}
