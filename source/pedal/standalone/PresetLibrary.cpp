/*
 * Builds one preset list from two sources: the factory specs given at construction and the preset
 * files in the user's folder. The constructor fills it and rescan rebuilds it whole, so an index
 * or entry reference taken earlier must not be used after a rescan. Saving writes only to the
 * folder and leaves the list alone, so a new preset appears in it after the next rescan.
 */
#include "PresetLibrary.h"

#include "pedal/plugin/PedalPresetFile.h"

namespace pedal
{
namespace
{
// Characters 1 to 31 and 127. The loop starts at 1 because a zero would end the string.
const juce::String controlCharacters = []
{
    juce::String characters;
    for (juce::juce_wchar c = 1; c < 0x20; ++c)
        characters += juce::String::charToString (c);
    return characters + juce::String::charToString (0x7f);
}();
} // namespace

PresetLibrary::PresetLibrary (const std::vector<PresetSpec>& factoryPresets, const juce::String& classIdToUse, const juce::File& userFolder)
    : factory (factoryPresets), classId (classIdToUse), folder (userFolder)
{
    rescan();
}

void PresetLibrary::rescan()
{
    entries.clear();

    juce::StringArray categories;
    for (const auto& preset : factory)
        categories.addIfNotAlreadyThere (preset.category);
    // One pass per category gathers its presets while keeping their order: presets in categories
    // A, B, A are listed as A, A, B.
    for (const auto& category : categories)
        for (const auto& preset : factory)
            if (preset.category == category)
                entries.push_back ({ preset.name, category, {}, true });

    auto files = folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*" + PedalPresetFile::fileExtension);
    // Natural order compares digits as numbers, so "Lead 2" comes before "Lead 10".
    std::sort (files.begin(), files.end(), [] (const auto& a, const auto& b)
               { return a.getFileNameWithoutExtension().compareNatural (b.getFileNameWithoutExtension()) < 0; });

    for (const auto& file : files)
    {
        if (! PedalPresetFile::isUserPreset (file, factory))
            continue;

        Entry entry { file.getFileNameWithoutExtension(), {}, file, false };
        // An unreadable file stays in the list, flagged, and step passes over it.
        entry.readable = stateOf (entry).has_value();
        entries.push_back (entry);
    }
}

int PresetLibrary::indexOf (const juce::String& name) const
{
    for (size_t index = 0; index < entries.size(); ++index)
        if (entries[index].name == name)
            return static_cast<int> (index);
    return -1;
}

int PresetLibrary::step (int index, int direction) const
{
    const auto count = static_cast<int> (entries.size());
    // With nothing chosen, start just outside the list, so that the first move lands on entry 0
    // going forward or on the last one going back.
    auto position = index >= 0 ? index : (direction > 0 ? -1 : count);

    // The last try comes back to the starting entry, so a lone readable preset is its own
    // neighbour. An empty list skips the loop, and with it the division by zero.
    for (int tried = 0; tried < count; ++tried)
    {
        // C++ remainders keep the sign, hence the added count: back from 0 in a list of 5 gives
        // -1, then 4.
        position = ((position + (direction > 0 ? 1 : -1)) % count + count) % count;
        if (entries[static_cast<size_t> (position)].readable)
            return position;
    }
    return -1;
}

juce::String PresetLibrary::problemWithName (const juce::String& name) const
{
    if (name.trim().isEmpty())
        return "Give the preset a name.";

    if (name.length() > longestName)
        return "That name is too long: a preset's name has at most " + juce::String (longestName) + " characters.";

    if (name != name.trim() || name.startsWithChar ('.') || name.containsAnyOf ("/\\:*?\"<>|")
        || name.containsAnyOf (controlCharacters))
        return "A preset's name is its file's name: it cannot start with a dot or a space, end with a space, or contain / \\ : * ? \" < > |";

    // Case is ignored because many file systems treat names differing only in case as one file.
    for (const auto& preset : factory)
        if (preset.name.equalsIgnoreCase (name))
            return "\"" + preset.name + "\" is a factory preset, which stays as it is: choose another name.";

    return {};
}

juce::File PresetLibrary::fileFor (const juce::String& name) const
{
    return folder.getChildFile (name + PedalPresetFile::fileExtension);
}

bool PresetLibrary::save (const juce::String& name, const juce::MemoryBlock& state, const juce::StringPairArray& attributes)
{
    // Callers must have checked the name already; release builds don't test it here.
    jassert (problemWithName (name).isEmpty());

    if (! folder.createDirectory())
        return false;

    // Written beside the target and moved over it, so a failed write leaves any earlier file whole.
    const auto bytes = PedalPresetFile::write (classId, state, attributes);
    // Hidden while it is written, so that nothing listing the folder meanwhile (or after a crash)
    // takes it for a preset.
    const juce::TemporaryFile pending (fileFor (name), juce::TemporaryFile::useHiddenFile);
    // The target is replaced only if the whole temporary file was written.
    return pending.getFile().replaceWithData (bytes.getData(), bytes.getSize()) && pending.overwriteTargetFileWithTemporary();
}

std::optional<juce::MemoryBlock> PresetLibrary::stateOf (const Entry& entry) const
{
    if (entry.isFactory())
        return std::nullopt;

    const auto contents = PedalPresetFile::load (entry.file, classId);
    return contents.has_value() ? std::optional<juce::MemoryBlock> (contents->state) : std::nullopt;
}
} // namespace pedal
