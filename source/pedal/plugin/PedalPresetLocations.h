#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace pedal
{
// Where a pedal's VST3 presets live and whose they are, for the code of a pedal's own forms (the
// app, the CLAP): it reads the pedal's JucePlugin_ settings, so it is included only where a
// pedal's target defines them.
namespace PedalPresetLocations
{
// The class id VST3 hosts know the plug-in's component by, which they write into its preset files,
// as JUCE's VST3 wrapper derives it from the plug-in's codes.
inline juce::String vst3ClassId()
{
    const auto id = juce::VST3ClientExtensions::convertJucePluginId (JucePlugin_ManufacturerCode, JucePlugin_PluginCode,
                                                                    juce::VST3ClientExtensions::InterfaceType::component);
    return juce::String::toHexString (id.data(), static_cast<int> (id.size()), 0).toUpperCase();
}

// Where VST3 hosts read and write the user's presets of the plug-in, beside the factory presets'
// copies installed for them.
inline juce::File userFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (".vst3/presets")
        .getChildFile (JucePlugin_Manufacturer)
        .getChildFile (JucePlugin_Name);
}
} // namespace PedalPresetLocations
} // namespace pedal
