/*
 * Remembers which preset is chosen and the control values it had then, so that later values can be
 * compared with them. Choosing and saving both end in chooseCurrentSoundAs(), which takes that
 * snapshot and writes it to the settings. The preset is held by name and looked up again each
 * time, because a rescan can change its index.
 */
#include "PresetChoice.h"

#include "pedal/plugin/PedalPluginProcessor.h"
#include "pedal/plugin/PedalPresetLocations.h"

#include <algorithm>
#include <cmath>

namespace pedal
{
namespace
{
// Renaming either key would lose the choice kept in existing settings files.
const juce::String chosenKey = "presetName";
const juce::String valuesKey = "presetValues";
} // namespace

PresetChoice::PresetChoice (PedalPluginProcessor& processorToUse, juce::PropertiesFile* settingsToUse, PresetLibrary libraryToUse)
    : processor (processorToUse), settings (settingsToUse), library (std::move (libraryToUse))
{
    // The app comes back with the preset last chosen; the controls come back on their own, with the
    // plug-in's state, and still show as edited if they were.
    if (settings != nullptr && library.indexOf (settings->getValue (chosenKey)) >= 0)
    {
        chosen = settings->getValue (chosenKey);
        // Splits at white space, matching the spaces that remember() joins with.
        for (const auto& value : juce::StringArray::fromTokens (settings->getValue (valuesKey), false))
            valuesWhenChosen.push_back (value.getFloatValue());
    }
}

PresetLibrary PresetChoice::libraryOf (const PedalPluginProcessor& processor)
{
    return PresetLibrary (processor.getDefinition().factoryPresets, PedalPresetLocations::vst3ClassId(), PedalPresetLocations::userFolder());
}

PresetChoice::Result PresetChoice::choose (int index)
{
    const auto& entries = library.getEntries();
    if (index < 0 || index >= static_cast<int> (entries.size()))
        return { Outcome::noSuchPreset, {} };

    // A copy, because the rescan after a failure may replace the list while the name is still
    // needed.
    const auto entry = entries[static_cast<size_t> (index)];
    bool loaded = false;
    if (entry.isFactory())
        loaded = processor.loadFactoryPreset (entry.name);
    else if (const auto state = library.stateOf (entry))
        loaded = processor.restoreState (state->getData(), static_cast<int> (state->getSize()));

    if (! loaded)
    {
        // Brings the list up to date with the file that has just failed.
        library.rescan();
        return { Outcome::unreadable, entry.name };
    }

    // After loading, so the snapshot holds the values the processor really took on.
    chooseCurrentSoundAs (entry.name);
    return { Outcome::chosen, entry.name };
}

// Hosts may have saved or removed presets meanwhile.
PresetChoice::Result PresetChoice::step (int direction)
{
    library.rescan();
    // A chosen preset that has vanished gives a negative index here, and choose() turns down any
    // result outside the list.
    return choose (library.step (library.indexOf (chosen), direction));
}

PresetChoice::Result PresetChoice::chooseInMenuOrder (int index)
{
    library.rescan();
    return choose (index);
}

bool PresetChoice::saveAs (const juce::String& name)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    juce::StringPairArray attributes;
    attributes.set ("Name", name);
    attributes.set ("PlugInName", processor.getName());

    if (! library.save (name, state, attributes))
        return false;

    // The new preset has to be in the list before it counts as chosen, since the lookups go by the
    // list.
    library.rescan();
    chooseCurrentSoundAs (name);
    return true;
}

bool PresetChoice::deleteChosen()
{
    // Nothing of the user's to delete counts as success.
    if (! isUsersPresetChosen())
        return true;

    if (! library.getEntries()[static_cast<size_t> (library.indexOf (chosen))].file.deleteFile())
        return false;

    library.rescan();
    // The sound stays as it is; only the choice is cleared, in the settings too.
    chosen.clear();
    valuesWhenChosen.clear();
    remember();
    return true;
}

juce::String PresetChoice::getChosen() const
{
    // Empty when the preset is no longer in the list, though the name itself is kept.
    return library.indexOf (chosen) >= 0 ? chosen : juce::String();
}

bool PresetChoice::isUsersPresetChosen() const
{
    const auto index = library.indexOf (chosen);
    return index >= 0 && ! library.getEntries()[static_cast<size_t> (index)].isFactory();
}

// Wherever the controls were moved from: the pedal, MIDI, or a preset's loading.
bool PresetChoice::isEdited() const
{
    // The counts are compared first, because std::equal reads as many stored values as there are
    // current ones.
    const auto now = currentValues();
    // The values kept in the settings come back through text, a hair off what was stored.
    return library.indexOf (chosen) >= 0
           && (now.size() != valuesWhenChosen.size()
               || ! std::equal (now.begin(), now.end(), valuesWhenChosen.begin(), [] (float a, float b) { return std::abs (a - b) < 1.0e-6f; }));
}

void PresetChoice::chooseCurrentSoundAs (const juce::String& name)
{
    chosen = name;
    valuesWhenChosen = currentValues();
    remember();
}

void PresetChoice::remember()
{
    if (settings == nullptr)
        return;

    juce::StringArray values;
    // Eight decimals keep the rounding well below the 0.000001 that isEdited() allows.
    for (const auto value : valuesWhenChosen)
        values.add (juce::String (value, 8));
    settings->setValue (chosenKey, chosen);
    settings->setValue (valuesKey, values.joinIntoString (" "));
}

// Values are in the processor's parameter order, which is how isEdited() pairs them.
std::vector<float> PresetChoice::currentValues() const
{
    std::vector<float> values;
    for (const auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}
} // namespace pedal
