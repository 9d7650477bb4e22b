#pragma once

#include "PedalSpecs.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace pedal
{
// A VST3 preset file, read and written without a VST3 host: the plug-in's state in chunks listed
// at the file's end, and its meta-information, an XML list of attributes ("Name",
// "MusicalCategory", "PlugInName", "PlugInCategory", ...) that hosts which group presets by
// category read without loading the plug-in. Hosts that list presets from a folder do not look
// into subfolders, so the category travels inside the file.
namespace PedalPresetFile
{
struct Contents
{
    juce::String classId;          // the plug-in's component class id, 32 hex digits
    juce::MemoryBlock state;       // the component state: what the plug-in's getStateInformation gave
    juce::StringPairArray attributes;
};

// What a preset file holds; nothing when it is damaged, of another format, or holds no component
// state. Every offset and size is checked against the file, so no file can make it read astray.
std::optional<Contents> read (const juce::MemoryBlock& presetFile);

// A preset file as a VST3 host writes one: the class id, the component state, an empty controller
// state and the attributes as meta-information.
juce::MemoryBlock write (const juce::String& classId, const juce::MemoryBlock& state, const juce::StringPairArray& attributes);

// The preset file with its meta-information set to `attributes` (replacing any it had). Throws
// std::invalid_argument when `presetFile` is not a VST3 preset file.
juce::MemoryBlock withAttributes (const juce::MemoryBlock& presetFile, const juce::StringPairArray& attributes);
inline const juce::String fileExtension = ".vstpreset";

// Among the preset files of a plug-in's preset folder, the user's own: the factory presets'
// copies installed there for hosts are named after them, and no user preset may take a factory
// preset's name (letter case aside). The file name tells them apart even when a factory copy is
// damaged, and a host-saved preset need not carry meta-information at all.
bool isUserPreset (const juce::File&, const std::vector<PresetSpec>& factoryPresets);

// A preset file read from disk: nothing when it cannot be read, is far larger than a preset file,
// is not one, or (when `classId` is given) is another plug-in's.
std::optional<Contents> load (const juce::File&, const juce::String& classId = {});
} // namespace PedalPresetFile
} // namespace pedal
