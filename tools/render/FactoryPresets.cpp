#include "FactoryPresets.h"

#include "AudioFiles.h"
#include "Lv2PresetState.h"
#include "PluginSession.h"
#include "pedal/plugin/PedalPresetFile.h"
#include "Product.h"
#include "RenderError.h"

#include <iostream>

namespace pedal
{
namespace FactoryPresets
{
const PresetSpec* find (const juce::String& name)
{
    for (const auto& preset : product().factoryPresets)
        if (name.trim().equalsIgnoreCase (preset.name))
            return &preset;

    return nullptr;
}

std::vector<ParameterSetting> settingsOf (const PresetSpec& preset)
{
    std::vector<ParameterSetting> settings;
    const auto& parameters = product().parameters;

    for (size_t index = 0; index < parameters.size() && index < preset.values.size(); ++index)
    {
        const auto& spec = parameters[index];
        const auto value = preset.values[index];

        if (! spec.choices.isEmpty())
            settings.push_back ({ spec.id, spec.choices[juce::jlimit (0, spec.choices.size() - 1, juce::roundToInt (value))] });
        else if (spec.isToggle)
            settings.push_back ({ spec.id, value > 0.5f ? "on" : "off" });
        else
            settings.push_back ({ spec.id, juce::String (value, 3) });
    }

    return settings;
}

juce::String describeAll()
{
    juce::String text;
    for (const auto& preset : product().factoryPresets)
        text << juce::String (preset.name).paddedRight (' ', 22) << juce::String (preset.category).paddedRight (' ', 14)
             << preset.listenFor << juce::newLine;
    return text;
}

juce::File fileIn (const juce::File& folder, const PresetSpec& preset)
{
    return folder.getChildFile (preset.name + ".vstpreset");
}

namespace
{
juce::String slugOf (const juce::String& name)
{
    return name.toLowerCase().replaceCharacter (' ', '-').retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789-");
}

// A Turtle string literal: a category's name may hold a quote.
juce::String quotedLiteral (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

// The factory presets as an LV2 preset bundle of their own, saved by lilv from the running plug-in:
// a file per preset holding every control's port value, each in a bank named after its category,
// all listed in the manifest that LV2 hosts read.
void writeLv2Bundle (const juce::File& folder, const juce::File& bundle, const juce::String& pluginUri, const RenderOptions& options)
{
    if (! folder.createDirectory())
        throw RenderError (ExitCode::output, "cannot create the folder " + quoted (folder));

    const auto bankUri = [&] (const juce::String& category) { return pluginUri + ":bank:" + slugOf (category); };

    // The banks first, in a manifest of their own: lilv adds each preset it saves to it.
    juce::String manifest = "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                            "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n\n";
    juce::StringArray categories;
    for (const auto& preset : product().factoryPresets)
        categories.addIfNotAlreadyThere (preset.category);
    for (const auto& category : categories)
        manifest << "<" << bankUri (category) << ">\n\ta pset:Bank ;\n\trdfs:label " << quotedLiteral (category) << " .\n\n";

    PendingFile pendingManifest (folder.getChildFile ("manifest.ttl"));
    pendingManifest.write (juce::MemoryBlock (manifest.toRawUTF8(), manifest.getNumBytesAsUTF8()));
    pendingManifest.commit();

    Lv2PresetState plugin (bundle, pluginUri);
    const auto& parameters = product().parameters;

    for (const auto& preset : product().factoryPresets)
    {
        // Every control is set, so that nothing of the previous preset carries over.
        for (size_t index = 0; index < parameters.size() && index < preset.values.size(); ++index)
            plugin.set (parameters[index].id, preset.values[index]);

        const auto fileName = slugOf (preset.name) + ".ttl";
        plugin.save ({ .uri = pluginUri + ":preset:" + slugOf (preset.name), .label = preset.name,
                       .comment = preset.listenFor, .bankUri = bankUri (preset.category) },
                     folder, fileName);

        if (! options.quiet)
            std::cout << folder.getChildFile (fileName).getFullPathName() << std::endl;
    }
}
// The preset file as the plug-in saves it, with the preset's name and category in its
// meta-information.
juce::MemoryBlock withMetaInfo (PluginSession& session, const PresetSpec& preset)
{
    juce::StringPairArray attributes;
    attributes.set ("Name", preset.name);
    attributes.set ("MusicalCategory", preset.category);
    attributes.set ("PlugInName", product().displayName);
    attributes.set ("PlugInCategory", session.processor().getPluginDescription().category);

    try
    {
        return PedalPresetFile::withAttributes (session.createPreset(), attributes);
    }
    catch (const std::invalid_argument&)
    {
        throw RenderError (ExitCode::plugin, session.processor().getName() + " saved no VST3 preset file for " + preset.name);
    }
}

// Earlier versions wrote a folder per category, which hosts that look into subfolders would list
// beside the new file. Only the factory preset's own copy goes, and its folder only if nothing
// else (a user's preset, say) is left in it.
void removeEarlierCopy (const juce::File& folder, const PresetSpec& preset)
{
    if (preset.category.isEmpty())
        return;

    const auto categoryFolder = folder.getChildFile (preset.category);
    categoryFolder.getChildFile (preset.name + ".vstpreset").deleteFile();
    if (categoryFolder.isDirectory() && categoryFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        categoryFolder.deleteFile();
}
} // namespace

void writeAll (const juce::File& folder, const RenderOptions& options)
{
    const auto bundle = PluginSession::resolveBundle (options.plugin);
    PluginSession session (bundle);
    if (session.isLv2())
    {
        writeLv2Bundle (folder, bundle, session.processor().getPluginDescription().fileOrIdentifier, options);
        return;
    }

    if (! folder.createDirectory())
        throw RenderError (ExitCode::output, "cannot create the folder " + quoted (folder));

    for (const auto& preset : product().factoryPresets)
    {
        // Every control is set, so that nothing of the previous preset carries over.
        session.apply (settingsOf (preset));
        const auto file = fileIn (folder, preset);
        PendingFile pending (file);
        pending.write (withMetaInfo (session, preset));
        pending.commit();
        removeEarlierCopy (folder, preset);

        if (! options.quiet)
            std::cout << file.getFullPathName() << std::endl;
    }
}
} // namespace FactoryPresets
} // namespace pedal
