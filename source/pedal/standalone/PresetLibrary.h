#pragma once

#include "pedal/plugin/PedalSpecs.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace pedal
{
// The presets the app offers: the factory presets, grouped by category in the definition's order,
// then the user's own. The user's are the .vstpreset files in the folder VST3 hosts read and write
// presets in, other than the files named after factory presets: those are the factory presets'
// copies installed for the hosts, and no user preset can take a factory preset's name. The file
// name tells them apart even when a factory copy is damaged, and a host-saved preset need not
// carry any meta-information at all, so the file name is the user preset's name, as hosts show it.
class PresetLibrary
{
public:
    struct Entry
    {
        juce::String name;
        juce::String category;   // empty for the user's presets
        juce::File file;         // the user's preset; none for a factory preset
        bool readable = true;    // false for a damaged file, or another plug-in's preset

        bool isFactory() const noexcept { return file == juce::File(); }
    };

    PresetLibrary (const std::vector<PresetSpec>& factoryPresets, const juce::String& classId, const juce::File& userFolder);

    // Reads the user's folder again, which hosts may have written to meanwhile.
    void rescan();
    const std::vector<Entry>& getEntries() const noexcept { return entries; }
    int indexOf (const juce::String& name) const;

    // The nearest readable preset after `index` (-1 when none is chosen) going forward when
    // `direction` is positive and back otherwise, round the list; -1 when no preset is readable.
    int step (int index, int direction) const;

    // Why a user preset cannot be called `name`, in words for the player; empty when it can.
    juce::String problemWithName (const juce::String& name) const;
    juce::File fileFor (const juce::String& name) const;

    // Writes `state` as the user's preset `name`, replacing any of that name. False when the file
    // could not be written; the folder then holds what it held.
    bool save (const juce::String& name, const juce::MemoryBlock& state, const juce::StringPairArray& attributes);

    // The state a user's preset holds; nothing when its file is damaged or another plug-in's.
    std::optional<juce::MemoryBlock> stateOf (const Entry& entry) const;

    static constexpr int longestName = 64;

private:
    std::vector<PresetSpec> factory;
    juce::String classId;
    juce::File folder;
    std::vector<Entry> entries;
};
} // namespace pedal
