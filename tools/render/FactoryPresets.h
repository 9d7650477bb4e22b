#pragma once

#include "CommandLine.h"

#include "pedal/plugin/PedalSpecs.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace pedal
{
// The product's factory presets as the renderer uses them: by name, as parameter settings, and
// written out as VST3 or LV2 presets through the plug-in itself.
namespace FactoryPresets
{
// Matched without regard to letter case; null when no factory preset has the name.
const PresetSpec* find (const juce::String& name);

// Every parameter's value as the command line would give it.
std::vector<ParameterSetting> settingsOf (const PresetSpec&);

// One line per preset: its name, category and what to listen for.
juce::String describeAll();

// Where a preset's file goes inside a preset folder: directly in it, named after the preset, since
// hosts that list a plug-in's presets from its folder do not look into subfolders.
juce::File fileIn (const juce::File& folder, const PresetSpec&);

// Writes every factory preset into `folder`, replacing earlier copies (also those of the earlier
// layout, a folder per category), through the plug-in that `options` names: for the VST3, VST3
// preset files with the preset's name and category in their meta-information; for the LV2, an LV2
// preset bundle (the folder should then end in .lv2). Throws RenderError.
void writeAll (const juce::File& folder, const RenderOptions& options);
} // namespace FactoryPresets
} // namespace pedal
