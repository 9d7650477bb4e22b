#pragma once

#include "PresetLibrary.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace pedal
{
class PedalPluginProcessor;

// Which of the library's presets the app has chosen, kept in the app's settings so that the app
// comes back with it, and whether a control has moved since. The preset bar shows and works it;
// without a window, Program Change and the preset steps work it alone.
class PresetChoice
{
public:
    PresetChoice (PedalPluginProcessor& processor, juce::PropertiesFile* settings, PresetLibrary library);

    // The pedal's factory presets and the user's, in the folder its VST3 hosts keep them in.
    static PresetLibrary libraryOf (const PedalPluginProcessor& processor);

    enum class Outcome { chosen, noSuchPreset, unreadable };
    struct Result
    {
        Outcome outcome;
        juce::String name;   // the preset's, when there was one
    };

    // `index` is in the list as last read; the sound stays as it was unless one is chosen.
    Result choose (int index);
    // The nearest readable preset after the chosen one, going forward when `direction` is
    // positive and back otherwise, round the list.
    Result step (int direction);
    // The preset at `index` (from 0) in the menu's order, as the user's folder holds it now.
    Result chooseInMenuOrder (int index);

    // The sound as it is now, saved as the user's preset `name` (replacing any of that name) and
    // chosen; false when the file could not be written.
    bool saveAs (const juce::String& name);
    // False when the chosen preset is the user's and its file could not be deleted. The sound
    // stays; it is simply no preset's any more.
    bool deleteChosen();

    // Empty when no preset is chosen (or the chosen one is gone from the folder).
    juce::String getChosen() const;
    bool isUsersPresetChosen() const;
    bool isEdited() const;

    PresetLibrary& getLibrary() noexcept { return library; }

private:
    void chooseCurrentSoundAs (const juce::String& name);
    void remember();
    std::vector<float> currentValues() const;

    PedalPluginProcessor& processor;
    juce::PropertiesFile* settings;
    PresetLibrary library;
    juce::String chosen;
    std::vector<float> valuesWhenChosen;
};
} // namespace pedal
