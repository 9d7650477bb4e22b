#pragma once

#include <juce_core/juce_core.h>

// A VST3 preset file holds the plug-in's state in chunks, listed at its end, and may hold one more:
// its meta-information, an XML list of attributes ("Name", "MusicalCategory", "PlugInName",
// "PlugInCategory", ...) that hosts which group presets by category read without loading the
// plug-in. Hosts that list presets from a folder do not look into subfolders, so the category
// travels inside the file.
namespace PresetMetaInfo
{
// The preset file with its meta-information set to `attributes` (replacing any it had). Throws
// std::invalid_argument when `presetFile` is not a VST3 preset file.
juce::MemoryBlock withAttributes (const juce::MemoryBlock& presetFile, const juce::StringPairArray& attributes);

// The attributes a preset file carries: none when it has no meta-information, or when it is not a
// readable VST3 preset file at all.
juce::StringPairArray attributesOf (const juce::MemoryBlock& presetFile);
} // namespace PresetMetaInfo
