#pragma once

#include "CommandLine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace pedal
{
// One plug-in parameter under the name the command line gives it.
struct NamedParameter
{
    juce::String id;
    juce::AudioProcessorParameter* parameter = nullptr;
    // The host's bypass standing for the pedal's footswitch: on where the footswitch is off.
    bool inverted = false;

    float normalisedFrom (float footswitchValue) const { return inverted ? 1.0f - footswitchValue : footswitchValue; }
};

// A loaded instance of the plug-in, from its VST3 or its LV2 bundle, with its parameters named for
// the command line, and its presets read and written in the VST3 preset format that hosts share.
class PluginSession
{
public:
    // Throws RenderError (plugin) that says why the bundle would not load.
    explicit PluginSession (const juce::File& bundle);
    ~PluginSession();

    // `chosen` when given; else the VST3 installed with this command (../lib/vst3 from its folder),
    // the one this build produced, then the one in ~/.vst3.
    static juce::File resolveBundle (const juce::File& chosen);

    juce::AudioPluginInstance& processor() { return *instance; }

    bool isLv2() const;

    // The plug-in's whole state as its host stores it, after the values set through apply() or a
    // state given to it have reached the plug-in. JUCE's LV2 host hands them over while it
    // processes, so an LV2 plug-in first runs a block of silence (prepared first, if it was not).
    // For an LV2 plug-in this is Turtle text.
    juce::MemoryBlock hostState();

    // Prepares the plug-in, from rest, and gives the delay it then reports. JUCE's LV2 host learns
    // it from the plug-in's latency port, which the plug-in writes as it processes, so an LV2
    // plug-in runs one block of silence first and is then prepared afresh.
    int prepareAndMeasureLatency (double sampleRate, int blockSize);

    // Throws RenderError (usage) naming the parameter and its range.
    void apply (const std::vector<ParameterSetting>& settings);

    // Throws RenderError (input) when the file is missing or is not a preset of this plug-in,
    // and RenderError (plugin) when the plug-in is not the VST3, whose format these files are.
    void loadPreset (const juce::File& presetFile);
    juce::MemoryBlock createPreset() const;

    juce::String describeParameters() const;

private:
    const NamedParameter& find (const juce::String& id) const;

    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    int preparedBlockSize = 0;   // 0 until prepared here
    std::vector<NamedParameter> parameters;
};
} // namespace pedal
